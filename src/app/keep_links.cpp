#include "app/keep_links.h"


#include <cstring>
#include <iterator>

#include "app/console.h"
#include "app/old_list_file.h"
#include "app/warnings.h"
#include "arealist/area_line.h"
#include "arealist/line_break.h"
#include "arealist/tag_table.h"
#include "text/text_helpers.h"

#if !defined(QN2AREAS_DOS)
#include <atomic>
#include <memory>
#include <vector>
#endif
#if defined(QN2AREAS_PARALLEL)
#include <algorithm>
#include <barrier>
#include <latch>
#include <mutex>
#include <thread>
#endif

namespace {

// Each old area: where its line starts, a fingerprint of its tag, and
// where its tag and its words stand within the line, so that the line is
// not taken apart again when a new area takes it. A match is checked
// against the line itself, so a fingerprint may be short where memory is:
// on DOS, 2,000 areas fit the program's one segment.
#if defined(QN2AREAS_DOS)
using Fingerprint = std::uint16_t;
using Offset = std::uint32_t;
constexpr std::size_t MaxOldAreas = 2000;
constexpr std::size_t OutSize = 256;
#pragma pack(push, 2)
struct OldArea {
    Offset At;
    std::uint32_t Line;
    Fingerprint Tag;
    std::uint16_t TagAt, TagSize, WordsAt, WordsSize;
};
#pragma pack(pop)
#else
// Twenty bytes an area: an old list of more than 2 GiB is refused.
using Fingerprint = std::uint32_t;
using Offset = std::uint32_t;
constexpr std::size_t OutSize = std::size_t { 64 } * 1024;
struct OldArea {
    Offset At;
    std::uint32_t Line;
    Fingerprint Tag;
    std::uint16_t TagAt, TagSize, WordsAt, WordsSize;
};
// Areas in chunks, filled in turn: memory is touched only as far as the
// areas go, and none is copied as the store grows. A reading of a stretch
// of the old list fills a store of its own, whose chunks then join the
// index's.
constexpr std::size_t ChunkBits = 10;
constexpr std::size_t ChunkSize = std::size_t { 1 } << ChunkBits;
struct AreaStore {
    std::vector<std::unique_ptr<OldArea[]>> Chunks;
    // The lines before each chunk's stretch: an area keeps its number
    // within its stretch.
    std::vector<OldCount> LinesBefore;
    std::size_t Count = 0;

    void Add(const OldArea& Area)
    {
        if ((Count & (ChunkSize - 1)) == 0) {
            Chunks.emplace_back(new OldArea[ChunkSize]);
            LinesBefore.push_back(0);
        }
        (*this)[Count++] = Area;
    }
    OldArea& operator[](std::size_t i) { return Chunks[i >> ChunkBits][i & (ChunkSize - 1)]; }
};
AreaStore Areas;

OldArea& AreaIn(std::size_t i)
{
    return Areas[i];
}

OldCount LineOf(std::size_t i)
{
    return Areas.LinesBefore[i >> ChunkBits] + Areas[i].Line;
}
#endif
// An area whose tag's fingerprint another area shares: the top bit of
// its offset. On DOS the bit below it marks an area whose line a new area
// took; elsewhere a table of its own does (Taken), which the workers mark
// while they read the index.
constexpr Offset Shared = Offset { 1 } << (sizeof(Offset) * 8 - 1);
#if defined(QN2AREAS_DOS)
constexpr Offset Used = Shared >> 1;
constexpr Offset Flags = Shared | Used;
#else
constexpr Offset Flags = Shared;
std::vector<std::atomic<unsigned char>> Taken;
#endif
#if !defined(QN2AREAS_DOS)
// No area at all: where the areas of a stretch of the old list end short
// of a chunk, so that the next stretch's chunks join whole. Its line
// number is 0, and it shares its fingerprint, so that nothing takes it
// for the next area; it is marked taken, so that nothing is left of it.
constexpr OldArea Hole { Shared, 0, 0, 0, 0, 0, 0 };

bool IsHole(const OldArea& Area)
{
    return Area.Line == 0;
}

// The largest line number (within the stretch the area was read in) and
// offset an area keeps. (On DOS a list has at most 2,000 areas, and no
// file is as large.)
constexpr OldCount MostLines = ~std::uint32_t { 0 };
constexpr OldCount MostOffset = ~Flags;
#endif

std::size_t AreaCount = 0;
const char* ListName = "";
const Options* KeepRun = nullptr;
SourceFile OldFile;
bool OldOpen = false;
char OriginRoom[OldLineCapacity];
KeptLinks Counts;

// What taking the old lines of new areas works with: the part of the old
// list last read, from which each line is taken, the area found last, the
// words gathered for an area, and what was counted.
struct Keeper {
    char* Window = nullptr;
    std::size_t WindowSize = 0;
    Offset WindowStart = 0;
    std::size_t WindowLength = 0;
    std::size_t Next = 0; // the area after the one last found
    // The words of an area, merged from each old line of its tag.
    char Words[OldLineCapacity] {};
    std::size_t WordsUsed = 0;
    OldCount Kept = 0, New = 0;
};
// The run's own, which reads through the block the old list is read
// through: it is free while areas are converted.
Keeper RunKeeper;

// The text on its way out, and the start of a line that the conversion's
// last block cut.
// Two blocks that take turns where the system writes one while the next
// is filled (WriteNewList); DOS writes each at once, in little room.
#if defined(QN2AREAS_DOS)
char OutRoom[1][OutSize];
#else
char OutRoom[2][OutSize];
#endif
char* Out = OutRoom[0];
std::size_t OutUsed = 0;

// Writes what is gathered in Out, and starts the next block.
bool WriteOut(const ListOut& To)
{
    bool ok = WriteList(To, Out, OutUsed);
    Out = Out == OutRoom[0] ? OutRoom[std::size(OutRoom) - 1] : OutRoom[0];
    OutUsed = 0;
    return ok;
}
char Pending[MaxAreaLine];
std::size_t PendingUsed = 0;
int LinesSeen = 0;
#if defined(QN2AREAS_PARALLEL)
// The text comes with its words kept already (KeepLinksInParts).
bool KeptInParts = false;
#endif

// The old areas: in chunks (AreaStore), or on DOS in the table above its
// segment.
#if defined(QN2AREAS_DOS)
OldArea AreaAt(std::size_t i)
{
    OldArea a;
    GetFarRecord(i, &a);
    return a;
}

void SetArea(std::size_t i, const OldArea& a)
{
    PutFarRecord(i, &a);
}

void MarkTaken(std::size_t i)
{
    OldArea area = AreaAt(i);
    area.At |= Used;
    SetArea(i, area);
}

bool WasTaken(std::size_t i)
{
    return (AreaAt(i).At & Used) != 0;
}
#else
void MarkTaken(std::size_t i)
{
    Taken[i].store(1, std::memory_order_relaxed);
}

bool WasTaken(std::size_t i)
{
    return Taken[i].load(std::memory_order_relaxed) != 0;
}

OldArea AreaAt(std::size_t i)
{
    return AreaIn(i);
}
#endif

Fingerprint FingerprintOf(std::string_view Tag)
{
    return static_cast<Fingerprint>(TagFingerprint(Tag));
}

bool SameTag(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
#if !defined(QN2AREAS_DOS)
    // Eight characters a step, the last step over the last eight.
    if (a.size() >= 8) {
        auto eight = [](const char* p) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            return UpperChars8(w);
        };
        for (std::size_t i = 0; i + 8 < a.size(); i += 8) {
            if (eight(a.data() + i) != eight(b.data() + i))
                return false;
        }
        return eight(a.data() + a.size() - 8) == eight(b.data() + b.size() - 8);
    }
#endif
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (UpperChar(a[i]) != UpperChar(b[i]))
            return false;
    }
    return true;
}

#if defined(QN2AREAS_DOS)
bool ByTag(const OldArea& a, const OldArea& b)
{
    return a.Tag != b.Tag ? a.Tag < b.Tag : (a.At & ~Flags) < (b.At & ~Flags);
}

bool ByPlace(const OldArea& a, const OldArea& b)
{
    return (a.At & ~Flags) < (b.At & ~Flags);
}

// Sorts the areas by their tags' fingerprints, or by where they stand.
// DOS has no library: a shell sort, quick enough for its 2,000 areas.
void SortAreas(bool (*Before)(const OldArea&, const OldArea&))
{
    for (std::size_t gap = AreaCount / 2; gap > 0; gap = gap == 2 ? 1 : gap * 5 / 11) {
        for (std::size_t i = gap; i < AreaCount; ++i) {
            OldArea moving = AreaAt(i);
            std::size_t j = i;
            for (; j >= gap && Before(moving, AreaAt(j - gap)); j -= gap)
                SetArea(j, AreaAt(j - gap));
            SetArea(j, moving);
        }
    }
}

// The areas sorted by fingerprint, found by halving.
void IndexAreas()
{
    SortAreas(ByTag);
}

// Calls Visit(i) for each area whose tag has the fingerprint Tag, in the
// old list's order, until it returns false; false then.
template <typename Visitor>
bool ForEachWith(Keeper&, Fingerprint Tag, Visitor Visit)
{
    std::size_t low = 0, high = AreaCount;
    while (low < high) {
        std::size_t mid = low + (high - low) / 2;
        if (AreaAt(mid).Tag < Tag)
            low = mid + 1;
        else
            high = mid;
    }
    for (std::size_t i = low; i < AreaCount && AreaAt(i).Tag == Tag; ++i) {
        if (!Visit(i))
            return false;
    }
    return true;
}

// Back to the old list's order, for what follows the conversion.
void UnindexAreas()
{
    SortAreas(ByPlace);
}
#else
// A hash table of the areas, in the old list's order: one or two probes
// find an area where halving would touch seventeen places in memory.
// Twice as many slots as areas, so that most probes end at once.
std::vector<std::uint32_t> Slots; // an area's number + 1; 0 for none

// The slot where a fingerprint's probes start, and the one after a slot.
std::size_t HomeSlot(Fingerprint Tag)
{
    return static_cast<std::size_t>((std::uint64_t { Tag } * Slots.size()) >> 32);
}

std::size_t NextSlot(std::size_t At)
{
    return At + 1 == Slots.size() ? 0 : At + 1;
}

// An empty table, for the areas there are.
void StartTable()
{
    Slots.assign(AreaCount * 2 + 1, 0);
    Taken = std::vector<std::atomic<unsigned char>>(AreaCount);
}

constexpr std::size_t NoEnd = ~std::size_t { 0 };

// Puts area i into the first free slot from its fingerprint's home on,
// and marks it and each area it passes of the same fingerprint as shared;
// false, with the area left out, when it would have to pass End. Areas
// of one fingerprint put in the old list's order stay in it.
bool PutArea(std::size_t i, std::size_t End)
{
    OldArea& area = AreaIn(i);
    std::size_t at = HomeSlot(area.Tag);
    for (; Slots[at] != 0; at = NextSlot(at)) {
        OldArea& other = AreaIn(Slots[at] - 1);
        if (other.Tag == area.Tag) {
            other.At |= Shared;
            area.At |= Shared;
        }
        if (at + 1 == End)
            return false;
    }
    Slots[at] = static_cast<std::uint32_t>(i + 1);
    return true;
}

void IndexAreas()
{
    StartTable();
    for (std::size_t i = 0; i < AreaCount; ++i) {
        if (IsHole(AreaIn(i))) {
            MarkTaken(i);
            continue;
        }
        // The slot of an area a little further on is fetched meanwhile.
        if (i + 16 < AreaCount)
            __builtin_prefetch(&Slots[HomeSlot(AreaIn(i + 16).Tag)], 1);
        PutArea(i, NoEnd);
    }
}

// Linear probing keeps the areas of one fingerprint in the order they
// were added: the old list's. A source in the old list's order finds each
// next area after the one found last, without a look into the table.
template <typename Visitor>
bool ForEachWith(Keeper& k, Fingerprint Tag, Visitor Visit)
{
    std::size_t& Next = k.Next;
    if (Next < AreaCount && AreaIn(Next).Tag == Tag && (AreaIn(Next).At & Shared) == 0) {
        std::size_t i = Next++;
        return Visit(i);
    }
    for (std::size_t at = HomeSlot(Tag); Slots[at] != 0; at = NextSlot(at)) {
        std::size_t i = Slots[at] - 1;
        if (AreaIn(i).Tag == Tag) {
            Next = i + 1;
            if (!Visit(i))
                return false;
        }
    }
    return true;
}

void UnindexAreas()
{
}
#endif

class Indexer final : public OldLineVisitor {
public:
    void Line(std::string_view Text, OldCount Number, OldCount Offset_, bool TooLong) override
    {
        if (TooLong && TooLongLine == 0)
            TooLongLine = Number;
        OldLine l = Lines.Read(Text);
        if (l.Kind == OldLineKind::Comment) {
            if (!Lines.IsOurHeader(l, Text))
                ++Comments;
#if defined(QN2AREAS_PARALLEL)
            else
                ++HeaderLines;
#endif
        }
        if (l.Kind == OldLineKind::Origin) {
            std::memcpy(Origin, Text.data(), Text.size());
            OriginLength = Text.size();
#if defined(QN2AREAS_PARALLEL)
            // A stretch does not know whether the list's origin line came
            // before it: its first is also kept as the area it would be.
            if (!InStretch)
                return;
            l = ParseOldLine(Text, true);
            OriginArea = Store->Count;
#else
            return;
#endif
        }
        if (l.Kind != OldLineKind::Area)
            return;
#if defined(QN2AREAS_DOS)
        if (AreaCount == MaxOldAreas) {
            TooMany = true;
            return;
        }
#else
        if (Number > MostLines || Offset_ > MostOffset) {
            TooLarge = true;
            return;
        }
#endif
        // Within a line of at most OldLineCapacity characters.
        auto within = [&](std::string_view Part) { return static_cast<std::uint16_t>(Part.data() - Text.data()); };
        OldArea area { static_cast<Offset>(Offset_), static_cast<std::uint32_t>(Number), FingerprintOf(l.Tag),
            within(l.Tag), static_cast<std::uint16_t>(l.Tag.size()), within(l.Words),
            static_cast<std::uint16_t>(l.Words.size()) };
#if defined(QN2AREAS_DOS)
        SetArea(AreaCount++, area);
#else
        Store->Add(area);
#endif
    }

    OldListReader Lines;
#if !defined(QN2AREAS_DOS)
    AreaStore* Store = &Areas;
#endif
    char* Origin = OriginRoom; // where the origin line is copied
    std::size_t OriginLength = 0;
    OldCount TooLongLine = 0;
    bool TooMany = false;  // more areas than DOS keeps
    bool TooLarge = false; // a line number or an offset too large to keep elsewhere
    OldCount Comments = 0; // but for the header, which is written anew
#if defined(QN2AREAS_PARALLEL)
    bool InStretch = false;     // a stretch of the list, read from a line past its start
    std::size_t OriginArea = 0; // in a stretch: its origin line's area
    OldCount HeaderLines = 0;   // comments taken for the header
#endif
};

#if defined(QN2AREAS_PARALLEL)
// A large old list is indexed in stretches, on more than one core, each
// stretch from a line's start into a store of its own; the stretches are
// then joined in the list's order into what one reading would have found.
constexpr OldCount StretchSize = OldCount { 256 } * 1024;
constexpr std::size_t MostReaders = 8;
// The blocks a stretch is read in, and the windows the parts' areas read
// their old lines through: small, as there is one for each core.
constexpr std::size_t SmallWindow = std::size_t { 16 } * 1024;

struct StretchIndex {
    std::size_t Number = 0;
    OldStretch Where;
    AreaStore Store;
    Indexer Index;
    char Origin[OldLineCapacity];
};

// Reads stretch after stretch, until one ends the list.
void ReadStretches(std::atomic<std::size_t>& Next, std::atomic<bool>& Stop, std::mutex& Lock,
    std::vector<std::unique_ptr<StretchIndex>>& Done)
{
    std::unique_ptr<char[]> block(new char[SmallWindow]), room(new char[OldLineCapacity]);
    while (!Stop.load()) {
        auto s = std::make_unique<StretchIndex>();
        s->Number = Next.fetch_add(1);
        s->Where.From = s->Number * StretchSize;
        s->Where.To = s->Where.From + StretchSize;
        s->Index.Store = &s->Store;
        s->Index.Origin = s->Origin;
        s->Index.InStretch = s->Number != 0;
        ReadOldStretch(OldFile, s->Where, s->Index, block.get(), SmallWindow, room.get());
        if (s->Where.Read.Failed() || s->Where.Last || s->Where.Ended)
            Stop.store(true);
        std::lock_guard<std::mutex> hold(Lock);
        Done.push_back(std::move(s));
    }
}

// Joins the stretches' areas and what they found into Index, as one
// reading from the top finds it; false, with the failure kept, when a
// stretch could not be read.
bool JoinStretches(std::vector<std::unique_ptr<StretchIndex>>& Stretches, Indexer& Index, RunFailure& Failure)
{
    std::sort(Stretches.begin(), Stretches.end(), [](const auto& a, const auto& b) { return a->Number < b->Number; });
    Areas = {};
    OldCount lineBase = 0;
    for (const auto& stretch : Stretches) {
        StretchIndex& s = *stretch;
        if (Keep(Failure, ListName, s.Where.Read))
            return false;
        Indexer& x = s.Index;
        // Its origin line is the list's when none came before it, and
        // else an area.
        if (x.OriginLength != 0 && Index.OriginLength == 0) {
            std::memcpy(OriginRoom, x.Origin, x.OriginLength);
            Index.OriginLength = x.OriginLength;
            if (s.Number != 0 && x.OriginArea < s.Store.Count)
                s.Store[x.OriginArea] = Hole;
        }
        // Only a reading from the top tells the header from comments like
        // it: what a later stretch took for the header counts as comments,
        // so that the comments are read again (Comments), from the top.
        Index.Comments += x.Comments + (s.Number != 0 ? x.HeaderLines : 0);
        if (Index.TooLongLine == 0 && x.TooLongLine != 0)
            Index.TooLongLine = lineBase + x.TooLongLine;
        Index.TooLarge = Index.TooLarge || x.TooLarge;
        // Its chunks join whole, after holes to the end of the last one.
        while (s.Number != 0 && (Areas.Count & (ChunkSize - 1)) != 0)
            Areas[Areas.Count++] = Hole;
        for (auto& chunk : s.Store.Chunks) {
            Areas.Chunks.push_back(std::move(chunk));
            Areas.LinesBefore.push_back(lineBase);
        }
        Areas.Count += s.Store.Count;
        lineBase += s.Where.Lines;
        if (s.Where.Last || s.Where.Ended)
            break;
    }
    return true;
}

// Indexes a large old list in stretches into Index; Indexed is false for
// a list to be read on one core.
bool IndexInStretches(Indexer& Index, bool& Indexed, RunFailure& Failure)
{
    Indexed = false;
    std::size_t readers = std::min<std::size_t>(MostReaders, std::thread::hardware_concurrency());
    char probe = 0;
    std::size_t got = 0;
    if (readers < 3 || ReadSourceAt(OldFile, 2 * StretchSize, &probe, 1, got).Failed() || got == 0)
        return true;
    std::atomic<std::size_t> next { 0 };
    std::atomic<bool> stop { false };
    std::mutex lock;
    std::vector<std::unique_ptr<StretchIndex>> done;
    // Once every stretch is read, they are joined on one thread, and the
    // table is then filled by all: each reader puts the areas whose home
    // is in its own share of the slots, and those that would run past its
    // share are put last, on one thread.
    bool joined = false;
    std::vector<std::vector<std::size_t>> later(readers);
    auto join = [&]() noexcept {
        joined = JoinStretches(done, Index, Failure);
        AreaCount = Areas.Count;
        if (joined)
            StartTable();
    };
    auto putLater = [&]() noexcept {
        std::vector<std::size_t> all;
        for (const auto& some : later)
            all.insert(all.end(), some.begin(), some.end());
        std::sort(all.begin(), all.end());
        for (std::size_t i : all)
            PutArea(i, NoEnd);
    };
    std::barrier read(static_cast<std::ptrdiff_t>(readers), join);
    std::barrier put(static_cast<std::ptrdiff_t>(readers), putLater);
    // The readers start together, once all are made: a thread made while
    // others read waits on the memory that they map.
    std::latch start(1);
    auto work = [&](std::size_t Share) {
        start.wait();
        ReadStretches(next, stop, lock, done);
        read.arrive_and_wait();
        if (joined) {
            // The share's slots, and the fingerprints whose homes fall in
            // them: a home grows with its fingerprint, so that each
            // share's least fingerprint follows from its first slot.
            auto first = [&](std::size_t Of) { return Slots.size() * Of / readers; };
            auto least = [&](std::size_t Of) -> std::uint64_t {
                return ((std::uint64_t { first(Of) } << 32) + Slots.size() - 1) / Slots.size();
            };
            std::uint64_t low = least(Share), high = least(Share + 1);
            std::size_t to = first(Share + 1);
            for (std::size_t c = 0; c * ChunkSize < AreaCount; ++c) {
                const OldArea* chunk = Areas.Chunks[c].get();
                std::size_t n = std::min(ChunkSize, AreaCount - c * ChunkSize);
                for (std::size_t k = 0; k < n; ++k) {
                    if (chunk[k].Tag - low >= high - low)
                        continue;
                    std::size_t i = c * ChunkSize + k;
                    if (IsHole(chunk[k]))
                        MarkTaken(i);
                    else if (!PutArea(i, to))
                        later[Share].push_back(i);
                }
            }
        }
        put.arrive_and_wait();
    };
    std::vector<std::thread> helpers;
    for (std::size_t i = 1; i < readers; ++i)
        helpers.emplace_back(work, i);
    start.count_down();
    work(0);
    for (std::thread& t : helpers)
        t.join();
    Indexed = true;
    return joined;
}
#endif

// Whether the old list has comment lines, which are kept.
bool HasComments = false;

// Reads the old list from At on into k's window: at least Least
// characters, which an earlier reading found there.
IoStatus FillWindow(Keeper& k, Offset At, std::size_t Least)
{
    std::size_t got = 0;
    IoStatus read = ReadSourceAt(OldFile, At, k.Window, k.WindowSize, got);
    if (read.Failed())
        return read;
    k.WindowStart = At;
    k.WindowLength = got;
    return got < Least ? IoFailure("read", "the list changed while it was read") : read;
}

// The old line that starts at At, without its line end; false with the
// failure kept when it can't be read.
bool OldLineAt(Offset At, std::string_view& Line, RunFailure& Failure)
{
    Keeper& k = RunKeeper;
    for (int pass = 0;; ++pass) {
        if (At >= k.WindowStart && At - k.WindowStart < k.WindowLength) {
            std::size_t from = static_cast<std::size_t>(At - k.WindowStart);
            std::size_t end
                = static_cast<std::size_t>(FindLineBreak(k.Window + from, k.Window + k.WindowLength) - k.Window);
            // A line that runs to the end of the window may go on past it,
            // unless the window holds the end of the list. No indexed line
            // is longer than the window.
            if (end < k.WindowLength || k.WindowLength < k.WindowSize || pass == 1) {
                Line = { k.Window + from, end - from };
                return true;
            }
        }
        if (Keep(Failure, ListName, FillWindow(k, At, 1)))
            return false;
    }
}

// The Size characters of the old list from At on, read through k's
// window; false, once Out took why, when they can't be read.
template <typename Output>
bool OldTextAt(Keeper& k, Offset At, std::size_t Size, std::string_view& Text, Output& Out)
{
    if ((At < k.WindowStart || At - k.WindowStart + Size > k.WindowLength) && !Out.Read(FillWindow(k, At, Size)))
        return false;
    Text = { k.Window + (At - k.WindowStart), Size };
    return true;
}

// The base mark before an old line's path: '$', '!' or none; the last
// of them where there are more, as the line is taken apart.
char MarkOf(std::string_view Line)
{
    char mark = 0;
    std::size_t i = 0;
    while (i < Line.size() && (Line[i] == ' ' || Line[i] == '\t'))
        ++i;
    for (; i < Line.size() && (Line[i] == '#' || Line[i] == '$' || Line[i] == '!'); ++i) {
        if (Line[i] != '#')
            mark = Line[i];
    }
    return mark;
}

// Adds a word to the merged words; from an area's second old line on,
// only one that is not there already.
void AddWord(Keeper& k, std::string_view Word, bool Merging)
{
    std::string_view have(k.Words, Merging ? k.WordsUsed : 0);
    for (std::string_view w = NextWord(have); !w.empty(); w = NextWord(have)) {
        if (w == Word)
            return;
    }
    if (k.WordsUsed + Word.size() + 1 > sizeof k.Words)
        return;
    for (char c : Word)
        k.Words[k.WordsUsed++] = c;
    k.Words[k.WordsUsed++] = ' ';
}

// Words that can be kept as they stand: one space between each, and none
// that could be a passthru word. Most lists' words are so.
bool PlainWords(std::string_view Text)
{
    if (Text.empty() || Text.size() + 1 > sizeof Keeper::Words)
        return false;
    unsigned odd = 0;
    std::size_t i = 0;
#if defined(QN2AREAS_SSE2)
    // Sixteen characters a step, the last step ending with the words.
    if (Text.size() >= 16) {
        for (; i < Text.size(); i += 16) {
            std::size_t at = i + 16 <= Text.size() ? i : Text.size() - 16;
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Text.data() + at));
            __m128i marks = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('#')),
                                              _mm_cmpeq_epi8(v, _mm_set1_epi8('-'))),
                _mm_cmpeq_epi8(v, _mm_set1_epi8('\t')));
            auto spaces = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(' '))));
            // Two spaces in a row, the one before the step's first counted.
            bool before = at > 0 && Text[at - 1] == ' ';
            odd |= static_cast<unsigned>(_mm_movemask_epi8(marks)) | (spaces & ((spaces << 1) | (before ? 1u : 0u)));
        }
        return odd == 0;
    }
#endif
    for (; i < Text.size(); ++i) {
        char c = Text[i];
        odd |= static_cast<unsigned>(c == '#') | static_cast<unsigned>(c == '-') | static_cast<unsigned>(c == '\t')
            | static_cast<unsigned>(c == ' ' && i > 0 && Text[i - 1] == ' ');
    }
    return odd == 0;
}

// A tag the old list holds on more than one line.
bool WarnMerged(RunFailure& Failure, std::string_view Tag, int Lines)
{
    char n[24];
    return WriteWarning(Failure, { ListName, ": area ", Tag, " is listed ", Decimal(static_cast<ListCount>(Lines), n),
                                     " times; their links and flags are merged" });
}

bool Emit(const ListOut& To, std::string_view Text)
{
    while (!Text.empty()) {
        if (OutUsed == OutSize && !WriteOut(To))
            return false;
        std::size_t n = Text.size() < OutSize - OutUsed ? Text.size() : OutSize - OutUsed;
        std::memcpy(Out + OutUsed, Text.data(), n);
        OutUsed += n;
        Text.remove_prefix(n);
    }
    return true;
}

// One area line of the conversion, CR LF left off: its old words added,
// and the line handed to Out, which also takes what else came of it:
//   bool Put(std::string_view Text)       the text of the line
//   void Took(std::size_t Area)           an old area the line took
//   bool Merged(std::string_view Tag, int Lines) a tag on more old lines
//   bool Read(const IoStatus& Status)     how reading the old list went
// Each returns false when the conversion ends there.
template <typename Output>
bool KeepArea(Keeper& k, std::string_view Line, Output& Out)
{
    char mark = !Line.empty() && (Line[0] == '!' || Line[0] == '$') ? Line[0] : '\0';
    std::string_view rest = Line.substr(mark != 0 ? 1 : 0);
    std::size_t space = rest.find(' ');
    std::string_view path = rest.substr(0, space);
    std::string_view tag = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
    tag = tag.substr(0, tag.find(' '));
    if (tag.empty())
        return Out.Put(Line) && Out.Put("\r\n");

    k.WordsUsed = 0;
    char oldMark = 0;
    int matches = 0;
    bool looked = ForEachWith(k, FingerprintOf(tag), [&](std::size_t i) {
        OldArea area = AreaAt(i);
        std::string_view text;
        if (!OldTextAt(k, area.At & ~Flags, std::size_t { area.WordsAt } + area.WordsSize, text, Out))
            return false;
        if (!SameTag({ text.data() + area.TagAt, area.TagSize }, tag))
            return true;
        Out.Took(i);
        if (matches++ == 0)
            oldMark = MarkOf(text);
        std::string_view words(text.data() + area.WordsAt, area.WordsSize);
        // The BBS holds the area now: it is no longer passthru.
        if (matches == 1 && PlainWords(words)) {
            CopyShort(k.Words, words.data(), words.size());
            k.WordsUsed = words.size();
            k.Words[k.WordsUsed++] = ' ';
            return true;
        }
        for (std::string_view w = NextWord(words); !w.empty(); w = NextWord(words)) {
            if (!IsPassthruWord(w))
                AddWord(k, w, matches > 1);
        }
        return true;
    });
    if (!looked)
        return false;
    if (matches == 0)
        ++k.New;
    else if (k.WordsUsed != 0)
        ++k.Kept;
    if (matches > 1 && !Out.Merged(tag, matches))
        return false;
    // The line whole, then out at once: the mark, path and tag cut from a
    // source line, and the words, which fit Words.
    char line[MaxAreaLine + sizeof k.Words];
    std::size_t n = 0;
    if (char kept = mark != 0 ? mark : oldMark)
        line[n++] = kept;
    CopyShort(line + n, path.data(), path.size());
    n += path.size();
    line[n++] = ' ';
    CopyShort(line + n, tag.data(), tag.size());
    n += tag.size();
    line[n++] = ' ';
    CopyShort(line + n, k.Words, k.WordsUsed);
    n += k.WordsUsed;
    line[n++] = '\r';
    line[n++] = '\n';
    return Out.Put({ line, n });
}

// The run's own areas: out through Out, each warning told at once.
struct RunOutput {
    const ListOut& To;

    bool Put(std::string_view Text) { return Emit(To, Text); }
    void Took(std::size_t Area) { MarkTaken(Area); }
    bool Merged(std::string_view Tag, int Lines) { return WarnMerged(*To.Failure, Tag, Lines); }
    bool Read(const IoStatus& Status) { return !Keep(*To.Failure, ListName, Status); }
};

#if defined(QN2AREAS_PARALLEL)
// A part of the conversion's text whose words a worker keeps, with what
// came of it for the run's thread to take.
struct KeptPart {
    Keeper Work;
    std::unique_ptr<char[]> WindowRoom;
    std::unique_ptr<char[]> Text; // its lines with their words
    std::size_t TextRoom = 0, TextSize = 0;
    struct Merge {
        std::string_view Tag; // in the conversion's text of the part
        int Lines;
    };
    std::vector<Merge> Merges;
    IoStatus Read;
};

struct PartOutput {
    KeptPart& Part;

    bool Put(std::string_view Text)
    {
        if (Part.TextSize + Text.size() > Part.TextRoom) {
            std::size_t room = 2 * Part.TextRoom + Text.size();
            std::unique_ptr<char[]> bigger(new char[room]);
            std::memcpy(bigger.get(), Part.Text.get(), Part.TextSize);
            Part.Text = std::move(bigger);
            Part.TextRoom = room;
        }
        std::memcpy(Part.Text.get() + Part.TextSize, Text.data(), Text.size());
        Part.TextSize += Text.size();
        return true;
    }
    void Took(std::size_t Area) { MarkTaken(Area); }
    bool Merged(std::string_view Tag, int Lines)
    {
        Part.Merges.push_back({ Tag, Lines });
        return true;
    }
    bool Read(const IoStatus& Status)
    {
        if (Status.Failed())
            Part.Read = Status;
        return !Status.Failed();
    }
};

// The index and the old list are only read while the parts are converted,
// but for the table of areas taken: each part has a window, words and
// counts of its own.
class PartsKeeper final : public PartText {
public:
    void Start() override { KeptInParts = true; }

    void Rewrite(std::size_t Slot, const char* Text, std::size_t Size) override
    {
        KeptPart& p = Parts[Slot];
        if (p.WindowRoom == nullptr) {
            p.Work.WindowSize = SmallWindow;
            p.WindowRoom.reset(new char[p.Work.WindowSize]);
            p.Work.Window = p.WindowRoom.get();
        }
        p.Work.Kept = p.Work.New = 0;
        p.TextSize = 0;
        p.Merges.clear();
        p.Read = {};
        // The words of most areas fit in half as much again.
        if (p.TextRoom < Size + Size / 2) {
            p.TextRoom = Size + Size / 2;
            p.Text.reset(new char[p.TextRoom]);
        }
        PartOutput out { p };
        // A part holds whole lines, each of which the conversion ended
        // with CR LF.
        const char* end = Text + Size;
        for (const char* line = Text; line < end;) {
            const auto* lf = static_cast<const char*>(std::memchr(line, '\n', static_cast<std::size_t>(end - line)));
            if (lf == nullptr || lf == line) {
                out.Put({ line, static_cast<std::size_t>(end - line) });
                return;
            }
            if (!KeepArea(p.Work, { line, static_cast<std::size_t>(lf - 1 - line) }, out))
                return;
            line = lf + 1;
        }
    }

    bool Take(std::size_t Slot, std::string_view& Text) override
    {
        KeptPart& p = Parts[Slot];
        RunOutput run { *To };
        RunKeeper.Kept += p.Work.Kept;
        RunKeeper.New += p.Work.New;
        for (const KeptPart::Merge& m : p.Merges) {
            if (!run.Merged(m.Tag, m.Lines))
                return false;
        }
        if (!run.Read(p.Read))
            return false;
        Text = { p.Text.get(), p.TextSize };
        return true;
    }

    const ListOut* To = nullptr;
    KeptPart Parts[PartsInFlight];
};

PartsKeeper KeptParts;
#endif

// After the conversion, in the old list's order: the passthru areas the
// source no longer lists, as they stand, and a warning for each other area
// it no longer lists.
bool LeftOver(const ListOut& To)
{
    UnindexAreas();
    std::string_view source = KeepRun->Source.Text;
    for (std::size_t i = 0; i < AreaCount; ++i) {
        if (WasTaken(i))
            continue;
        OldArea area = AreaAt(i);
        std::string_view text;
        if (!OldLineAt(area.At & ~Flags, text, *To.Failure))
            return false;
        OldLine l = ParseOldLine(text, true);
#if defined(QN2AREAS_DOS)
        OldCount line = area.Line;
#else
        OldCount line = LineOf(i);
#endif
        if (IsPassthru(l)) {
            if (!Emit(To, text) || !Emit(To, "\r\n"))
                return false;
            continue;
        }
        ++Counts.Dropped;
        char n[24];
        bool told = l.Tag.empty()
            ? WriteWarning(*To.Failure, { ListName, ": line ", Decimal(line, n), ": ", l.Path,
                                            " has no area tag; dropped" })
            : l.Words.empty()
            ? WriteWarning(*To.Failure, { ListName, ": line ", Decimal(line, n), ": area ", l.Tag,
                                            " is no longer in ", source, "; dropped" })
            : WriteWarning(*To.Failure, { ListName, ": line ", Decimal(line, n), ": area ", l.Tag,
                                            " is no longer in ", source, "; dropped with ", l.Words });
        if (!told)
            return false;
    }
    return true;
}

// The comment lines, as they stand, but for the header this program
// wrote at the top of the list, which is written anew.
class Comments final : public OldLineVisitor {
public:
    explicit Comments(const ListOut& To)
        : To(To)
    {
    }

    void Line(std::string_view Text, OldCount, OldCount, bool) override
    {
        OldLine l = Lines.Read(Text);
        if (Ok && l.Kind == OldLineKind::Comment && !Lines.IsOurHeader(l, Text))
            Ok = Emit(To, Text) && Emit(To, "\r\n");
    }

    const ListOut& To;
    OldListReader Lines;
    bool Ok = true;
};

// Counts what converting without --keep-links would drop. Only a line
// that may hold more than a path and a tag is taken apart: this runs over
// every list that is replaced.
class DropCounter final : public OldLineVisitor {
public:
    void Line(std::string_view Text, OldCount, OldCount, bool) override
    {
        if (!MayHoldMore(Text))
            return;
        OldLine l = Lines.Read(Text);
        if (l.Kind == OldLineKind::Area && !l.Words.empty())
            ++Linked;
    }

    // False for a line of at most two words with no "!" after its start
    // and no ";", such as every area line that this program writes. One
    // pass without branches, which the compiler does many bytes a step. A
    // list such as this program writes is passed at a glance before: this
    // look serves a list that may hold links.
    bool MayHoldMore(std::string_view Text) const
    {
        if (Text.empty())
            return false;
        auto blank = [](unsigned char c) { return static_cast<unsigned>(c == ' ') | static_cast<unsigned>(c == '\t'); };
        const auto* t = reinterpret_cast<const unsigned char*>(Text.data());
        unsigned starts = blank(t[0]) ^ 1u, marks = static_cast<unsigned>(t[0] == ';');
        for (std::size_t i = 1; i < Text.size(); ++i) {
            starts += (blank(t[i]) ^ 1u) & blank(t[i - 1]);
            marks += static_cast<unsigned>(t[i] == ';') | (static_cast<unsigned>(t[i] == '!') & (Lines.OriginFound ? 0u : 1u));
        }
        return starts > 2 || marks != 0;
    }

    OldListReader Lines;
    OldCount Linked = 0;
};

} // namespace

bool WriteList(const ListOut& To, const char* Data, std::size_t Size)
{
    if (To.List == nullptr)
        return !Keep(*To.Failure, StdoutName, WriteStream(Stream::Output, Data, Size));
    return !Keep(*To.Failure, To.Run->Output.Text, WriteNewList(*To.List, Data, Size));
}

bool StartKeepingLinks(const NewList& Old, const Options& Run, std::string_view& Origin, RunFailure& Failure)
{
    ListName = Run.Output.Text;
    KeepRun = &Run;
    AreaCount = 0;
#if defined(QN2AREAS_DOS)
    if (!MakeFarTable(sizeof(OldArea), MaxOldAreas)) {
        Refuse(Failure, { "there is not enough memory for --keep-links; ", ListName, " was left as it was" });
        return false;
    }
#else
    Areas = {};
#endif
    Counts = {};
    OutUsed = PendingUsed = 0;
    LinesSeen = 0;
#if defined(QN2AREAS_PARALLEL)
    KeptInParts = false;
#endif
    RunKeeper.WindowStart = 0;
    RunKeeper.WindowLength = 0;
    RunKeeper.Next = 0;
    RunKeeper.Kept = RunKeeper.New = 0;
    // The old list stays open for the run: read once to index it, then for
    // each kept area's line.
    if (Keep(Failure, ListName, OpenReplacedList(Old, OldFile)))
        return false;
    OldOpen = true;
    Indexer index;
    bool indexed = false;
#if defined(QN2AREAS_PARALLEL)
    if (!IndexInStretches(index, indexed, Failure))
        return false;
#endif
    if (!indexed && !ReadListFile(OldFile, ListName, index, Failure))
        return false;
    if (index.TooLongLine != 0) {
        char most[32], line[24];
        Refuse(Failure, { ListName, ": line ", Decimal(index.TooLongLine, line), " is longer than ",
                            Grouped(OldLineCapacity, most), " characters, more than --keep-links keeps; ", ListName,
                            " was left as it was" });
        return false;
    }
#if defined(QN2AREAS_DOS)
    if (index.TooMany) {
        char n[32];
        Refuse(Failure, { ListName, " lists more than ", Grouped(MaxOldAreas, n),
                            " areas, more than --keep-links keeps on DOS; ", ListName, " was left as it was" });
        return false;
    }
#else
    if (index.TooLarge) {
        Refuse(Failure, { ListName, " is larger than --keep-links can index; ", ListName, " was left as it was" });
        return false;
    }
#endif
#if !defined(QN2AREAS_DOS)
    AreaCount = Areas.Count;
#endif
    if (!indexed)
        IndexAreas();
    Counts.OldListRead = true;
    HasComments = index.Comments != 0;
    Origin = { OriginRoom, index.OriginLength };
    RunKeeper.Window = OldListBlock(RunKeeper.WindowSize);
    return true;
}

// One line of the conversion's text, CR LF included.
bool KeepLine(const ListOut& To, std::string_view Line, int HeaderLines)
{
    if (LinesSeen++ < HeaderLines)
        return Emit(To, Line);
    RunOutput out { To };
    return KeepArea(RunKeeper, Line.substr(0, Line.size() - 2), out);
}

bool KeepLinksOf(const ListOut& To, const char* Data, std::size_t Size, int HeaderLines)
{
#if defined(QN2AREAS_PARALLEL)
    // Text whose words are kept already leaves in the conversion's own
    // blocks, after what is gathered here.
    if (KeptInParts)
        return (OutUsed == 0 || WriteOut(To)) && WriteList(To, Data, Size);
#endif
    // Every line the conversion writes ends in LF; one cut by the end of
    // a block is gathered until its end comes.
    const char* end = Data + Size;
    for (const char* p = Data; p < end;) {
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        std::size_t n = static_cast<std::size_t>((lf == nullptr ? end : lf + 1) - p);
        if (lf == nullptr || PendingUsed != 0) {
            std::size_t room = sizeof Pending - PendingUsed;
            std::memcpy(Pending + PendingUsed, p, n < room ? n : room);
            PendingUsed += n < room ? n : room;
            if (lf == nullptr)
                return true;
            std::string_view line(Pending, PendingUsed);
            PendingUsed = 0;
            if (!KeepLine(To, line, HeaderLines))
                return false;
        } else if (!KeepLine(To, { p, n }, HeaderLines)) {
            return false;
        }
        p += n;
    }
    return true;
}

#if defined(QN2AREAS_PARALLEL)
PartText* KeepLinksInParts(const ListOut& To)
{
    KeptParts.To = &To;
    return &KeptParts;
}
#endif

bool FinishKeepingLinks(const ListOut& To)
{
#if defined(QN2AREAS_PARALLEL)
    KeptInParts = false;
#endif
    bool ok = true;
    if (OldOpen) {
        ok = LeftOver(To);
        if (ok && HasComments) {
            Comments comments(To);
            ok = ReadListFile(OldFile, ListName, comments, *To.Failure) && comments.Ok;
        }
        CloseSource(OldFile);
        OldOpen = false;
    }
    if (ok && OutUsed != 0)
        ok = WriteOut(To);
    OutUsed = 0;
    return ok;
}

KeptLinks KeptLinksSummary()
{
    KeptLinks counts = Counts;
    counts.Kept = RunKeeper.Kept;
    counts.New = RunKeeper.New;
    return counts;
}

bool CheckNothingIsDropped(const NewList& Old, const Options& Run, RunFailure& Failure)
{
    constexpr OldCount Looked = OldCount { 4 } << 20;
#if defined(QN2AREAS_SSE2)
    // A list such as this program writes is passed at a glance; only one
    // that may hold links or an origin line is read line by line.
    bool mayHoldMore = true;
    if (!GlanceAtReplacedList(Old, Run.Output.Text, mayHoldMore, Failure, Looked))
        return false;
    if (!mayHoldMore)
        return true;
#endif
    DropCounter drops;
    if (!ReadReplacedList(Old, Run.Output.Text, drops, Failure, Looked))
        return false;
    const char* list = Run.Output.Text;
    if (drops.Linked != 0) {
        char n[32];
        constexpr std::string_view Would = " to other nodes, which converting would drop; use --keep-links to keep "
                                           "them, or --force to drop them";
        Refuse(Failure, { list, " links ", Grouped(drops.Linked, n), drops.Linked == 1 ? " area" : " areas", Would });
        return false;
    }
    if (drops.Lines.OriginFound && Run.Origin.empty()) {
        constexpr std::string_view Would = " begins with an origin line, which converting would drop; use "
                                           "--keep-links to keep it or --origin to give one, or --force to drop it";
        Refuse(Failure, { list, Would });
        return false;
    }
    return true;
}
