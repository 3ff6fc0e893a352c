#include "app/console.h"

#include "arealist/io_failed.h"
#include "platform/platform.h"

namespace {

constexpr const char* StdoutName = "standard output";
constexpr const char* StderrName = "standard error";

// A message is gathered in one buffer and written at once, so that it
// reaches standard error whole; a longer one leaves in several writes.
struct MessageOut {
    char Buffer[512];
    std::size_t Used = 0;
    const char* Failure = nullptr;

    void Flush()
    {
        if (Used != 0 && Failure == nullptr)
            Failure = WriteStream(Stream::Error, Buffer, Used);
        Used = 0;
    }

    void Add(std::string_view s)
    {
        while (!s.empty()) {
            if (Used == sizeof Buffer)
                Flush();
            std::size_t n = s.size() < sizeof Buffer - Used ? s.size() : sizeof Buffer - Used;
            for (std::size_t i = 0; i < n; ++i)
                Buffer[Used + i] = s[i];
            Used += n;
            s.remove_prefix(n);
        }
    }
};

// Writes one line to standard error, and then More as it stands; returns
// null or why it failed.
const char* WriteError(std::initializer_list<std::string_view> Pieces, std::initializer_list<std::string_view> More = {})
{
    MessageOut out;
    out.Add("qn2areas: ");
    for (std::string_view piece : Pieces)
        out.Add(piece);
    out.Add("\r\n");
    for (std::string_view piece : More)
        out.Add(piece);
    out.Flush();
    return out.Failure;
}

} // namespace

void WriteConsole(std::string_view Text)
{
    if (IoFailed.Set)
        return;
    if (const char* why = WriteStream(Stream::Output, Text.data(), Text.size()))
        NoteIoFailure("write", StdoutName, why);
}

void CloseConsole()
{
    const char* why = CloseOutputStream();
    if (why != nullptr)
        NoteIoFailure("write", StdoutName, why);
}

void WriteWarning(std::initializer_list<std::string_view> Pieces)
{
    if (IoFailed.Set)
        return;
    if (const char* why = WriteError(Pieces))
        NoteIoFailure("write", StderrName, why);
}

void WriteUsage(std::initializer_list<std::string_view> Message, std::initializer_list<std::string_view> Usage)
{
    // Where standard error fails, the exit status still tells.
    WriteError(Message, Usage);
}

void ReportFailure()
{
    // Where standard error itself failed, there is nowhere left to say so;
    // the exit status still tells.
    WriteError({ "cannot ", IoFailed.What, " ", IoFailed.Name, ": ", IoFailed.Reason });
}
