#include "arealist/link_node.h"

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A number of at most six digits, for a part of an address.
bool TakeNumber(std::string_view& Text, std::int32_t& Value)
{
    std::size_t n = 0;
    Value = 0;
    while (n < Text.size() && IsDigit(Text[n]) && n < 6)
        Value = Value * 10 + (Text[n++] - '0');
    if (n == 0 || (n < Text.size() && IsDigit(Text[n])))
        return false;
    Text.remove_prefix(n);
    return true;
}

bool Take(std::string_view& Text, char c)
{
    if (Text.empty() || Text.front() != c)
        return false;
    Text.remove_prefix(1);
    return true;
}

char* WriteNumber(char* At, std::int32_t Value)
{
    char digits[12];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + Value % 10);
        Value /= 10;
    } while (Value != 0);
    while (n > 0)
        *At++ = digits[--n];
    return At;
}

} // namespace

bool IsLinkWord(std::string_view Word)
{
    return !Word.empty() && (IsDigit(Word[0]) || Word[0] == '.');
}

bool ResolveLink(std::string_view Word, const LinkNode& Before, LinkNode& Node)
{
    LinkNode n = Before;
    std::string_view w = Word;
    std::int32_t first = 0;
    if (Take(w, '.')) {
        // ".1": a point of the node before.
        if (!TakeNumber(w, n.Point) || !w.empty())
            return false;
        Node = n;
        return true;
    }
    if (!TakeNumber(w, first))
        return false;
    if (Take(w, ':')) {
        n.Zone = first;
        if (!TakeNumber(w, n.Net) || !Take(w, '/') || !TakeNumber(w, n.Node))
            return false;
    } else if (Take(w, '/')) {
        n.Net = first;
        if (!TakeNumber(w, n.Node))
            return false;
    } else {
        n.Node = first;
    }
    n.Point = 0;
    if (Take(w, '.') && !TakeNumber(w, n.Point))
        return false;
    if (!w.empty())
        return false;
    Node = n;
    return true;
}

std::string_view WriteLink(const LinkNode& Node, const LinkNode& Before, char* Room)
{
    const std::int32_t parts[4] = { Node.Zone, Node.Net, Node.Node, Node.Point };
    const std::int32_t before[4] = { Before.Zone, Before.Net, Before.Node, Before.Point };
    // The most parts taken from the node before, and the rest written:
    // a part of the primary address can only be taken, never written.
    int same = 0;
    while (same < 3 && parts[same] == before[same])
        ++same;
    for (int i = same; i < 4; ++i) {
        if (parts[i] < 0)
            return {};
    }
    char* at = Room;
    if (same == 3) {
        *at++ = '.';
        at = WriteNumber(at, parts[3]);
        return { Room, static_cast<std::size_t>(at - Room) };
    }
    if (same == 0) {
        at = WriteNumber(at, parts[0]);
        *at++ = ':';
    }
    if (same <= 1) {
        at = WriteNumber(at, parts[1]);
        *at++ = '/';
    }
    at = WriteNumber(at, parts[2]);
    if (parts[3] != 0) {
        *at++ = '.';
        at = WriteNumber(at, parts[3]);
    }
    return { Room, static_cast<std::size_t>(at - Room) };
}
