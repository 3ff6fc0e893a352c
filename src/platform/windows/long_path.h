// The forms of a Windows name that the program hands to the system; no
// Windows header is needed, so that the rules can be tried on any machine.
#pragma once

#include <string>

// Longer paths than this fail in the plain form on Windows before 10's
// long-path setting: a directory may have at most MAX_PATH (260) - 12
// characters.
constexpr std::size_t LongPath = 260 - 12;

// The form of Name, whose full path is Full, that opens it whatever its
// length: Name itself when its full path is short, or when it is in the
// \\?\ or \\.\ form already; otherwise Full in the \\?\ form, \\?\UNC\ for
// a share (\\server\share\...).
inline std::wstring LongPathForm(const std::wstring& Name, const std::wstring& Full)
{
    if (Name.rfind(L"\\\\?\\", 0) == 0 || Name.rfind(L"\\\\.\\", 0) == 0)
        return Name;
    if (Full.size() < LongPath)
        return Name;
    if (Full.rfind(L"\\\\", 0) == 0)
        return L"\\\\?\\UNC\\" + Full.substr(2);
    return L"\\\\?\\" + Full;
}

// How a text is put into the OEM code page: with no best-fit letters and
// a report of lost ones; but UTF-8 as the OEM code page (Windows' "Use
// Unicode UTF-8" setting) has every character and refuses both.
struct OemConversion {
    unsigned long Flags;
    bool ReportLost;
};

inline OemConversion OemConversionFor(unsigned CodePage)
{
    constexpr unsigned Utf8 = 65001;
    constexpr unsigned long NoBestFitChars = 0x400; // WC_NO_BEST_FIT_CHARS
    return CodePage == Utf8 ? OemConversion { 0, false } : OemConversion { NoBestFitChars, true };
}
