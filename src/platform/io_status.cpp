#include "platform/platform.h"

IoStatus IoFailure(const char* What, const char* Reason)
{
    IoStatus s;
    s.What = What;
#if defined(QN2AREAS_DOS)
    s.Reason = Reason;
    return s;
#else
    std::size_t n = 0;
    while (Reason[n] != '\0' && n + 1 < sizeof s.Reason)
        ++n;
    // Cut where a character starts, not inside one: bytes 10xxxxxx
    // continue the character before them.
    if (Reason[n] != '\0') {
        while (n > 0 && (static_cast<unsigned char>(Reason[n]) & 0xC0) == 0x80)
            --n;
    }
    for (std::size_t i = 0; i < n; ++i)
        s.Reason[i] = Reason[i];
    s.Reason[n] = '\0';
    return s;
#endif
}
