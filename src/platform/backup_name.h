// The name of the backup that --backup keeps of a replaced list: the same
// name, its extension replaced by ".BAK" (AREAS.BBS becomes AREAS.BAK), or
// ".BAK" added to a name without one, in the same directory.
#pragma once

#include <cstddef>

// Writes the backup name of the Length characters of Path into Room, and
// returns its length; 0 when Room is too small. C is char or wchar_t.
// Not inlined: one copy serves the run's few calls, which DOS's one
// segment of code has room for.
template <typename C>
[[gnu::noinline]] std::size_t BackupNameOf(const C* Path, std::size_t Length, C* Room, std::size_t RoomSize)
{
    std::size_t base = 0;
    for (std::size_t i = 0; i < Length; ++i) {
        if (Path[i] == C('/') || Path[i] == C('\\') || Path[i] == C(':'))
            base = i + 1;
    }
    std::size_t stem = Length;
    for (std::size_t i = base; i < Length; ++i) {
        if (Path[i] == C('.'))
            stem = i;
    }
    // A name that is all extension, ".list", is no stem and an extension.
    if (stem == base)
        stem = Length;
    const C extension[] = { C('.'), C('B'), C('A'), C('K') };
    if (stem + 4 + 1 > RoomSize)
        return 0;
    for (std::size_t i = 0; i < stem; ++i)
        Room[i] = Path[i];
    for (std::size_t i = 0; i < 4; ++i)
        Room[stem + i] = extension[i];
    Room[stem + 4] = C(0);
    return stem + 4;
}
