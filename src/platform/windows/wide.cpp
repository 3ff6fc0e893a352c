#include <vector>
#include <windows.h>

#include "platform/windows/win32.h"

namespace {

std::vector<std::wstring> WideWords;
std::vector<std::string> Utf8Words;
std::vector<char*> Utf8Args;
std::vector<std::string> OemWords;

// Longer names than this fail in the plain form on Windows before 10's
// long-path setting: a directory may have at most MAX_PATH - 12 characters.
constexpr std::size_t LongName = MAX_PATH - 12;

std::wstring LongForm(const std::wstring& name)
{
    if (name.size() < LongName || name.rfind(L"\\\\?\\", 0) == 0)
        return name;
    DWORD n = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (n == 0)
        return name;
    std::wstring full(n, L'\0');
    n = GetFullPathNameW(name.c_str(), n, full.data(), nullptr);
    full.resize(n);
    if (full.rfind(L"\\\\", 0) == 0)
        return L"\\\\?\\UNC\\" + full.substr(2); // \\server\share\...
    return L"\\\\?\\" + full;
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
    for (int i = 0; i < ArgCount; ++i) {
        WideWords.emplace_back(WideArgs[i]);
        Utf8Words.push_back(Utf8(WideArgs[i]));
    }
    for (std::string& word : Utf8Words)
        Utf8Args.push_back(word.data());
    Utf8Args.push_back(nullptr);
    Args = Utf8Args.data();
}

std::wstring SystemName(const char* Name)
{
    for (std::size_t i = 0; i < Utf8Words.size(); ++i) {
        if (Utf8Words[i].c_str() == Name)
            return LongForm(WideWords[i]);
    }
    return LongForm(Wide(Name));
}

const char* ListTextOf(const char* Word)
{
    std::wstring wide = Wide(Word);
    for (std::size_t i = 0; i < Utf8Words.size(); ++i) {
        if (Utf8Words[i].c_str() == Word)
            wide = WideWords[i];
    }
    if (wide.empty())
        return Word;
    BOOL lost = FALSE;
    int n = WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
        nullptr, &lost);
    std::string oem(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), oem.data(), n,
            nullptr, &lost);
    if (n <= 0 || lost)
        return nullptr;
    OemWords.push_back(oem);
    return OemWords.back().c_str();
}
