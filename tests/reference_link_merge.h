// A plain model of --keep-links, for the random tests: the new list that
// a run with --origin and --force writes, from an old list that starts
// with this program's header and a source of areas "PATH  TAG  [TYPE]".
// It knows only what those lists hold: area lines with a "$", "!" or "#"
// before the path, links and flags, notes after a ";", the sysop's comment
// and blank lines, and the comments an earlier run made of dropped areas.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace reference {

inline std::string Upper(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    return out;
}

inline std::vector<std::string> Words(std::string_view s)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : s) {
        if (c == ' ' || c == '\t') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

// One line of the old list, as a tosser reads it.
struct OldLine {
    enum { Comment, Area } Kind = Comment;
    std::string Text;     // the whole line
    std::string AreaText; // an area's line, without an earlier run's mark
    bool Commented = false; // a comment an earlier run made of a dropped area
    char Mark = 0;        // '$' or '!'
    bool Passthru = false;
    std::string Tag;
    std::vector<std::string> Words;
    std::string Note;     // from its ";" on
    std::vector<std::size_t> Above; // the comment lines right above it
    bool Taken = false;
};

inline std::vector<OldLine> ReadOld(const std::vector<std::string>& Lines)
{
    constexpr std::string_view Dropped = ";dropped by qn2areas: ";
    std::vector<OldLine> old;
    std::vector<std::size_t> run;
    for (const std::string& text : Lines) {
        OldLine l;
        l.Text = text;
        std::string_view area = text;
        if (area.substr(0, Dropped.size()) == Dropped) {
            area.remove_prefix(Dropped.size());
            l.Commented = true;
        }
        if (area.empty() || area[0] == ';') {
            run.push_back(old.size());
            old.push_back(l);
            continue;
        }
        l.Kind = OldLine::Area;
        l.AreaText = std::string(area);
        std::size_t semi = area.find(';');
        l.Note = semi == std::string_view::npos ? "" : std::string(area.substr(semi));
        std::vector<std::string> words = reference::Words(area.substr(0, semi));
        std::string path = words[0];
        while (!path.empty() && (path[0] == '$' || path[0] == '!' || path[0] == '#')) {
            l.Passthru = l.Passthru || path[0] == '#';
            l.Mark = path[0] == '#' ? l.Mark : path[0];
            path.erase(0, 1);
        }
        l.Tag = words.size() > 1 ? words[1] : "";
        for (std::size_t w = 2; w < words.size(); ++w) {
            l.Passthru = l.Passthru || words[w] == "#" || words[w] == "-0";
            l.Words.push_back(words[w]);
        }
        // Those above the first area stay at the top.
        bool first = true;
        for (const OldLine& o : old)
            first = first && o.Kind != OldLine::Area;
        l.Above = first ? std::vector<std::size_t> {} : run;
        run.clear();
        old.push_back(l);
    }
    return old;
}

struct SourceArea {
    std::string Path, Tag, Type; // as the source gives them
};

// The new list's lines: the areas in the old list's order (OldOrder), as
// a run without --source-order writes them, or in the source's.
inline std::vector<std::string> MergeLinks(const std::vector<std::string>& OldLines, const std::vector<SourceArea>& Source,
    const std::string& Origin, bool OldOrder = false)
{
    std::vector<OldLine> old = ReadOld(OldLines);
    std::vector<std::string> out = { Origin, ";", ";           Quenmarel to AREAS.BBS convertor", ";" };
    std::vector<bool> written(old.size(), false);
    auto comments = [&](const OldLine& l) {
        for (std::size_t k : l.Above) {
            out.push_back(old[k].Text);
            written[k] = true;
        }
    };
    // The comments above every area.
    for (std::size_t k = 0; k < old.size() && old[k].Kind == OldLine::Comment; ++k) {
        out.push_back(old[k].Text);
        written[k] = true;
    }
    // In the old list's order, each source area's lines wait, placed at
    // the old line it takes the place of, or after the last one placed; a
    // tag listed again right after its last line.
    constexpr std::size_t Nowhere = ~std::size_t { 0 };
    struct Block {
        std::size_t Place;
        std::string Tag;
        std::vector<std::string> Lines;
    };
    std::vector<Block> blocks;
    std::size_t lastPlace = Nowhere;
    std::vector<std::string> mainOut;
    if (OldOrder)
        mainOut.swap(out);
    auto endBlock = [&](std::size_t Place, const std::string& Tag, bool Again) {
        if (!OldOrder)
            return;
        std::size_t after = blocks.size();
        for (std::size_t b = 0; Again && b < blocks.size(); ++b)
            after = blocks[b].Tag == Tag ? b : after;
        if (after != blocks.size()) {
            blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(after) + 1, { blocks[after].Place, Tag, out });
        } else {
            lastPlace = Place != Nowhere ? Place : lastPlace;
            blocks.push_back({ lastPlace, Tag, out });
        }
        out.clear();
    };
    std::vector<std::string> seen;
    for (const SourceArea& s : Source) {
        std::string tag = Upper(s.Tag), path = Upper(s.Path);
        std::string type = Upper(s.Type);
        char mark = type == "JAM" ? '!' : type == "SQUISH" ? '$' : '\0';
        std::string prefix = mark != 0 ? std::string(1, mark) : "";
        bool repeated = false;
        for (const std::string& t : seen)
            repeated = repeated || t == tag;
        seen.push_back(tag);
        if (repeated) {
            out.push_back(std::string(prefix).append(path).append(" ").append(tag).append(" "));
            endBlock(Nowhere, tag, true);
            continue;
        }
        // Its live lines; only where there is none, the comments an
        // earlier run made of it.
        std::vector<OldLine*> taken;
        for (bool commented : { false, true }) {
            for (OldLine& l : old) {
                if (l.Kind == OldLine::Area && l.Commented == commented && Upper(l.Tag) == tag && !l.Taken)
                    taken.push_back(&l);
            }
            if (!taken.empty())
                break;
        }
        std::vector<std::string> words;
        std::string notes;
        for (std::size_t t = 0; t < taken.size(); ++t) {
            OldLine& l = *taken[t];
            l.Taken = true;
            comments(l);
            for (const std::string& w : l.Words) {
                bool have = false;
                for (const std::string& h : words)
                    have = have || h == w;
                if (w != "#" && w != "-0" && (t == 0 || !have))
                    words.push_back(w);
            }
            if (!l.Note.empty() && notes.find(l.Note) == std::string::npos)
                notes.append(notes.empty() ? "" : " ").append(l.Note);
        }
        if (type.empty() && !taken.empty())
            prefix = taken[0]->Mark != 0 ? std::string(1, taken[0]->Mark) : "";
        std::string line = std::string(prefix).append(path).append(" ").append(tag).append(" ");
        for (const std::string& w : words)
            line.append(w).append(" ");
        out.push_back(line.append(notes));
        endBlock(!taken.empty() && !taken[0]->Commented ? static_cast<std::size_t>(taken[0] - old.data()) : Nowhere, tag, false);
    }
    auto carries = [](const OldLine& l) { return !l.Words.empty() || !l.Note.empty(); };
    if (OldOrder) {
        // The blocks where they were placed; the passthru areas no longer
        // listed where they stood, and the comments above a dropped area.
        out.swap(mainOut);
        auto place = [&](std::size_t At) {
            for (const Block& b : blocks) {
                if (b.Place == At)
                    out.insert(out.end(), b.Lines.begin(), b.Lines.end());
            }
        };
        place(Nowhere);
        for (std::size_t k = 0; k < old.size(); ++k) {
            OldLine& l = old[k];
            if (l.Kind != OldLine::Area)
                continue;
            bool placed = false;
            for (const Block& b : blocks)
                placed = placed || b.Place == k;
            if (placed) {
                place(k);
            } else if (l.Taken || l.Commented) {
                continue;
            } else if (l.Passthru) {
                comments(l);
                bool bare = l.Text.back() != ' ' && l.Text.back() != '\t' && l.Text.find(';') == std::string::npos;
                out.push_back(std::string(l.Text).append(bare ? " " : ""));
                l.Taken = true;
            } else if (!carries(l)) {
                comments(l);
            }
        }
    }
    // Passthru areas no longer listed stay as they stand, a blank at the end.
    for (OldLine& l : old) {
        if (l.Kind != OldLine::Area || l.Taken || l.Commented || !l.Passthru)
            continue;
        comments(l);
        bool bare = l.Text.back() != ' ' && l.Text.back() != '\t' && l.Text.find(';') == std::string::npos;
        out.push_back(std::string(l.Text).append(bare ? " " : ""));
        l.Taken = true;
    }
    // The other comments where they stood, but those of the areas kept as
    // comments, which follow.
    auto asComment = [&](const OldLine& l) { return l.Kind == OldLine::Area && !l.Taken && (l.Commented || carries(l)); };
    std::vector<bool> owned(old.size(), false);
    for (const OldLine& l : old) {
        if (asComment(l)) {
            for (std::size_t k : l.Above)
                owned[k] = true;
        }
    }
    for (std::size_t k = 0; k < old.size(); ++k) {
        if (old[k].Kind == OldLine::Comment && !written[k] && !owned[k]) {
            out.push_back(old[k].Text);
            written[k] = true;
        }
    }
    for (OldLine& l : old) {
        if (!asComment(l))
            continue;
        comments(l);
        out.push_back(std::string(";dropped by qn2areas: ").append(l.AreaText));
    }
    return out;
}

} // namespace reference
