// qn2areas for MS-DOS.

#include <cstdint>

#include "app/run.h"
#include "platform/dos/command_tail.h"
#include "platform/dos/dos.h"

extern "C" {
extern void (*__init_array_start[])();
extern void (*__init_array_end[])();
void DosBreakEntry();
void DosCriticalEntry();
int DosMain();
}

namespace {

char CommandTail[128];
char ProgramName[] = "qn2areas.exe";
char* Words[66];

// A byte of the program segment prefix, which starts this segment. Read
// through the assembler: to the compiler, so low an address is no object.
unsigned char PrefixByte(std::uint16_t At)
{
    unsigned char b;
    asm volatile("movb (%%bx), %0" : "=q"(b) : "b"(At) : "memory");
    return b;
}

} // namespace

void CatchBreak()
{
    DosCall r;
    r.ax = 0x2523; // set the INT 23h vector to DS:DX
    r.dx = Offset(reinterpret_cast<const void*>(&DosBreakEntry));
    Int21(r);
    // DOS puts back both vectors of the program segment prefix when the
    // program ends.
    DosCall critical;
    critical.ax = 0x2524; // the INT 24h vector
    critical.dx = Offset(reinterpret_cast<const void*>(&DosCriticalEntry));
    Int21(critical);
}

extern "C" bool DosBreakGoesOn()
{
    if (DiscardForBreak())
        return true;
    DosCall r;
    r.ax = 0x4C01; // end the run, status 1
    Int21(r);
    return false;
}

extern "C" int DosMain()
{
    for (auto* init = __init_array_start; init != __init_array_end; ++init)
        (*init)();
    CatchBreak();

    // The command tail: its length at offset 80h of the program segment
    // prefix, which starts this segment, and its characters after it.
    int length = PrefixByte(0x80) < 127 ? PrefixByte(0x80) : 127;
    for (int i = 0; i < length; ++i)
        CommandTail[i] = static_cast<char>(PrefixByte(static_cast<std::uint16_t>(0x81 + i)));
    Words[0] = ProgramName;
    int count = SplitCommandTail(CommandTail, length, Words + 1, 64);
    Words[1 + count] = nullptr;
    return RunQn2areas(1 + count, Words);
}
