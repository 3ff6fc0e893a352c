#include "platform/device_name.h"

#include <string_view>

#include "text/text_helpers.h"

bool IsDeviceName(const char* Name)
{
    std::string_view name = Name;
    std::size_t slash = name.find_last_of("\\/:");
    if (slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    name = name.substr(0, name.find('.'));
    // Windows ignores spaces at the end of a device's name too.
    while (!name.empty() && name.back() == ' ')
        name.remove_suffix(1);
    char upper[5] = {};
    if (name.size() < 3 || name.size() > 4)
        return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        upper[i] = UpperChar(name[i]);
    std::string_view u(upper, name.size());
    if (u == "CON" || u == "NUL" || u == "PRN" || u == "AUX")
        return true;
    return u.size() == 4 && (u.substr(0, 3) == "COM" || u.substr(0, 3) == "LPT") && u[3] >= '1' && u[3] <= '9';
}
