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
extern std::uint16_t PspSegment;
}

namespace {

char CommandTail[128];
char ProgramName[] = "qn2areas.exe";
char* Words[66];

// A byte of the program segment prefix, which starts the code's segment.
unsigned char PrefixByte(std::uint16_t At)
{
    unsigned char b;
    asm volatile("movw %1, %%fs\n\tmovb %%fs:(%%bx), %0" : "=q"(b) : "r"(PspSegment), "b"(At) : "memory");
    return b;
}

// A byte of the environment, whose segment the prefix holds at 2Ch.
unsigned char EnvironmentByte(std::uint16_t At)
{
    std::uint16_t segment = static_cast<std::uint16_t>(PrefixByte(0x2C) | PrefixByte(0x2D) << 8);
    unsigned char b;
    asm volatile("movw %1, %%fs\n\tmovb %%fs:(%%bx), %0" : "=q"(b) : "r"(segment), "b"(At) : "memory");
    return b;
}

// Points interrupt vector Number at Entry, in the code's segment (DOS
// takes the vector in DS:DX).
void SetVector(std::uint16_t Number, void (*Entry)())
{
    std::uint16_t ax = static_cast<std::uint16_t>(0x2500 | Number);
    std::uint16_t dx = Offset(reinterpret_cast<const void*>(Entry));
    asm volatile("pushw %%ds\n\tpushw %%cs\n\tpopw %%ds\n\tint $0x21\n\tpopw %%ds" : "+a"(ax) : "d"(dx) : "memory", "cc");
}

} // namespace

void CatchBreak()
{
    // DOS puts back both vectors of the program segment prefix when the
    // program ends.
    SetVector(0x23, &DosBreakEntry);
    SetVector(0x24, &DosCriticalEntry);
}

bool EnvironmentValue(const char* Name, char* Room, std::size_t Size)
{
    // "NAME=value" strings, each ending in NUL, and a NUL after the last.
    for (std::uint16_t at = 0; at < 0x7FFF && EnvironmentByte(at) != 0;) {
        std::uint16_t i = 0;
        while (Name[i] != '\0' && EnvironmentByte(static_cast<std::uint16_t>(at + i)) == static_cast<unsigned char>(Name[i]))
            ++i;
        bool match = Name[i] == '\0' && EnvironmentByte(static_cast<std::uint16_t>(at + i)) == '=';
        at = static_cast<std::uint16_t>(at + i);
        if (match) {
            ++at;
            std::size_t n = 0;
            for (; EnvironmentByte(at) != 0; ++at) {
                if (n + 1 >= Size)
                    return false;
                Room[n++] = static_cast<char>(EnvironmentByte(at));
            }
            Room[n] = '\0';
            return n != 0;
        }
        while (EnvironmentByte(at) != 0)
            ++at;
        ++at;
    }
    return false;
}

extern "C" bool DosBreakGoesOn()
{
    return DiscardForBreak();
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
