/*
 * Sends the run's output, messages and log to DOS handles, all through one write loop and one
 * close, and turns DOS error codes into an IoStatus. The log's handle stays in LogFile from
 * OpenLog to CloseLog. The code page and UTF-8 answers are fixed.
 */
#include "platform/dos/dos.h"
#include "platform/dos/system_files.h"
#include "platform/platform.h"

int DosWrite(std::uint16_t Handle, const char* Data, std::size_t Size)
{
    // CX holds 16 bits, so 40000 bytes go as 32768 and then 7232. An empty write makes no call,
    // since DOS would cut the file off at its pointer.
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

IoStatus OpenLog(LogFile& Log, const FileName& Name)
{
    // Opened for writing, or created where it is missing; then appended to.
    DosCall r;
    r.ax = 0x3D01;
    r.dx = Offset(Name.Text);
    Int21(r);
    // Only error 2, no such file, leads to creating: function 3Ch would empty a log that exists.
    if (r.Failed && r.ax == 2) {
        r = {};
        r.ax = 0x3C00;
        r.dx = Offset(Name.Text);
        Int21(r);
    }
    if (r.Failed)
        return IoFailure("open", DosErrorText(r.ax));
    Log.Handle = r.ax;
    // Set before the seek, so that CloseLog still closes the handle if the seek fails.
    Log.Open = true;
    DosCall end;
    end.ax = 0x4202; // move the file pointer to the end
    end.bx = Log.Handle;
    Int21(end);
    return end.Failed ? IoFailure("open", DosErrorText(end.ax)) : IoStatus {};
}

IoStatus WriteLog(LogFile& Log, const char* Data, std::size_t Size)
{
    int error = DosWrite(Log.Handle, Data, Size);
    return error != 0 ? IoFailure("write", DosErrorText(error)) : IoStatus {};
}

IoStatus CloseLog(LogFile& Log)
{
    bool open = Log.Open;
    // Cleared before the close, so that a Ctrl-C writes no last words to a closed handle.
    Log.Open = false;
    int error = open ? DosClose(Log.Handle) : 0;
    return error != 0 ? IoFailure("write", DosErrorText(error)) : IoStatus {};
}

LocalTime Now()
{
    DosCall date, time;
    date.ax = 0x2A00;
    Int21(date);
    time.ax = 0x2C00;
    Int21(time);
    // DOS packs two values in a register: DX 0C1Fh is day 31, month 12.
    return { date.dx & 0xFF, date.dx >> 8, time.cx >> 8, time.cx & 0xFF, time.dx >> 8 };
}
