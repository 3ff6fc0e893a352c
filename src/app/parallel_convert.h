// A large source converted on more than one core: the source is cut into
// parts at line ends, each part converted on a worker thread of its own,
// and the parts' text, warnings and tags then taken in the source's order,
// so that the list and every warning come out as one thread makes them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/failure.h"
#include "app/options.h"
#include "arealist/area_list.h"
#include "platform/platform.h"

// A part of the source: small, so that the parts in flight take little
// memory, and large enough that handing one over costs little.
constexpr std::size_t PartSize = std::size_t { 32 } * 1024;

// Whether this machine has the cores for it.
bool ConvertsInParallel();

// Converts the rest of Source, from At on, into c, which has taken the
// source up to there. False once reading failed, with the failure kept.
bool ConvertRestInParallel(SourceFile& Source, AreaListConversion& c, std::uint64_t At, const Options& Run,
    RunFailure& Failure);
