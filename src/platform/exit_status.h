// The exit statuses of a run, the same on every system: each says what
// became of the list.
#pragma once

enum class ExitStatus : int {
    Done = 0,             // the run did what was asked; a check: the list is as a run would write it
    Failed = 1,           // the run failed or refused, or a signal stopped it: the old list stays
    WrongCommandLine = 2, // nothing was opened or created
    WouldChange = 3,      // a check: a run would change the list
    ReplacedThenFailed = 4, // the new list is in place, but a later step (standard output) failed
};

constexpr int StatusOf(ExitStatus Status)
{
    return static_cast<int>(Status);
}
