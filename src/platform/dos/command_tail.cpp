/*
 * Cuts the tail up in place, so the words point into Tail and last only as long as it does.
 */
#include "platform/dos/command_tail.h"

int SplitCommandTail(char* Tail, int Length, char** Words, int MaxWords)
{
    int count = 0;
    int at = 0;
    while (at < Length) {
        while (at < Length && static_cast<unsigned char>(Tail[at]) <= 32)
            Tail[at++] = '\0';
        if (at == Length)
            break;
        if (count == MaxWords)
            break;
        Words[count++] = Tail + at;
        while (at < Length && static_cast<unsigned char>(Tail[at]) > 32)
            ++at;
    }
    // Ends a word that runs up to the tail's end, at index Length.
    Tail[at < Length ? at : Length] = '\0';
    return count;
}
