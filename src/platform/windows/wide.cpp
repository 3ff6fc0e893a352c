#include <vector>
#include <windows.h>

#include "platform/windows/system_files.h"
#include "platform/platform.h"
#include "platform/windows/long_path.h"
#include "platform/windows/win32.h"

namespace {

// The command line, made once at start-up and never changed after, so
// that every pointer into it stays good for the run: each word as the
// system gave it, as UTF-8 for the run, and as list text (OEM) where the
// OEM code page has its characters, made the first time it is asked for
// and then kept as it is.
struct CommandWord {
    std::wstring Wide;
    std::string Utf8;
    std::string ListText;
    bool ListTextMade = false;
    bool HasListText = false;
};
std::vector<CommandWord> Words;
std::vector<char*> Utf8Args;

// Text in the OEM code page, or false when it lacks a character of Wide.
bool OemText(const std::wstring& Wide, std::string& Oem)
{
    if (Wide.empty())
        return true;
    // UTF-8 as the OEM code page (Windows' "Use Unicode UTF-8" setting)
    // has every character, and refuses the flag and the lost-character
    // report that the other code pages take.
    UINT page = GetOEMCP();
    OemConversion how = OemConversionFor(page);
    DWORD flags = how.Flags;
    BOOL lost = FALSE;
    BOOL* lostReport = how.ReportLost ? &lost : nullptr;
    int n = WideCharToMultiByte(page, flags, Wide.data(), static_cast<int>(Wide.size()), nullptr, 0, nullptr,
        lostReport);
    if (n <= 0 || lost)
        return false;
    Oem.assign(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(page, flags, Wide.data(), static_cast<int>(Wide.size()), Oem.data(), n, nullptr, lostReport);
    return !lost;
}

} // namespace

namespace {

std::wstring LongForm(const std::wstring& name)
{
    // The full path decides: a short name in a deep folder is long too.
    DWORD n = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (n == 0)
        return name;
    std::wstring full(n, L'\0');
    n = GetFullPathNameW(name.c_str(), n, full.data(), nullptr);
    full.resize(n);
    return LongPathForm(name, full);
}

} // namespace

std::string Utf8(const wchar_t* WideText, int Length)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, WideText, Length, nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, WideText, Length, s.data(), n, nullptr, nullptr);
    if (Length < 0 && !s.empty())
        s.pop_back(); // the converted terminator
    return s;
}

std::wstring Wide(const char* Utf8Text, int Length)
{
    int n = MultiByteToWideChar(CP_UTF8, 0, Utf8Text, Length, nullptr, 0);
    std::wstring s(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, Utf8Text, Length, s.data(), n);
    if (Length < 0 && !s.empty())
        s.pop_back();
    return s;
}

void TakeCommandLine(int ArgCount, wchar_t** WideArgs, char**& Args)
{
    Words.resize(static_cast<std::size_t>(ArgCount));
    for (int i = 0; i < ArgCount; ++i) {
        CommandWord& w = Words[static_cast<std::size_t>(i)];
        w.Wide = WideArgs[i];
        w.Utf8 = Utf8(WideArgs[i]);
    }
    for (CommandWord& w : Words)
        Utf8Args.push_back(w.Utf8.data());
    Utf8Args.push_back(nullptr);
    Args = Utf8Args.data();
}

std::wstring SystemName(const FileName& Name)
{
    if (Name.Word >= 0 && static_cast<std::size_t>(Name.Word) < Words.size())
        return LongForm(Words[static_cast<std::size_t>(Name.Word)].Wide.substr(Name.Skip));
    return LongForm(Wide(Name.Text));
}

unsigned ListCodePage()
{
    return GetOEMCP();
}

const char* ListTextOf(char**, int Word)
{
    CommandWord& w = Words[static_cast<std::size_t>(Word)];
    if (w.Wide.empty())
        return w.Utf8.c_str();
    if (!w.ListTextMade) {
        w.HasListText = OemText(w.Wide, w.ListText);
        w.ListTextMade = true;
    }
    return w.HasListText ? w.ListText.c_str() : nullptr;
}
