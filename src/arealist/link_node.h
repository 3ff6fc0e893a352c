// The nodes an area's links name, as Squish reads them: a short address
// is completed from the one before it on the same line, and each line
// starts again from the area's primary address. The merge of --keep-links
// keeps every link naming the node it named.
#pragma once

#include <cstdint>
#include <string_view>

// A node a link names, each part a number or the area's primary address's
// own (Primary): Squish completes a short address from the one before it,
// and each line starts again from the primary address.
struct LinkNode {
    static constexpr std::int32_t Primary = -1;
    std::int32_t Zone = Primary, Net = Primary, Node = Primary, Point = Primary;
    bool operator==(const LinkNode&) const = default;
};
// The primary address itself, where each line's completion starts.
constexpr LinkNode LineStart {};

// Whether a word after the tag is a link, for Squish: it starts with a
// digit or a ".".
bool IsLinkWord(std::string_view Word);
// The node Word names after Before, as Squish completes it; false for a
// link word that is not an address ("2:5020", "1:2/3@fidonet").
bool ResolveLink(std::string_view Word, const LinkNode& Before, LinkNode& Node);
// The shortest word that names Node after Before, written into Room (at
// least 48 bytes); empty where none does (a part of the primary address
// that Before does not hold).
std::string_view WriteLink(const LinkNode& Node, const LinkNode& Before, char* Room);
