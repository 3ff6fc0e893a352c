#include "app/console.h"

#include <cstring>

namespace {

// The program's texts end their lines in CR LF, as Windows and DOS want;
// elsewhere their CR is left out (ConsoleCr). DOS shows every byte as a
// letter of its code page; elsewhere a terminal may show UTF-8
// (ConsoleMayShowUtf8).

// The run's log: its file, its name while it is open, and what each line
// says the run was.
struct RunLog {
    LogFile File;
    const char* Name = nullptr;
    std::string_view Kind;
} Log;

// A message is gathered in one buffer and written at once, so that it
// reaches its stream whole; a longer one leaves in several writes, each
// cut where a UTF-8 character starts, so that a console that shows each
// write on its own never sees half a character.
struct MessageOut {
    Stream To = Stream::Error;
    bool ToLog = false; // the log, in place of To
    char Buffer[512];
    std::size_t Used = 0;
    IoStatus Status;

    void Flush(std::size_t Size)
    {
        if (Size != 0 && !Status.Failed())
            Status = ToLog ? WriteLog(Log.File, Buffer, Size) : WriteStream(To, Buffer, Size);
        for (std::size_t i = Size; i < Used; ++i)
            Buffer[i - Size] = Buffer[i];
        Used -= Size;
    }

    // Flushes all but a last character that is not complete yet.
    void FlushWholeCharacters()
    {
        auto byte = [this](std::size_t at) { return static_cast<unsigned char>(Buffer[at]); };
        std::size_t lead = Used;
        while (lead > 0 && Used - lead < 3 && (byte(lead - 1) & 0xC0) == 0x80)
            --lead;
        std::size_t cut = Used;
        if (lead > 0 && byte(lead - 1) >= 0xC0) {
            --lead;
            std::size_t length = byte(lead) >= 0xF0 ? 4 : byte(lead) >= 0xE0 ? 3 : 2;
            if (Used - lead < length && lead > 0)
                cut = lead;
        }
        Flush(cut);
    }

    // The length of the UTF-8 character that starts s, or 0 when s starts
    // with bytes that are no UTF-8.
    static std::size_t Utf8Length(std::string_view s)
    {
        auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
        std::size_t n = b(0) < 0x80 ? 1 : b(0) >= 0xC2 && b(0) < 0xE0 ? 2 : b(0) >= 0xE0 && b(0) < 0xF0 ? 3
            : b(0) >= 0xF0 && b(0) < 0xF5                                                     ? 4
                                                                                              : 0;
        if (n == 0 || n > s.size())
            return 0;
        for (std::size_t i = 1; i < n; ++i) {
            if ((b(i) & 0xC0) != 0x80)
                return 0;
        }
        return n;
    }

    // Adds s with every control character written out, as "\\e", "\\r",
    // "\\n", "\\t" or "\\x07": a name or a line of a list may hold any byte,
    // and a terminal must never take one for a command of its own, nor a
    // line end for the start of a message that qn2areas did not give. On a
    // terminal that shows UTF-8, a byte that is no text becomes "?".
    void AddShown(std::string_view s, [[maybe_unused]] bool Terminal)
    {
        static const char Hex[] = "0123456789abcdef";
        std::size_t plain = 0;
        for (std::size_t i = 0; i < s.size(); ++i) {
            auto c = static_cast<unsigned char>(s[i]);
            if (ConsoleMayShowUtf8 && c >= 0x80 && Terminal) {
                std::size_t n = Utf8Length(s.substr(i));
                if (n != 0) {
                    i += n - 1;
                    continue;
                }
                Add(s.substr(plain, i - plain));
                Add("?");
                plain = i + 1;
                continue;
            }
            if (c >= 32 && c != 127)
                continue;
            Add(s.substr(plain, i - plain));
            char named = c == 27 ? 'e' : c == '\r' ? 'r' : c == '\n' ? 'n' : c == '\t' ? 't' : '\0';
            char escape[4] = { '\\', named, 0, 0 };
            if (named != 0) {
                Add({ escape, 2 });
            } else {
                escape[1] = 'x';
                escape[2] = Hex[c >> 4];
                escape[3] = Hex[c & 15];
                Add({ escape, 4 });
            }
            plain = i + 1;
        }
        Add(s.substr(plain));
    }

    // Adds a text of the program's own (AddShown writes a name's out).
    void Add(std::string_view s)
    {
        for (char c : s) {
            if (c == '\r' && !ConsoleCr)
                continue;
            if (Used == sizeof Buffer && Held)
                return;
            if (Used == sizeof Buffer)
                FlushWholeCharacters();
            Buffer[Used++] = c;
        }
    }

    bool Held = false; // kept whole for later, never written: what does not fit is cut
};

// A run that a signal or Ctrl-C stops says so on the console and ends its
// log: these are the words, made while the run can still make them.
struct Stopped {
    MessageOut Before, After, Line;
    bool Logged = false;
} LastSaid;

void SetWords()
{
    LastWords w { LastSaid.Before.Buffer, LastSaid.Before.Used, LastSaid.After.Buffer, LastSaid.After.Used };
    if (LastSaid.Logged && Log.Name != nullptr) {
        w.Log = &Log.File;
        w.Line = LastSaid.Line.Buffer;
        w.LineSize = LastSaid.Line.Used;
    }
    SetLastWords(w);
}

} // namespace

IoStatus WriteOutput(std::string_view Text)
{
    return WriteText(Stream::Output, Text);
}

IoStatus WriteText(Stream To, std::string_view Text)
{
    MessageOut out;
    out.To = To;
    out.Add(Text);
    out.Flush(out.Used);
    return out.Status;
}

IoStatus WriteMessage(std::initializer_list<std::string_view> Pieces, std::initializer_list<std::string_view> More)
{
    MessageOut out;
    out.Add("qn2areas: ");
    bool terminal = ShowsUtf8(Stream::Error);
    for (std::string_view piece : Pieces)
        out.AddShown(piece, terminal);
    out.Add("\r\n");
    for (std::string_view piece : More)
        out.Add(piece);
    out.Flush(out.Used);
    return out.Status;
}

namespace {

void LogFailed(const IoStatus& Status)
{
    const char* name = Log.Name;
    Log.Name = nullptr;
    SetWords();
    CloseLog(Log.File);
    WriteMessage({ "cannot ", Status.What, " ", name, ": ", Status.Reason, "; the run goes on without its log" });
}

} // namespace

void StartLog(const FileName& Name, std::string_view Kind)
{
    Log.Name = Name.Text;
    Log.Kind = Kind;
    IoStatus opened = OpenLog(Log.File, Name);
    if (opened.Failed())
        LogFailed(opened);
}

namespace {

// A log line's start: its mark, the time and the program's short name.
void AddLogStart(MessageOut& Out, char Mark)
{
    char start[LogLineStart + 1] = { Mark, ' ' };
    WriteLogTime(start + 2, Now());
    std::memcpy(start + 17, " QN2A ", 7);
    Out.Add({ start, LogLineStart });
}

} // namespace

void LogLine(char Mark, std::initializer_list<std::string_view> Pieces, bool WithKind, std::string_view Lead)
{
    if (Log.Name == nullptr)
        return;
    MessageOut out;
    out.ToLog = true;
    AddLogStart(out, Mark);
    out.Add(WithKind ? Log.Kind : std::string_view());
    out.AddShown(Lead, false);
    for (std::string_view piece : Pieces)
        out.AddShown(piece, false);
    out.Add("\r\n");
    out.Flush(out.Used);
    if (out.Status.Failed())
        LogFailed(out.Status);
}

void PrepareLastWords(std::string_view List, std::string_view ListPath, std::string_view Kind)
{
    Stopped& s = LastSaid;
    s.Before.Held = s.After.Held = s.Line.Held = true;
    s.Before.Add("qn2areas: interrupted; ");
    s.Before.AddShown(List, false);
    s.Before.Add(" was left as it was\r\n");
    s.After.Add("qn2areas: interrupted, once ");
    s.After.AddShown(List, false);
    s.After.Add(" was replaced\r\n");
    AddLogStart(s.Line, '+');
    s.Line.Add("End, ");
    s.Line.Add(Kind);
    s.Line.Add("interrupted: ");
    s.Line.AddShown(ListPath, false);
    s.Line.Add("\r\n");
    s.Logged = true;
    SetWords();
}

bool IsLogLineStart(std::string_view Text)
{
    char mark = Text.size() >= LogLineStart ? Text[0] : '\0';
    return (mark == '!' || mark == '?' || mark == '+' || mark == '*') && Text[1] == ' '
        && std::memcmp(Text.data() + 17, " QN2A ", 6) == 0;
}

void EndLog()
{
    if (Log.Name == nullptr)
        return;
    const char* name = Log.Name;
    Log.Name = nullptr;
    SetWords();
    IoStatus closed = CloseLog(Log.File);
    if (closed.Failed()) {
        Log.Name = name;
        LogFailed(closed);
        Log.Name = nullptr;
    }
}
