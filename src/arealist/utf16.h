// A source saved as UTF-16 (Notepad's "Unicode"), with its byte order mark
// (FF FE or FE FF) or without one, is read as the same text in UTF-8 would
// be: each character becomes its UTF-8 bytes, and the conversion takes
// those as it takes any list's bytes.
#pragma once

#include <cstddef>

struct Utf16Decoder {
    enum Order { None, Little, Big } Is = None;
    bool HasHalf = false;          // a byte of a character that the last block cut
    unsigned char Half = 0;
    unsigned HighSurrogate = 0;    // the first half of a pair, waiting for the second
    bool Ended = false;            // a Ctrl-Z was read: nothing after it belongs to the list
};

// The fewest bytes of the list's start that StartUtf16 needs to tell, but
// for a list shorter than that.
constexpr std::size_t Utf16Sniff = 4;

// Tells from the list's first bytes whether it is UTF-16, and in which
// order: by its byte order mark, or, without one, by a NUL byte beside
// each of its first two characters, which no 8-bit list has. Returns how
// many bytes of the start to skip (the mark's).
std::size_t StartUtf16(Utf16Decoder& d, const char* Data, std::size_t Size);

// Decodes from In as much as fits Out as UTF-8 (OutSize at least 7: a
// character takes at most 4 bytes there, after a U+FFFD); In and Size are moved past what was taken. Returns the
// bytes written. A character that can't stand alone (half a pair) becomes
// U+FFFD. After a Ctrl-Z nothing more is taken: Size becomes 0.
std::size_t DecodeUtf16(Utf16Decoder& d, const char*& In, std::size_t& Size, char* Out, std::size_t OutSize);
