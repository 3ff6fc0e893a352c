#include "platform/dos/dos.h"
#include "platform/dos/system_files.h"
#include "platform/platform.h"

int DosWrite(std::uint16_t Handle, const char* Data, std::size_t Size)
{
    while (Size > 0) {
        DosCall r;
        r.ax = 0x4000; // write to a handle
        r.bx = Handle;
        r.cx = static_cast<std::uint16_t>(Size > 0x8000 ? 0x8000 : Size);
        r.dx = Offset(Data);
        Int21(r);
        if (r.Failed)
            return r.ax;
        // DOS reports a full disk as a write of fewer bytes than asked.
        if (r.ax < r.cx)
            return 0x27;
        Data += r.ax;
        Size -= r.ax;
    }
    return 0;
}

int DosClose(std::uint16_t Handle)
{
    DosCall r;
    r.ax = 0x3E00;
    r.bx = Handle;
    Int21(r);
    return r.Failed ? r.ax : 0;
}

IoStatus WriteStream(Stream s, const char* Data, std::size_t Size)
{
    if (int error = DosWrite(s == Stream::Output ? 1 : 2, Data, Size))
        return IoFailure("write", DosErrorText(error));
    return {};
}

IoStatus CloseOutputStream()
{
    if (int error = DosClose(1))
        return IoFailure("write", DosErrorText(error));
    return {};
}

unsigned ListCodePage()
{
    return 0;
}

const char* ListTextOf(char** Args, int Word)
{
    return Args[Word];
}

bool ShowsUtf8(Stream)
{
    return false;
}
