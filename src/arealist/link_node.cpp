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

// What follows each part of an address: zone, net, node and point.
constexpr char After[4] = { ':', '/', '.', '\0' };

} // namespace

bool IsLinkWord(std::string_view Word)
{
    return !Word.empty() && (IsDigit(Word[0]) || Word[0] == '.');
}

bool ResolveLink(std::string_view Word, const LinkNode& Before, LinkNode& Node)
{
    std::int32_t part[4] = { Before.Zone, Before.Net, Before.Node, Before.Point };
    // The part the word starts with: a point after a ".", a zone before a
    // ":", a net before a "/", else a node; those before it are taken.
    std::size_t digits = 0;
    while (digits < Word.size() && IsDigit(Word[digits]))
        ++digits;
    std::string_view after = Word.substr(digits);
    char next = after.empty() ? '\0' : after.front();
    int at = digits == 0 ? 3 : next == ':' ? 0 : next == '/' ? 1 : 2;
    std::string_view w = Word;
    if (at == 3 && !Take(w, '.'))
        return false;
    for (int i = at; i < 4; ++i) {
        if (!TakeNumber(w, part[i]))
            return false;
        if (w.empty()) {
            // A node needs its net and zone; one given without a point is
            // the node itself, point 0.
            if (i < 2)
                return false;
            if (i == 2)
                part[3] = 0;
            break;
        }
        if (i == 3 || !Take(w, After[i]))
            return false;
    }
    Node = { part[0], part[1], part[2], part[3] };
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
    char* at = Room;
    for (int i = same; i < 4; ++i) {
        if (parts[i] < 0)
            return {};
        // Point 0 of a node written is the node itself.
        if (i == 3 && same < 3 && parts[3] == 0)
            break;
        if (i == 3)
            *at++ = '.';
        at = WriteNumber(at, parts[i]);
        if (i < 2)
            *at++ = After[i];
    }
    return { Room, static_cast<std::size_t>(at - Room) };
}
