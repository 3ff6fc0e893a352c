// The fingerprint of a tag in 32-bit steps, a character at a time: the
// form for a 16-bit program (DOS), in which each 64-bit multiplication
// takes code by the hundred bytes, and whose lists are short.
#include "arealist/tag_table.h"

#include "text/text_helpers.h"

namespace {

// 32 bits of the run's seed, which start as the old fixed ones did.
std::uint32_t Seed = 0x811c9dc5u;

} // namespace

void SeedTagFingerprints(std::uint64_t Given)
{
    Seed = static_cast<std::uint32_t>(Given);
}

std::uint64_t TagFingerprint(std::string_view Tag)
{
    std::uint32_t h = static_cast<std::uint32_t>(Seed) ^ static_cast<std::uint32_t>(Tag.size());
    for (char c : Tag)
        h = (h ^ static_cast<unsigned char>(UpperChar(c))) * 0x01000193u;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    return h != 0 ? h : 1;
}
