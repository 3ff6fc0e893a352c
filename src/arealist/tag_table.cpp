#include "arealist/tag_table.h"

std::uint64_t TagFingerprint(std::string_view Tag)
{
    // FNV-1a, then a finaliser that spreads every bit over the whole value.
    std::uint64_t h = 0xcbf29ce484222325u;
    for (char c : Tag) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3u;
    }
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdu;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53u;
    h ^= h >> 33;
    return h != 0 ? h : 1;
}

std::uint32_t SeeTag(TagTable& t, std::uint64_t Key, std::uint64_t Line, bool& Full)
{
    std::size_t mask = t.Slots - 1;
    for (std::size_t at = static_cast<std::size_t>(Key) & mask;; at = (at + 1) & mask) {
        if (t.Keys[at] == Key)
            return t.Lines[at];
        if (t.Keys[at] == 0) {
            if (t.Used == t.Capacity || Line > 0xFFFFFFFFu) {
                Full = true;
                return 0;
            }
            t.Keys[at] = Key;
            t.Lines[at] = static_cast<std::uint32_t>(Line);
            ++t.Used;
            return 0;
        }
    }
}
