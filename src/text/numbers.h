// Numbers as the program's messages write them.
#pragma once

#include <string_view>

#include "system_limits.h"

// The decimal digits of n, written into the end of Room.
std::string_view Decimal(ListCount n, char (&Room)[24]);

// n with a comma between each three digits: "3,999,980".
std::string_view Grouped(ListCount n, char (&Room)[32]);
