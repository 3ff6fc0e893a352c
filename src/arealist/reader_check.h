// The new list held to its readers, line by line as it is written: what
// this program means by each line, beside what each reader's model
// (reader_model.h) takes from it. Every difference is told once, by the
// line it is on, with the readers that make it; where no reader loses or
// misreads anything, nothing is said. Memory stays flat: one line is held
// at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "arealist/reader_model.h"

// What this program means by a line it writes: a comment (or a blank
// line), the origin line, or an area. In an area line, a ";" starts the
// note only after the tag: the path and the tag are the source's, as
// they stand; a path is a folder, whatever it holds (GoldED+ takes a
// number for a Hudson board).
struct MeantLine {
    enum What : unsigned char { Blank, Comment, OriginLine, AreaLine } Is = Blank;
    ReadArea Area;
    bool PassthruWord = false; // the "P TAG" or "PASSTHRU TAG" form
};
MeantLine MeaningOf(std::string_view Line, bool IsOrigin);

// How a reader's view of a line differs from what the line means.
struct Misreading {
    enum Kind : unsigned char {
        None,
        Lost,           // it reads no area from the line
        TakenForOrigin, // it takes the area's line for the origin line
        TagRead,        // it reads the tag as Read
        PathRead,       // it reads the path as Read
        BaseRead,       // it reads another kind of base
        PassthruRead,   // it reads a passthru area as a base, or a base as passthru
        TaglessRead,    // an area without a tag that it lists, with an empty tag (Squish on Linux: a CR)
        PieceRead,      // it makes an area Read of the line's later part
    } What = None;
    std::string_view Read;
    BaseKind Base = BaseKind::Msg; // for BaseRead
    bool operator==(const Misreading&) const = default;
};

// How one reader's view of a line differs from what the line means, the
// first difference only.
Misreading Compare(AreaReader r, const MeantLine& Meant, const LineRead& Read);

// Where the differences go; false ends the list's writing.
class ReaderTeller {
public:
    // Line is counted from 1, Length its characters without the line
    // end; Who are the readers that read it so.
    virtual bool Misread(std::uint64_t Line, ReaderSet Who, const MeantLine& Meant, const Misreading& How,
        std::size_t Length) = 0;

protected:
    ~ReaderTeller() = default;
};

// What a whole list made the readers do that is told once, at the end.
struct ReaderNotes {
    std::uint64_t JamLinked = 0; // JAM areas with links: Squish has no JAM
    std::uint64_t PassthruWords = 0; // "P TAG" lines: Squish and msged read a *.MSG area
    std::uint64_t Junk = 0;      // lines with links that Squish logs the CR of CR LF on as junk
    char JamTag[64] = {}, PassthruTag[64] = {};
    std::size_t JamTagSize = 0, PassthruTagSize = 0;
};

struct ReaderCheck {
    ReaderSet Who = AllReaders;
    bool OriginFirst = false; // the list's first line is the origin line it means
    ReaderTeller* Tell = nullptr;
    ReaderNotes Notes;
    bool Failed = false; // the teller failed: nothing more is checked

    // The line being gathered, and how long it is in all.
    char Line[SquishRead + 2] = {};
    std::size_t Kept = 0, Length = 0;
    std::uint64_t Number = 0;
    ReaderState States[ReaderCount];
};

// Starts the check of a new list, whose first line is its origin line
// where OriginFirst.
void StartCheck(ReaderCheck& c, ReaderSet Who, bool OriginFirst, ReaderTeller& Tell);
// The next bytes written, whole lines or pieces of them; false once the
// teller failed.
bool CheckWritten(ReaderCheck& c, const char* Data, std::size_t Size);
// A last line without a line end, if any.
bool EndCheck(ReaderCheck& c);
