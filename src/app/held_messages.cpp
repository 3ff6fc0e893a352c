#include "app/held_messages.h"

#include <cstring>

#include "app/console.h"
#include "app/old_list_file.h"
#include "app/warnings.h"
#include "text/numbers.h"

namespace {

// Each held message is its kind, its length in two bytes, and its text.
// On DOS (HeldInFarMemory) they lie in the memory above the segment, and
// each is shown from the room the old list's lines were read in, which is
// free by then: the segment has no room for one of their own. Where DOS
// left too little memory above the program (LOADFIX), a smaller room in
// the program's own segment holds them. Elsewhere the room is the
// program's, its pages touched only as far as it is used.
constexpr std::size_t HeldRoomSize = HeldMessagesSize, MostHeld = MostHeldMessage;
static_assert(!HeldInFarMemory || MostHeld <= OldLineCapacity);
constexpr std::size_t NearHeldSize = 1024;
[[maybe_unused]] char NearHeld[HeldInFarMemory ? NearHeldSize : 1];
char HeldRoom[HeldInFarMemory ? 1 : HeldRoomSize];

// The messages held back until the run is decided: how much of the room
// there is, how much each budget has used, and what found no room.
struct HeldMessages {
    std::size_t Has = HeldRoomSize;
    bool Near = false; // DOS: in the program's own segment
    std::size_t Used = 0;
    std::size_t Bytes[HeldKinds] = {}; // of Used, for each kind
    bool Holding = false;
    ListCount WarningsLost = 0;
    bool KeepPaths = false;
    ListCount Early[HeldKinds] = {}; // lines of each kind logged at once
} Waiting;

void PutHeld(std::size_t At, const void* Data, std::size_t Size)
{
    if constexpr (HeldInFarMemory) {
        if (Waiting.Near)
            std::memcpy(NearHeld + At, Data, Size);
        else
            PutFar(static_cast<std::uint32_t>(At), Data, Size);
    } else if (Size != 0) {
        std::memcpy(HeldRoom + At, Data, Size);
    }
}
void GetHeld(std::size_t At, void* Data, std::size_t Size)
{
    if constexpr (HeldInFarMemory) {
        if (Waiting.Near)
            std::memcpy(Data, NearHeld + At, Size);
        else
            GetFar(static_cast<std::uint32_t>(At), Data, Size);
    } else {
        std::memcpy(Data, HeldRoom + At, Size);
    }
}
// The far room where DOS left room enough above the program, else the
// near one.
void StartHeldRoom()
{
    if constexpr (HeldInFarMemory) {
        Waiting.Near = StartFarMemory() < HeldRoomSize;
        Waiting.Has = Waiting.Near ? NearHeldSize : HeldRoomSize;
    }
}
// The text of the message of Size bytes at At, where it can be shown from.
std::string_view HeldText(std::size_t At, std::size_t Size)
{
    if constexpr (HeldInFarMemory) {
        GetHeld(At, OldLineRoom, Size);
        return { OldLineRoom, Size };
    }
    return { HeldRoom + At, Size };
}

// Mark, where there is one, goes first: the mark of a warning's log line.
void Hold(Held Kind, std::initializer_list<std::string_view> Pieces, char Mark = '\0')
{
    std::size_t size = Mark != '\0' ? 1 : 0;
    for (std::string_view piece : Pieces)
        size += piece.size();
    // Warnings have three quarters of the room, and each kind of the
    // summary's names a share of the rest, so that none crowds another
    // out; what finds no room is counted where it is told.
    std::size_t& used = Waiting.Bytes[static_cast<std::size_t>(Kind)];
    std::size_t budget = Kind == Held::Warning ? Waiting.Has - Waiting.Has / 4 : Waiting.Has / 4 / (HeldKinds - 1);
    if (size > MostHeld || budget < used + size + 3) {
        Waiting.WarningsLost += Kind == Held::Warning ? 1 : 0;
        if (Kind != Held::Warning) {
            LogLine('*', Pieces, true, WordsOf(Kind).Each);
            ++Waiting.Early[static_cast<std::size_t>(Kind)];
        }
        return;
    }
    used += size + 3;
    const unsigned char head[3] = { static_cast<unsigned char>(Kind), static_cast<unsigned char>(size & 0xFF),
        static_cast<unsigned char>(size >> 8) };
    PutHeld(Waiting.Used, head, 3);
    Waiting.Used += 3;
    if (Mark != '\0')
        PutHeld(Waiting.Used++, &Mark, 1);
    for (std::string_view piece : Pieces) {
        PutHeld(Waiting.Used, piece.data(), piece.size());
        Waiting.Used += piece.size();
    }
}

} // namespace

void HoldMessages(bool KeepPaths)
{
    // A run starts with nothing held: what an earlier run held is told.
    DropHeldMessages();
    Waiting.Holding = true;
    Waiting.KeepPaths = KeepPaths;
    StartHeldRoom();
}

void DropHeldMessages()
{
    Waiting = {};
}

std::string_view NextHeld(Held Kind, std::size_t& Cursor)
{
    while (Cursor < Waiting.Used) {
        unsigned char head[3];
        GetHeld(Cursor, head, 3);
        std::size_t size = head[1] | std::size_t { head[2] } << 8;
        std::size_t at = Cursor + 3;
        Cursor += size + 3;
        if (static_cast<Held>(head[0]) == Kind)
            return HeldText(at, size);
    }
    return {};
}

bool ReleaseWarnings(RunFailure& Failure)
{
    Waiting.Holding = false;
    std::size_t cursor = 0;
    // Each waits behind the mark its log line takes.
    for (std::string_view w = NextHeld(Held::Warning, cursor); !w.empty(); w = NextHeld(Held::Warning, cursor)) {
        if (!WriteWarning(Failure, { w.substr(1) }, w[0]))
            return false;
    }
    char n[32];
    constexpr std::string_view NoRoom = " more warnings, for which there was no room";
    return Waiting.WarningsLost == 0 || WriteWarning(Failure, { Grouped(Waiting.WarningsLost, n), NoRoom });
}

void HoldSummaryLine(Held Kind, std::initializer_list<std::string_view> Pieces)
{
    Hold(Kind, Pieces);
}

HeldWords WordsOf(Held Kind)
{
    static constexpr HeldWords Words[] = {
        {},
        { "New areas, to link:", "new area, to link: " },
        { "Areas back from a comment, with the links they got back:", "back from a comment, with the links it got back: " },
        { "Areas no longer listed, kept as comments:", "no longer listed, kept as a comment: " },
        { "Areas no longer listed, dropped:", "no longer listed, dropped: " },
        // Without --keep-paths, a path put back names it.
        { "Areas whose path changed (--keep-paths keeps the old list's):", "path changed (--keep-paths keeps the old): " },
        { "Areas whose base changed:", "base changed: " },
    };
    if (Kind == Held::PathChanged && Waiting.KeepPaths)
        return { "Areas whose path changed:", "path changed: " };
    return Words[static_cast<std::size_t>(Kind)];
}

ListCount LoggedEarly(Held Kind)
{
    return Waiting.Early[static_cast<std::size_t>(Kind)];
}

bool WriteWarning(RunFailure& Failure, std::initializer_list<std::string_view> Pieces, char Mark)
{
    if (Waiting.Holding) {
        Hold(Held::Warning, Pieces, Mark);
        return true;
    }
    LogLine(Mark, Pieces);
    return !Failed(Failure, StderrName, WriteMessage(Pieces));
}
