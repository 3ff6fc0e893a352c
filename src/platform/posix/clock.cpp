// The local time on POSIX systems, for the log's lines.
#include <ctime>

#include "platform/platform.h"

LocalTime Now()
{
    time_t now = time(nullptr);
    struct tm t {};
    localtime_r(&now, &t);
    return { t.tm_mday, t.tm_mon + 1, t.tm_hour, t.tm_min, t.tm_sec };
}
