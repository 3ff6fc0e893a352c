// A large source converted on more than one core: the source is cut into
// parts at line ends, each part converted on a worker thread of its own,
// and the parts' text, warnings and tags then taken in the source's order,
// so that the list and every warning come out as one thread makes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/failure.h"
#include "app/options.h"
#include "arealist/area_list.h"
#include "platform/platform.h"

// A part of the source: small, so that the parts in flight take little
// memory, and large enough that handing one over costs little.
constexpr std::size_t PartSize = std::size_t { 32 } * 1024;

// The parts in flight at once, at most: being converted, and the next to
// be taken.
constexpr std::size_t PartsInFlight = 6;

// A step for each part's text on the part's worker, whose outcome the
// run's thread takes in the source's order: --keep-links adds each area's
// kept words there. Slot tells the parts in flight apart.
class PartText {
public:
    // On the run's thread, before the first part: the text before the
    // parts has gone out.
    virtual void Start() = 0;
    // On a worker: the part's text, its whole lines.
    virtual void Rewrite(std::size_t Slot, const char* Text, std::size_t Size) = 0;
    // On the run's thread, in order: the part's text as it leaves; false,
    // with the failure kept, when the conversion ends there.
    virtual bool Take(std::size_t Slot, std::string_view& Text) = 0;

protected:
    ~PartText() = default;
};

// Whether this machine has the cores for it.
bool ConvertsInParallel();

// Converts the rest of Source, from At on, into c, which has taken the
// source up to there; Step, if any, on each part's text. False once
// reading failed, with the failure kept.
bool ConvertRestInParallel(SourceFile& Source, AreaListConversion& c, std::uint64_t At, const Options& Run,
    RunFailure& Failure, PartText* Step);
