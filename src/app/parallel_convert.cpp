#include "app/parallel_convert.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "arealist/area_list_steps.h"

namespace {

// Three workers keep up with the run's thread, which takes each part; a
// step on the parts' text (Step) takes more of their time, so it has more
// of them where there are the cores.
constexpr std::size_t Workers = 3, StepWorkers = PartsInFlight - 1;
constexpr std::size_t OutBlockSize = std::size_t { 128 } * 1024;

// What converting a part told its sink, to be told again in order.
struct Event {
    enum Kind : unsigned char { LongLine, NulByte, NoTag, Tag, UpperCased } What;
    ListCount Line; // within the part, from 1
    const char* Text;
    std::size_t Size;
};

class PartSink final : public AreaListSink {
public:
    bool WriteText(const char* Data, std::size_t Size) override
    {
        // The part's buffer holds all its text: it is handed over once.
        Text = Data;
        TextSize = Size;
        return true;
    }
    bool LongLine(ListCount LineNumber) override { return Add(Event::LongLine, LineNumber, {}); }
    bool NulByte(ListCount LineNumber) override { return Add(Event::NulByte, LineNumber, {}); }
    bool AreaWithoutTag(ListCount LineNumber, std::string_view Path) override
    {
        return Add(Event::NoTag, LineNumber, Path);
    }
    bool RepeatedTag(ListCount, ListCount, std::string_view) override { return true; }
    bool TagsNotChecked(ListCount) override { return true; }
    bool PathUpperCased(ListCount LineNumber, std::string_view Path) override
    {
        return Add(Event::UpperCased, LineNumber, Path);
    }
    bool TagToCheck(ListCount LineNumber, std::string_view Tag) override { return Add(Event::Tag, LineNumber, Tag); }

    bool Add(Event::Kind What, ListCount Line, std::string_view Text_)
    {
        Events.push_back({ What, Line, Text_.data(), Text_.size() });
        return true;
    }

    std::vector<Event> Events;
    const char* Text = nullptr;
    std::size_t TextSize = 0;
};

struct Part {
    std::size_t Slot = 0; // which of the parts in flight
    // Where the parts start: at From, then every PartSize bytes, each moved
    // on to just after a line end, so that a part holds whole lines.
    SourceFile* File = nullptr;
    std::uint64_t From = 0;
    std::uint64_t Number = 0;
    // What was read of it, not cleared: memory is touched only as read.
    std::unique_ptr<char[]> Source;
    std::size_t SourceRoom = 0, Have = 0;
    const char* Lines = nullptr; // the part's whole lines, in Source
    std::size_t Size = 0;
    bool AtEnd = false; // the source ends in it
    IoStatus Read;
    bool TellTags = false;
    // Not cleared: memory is touched only as far as the text goes.
    std::unique_ptr<char[]> Out;
    std::size_t OutSize = 0;
    PartSink Sink;
    ListCount LineCount = 0, Areas = 0;
    bool Ended = false; // a Ctrl-Z ended the list in it
    bool Done = false;
};

// Reads the part's bytes from At on into Source, after those it has; false
// at the end of the source.
bool ReadMore(Part& p, std::uint64_t At)
{
    // The part and a little past it at first, for the line that crosses
    // its end; then more and more, for a long line.
    std::size_t want = p.Have == 0 ? PartSize + 4096 : p.Have < PartSize ? 4096 : p.Have;
    if (p.SourceRoom < p.Have + want) {
        std::size_t room = std::max(p.Have + want, 2 * p.SourceRoom);
        std::unique_ptr<char[]> bigger(new char[room]);
        if (p.Have != 0)
            std::memcpy(bigger.get(), p.Source.get(), p.Have);
        p.Source = std::move(bigger);
        p.SourceRoom = room;
    }
    std::size_t got = 0;
    p.Read = ReadSourceAt(*p.File, At, p.Source.get() + p.Have, want, got);
    p.Have += p.Read.Failed() ? 0 : got;
    return !p.Read.Failed() && got != 0;
}

// Where a part starts, or ends: just after the first line end from index
// at (at least 1) of Source on, read from Base; a CR LF is one line end,
// and a CR is taken as one only once the character after it is read.
// Have when the source ends first.
std::size_t LineStartFrom(Part& p, std::uint64_t Base, std::size_t at)
{
    for (std::size_t i = at;; ++i) {
        while (i >= p.Have + (p.AtEnd ? 1 : 0)) {
            if (p.AtEnd)
                return p.Have;
            p.AtEnd = !ReadMore(p, Base + p.Have);
        }
        if (i == p.Have)
            return i; // a CR that ends the source
        if (StartsLineAfter(p.Source[i - 1], p.Source[i]))
            return i;
    }
}

// Reads the part's whole lines: from the first line start at or after its
// nominal start to the first at or after the next part's.
void ReadPart(Part& p)
{
    p.Have = 0;
    p.AtEnd = false;
    p.Read = {};
    std::uint64_t nominal = p.From + p.Number * PartSize;
    std::uint64_t base = p.Number == 0 ? nominal : nominal - 1;
    std::size_t start = 0;
    if (p.Number != 0)
        start = LineStartFrom(p, base, 1);
    std::size_t end = start == p.Have && p.AtEnd
        ? start
        : LineStartFrom(p, base, std::max<std::size_t>(start, static_cast<std::size_t>(nominal + PartSize - base)));
    p.Lines = p.Source.get() + start;
    p.Size = end - start;
    p.AtEnd = p.AtEnd && end == p.Have;
}

void ConvertLines(Part& p, bool KeepCase)
{
    // Each line gives at most twice its length, its line end counted.
    std::size_t room = 2 * p.Size + MaxAreaLine;
    if (p.OutSize < room) {
        p.Out.reset(new char[room]);
        p.OutSize = room;
    }
    AreaListConversion w;
    w.Sink = &p.Sink;
    w.Out = p.Out.get();
    w.OutSize = p.OutSize;
    w.KeepCase = KeepCase;
    w.TellTags = p.TellTags;
    w.PastStart = true;
    FeedAreaList(w, p.Lines, p.Size);
    AreaListResult r = FinishAreaList(w);
    p.LineCount = w.LineNumber;
    p.Areas = r.AreaCount;
    p.Ended = w.SawEnd;
}

void ConvertPart(Part& p, bool KeepCase, PartText* Step)
{
    p.Sink.Events.clear();
    p.Sink.Text = nullptr;
    p.Sink.TextSize = 0;
    p.LineCount = p.Areas = 0;
    p.Ended = false;
    ReadPart(p);
    if (p.Read.Failed())
        return;
    if (p.Size != 0)
        ConvertLines(p, KeepCase);
    if (Step != nullptr)
        Step->Rewrite(p.Slot, p.Sink.Text, p.Sink.TextSize);
}

// The workers, and the parts waiting for one. A worker is woken for each
// part submitted, and the run's thread, the only one that waits for parts,
// for each part done.
struct Pool {
    std::mutex Lock;
    std::condition_variable WorkWaits, PartDone;
    std::deque<Part*> Waiting;
    bool Stop = false;
    bool KeepCase = false;
    PartText* Step = nullptr;
    std::vector<std::thread> Threads;

    void Work()
    {
        std::unique_lock<std::mutex> hold(Lock);
        for (;;) {
            WorkWaits.wait(hold, [&] { return Stop || !Waiting.empty(); });
            if (Waiting.empty())
                return;
            Part* p = Waiting.front();
            Waiting.pop_front();
            hold.unlock();
            ConvertPart(*p, KeepCase, Step);
            hold.lock();
            p->Done = true;
            PartDone.notify_one();
        }
    }

    void Submit(Part& p)
    {
        std::lock_guard<std::mutex> hold(Lock);
        p.Done = false;
        Waiting.push_back(&p);
        WorkWaits.notify_one();
    }

    void WaitFor(const Part& p)
    {
        std::unique_lock<std::mutex> hold(Lock);
        PartDone.wait(hold, [&] { return p.Done; });
    }

    ~Pool()
    {
        {
            std::lock_guard<std::mutex> hold(Lock);
            Stop = true;
            WorkWaits.notify_all();
        }
        for (std::thread& t : Threads)
            t.join();
    }
};

// Tells the parts' warnings and tags in order, then hands its text on.
void TakePart(AreaListConversion& c, const Part& p, PartText* Step)
{
    ListCount base = c.LineNumber;
    for (const Event& e : p.Sink.Events) {
        if (c.SinkFailed)
            return;
        ListCount line = base + e.Line;
        std::string_view text(e.Text, e.Size);
        switch (e.What) {
        case Event::LongLine:
            c.SinkFailed = !c.Sink->LongLine(line);
            break;
        case Event::NulByte:
            if (!c.SawNul) {
                c.SawNul = true;
                c.SinkFailed = !c.Sink->NulByte(line);
            }
            break;
        case Event::NoTag:
            c.SinkFailed = !c.Sink->AreaWithoutTag(line, text);
            break;
        case Event::Tag:
            c.LineNumber = line;
            SeeAreaTag(c, text);
            break;
        case Event::UpperCased:
            if (!c.ToldUpperCased) {
                c.ToldUpperCased = true;
                c.SinkFailed = !c.Sink->PathUpperCased(line, text);
            }
            break;
        }
    }
    if (c.SinkFailed)
        return;
    c.LineNumber = base + p.LineCount;
    c.AreaCount += p.Areas;
    std::string_view out(p.Sink.Text, p.Sink.TextSize);
    if (Step != nullptr && !Step->Take(p.Slot, out)) {
        c.SinkFailed = true;
        return;
    }
    // Gathered in the conversion's blocks, so that the list leaves in as
    // few writes as from one thread.
    const char* end = out.data() + out.size();
    for (const char* text = out.data(); text != end && !c.SinkFailed;) {
        std::size_t n = std::min(c.OutSize - c.OutUsed, static_cast<std::size_t>(end - text));
        std::memcpy(c.Out + c.OutUsed, text, n);
        c.OutUsed += n;
        text += n;
        if (c.OutUsed == c.OutSize)
            DrainOut(c);
    }
    if (p.Ended)
        c.SawEnd = true;
}

} // namespace

bool ConvertsInParallel()
{
    return std::thread::hardware_concurrency() >= 3;
}

bool ConvertRestInParallel(SourceFile& Source, AreaListConversion& c, std::uint64_t At, const Options& Run,
    RunFailure& Failure, PartText* Step)
{
    // The line the conversion is in ends on this thread; the parts start
    // after it.
    for (;;) {
        char piece[4096];
        std::size_t got = 0;
        if (Keep(Failure, Run.Source.Text, ReadSourceAt(Source, At, piece, sizeof piece, got)))
            return false;
        if (got == 0)
            return true;
        std::size_t i = 1;
        while (i < got && !StartsLineAfter(piece[i - 1], piece[i]))
            ++i;
        bool ended = i < got || piece[got - 1] == '\n';
        // A CR last may have its LF in the next piece.
        std::size_t n = ended ? i : got > 1 ? got - 1 : got;
        FeedAreaList(c, piece, n);
        At += n;
        if (AreaListDone(c))
            return true;
        if (ended)
            break;
    }
    c.AfterCr = false; // its CR LF was taken whole, or it had none
    if (!DrainOut(c))
        return true;
    if (Step != nullptr)
        Step->Start();
    // The parts' text leaves through the conversion's blocks, of which a
    // part is enough: the memory for the parts in flight comes from there.
    c.OutSize = std::min(c.OutSize, OutBlockSize);
    Pool pool;
    pool.KeepCase = Run.KeepCase;
    pool.Step = Step;
    std::size_t workers = Workers;
    if (Step != nullptr)
        workers = std::max(Workers, std::min<std::size_t>(StepWorkers, std::thread::hardware_concurrency() - 1));
    // A part for each worker, and the next to be taken.
    std::size_t inFlightAtMost = workers + 1;
    std::vector<std::unique_ptr<Part>> parts;
    for (std::size_t i = 0; i < inFlightAtMost; ++i) {
        parts.push_back(std::make_unique<Part>());
        parts.back()->Slot = i;
    }
    for (std::size_t i = 0; i < workers; ++i)
        pool.Threads.emplace_back([&pool] { pool.Work(); });

    std::deque<Part*> inFlight;
    std::uint64_t number = 0;
    bool end = false;
    bool ok = true;
    while (!AreaListDone(c) && (!end || !inFlight.empty())) {
        if (!end && inFlight.size() < inFlightAtMost) {
            Part* part = parts[number % inFlightAtMost].get();
            part->File = &Source;
            part->From = At;
            part->Number = number++;
            part->TellTags = c.Tags != nullptr && !c.TagsFull;
            pool.Submit(*part);
            inFlight.push_back(part);
            continue;
        }
        Part* first = inFlight.front();
        inFlight.pop_front();
        pool.WaitFor(*first);
        if (Keep(Failure, Run.Source.Text, first->Read)) {
            ok = false;
            break;
        }
        TakePart(c, *first, Step);
        end = end || first->AtEnd;
    }
    // Parts still in flight are done before the pool and they end.
    for (Part* p : inFlight)
        pool.WaitFor(*p);
    return ok;
}
