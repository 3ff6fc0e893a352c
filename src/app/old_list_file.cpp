#include "app/old_list_file.h"

#include <cstring>

#include "app/warnings.h"

namespace {

// The block the list is read in, which is then the window its lines are
// read back through: it holds the longest line whole, with its end.
constexpr std::size_t BlockSize = OldListBlockSize;
static_assert(BlockSize >= OldLineCapacity + 2);
char Block[BlockSize];
// What a read out of the list's order takes at least: about a line.
constexpr std::size_t ShortRead = 64;

constexpr ListOffset MostIndexed = ~std::uint32_t { 0 };

// A list of the size sysops have is held whole while it is indexed, so
// that what --keep-links takes of it later, in whatever order the source
// lists its areas, needs no second reading. DOS has no room for one.
constexpr std::size_t MostHeld = MostOldListHeld;
// Its pages are touched only as far as a list goes; none where none is held.
char HeldRoom[MostHeld != 0 ? MostHeld : 1];
char* const HeldList = MostHeld != 0 ? HeldRoom : nullptr;

// A list saved as UTF-16 (an editor's "Unicode") is decoded as it is read,
// from this block, and held whole, since its lines can't be read back by
// their offsets in the file; DOS, which holds no list, refuses one.
constexpr bool ReadsWide = MostHeld != 0;
constexpr std::size_t WideBlockSize = ReadsWide ? std::size_t { 16 } * 1024 : 1;
char WideBlock[WideBlockSize];

} // namespace

char OldLineRoom[OldLineCapacity];

// A line read so far where it stands in the block, copied to the room:
// the block is read into again, or more of the line comes.
inline void OldListFile::GatherInBlock()
{
    if (QuickPaths && InBlock != nullptr)
        std::memcpy(OldLineRoom, InBlock, Used);
    InBlock = nullptr;
}

bool OldListFile::Read(const NewList& List, const char* ListName, OldIndex* Into, ListOffset Limit, RunFailure& Failure)
{
    Name = ListName;
    Index = Into;
    if (Failed(Failure, Name, OpenReplacedList(List, File)))
        return false;
    Open = true;
    if (ReadsWide && !StartWide(Failure))
        return false;
    // Held only where the list ends within the room: a byte past it tells.
    // Decoded from UTF-16, a character may take one byte more than it did.
    char past = 0;
    ListOffset room = Wide.Is != Utf16Decoder::None ? MostHeld / 3 * 2 : MostHeld;
    Holding = Into != nullptr && MostHeld != 0;
    if (Holding) {
        IoRead read = ReadSourceAt(File, room, &past, 1);
        Holding = !read.Status.Failed() && read.Got == 0;
    }
    // Its lines would have to be read back in the file: no.
    if (Wide.Is != Utf16Decoder::None && Into != nullptr && !Holding) {
        Found.Utf16 = true;
        return true;
    }
    return ReadOn(Limit, Failure);
}

// Whether the list is UTF-16, by its first bytes, as a source is told.
// (Inline, so that DOS, which reads no such list, has none of it.)
inline bool OldListFile::StartWide(RunFailure& Failure)
{
    char start[Utf16Sniff];
    IoRead read = ReadSourceAt(File, 0, start, sizeof start);
    if (Failed(Failure, Name, read.Status))
        return false;
    WideAt = StartUtf16(Wide, start, read.Got);
    Found.ReadAsUtf16 = Wide.Is != Utf16Decoder::None;
    return true;
}

// The next of the decoded text, up to Size bytes, into Into.
inline bool OldListFile::ReadWide(char* Into, std::size_t Size, std::size_t& Got, RunFailure& Failure)
{
    Got = 0;
    while (Got == 0 && !Wide.Ended) {
        IoRead read = ReadSourceAt(File, WideAt, WideBlock, WideBlockSize);
        if (Failed(Failure, Name, read.Status))
            return false;
        if (read.Got == 0)
            return true;
        const char* in = WideBlock;
        std::size_t left = read.Got;
        Got = DecodeUtf16(Wide, in, left, Into, Size);
        WideAt += read.Got - left;
    }
    return true;
}

bool OldListFile::ReadOn(ListOffset Limit, RunFailure& Failure)
{
    while (!Lines.Ended) {
        if (Lines.Offset >= Limit) {
            Found.Cut = true;
            return true;
        }
        // A list that grew past the room since it was opened is not held.
        Holding = Holding && HeldLength < MostHeld;
        char* block = Holding ? HeldList + HeldLength : Block;
        std::size_t size = Limit - Lines.Offset < BlockSize ? static_cast<std::size_t>(Limit - Lines.Offset) : BlockSize;
        size = Holding && MostHeld - HeldLength < size ? MostHeld - HeldLength : size;
        // A character decoded takes up to 7 bytes: a room for less is full.
        bool wide = ReadsWide && Wide.Is != Utf16Decoder::None;
        if (wide && size < 8) {
            (Holding ? Found.Utf16 : Found.Cut) = true;
            return true;
        }
        std::size_t got = 0;
        if (wide && !ReadWide(block, size, got, Failure))
            return false;
        if (!wide) {
            IoRead piece = ReadSourceAt(File, Lines.Offset, block, size);
            if (Failed(Failure, Name, piece.Status))
                return false;
            got = piece.Got;
        }
        if (got == 0)
            break;
        HeldLength += Holding ? got : 0;
        if constexpr (QuickPaths)
            BlockHeldNul = BlockHeldNul || std::memchr(block, '\0', got) != nullptr;
        // The line ends the list's lines have: nothing after a Ctrl-Z counts.
        auto read = static_cast<std::size_t>(SplitLines(Lines, block, block + got, *this) - block);
        GatherInBlock();
        Found.HasCr = Found.HasCr || std::memchr(block, '\r', read) != nullptr;
        Found.HasLf = Found.HasLf || std::memchr(block, '\n', read) != nullptr;
    }
    if (Holding) {
        // Its lines are read where they were held from now on.
        Window = HeldList;
        WindowStart = 0;
        WindowLength = HeldLength;
        WindowHasEnd = true;
    }
    Found.Cut = false;
    if (LastLine(Lines))
        End();
    if (PendingHeader)
        KeepComment(Index, PendingAt);
    PendingHeader = false;
    return true;
}

void OldListFile::Piece(const char* Text, std::size_t Size)
{
    // (Where the code has room: DOS gathers every line.)
    if (QuickPaths && Used == 0 && !TooLong) {
        InBlock = Text;
        Used = Size < OldLineCapacity ? Size : OldLineCapacity;
        TooLong = Used < Size;
        return;
    }
    GatherInBlock();
    std::size_t room = OldLineCapacity - Used;
    std::size_t kept = Size < room ? Size : room;
    std::memcpy(OldLineRoom + Used, Text, kept);
    Used += kept;
    TooLong = TooLong || kept < Size;
}

// What a line says of the list's encoding: UTF-16, as an editor saves
// "Unicode", and NUL bytes are no text of a list, and the run refuses it
// (IsTextList); a UTF-8 byte order mark, as some editors save, is no part
// of the list, and is taken off the line, which then starts past it.
std::string_view OldListFile::SeeEncoding(std::string_view Text, ListOffset& LineStart)
{
    if (Found.NulLine == 0 && (!QuickPaths || BlockHeldNul) && std::memchr(Text.data(), '\0', Text.size()) != nullptr)
        Found.NulLine = Number;
    // Only the first line starts the file.
    if (Number != 1)
        return Text;
    auto byte = [&Text](std::size_t i) { return i < Text.size() ? static_cast<unsigned char>(Text[i]) : 0u; };
    Found.Utf16 = Found.Utf16 || (byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF);
    if (byte(0) != 0xEF || byte(1) != 0xBB || byte(2) != 0xBF)
        return Text;
    LineStart += 3;
    return Text.substr(3);
}

// A line read: what it is, and where it stands for the index.
bool OldListFile::End()
{
    std::string_view text(InBlock != nullptr ? InBlock : OldLineRoom, Used);
    InBlock = nullptr;
    Used = 0;
    ++Number;
    if (TooLong && Found.TooLongLine == 0)
        Found.TooLongLine = Number;
    TooLong = false;
    ListOffset lineStart = Lines.LineStart;
    text = SeeEncoding(text, lineStart);
    ListOffset start = lineStart;
    OldLine l = Parser.Read(text);
    // An index of a list too large for it keeps nothing more.
    OldIndex* index = Index;
    if (index != nullptr && (Number > MostIndexed || start > MostIndexed)) {
        Found.TooLarge = true;
        index = nullptr;
    }
    // A dropped area kept as a comment is indexed as the area of its old
    // line, which starts after the mark.
    std::uint8_t holds = 0;
    if (l.Kind == OldLineKind::Comment && text.substr(0, DroppedAreaMark.size()) == DroppedAreaMark) {
        OldLine dropped = ParseOldLine(text.substr(DroppedAreaMark.size()), true);
        if (dropped.Kind == OldLineKind::Area && !dropped.Tag.empty()) {
            l = dropped;
            holds = OldIndex::Commented;
            start += DroppedAreaMark.size();
        }
    }
    // A lone ";" at the top is the header's only where its title follows;
    // until then it waits, and is the sysop's otherwise.
    OldLineParser::Header header = Parser.IsOurHeader(l, text);
    if (PendingHeader && !Parser.TitleFollowed)
        KeepComment(index, PendingAt);
    PendingHeader = header == OldLineParser::Header::Maybe;
    PendingAt = static_cast<std::uint32_t>(start);
    if (header != OldLineParser::Header::No)
        return true;
    // The comment lines right above an area belong to it, and so do the
    // blank lines among and after them: a section's heading travels with
    // the section. Any other line ends the run of them.
    // (A mark and a ";" start this program's line of a marked area.)
    bool ours = (l.Kind == OldLineKind::Comment || (text.size() > 1 && text[1] == ';')) && IsCommentedAreaLine(text);
    if ((l.Kind == OldLineKind::Comment && !ours) || l.Kind == OldLineKind::Blank) {
        KeepComment(index, static_cast<std::uint32_t>(start));
        return true;
    }
    std::size_t above = CommentsRun;
    CommentsRun = 0;
    if (l.Kind == OldLineKind::Origin) {
        Found.HasOrigin = true;
        Found.OriginAt = static_cast<std::uint32_t>(start);
    } else if (l.Kind == OldLineKind::Area && !ours) {
        AddArea(index, l, holds, text.data() + (start - lineStart), static_cast<std::uint32_t>(start), above);
    }
    return true;
}

// An area line: counted, and indexed where there is an index. From is
// where the area's line starts, within a line of at most OldLineCapacity
// characters; Above, the kept comment lines right above it.
void OldListFile::AddArea(OldIndex* Into, const OldLine& Line, std::uint8_t Flags, const char* From, std::uint32_t At,
    std::size_t Above)
{
    Found.Areas += Flags == 0 ? 1 : 0;
    if (!Line.Words.empty()) {
        ++Found.Linked;
        Flags |= OldIndex::Linked;
    } else if (!Line.Note.empty()) {
        ++Found.NotedOnly;
    }
    if (Into == nullptr)
        return;
    if (IsPassthru(Line))
        Flags |= OldIndex::Passthru;
    if (!Line.Note.empty())
        Flags |= OldIndex::Noted;
    auto within = [From](std::string_view Part) { return static_cast<std::uint16_t>(Part.data() - From); };
    // Those above the first area stay at the top.
    Above = Into->Count() == 0 || Above > 0xFFFF ? 0 : Above;
    OldArea area { At, static_cast<std::uint32_t>(Number), FingerprintOf(Line.Tag), within(Line.Tag),
        static_cast<std::uint16_t>(Line.Tag.size()), within(Line.Words), static_cast<std::uint16_t>(Line.Words.size()),
        Line.Note.empty() ? std::uint16_t { 0 } : within(Line.Note), static_cast<std::uint16_t>(Above) };
    if (!Into->Add(area, Line.Mark, Flags))
        Found.Full = true;
}

// A comment or blank line of the sysop's, kept where it stands.
void OldListFile::KeepComment(OldIndex* Into, std::uint32_t At)
{
    if (Into != nullptr && !Into->AddComment(At))
        Found.Full = true;
    ++CommentsRun;
}

// Reads the window from At on: a whole block where the list is read on
// from the window before, or Whole asks for one; else, as a source in
// another order than the list's asks, only the Least bytes wanted, so
// that the list is read little more than once in any order.
IoStatus OldListFile::FillWindow(std::uint32_t At, std::size_t Least, bool Whole)
{
    bool onward = WindowLength != 0 && At >= WindowStart && At - WindowStart <= WindowLength + ShortRead;
    std::size_t size = Whole || onward ? BlockSize : Least < ShortRead ? ShortRead : Least;
    IoRead read = ReadSourceAt(File, At, Block, size);
    if (read.Status.Failed())
        return read.Status;
    Window = Block;
    WindowStart = At;
    WindowLength = read.Got;
    WindowWhole = size == BlockSize;
    WindowHasEnd = read.Got < size;
    return read.Got < Least ? IoFailure("read", "the list changed while it was read") : IoStatus {};
}

bool OldListFile::LineAt(std::uint32_t At, std::string_view& Line, RunFailure& Failure)
{
    for (int pass = 0;; ++pass) {
        if (At >= WindowStart && At - WindowStart < WindowLength) {
            std::size_t from = At - WindowStart;
            auto end = static_cast<std::size_t>(FindLineBreak(Window + from, Window + WindowLength) - Window);
            // A line that runs to the end of the window may go on past it,
            // unless the window holds the end of the list. No indexed line
            // is longer than a whole block, which the last pass reads.
            if (end < WindowLength || WindowHasEnd || (WindowWhole && pass != 0)) {
                Line = { Window + from, end - from };
                return true;
            }
        }
        if (Failed(Failure, Name, FillWindow(At, 1, pass != 0)))
            return false;
    }
}

bool OldListFile::TextAt(std::uint32_t At, std::size_t Size, std::string_view& Text, RunFailure& Failure)
{
    if ((At < WindowStart || At - WindowStart + Size > WindowLength) && Failed(Failure, Name, FillWindow(At, Size, false)))
        return false;
    Text = { Window + (At - WindowStart), Size };
    return true;
}

void OldListFile::Close()
{
    if (Open)
        CloseSource(File);
    Open = false;
}

bool IsTextList(const OldListFound& Found, const char* Name, std::string_view ListName, std::string_view LeftAs,
    RunFailure& Failure)
{
    if (!Found.Utf16 && Found.NulLine == 0)
        return !Found.ReadAsUtf16
            || WriteWarning(Failure, { Name, ": read as UTF-16 text (an editor's \"Unicode\"); the new list is 8-bit "
                                             "text, as its readers read it" });
    char n[24];
    constexpr std::string_view Utf16 = " is saved as UTF-16 (an editor's \"Unicode\"), which no reader of it reads; "
                                       "save it as ANSI or UTF-8 text and run again; ";
    Refuse(Failure, { Name, Found.Utf16 ? Utf16 : ": line ", Found.Utf16 ? "" : Decimal(Found.NulLine, n),
                        Found.Utf16 ? "" : " holds NUL bytes, which no reader of it reads; mend it and run again; ",
                        ListName, LeftAs });
    return false;
}
