// The origin line that --origin puts before the header: "My BBS ! Sysop".
// Readers of AREAS.BBS differ in how they find it, so only a text that
// every one of them takes as the origin line, and as nothing else, is
// allowed.
#pragma once

#include <string_view>

// Null when Text can be the origin line; otherwise the rule it breaks, in
// words for the user.
const char* OriginLineFault(std::string_view Text);
