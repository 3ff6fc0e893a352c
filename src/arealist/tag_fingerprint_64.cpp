// The fingerprint of a tag eight characters a step: the form for a
// program of 64-bit words.
#include "arealist/tag_table.h"

#include <cstring>

#include "text/text_helpers.h"

namespace {

std::uint64_t Seed = 0;

// The fewer than eight characters of Tag from At on, the first in the low
// byte, read as whole words that overlap, as TagFingerprint's loop would
// gather them (a byte read twice lands where it was), and never past the
// tag.
std::uint64_t LastChars(std::string_view Tag, std::size_t At)
{
    const char* p = Tag.data();
    std::size_t n = Tag.size() - At;
    if (n == 0)
        return 0;
    if (Tag.size() >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p + Tag.size() - 8, 8);
        return word >> (8 * (8 - n));
    }
    if (n >= 4) {
        std::uint32_t low, high;
        std::memcpy(&low, p, 4);
        std::memcpy(&high, p + n - 4, 4);
        return low | std::uint64_t { high } << (8 * (n - 4));
    }
    auto at = [p](std::size_t i) { return std::uint64_t { static_cast<unsigned char>(p[i]) } << (8 * i); };
    return at(0) | at(n / 2) | at(n - 1);
}

// The product of A and B, its two halves folded into one: no step of it
// can be undone without the seed, so that tags sharing a fingerprint
// can't be worked out, as they can for steps that are each invertible.
std::uint64_t Folded(std::uint64_t A, std::uint64_t B)
{
    __extension__ using Wide = unsigned __int128;
    Wide product = static_cast<Wide>(A) * B;
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

} // namespace

void SeedTagFingerprints(std::uint64_t Given)
{
    Seed = Given;
}

std::uint64_t TagFingerprint(std::string_view Tag)
{
    // Eight characters a step, each folded into what the seed and the
    // characters before made; the length too, and the seed once more at
    // the end, by an odd number, which never makes a product of 0.
    std::uint64_t h = Seed ^ Tag.size();
    std::size_t at = 0;
    for (; at + 8 <= Tag.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, Tag.data() + at, 8);
        h = Folded(UpperChars8(word) ^ 0xa0761d6478bd642fu, h ^ 0xe7037ed1a0b428dbu);
    }
    h = Folded(UpperChars8(LastChars(Tag, at)) ^ 0x8ebc6af09c88c6e3u ^ Tag.size(), h ^ 0x589965cc75374cc3u);
    h = Folded(h ^ Seed, 0x9e3779b97f4a7c15u);
    return h != 0 ? h : 1;
}
