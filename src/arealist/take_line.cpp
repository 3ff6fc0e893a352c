// The steps of taking a line of the source apart and writing its area
// line, which the fast scan of a block and the plain way share.
#include "arealist/take_line.h"

#include "text/text_helpers.h"

namespace {

// Notes a step of the sink that refused: the conversion ends.
bool SinkGoesOn(AreaListConversion& c, bool Ok)
{
    if (!Ok)
        c.SinkFailed = true;
    return Ok;
}

// Characters past the first LineCapacity are not converted: notes whether
// they held anything that would have been, before a "%" or "@".
void SeeCutText(AreaListConversion& c, const char* p, std::size_t n)
{
    for (std::size_t i = 0; i < n && !c.CutIgnored && !c.CutLost; ++i) {
        if (p[i] == '%' || p[i] == '@')
            c.CutIgnored = true;
        else if (p[i] != ' ' && p[i] != '\t')
            c.CutLost = true;
    }
}

} // namespace

void GatherLine(AreaListConversion& c, const char* p, std::size_t n)
{
    std::size_t kept = 0;
    if (c.LineLength < LineCapacity) {
        std::size_t room = LineCapacity - c.LineLength;
        kept = n < room ? n : room;
        CopyShort(c.Gathered + c.LineLength, p, kept);
    }
    SeeCutText(c, p + kept, n - kept);
    c.LineLength += n;
}

void FinishGatheredLine(AreaListConversion& c)
{
    bool tooLong = c.LineLength > LineCapacity;
    std::size_t length = tooLong ? LineCapacity : c.LineLength;
    bool lost = tooLong && c.CutLost;
    c.LineLength = 0;
    c.CutLost = c.CutIgnored = false;
    TakeLine(c, c.Gathered, MaskLine(c.Gathered, length), length, lost);
}

bool TellNul(AreaListConversion& c)
{
    c.SawNul = true;
    return SinkGoesOn(c, c.Sink->NulByte(c.LineNumber + 1));
}

bool DrainOut(AreaListConversion& c)
{
    if (c.SinkFailed) {
    } else if (c.GivenCount != 0) {
        c.SinkFailed = !c.Sink->Areas(c.Given, c.GivenCount);
    } else if (c.OutUsed != 0) {
        c.SinkFailed = !c.Sink->WriteText(c.Out, c.OutUsed);
    }
    c.OutUsed = c.GivenCount = 0;
    return !c.SinkFailed;
}

namespace {

// Tag is as written, Source as the source gives it: the same but for the
// case of a to z, which the fingerprint folds. It is taken of the source,
// which the processor has at hand, not of the copy just stored.
inline void LookUpTag(AreaListConversion& c, std::string_view Tag, TagKey Print)
{
    if (c.Tags == nullptr || c.TagsFull)
        return;
    bool full = false;
    std::uint32_t first = SeeTag(*c.Tags, Print, c.LineNumber, full);
    if (full) {
        c.TagsFull = true;
        SinkGoesOn(c, c.Sink->TagsNotChecked(c.LineNumber));
    } else if (first != 0) {
        c.TagSeenBefore = true;
        SinkGoesOn(c, c.Sink->RepeatedTag(c.LineNumber, first, Tag));
    }
}

// The areas squish.cfg declares by the names of its sample: its netmail,
// dupe and bad-mail areas.
bool IsSquishOwnArea(std::string_view Tag)
{
    return Tag == "NETMAIL" || Tag == "DUPES" || Tag == "BAD_MSGS";
}

} // namespace

void CheckArea(AreaListConversion& c, const AreaFields& f, const char* Written, const char* Line, TagKey Print)
{
    // What an AREAS.BBS has and a Quenmarel list never does: a base mark
    // before the path, a link for a type word, this program's title.
    char first = Line[f.PathStart];
    const char* type = Line + f.RestStart;
    bool link = type < Line + f.End && *type >= '0' && *type <= '9'
        && std::memchr(type, ':', static_cast<std::size_t>(Line + f.End - type)) != nullptr;
    c.AreasBbsLines += first == '!' || first == '$' || first == '#' || link ? 1 : 0;
    if (c.HeaderTitleLine == 0 && std::string_view(Line, f.End) == AreasHeader[1])
        c.HeaderTitleLine = c.LineNumber;
    const char* path = Written + (f.Prefix != ' ' ? 1 : 0);
    std::size_t pathSize = f.PathEnd - f.PathStart;
    // The tag as written, upper-cased.
    std::string_view tag(path + pathSize + 1, f.TagEnd - f.TagStart);
    if (tag.empty()) {
        if (!SinkGoesOn(c, c.Sink->AreaWithoutTag(c.LineNumber, { path, pathSize })))
            return;
    } else if (c.Tags != nullptr) {
        LookUpTag(c, tag, Print);
        if (c.SinkFailed || (IsSquishOwnArea(tag) && !SinkGoesOn(c, c.Sink->SquishOwnArea(c.LineNumber, tag))))
            return;
    }
    if (*Written == ';' && !SinkGoesOn(c, c.Sink->CommentPath(c.LineNumber, { path, pathSize }, tag)))
        return;
    if (f.JamAfterType && !SinkGoesOn(c, c.Sink->JamAfterType(c.LineNumber, tag)))
        return;
    if (!c.KeepCase && !c.ToldUpperCased && Line[f.PathStart] == '/') {
        std::string_view source(Line + f.PathStart, pathSize);
        for (char ch : source) {
            if (ch >= 'a' && ch <= 'z') {
                c.ToldUpperCased = true;
                SinkGoesOn(c, c.Sink->PathUpperCased(c.LineNumber, source));
                return;
            }
        }
    }
}

void MapPath(AreaListConversion& c, char* Written, const AreaFields& f, const char* Line)
{
    char* path = Written + (f.Prefix != ' ' ? 1 : 0);
    std::size_t pathSize = f.PathEnd - f.PathStart;
    auto ends = [](char ch) { return ch == '\\' || ch == '/' || ch == ':'; };
    for (std::size_t i = 0; i < c.MapCount; ++i) {
        std::string_view from = c.Maps[i].From, to = c.Maps[i].To;
        // FROM is a whole start of the path: it ends where a component
        // does ("E:\Q" does not start "E:\QN\...").
        if (from.size() > pathSize || !SameButCase(from, { path, from.size() })
            || !(from.size() == pathSize || ends(from.back()) || ends(path[from.size()])))
            continue;
        char* end = c.Out + c.OutUsed;
        std::memmove(path + to.size(), path + from.size(), static_cast<std::size_t>(end - (path + from.size())));
        std::memcpy(path, to.data(), to.size());
        // A path of a system whose names have case keeps the source's.
        if (to.find('/') != std::string_view::npos) {
            const char* source = Line + f.PathStart + from.size();
            for (char* p = path + to.size(); p < path + to.size() + (pathSize - from.size()); ++p, ++source)
                *p = *source == '\\' ? '/' : *source;
        }
        c.OutUsed = c.OutUsed + to.size() - from.size();
        return;
    }
    if (c.Unmapped++ == 0)
        c.FirstUnmapped = c.LineNumber;
}

void GiveArea(AreaListConversion& c, const char* Written, const AreaFields& f, TagKey Print)
{
    std::size_t mark = f.Prefix != ' ' ? 1 : 0, tag = f.TagEnd - f.TagStart;
    // What a map made of the path is told by where the line now ends.
    std::size_t line = static_cast<std::size_t>(c.Out + c.OutUsed - Written) - (c.Lf ? 1 : 2);
    std::size_t path = line - mark - 1 - (tag != 0 ? tag + 1 : 0);
    ListArea& a = c.Given[c.GivenCount++];
    a.Mark = mark != 0 ? f.Prefix : '\0';
    a.Path = { Written + mark, path };
    a.Tag = { Written + mark + path + 1, tag };
    a.Line = { Written, line };
    a.HasRest = f.HasRest;
    a.TagSeenBefore = c.TagSeenBefore;
    a.LineNumber = c.LineNumber;
    a.TagPrint = Print;
    c.TagSeenBefore = false;
    if (c.GivenCount == c.GivenSize)
        DrainOut(c);
}

