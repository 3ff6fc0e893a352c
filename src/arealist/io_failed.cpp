/*
 * Copies the reason's text but keeps only pointers to What and Name, so those strings must outlive
 * the call.
 */
#include "arealist/io_failed.h"

IoFailure IoFailed;

bool NoteIoFailure(const char* What, const char* Name, const char* Reason)
{
    if (!IoFailed.Set) {
        IoFailed.Set = true;
        IoFailed.What = What;
        IoFailed.Name = Name;
        std::size_t n = 0;
        // Stops after 127 characters, leaving room for the NUL.
        for (; Reason[n] != '\0' && n + 1 < sizeof IoFailed.Reason; ++n)
            IoFailed.Reason[n] = Reason[n];
        IoFailed.Reason[n] = '\0';
    }
    return false;
}
