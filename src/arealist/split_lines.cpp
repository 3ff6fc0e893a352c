// Writing an area on several lines of its tag, where one line would be
// longer than its readers read whole. A file of its own, so that a system
// that does without (DOS, for room in its one segment of code) links none
// of it.
#include "arealist/link_merge.h"

// An area's words on as few lines as hold them, each line Head and
// then words, at most Most characters where a word leaves room: a tag
// Squish reads on several lines is one area, and each line's links are
// written so that Squish, which starts each line from the primary
// address, completes them to the nodes they named. The note ends the
// last line.
bool LinkMerge::EmitSplit(const LineHead& Head, std::string_view Words, std::string_view Note, std::size_t Most)
{
    const std::size_t head = Head.Size();
    std::size_t used = 0;
    LinkNode own = LineStart, written = LineStart, n;
    char room[48];
    auto start = [&] {
        used = head;
        written = LineStart;
        for (std::string_view p : Head.Piece) {
            if (!Emit(p))
                return false;
        }
        return true;
    };
    // The word that names n after the link before it on the line.
    auto named = [&](std::string_view Word) {
        LinkNode same;
        return ResolveLink(Word, written, same) && same == n ? Word : WriteLink(n, written, room);
    };
    if (!start())
        return false;
    for (std::string_view w = NextWord(Words); !w.empty(); w = NextWord(Words)) {
        bool link = IsLinkWord(w) && ResolveLink(w, own, n);
        own = link ? n : own;
        std::string_view out = link ? named(w) : w;
        if (used > head && used + out.size() + 1 > Most) {
            if (!Emit(Options.LineEnd) || !start())
                return false;
            out = link ? named(w) : w;
        }
        if (!Emit(out) || !Emit(" "))
            return false;
        used += out.size() + 1;
        written = link ? n : written;
    }
    if (!Note.empty() && used > head && used + Note.size() > Most && !(Emit(Options.LineEnd) && start()))
        return false;
    return Emit(Note) && Emit(Options.LineEnd);
}
