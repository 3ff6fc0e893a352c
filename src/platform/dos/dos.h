// The DOS services qn2areas uses, through INT 21h. The program's data and
// stack share one 64 KiB segment (DS = ES = SS), beside the code's, so a
// data pointer's offset is all DOS needs.
#pragma once

#include <cstddef>
#include <cstdint>

struct DosCall {
    std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
    bool Failed = false; // the carry flag: ax then holds the DOS error code
};

inline void Int21(DosCall& r)
{
    std::uint8_t carry;
    asm volatile("int $0x21\n\tsetc %0"
                 : "=qm"(carry), "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si), "+D"(r.di)
                 :
                 : "cc", "memory");
    r.Failed = carry != 0;
}

inline std::uint16_t Offset(const void* p)
{
    return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(p));
}

// Writes all of Data to an open handle, and closes one; each returns 0 or
// the DOS error code, 27h (disk full) for a write of fewer bytes than
// asked (streams.cpp).
int DosWrite(std::uint16_t Handle, const char* Data, std::size_t Size);
int DosClose(std::uint16_t Handle);

// The DOS error code in words.
const char* DosErrorText(int Code);

// The value of the environment's variable Name (as "TEMP"), into Room of
// Size bytes; false where there is none, or it does not fit.
bool EnvironmentValue(const char* Name, char* Room, std::size_t Size);

// Installs the Ctrl-C and Ctrl-Break handler (start.S calls it INT 23h),
// and the critical-error handler that answers "fail" (INT 24h).
void CatchBreak();

// Called by the INT 23h handler: true, to go on, only while the list is
// being swapped in (the swap then ends the run); otherwise it removes the
// temporary list and ends the run itself (DiscardForBreak).
extern "C" bool DosBreakGoesOn();

// For a Ctrl-C: removes the temporary list, says the run's last words
// and ends the run, status 1 (files.cpp). Returns, true, only while the
// list is being swapped in, when stopping would leave neither list in
// place; the swap then ends the run.
bool DiscardForBreak();
