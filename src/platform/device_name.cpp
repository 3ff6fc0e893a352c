#include "platform/device_name.h"

#include "text/text_helpers.h"

bool IsDeviceName(const char* Name)
{
    // The last part of the name, up to its first ".".
    const char* part = Name;
    for (const char* p = Name; *p != '\0'; ++p) {
        if (*p == '\\' || *p == '/' || *p == ':')
            part = p + 1;
    }
    std::size_t size = 0;
    while (part[size] != '\0' && part[size] != '.')
        ++size;
    // Windows ignores spaces at the end of a device's name too.
    while (size > 0 && part[size - 1] == ' ')
        --size;
    if (size < 3 || size > 4)
        return false;
    char upper[4];
    for (std::size_t i = 0; i < size; ++i)
        upper[i] = UpperChar(part[i]);
    // CON, NUL, PRN and AUX; COM1 to COM9 and LPT1 to LPT9.
    static constexpr char Names[] = "CONNULPRNAUXCOMLPT";
    for (std::size_t i = 0; i < sizeof Names - 1; i += 3) {
        bool numbered = i >= 12;
        if (upper[0] == Names[i] && upper[1] == Names[i + 1] && upper[2] == Names[i + 2]
            && size == (numbered ? 4u : 3u) && (!numbered || (upper[3] >= '1' && upper[3] <= '9')))
            return true;
    }
    return false;
}
