/*
 * Judges each written line by what msged, Squish and GoldED+ would make of it, until all three
 * have decided. WatchReaders splits the bytes at LF; Piece gathers a line's start and its flags in
 * the shared ReaderWatch, however the line is cut up between calls; EndLine then lets each
 * undecided reader judge it and clears it for the next. EndReaderWatch must follow the last bytes,
 * or a last line without LF goes unjudged.
 */
#include "arealist/reader_rules.h"

#include <cstring>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

bool StartsWith(std::string_view Line, std::string_view Start)
{
    return Line.substr(0, Start.size()) == Start;
}

// The area a line gives: its tag, the second word, or its path where it
// has no tag; none for a comment, indented or not.
std::string_view AreaOf(std::string_view Line)
{
    Line = Line.substr(0, Line.find(';'));
    std::size_t at = 0;
    auto word = [&] {
        while (at < Line.size() && IsBlank(Line[at]))
            ++at;
        std::size_t from = at;
        while (at < Line.size() && !IsBlank(Line[at]))
            ++at;
        return Line.substr(from, at - from);
    };
    // The calls run left to right, each going on from where the last stopped: "C:\NET NET 1:2/3"
    // gives NET, and "C:\NET" alone gives itself.
    std::string_view path = word(), tag = word();
    return tag.empty() ? path : tag;
}

// With Origin false the reader is settled but TakenLine stays 0, which TagLostTo reads as nothing
// lost. The tag is copied, cut to the room in Tag, because the next line overwrites Start.
void Take(ReaderWatch& w, Reader r, bool Origin)
{
    w.Decided[r] = true;
    if (!Origin)
        return;
    w.TakenLine[r] = w.Line;
    std::string_view tag = AreaOf({ w.Start, w.Kept });
    w.TagSize[r] = tag.size() < sizeof w.Tag[r] ? tag.size() : sizeof w.Tag[r];
    std::memcpy(w.Tag[r], tag.data(), w.TagSize[r]);
}

void EndLine(ReaderWatch& w)
{
    // Counted before the readers judge, so that the first line is 1 and 0 is left to mean none.
    ++w.Line;
    std::string_view line(w.Start, w.Kept);
    bool blank = true;
    for (char c : line)
        blank = blank && IsBlank(c);
    blank = blank && w.Kept == w.Length;
    char first = line.empty() ? '\0' : line[0];
    // Only a line with a "!" settles msged; the other two are settled by their first unskipped
    // line, with or without one.
    if (!w.Decided[Msged] && !blank && first != ';' && first != '-' && first != '#' && w.Bang)
        Take(w, Msged, true);
    if (!w.Decided[Squish] && w.SquishText)
        Take(w, Squish, w.SquishBang);
    bool goldedSkips = blank || first == ';' || first == '-' || first == '#' || first == '%' || first == '@'
        || StartsWith(line, "P ") || StartsWith(line, "PASSTHRU");
    if (!w.Decided[Golded] && !goldedSkips)
        Take(w, Golded, w.BangAfterFirst);
    w.Kept = w.Length = 0;
    w.Bang = w.BangAfterFirst = w.Cut = w.SquishBang = w.SquishText = false;
}

void Piece(ReaderWatch& w, const char* p, std::size_t n)
{
    std::size_t keep = n < sizeof w.Start - w.Kept ? n : sizeof w.Start - w.Kept;
    std::memcpy(w.Start + w.Kept, p, keep);
    w.Kept += keep;
    // The flags are taken from all n bytes, also those past the room in Start.
    if (const auto* bang = static_cast<const char*>(std::memchr(p, '!', n))) {
        w.Bang = true;
        // The place counts from the line's start, not the piece's. In "!a!b" the first "!" is at
        // 0, so the second search, which finds the one at 2, sets the flag.
        w.BangAfterFirst = w.BangAfterFirst || w.Length + static_cast<std::size_t>(bang - p) > 0
            || std::memchr(bang + 1, '!', n - static_cast<std::size_t>(bang - p) - 1) != nullptr;
    }
    if (!w.Cut) {
        const auto* semicolon = static_cast<const char*>(std::memchr(p, ';', n));
        std::size_t before = semicolon == nullptr ? n : static_cast<std::size_t>(semicolon - p);
        w.Cut = semicolon != nullptr;
        w.SquishBang = w.SquishBang || std::memchr(p, '!', before) != nullptr;
        for (std::size_t i = 0; i < before && !w.SquishText; ++i)
            w.SquishText = p[i] != '\r';
    }
    w.Length += n;
}

} // namespace

void WatchReaders(ReaderWatch& w, const char* Data, std::size_t Size)
{
    while (Size > 0 && !ReadersDecided(w)) {
        const auto* lf = static_cast<const char*>(std::memchr(Data, '\n', Size));
        std::size_t n = lf == nullptr ? Size : static_cast<std::size_t>(lf - Data);
        Piece(w, Data, n);
        // The line goes on in the next call, so its state is left as it is.
        if (lf == nullptr)
            return;
        EndLine(w);
        Data += n + 1;
        Size -= n + 1;
    }
}

void EndReaderWatch(ReaderWatch& w)
{
    if (w.Length != 0 && !ReadersDecided(w))
        EndLine(w);
}

bool ReadersDecided(const ReaderWatch& w)
{
    return w.Decided[Msged] && w.Decided[Squish] && w.Decided[Golded];
}

std::string_view TagLostTo(const ReaderWatch& w, Reader r)
{
    return w.TakenLine[r] == 0 ? std::string_view() : std::string_view(w.Tag[r], w.TagSize[r]);
}
