// The list that a conversion replaces, read once from its start: what the
// refusals and the summary need to know of it, and, for --keep-links, the
// index of its areas. After that reading it is read only where the index
// points: where it was held whole, or through a window of one block.
#pragma once

#include <string_view>

#include "app/failure.h"
#include "arealist/old_index.h"
#include "arealist/old_list.h"
#include "arealist/utf16.h"
#include "platform/platform.h"

// The room a line of the old list is gathered in while it is read, free
// once the reading is done.
extern char OldLineRoom[OldLineCapacity];

// What the reading found.
struct OldListFound {
    ListCount Areas = 0;       // lines that are not blank, not comments and not the origin line
    ListCount Linked = 0;      // areas with words after their tags: links and flags
    ListCount NotedOnly = 0;   // areas with a note of the sysop's and no words
    bool HasOrigin = false;    // and where its origin line starts (when indexed)
    std::uint32_t OriginAt = 0;
    ListCount TooLongLine = 0; // the first line longer than OldLineCapacity, or 0
    bool Cut = false;          // the reading stopped at its limit, short of the list's end
    bool Full = false;         // more areas or comments than the index keeps (DOS)
    bool TooLarge = false;     // a line number or an offset too large for the index
    bool HasCr = false, HasLf = false; // line ends seen: any CR, any LF
    // Text no reader of AREAS.BBS reads, which the run can't read either:
    // UTF-16 (an editor's "Unicode") on DOS, or too large to hold whole,
    // or NUL bytes, first on this line (0: none).
    bool Utf16 = false;
    ListCount NulLine = 0;
    // Read as UTF-16 text, as the source may be: its lines are those of
    // the same text in UTF-8.
    bool ReadAsUtf16 = false;
};

// Refuses, with what to do, a list no reader reads as text (UTF-16, NUL
// bytes): converting it would lose its links and write NUL bytes. Name is
// the list's, LeftAs what the refusal says became of it.
bool IsTextList(const OldListFound& Found, const char* Name, std::string_view ListName, std::string_view LeftAs,
    RunFailure& Failure);

class OldListFile final : LineTaker {
public:
    // Opens the list that List replaces, named ListName in messages, and
    // reads it up to Limit bytes; with Into, its areas and kept comments go
    // there. False, with the failure kept, when it can't be read.
    bool Read(const NewList& List, const char* ListName, OldIndex* Into, ListOffset Limit, RunFailure& Failure);
    // Reads on from where the reading stopped, up to Limit bytes.
    bool ReadOn(ListOffset Limit, RunFailure& Failure);
    // The line that starts at At, without its line end, in the window: it
    // stays as it is until the list is read again.
    bool LineAt(std::uint32_t At, std::string_view& Line, RunFailure& Failure);
    // The Size bytes from At on, which the reading found there, in the
    // window likewise.
    bool TextAt(std::uint32_t At, std::size_t Size, std::string_view& Text, RunFailure& Failure);
    void Close();
    ~OldListFile() { Close(); }

    const char* Name = "";
    OldListFound Found;

private:
    void Piece(const char* Text, std::size_t Size) override;
    bool End() override;
    std::string_view SeeEncoding(std::string_view Text, ListOffset& LineStart);
    IoStatus FillWindow(std::uint32_t At, std::size_t Least, bool Whole);

    InFile File;
    bool Open = false;
    OldIndex* Index = nullptr;
    LineSplitter Lines;
    OldLineParser Parser;
    ListCount Number = 0; // of the last line read
    std::size_t CommentsRun = 0; // the kept comment lines right above this line
    bool PendingHeader = false;  // a lone ";" at the top that may be the header's
    std::uint32_t PendingAt = 0;
    void KeepComment(OldIndex* Into, std::uint32_t At);
    void AddArea(OldIndex* Into, const OldLine& Line, std::uint8_t Flags, const char* From, std::uint32_t At,
        std::size_t Above);
    // The line being read: where it stands in the block while it comes in
    // one piece, as most lines do, else gathered in a room of
    // OldLineCapacity; its length, at most that.
    const char* InBlock = nullptr;
    std::size_t Used = 0;
    void GatherInBlock();
    bool TooLong = false;
    // Whether a block read so far held a NUL byte: only then are the lines
    // looked through for one, where the code has room to tell.
    bool BlockHeldNul = false;
    // Whether the list is held whole while it is read, and how much of it.
    bool Holding = false;
    std::size_t HeldLength = 0;
    // The window, once the reading is done: the list held whole, or a block
    // of it; where it starts, what it holds, and whether the list ends in it.
    const char* Window = nullptr;
    std::uint32_t WindowStart = 0;
    std::size_t WindowLength = 0;
    bool WindowWhole = false; // a whole block was read
    bool WindowHasEnd = false;
    // A list saved as UTF-16 is decoded as it is read, from WideAt in the
    // file on; its offsets are those of the decoded text.
    Utf16Decoder Wide;
    ListOffset WideAt = 0;
    inline bool ReadWide(char* Into, std::size_t Size, std::size_t& Got, RunFailure& Failure);
    inline bool StartWide(RunFailure& Failure);
};
