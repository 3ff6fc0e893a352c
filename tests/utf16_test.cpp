// Reading a UTF-16 list as the same text in UTF-8.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arealist/utf16.h"

namespace {

// Each unit must fit in 16 bits, so a character above 0xFFFF is passed as two surrogates. 0x436
// gives the bytes 36 04 in little-endian order and 04 36 in big-endian.
std::string Encode(const std::vector<unsigned>& Units, bool Little)
{
    std::string out;
    for (unsigned u : Units) {
        char low = static_cast<char>(u & 0xFF), high = static_cast<char>(u >> 8);
        out += Little ? low : high;
        out += Little ? high : low;
    }
    return out;
}

// Decodes Bytes in blocks of Block bytes, into a room of Room bytes.
std::string Decode(Utf16Decoder d, const std::string& Bytes, std::size_t Block, std::size_t Room)
{
    // The decoder is a copy, but it lives across all the blocks, so a character cut by a block's
    // end can be completed from the next.
    std::string out;
    std::vector<char> room(Room);
    for (std::size_t at = 0; at < Bytes.size() && !d.Ended; at += Block) {
        const char* in = Bytes.data() + at;
        std::size_t size = std::min(Block, Bytes.size() - at);
        // Each call moves in and size forward, and a full room just means another call. Ended
        // isn't tested here, so the decoder must also use up what follows a Ctrl-Z in the block,
        // or this loop would not finish.
        while (size > 0)
            out.append(room.data(), DecodeUtf16(d, in, size, room.data(), Room));
    }
    return out;
}

TEST(Utf16, TellsTheOrderByItsMarkOrByItsNulBytes)
{
    struct StartCase {
        const char* name;
        std::string start;
        Utf16Decoder::Order order;
        std::size_t skipped;
    };
    // Lengths are given because the texts hold NULs. Only a mark is skipped, as 2 bytes.
    const StartCase cases[] = {
        { "little-endian mark", std::string("\xff\xfe" "a\0", 4), Utf16Decoder::Little, 2 },
        { "big-endian mark", std::string("\xfe\xff\0a", 4), Utf16Decoder::Big, 2 },
        { "little-endian without a mark", std::string("c\0:\0", 4), Utf16Decoder::Little, 0 },
        { "big-endian without a mark", std::string("\0c\0:", 4), Utf16Decoder::Big, 0 },
        { "a list of one character", std::string("c\0", 2), Utf16Decoder::Little, 0 },
        { "8-bit text", "c:\\a", Utf16Decoder::None, 0 },
        { "a NUL beside one character only", std::string("c\0::", 4), Utf16Decoder::None, 0 },
        { "NUL bytes alone", std::string("\0\0\0\0", 4), Utf16Decoder::None, 0 },
        { "one byte", "c", Utf16Decoder::None, 0 },
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        Utf16Decoder d;
        EXPECT_EQ(StartUtf16(d, c.start.data(), c.start.size()), c.skipped);
        EXPECT_EQ(d.Is, c.order);
    }
}

// Every character, whatever way the blocks and the room cut it, becomes
// its UTF-8 bytes; a Ctrl-Z ends the text.
TEST(Utf16, DecodesInBlocksOfEverySize)
{
    // 0xD83D 0xDE00 is a pair: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, four bytes in UTF-8. The
    // lone 0xDC00 and 0xD800 each become EF BF BD, and the x or y after them must survive. The
    // Ctrl-Z is itself written, the two units after it are not.
    const std::vector<unsigned> units = { 'c', ':', '\\', 0x436, ' ', 0x4E2D, 0xD83D, 0xDE00, '\r', '\n', 0xDC00, 'x',
        0xD800, 'y', 'A', 0x1A, 0x44F, 'z' };
    const std::string utf8 = "c:\\\xd0\xb6 \xe4\xb8\xad\xf0\x9f\x98\x80\r\n\xef\xbf\xbdx\xef\xbf\xbdyA\x1a";
    for (bool little : { true, false }) {
        std::string bytes = Encode(units, little);
        // Odd sizes cut units in half, and a block of 2 bytes parts the surrogates.
        for (std::size_t block = 1; block <= bytes.size(); ++block) {
            // The result is 25 bytes long, so rooms of 7 and 8 must be filled repeatedly, while 64
            // holds it whole.
            for (std::size_t room : { std::size_t { 7 }, std::size_t { 8 }, std::size_t { 64 } }) {
                SCOPED_TRACE(std::to_string(block) + " bytes a block, a room of " + std::to_string(room));
                Utf16Decoder d;
                // Set by hand, since the units carry no mark and StartUtf16 isn't called.
                d.Is = little ? Utf16Decoder::Little : Utf16Decoder::Big;
                EXPECT_EQ(Decode(d, bytes, block, room), utf8);
            }
        }
    }
}

} // namespace
