#include "platform/dos/dos.h"
#include "platform/platform.h"

const char* WriteStream(Stream s, const char* Data, std::size_t Size)
{
    while (Size > 0) {
        DosCall r;
        r.ax = 0x4000; // write to a handle
        r.bx = s == Stream::Output ? 1 : 2;
        r.cx = static_cast<std::uint16_t>(Size > 0x8000 ? 0x8000 : Size);
        r.dx = Offset(Data);
        Int21(r);
        if (r.Failed)
            return DosErrorText(r.ax);
        // DOS reports a full disk as a write of fewer bytes than asked.
        if (r.ax < r.cx)
            return DosErrorText(0x27);
        Data += r.ax;
        Size -= r.ax;
    }
    return nullptr;
}

const char* CloseOutputStream()
{
    DosCall r;
    r.ax = 0x3E00;
    r.bx = 1;
    Int21(r);
    return r.Failed ? DosErrorText(r.ax) : nullptr;
}

const char* ListTextOf(const char* Word)
{
    return Word;
}
