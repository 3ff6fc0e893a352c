// The readers' view of the new list (arealist/reader_check.h) put into
// words: each line a reader misreads, named with the readers that do and
// what they read instead, and once for the list what a reader does with
// the rest (JAM areas for Squish, "P TAG" lines, the CR of CR LF).
#pragma once

#include "app/failure.h"
#include "app/options.h"
#include "arealist/reader_check.h"

// "GoldED+", "GoldED+ and msged", "GoldED+, msged and Squish".
std::string_view ReaderNamesOf(ReaderSet Who, char (&Room)[64]);

// DOS has no room for the readers' models in its one segment of code
// (ReadersChecked).

// Starts the check of the run's new list, whose first line is its origin
// line where OriginFirst; what it finds goes to standard error.
ReaderCheck* StartReaderCheck(const Options& Asked, bool OriginFirst, RunFailure& Failure);
// Once the list is written: its last line checked, and what is told once
// for the list.
bool FinishReaderCheck(ReaderCheck& Checked, bool CrLf);

class ReaderWarnings final : public ReaderTeller {
public:
    void Start(const Options& Asked_, RunFailure& Failure_)
    {
        Asked = &Asked_;
        Failure = &Failure_;
        Lines = LastLine = 0;
    }
    bool Misread(std::uint64_t Line, ReaderSet Who, const MeantLine& Meant, const Misreading& How,
        std::size_t Length) override;
    // Once the list is written: the lines not shown, and what is told
    // once for the whole list.
    bool Finish(const ReaderNotes& Notes, bool CrLf);

    // The misread lines named, at most; the rest are counted.
    static constexpr std::uint64_t MostShown = 20;

private:
    // Whether the misreadings of Line are named, not only counted.
    bool Shown(std::uint64_t Line);

    const Options* Asked = nullptr;
    RunFailure* Failure = nullptr;
    std::uint64_t Lines = 0, LastLine = 0;
};
