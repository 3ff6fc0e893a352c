// The DOS command line: the command tail that DOS keeps in the program
// segment prefix, split into words as DOS itself does.
#pragma once

// Splits the Length characters of Tail into words at every character with
// a code of 32 or less; there is no quoting. Each word is ended in Tail
// itself with a NUL, so Tail needs room for one character more. Stores at
// most MaxWords words and returns how many it stored.
int SplitCommandTail(char* Tail, int Length, char** Words, int MaxWords);
