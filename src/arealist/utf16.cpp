/*
 * Turns UTF-16 bytes into UTF-8. StartUtf16 settles the byte order first, and DecodeUtf16 is then
 * called for block after block with the same decoder. A byte or a high surrogate left over at a
 * block's end waits in the decoder for the next call, so blocks may be cut anywhere.
 */
#include "arealist/utf16.h"

#include "arealist/line_break.h"

namespace {

// Returns the bytes written, 1 to 4, with no check of room. For example, 0xE9 gives 0xC0 | 3 and
// 0x80 | 0x29, the bytes C3 A9.
std::size_t PutUtf8(unsigned long c, char* Out)
{
    auto byte = [](unsigned long b) { return static_cast<char>(static_cast<unsigned char>(b)); };
    if (c < 0x80) {
        Out[0] = byte(c);
        return 1;
    }
    if (c < 0x800) {
        Out[0] = byte(0xC0 | c >> 6);
        Out[1] = byte(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        Out[0] = byte(0xE0 | c >> 12);
        Out[1] = byte(0x80 | (c >> 6 & 0x3F));
        Out[2] = byte(0x80 | (c & 0x3F));
        return 3;
    }
    Out[0] = byte(0xF0 | c >> 18);
    Out[1] = byte(0x80 | (c >> 12 & 0x3F));
    Out[2] = byte(0x80 | (c >> 6 & 0x3F));
    Out[3] = byte(0x80 | (c & 0x3F));
    return 4;
}

constexpr unsigned long Replacement = 0xFFFD;

} // namespace

std::size_t StartUtf16(Utf16Decoder& d, const char* Data, std::size_t Size)
{
    // Bytes past the end read as 0, so a short or empty list needs no checks of its own.
    auto at = [Data, Size](std::size_t i) { return i < Size ? static_cast<unsigned char>(Data[i]) : 0u; };
    if (at(0) == 0xFF && at(1) == 0xFE) {
        d.Is = Utf16Decoder::Little;
        return 2;
    }
    if (at(0) == 0xFE && at(1) == 0xFF) {
        d.Is = Utf16Decoder::Big;
        return 2;
    }
    // Without a mark: the first two characters (or the only one) each
    // with its NUL byte on the same side.
    auto pairs = [&](std::size_t Zero) {
        // Zero is the NUL's place in each pair: "A", 0, "B", 0 passes with 1, as little-endian.
        for (std::size_t i = 0; i + 1 < Size && i < 4; i += 2) {
            if (at(i + Zero) != 0 || at(i + 1 - Zero) == 0)
                return false;
        }
        return Size >= 2;
    };
    d.Is = pairs(1) ? Utf16Decoder::Little : pairs(0) ? Utf16Decoder::Big : Utf16Decoder::None;
    return 0;
}

std::size_t DecodeUtf16(Utf16Decoder& d, const char*& In, std::size_t& Size, char* Out, std::size_t OutSize)
{
    std::size_t out = 0;
    // Room for a character and a U+FFFD before it.
    while (Size > 0 && !d.Ended && OutSize - out >= 7) {
        if (!d.HasHalf) {
            d.Half = static_cast<unsigned char>(*In++);
            d.HasHalf = true;
            --Size;
            continue;
        }
        auto second = static_cast<unsigned char>(*In++);
        --Size;
        d.HasHalf = false;
        unsigned unit = d.Is == Utf16Decoder::Little ? d.Half | second << 8 : d.Half << 8 | second;
        if (unit >= 0xD800 && unit < 0xDC00) {
            // A second high surrogate in a row: the earlier one can no longer be paired, and the
            // new one waits instead.
            if (d.HighSurrogate != 0)
                out += PutUtf8(Replacement, Out + out);
            d.HighSurrogate = unit;
            continue;
        }
        if (unit >= 0xDC00 && unit < 0xE000) {
            // D83D then DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            unsigned long c = d.HighSurrogate != 0 ? 0x10000 + ((d.HighSurrogate - 0xD800ul) << 10) + (unit - 0xDC00) : Replacement;
            d.HighSurrogate = 0;
            out += PutUtf8(c, Out + out);
            continue;
        }
        if (d.HighSurrogate != 0) {
            d.HighSurrogate = 0;
            out += PutUtf8(Replacement, Out + out);
        }
        out += PutUtf8(unit, Out + out);
        // The Ctrl-Z itself has been written by now; only what follows it is dropped.
        if (unit == static_cast<unsigned>(EndOfList)) {
            d.Ended = true;
            Size = 0;
        }
    }
    return out;
}
