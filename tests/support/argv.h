// A command line's words as a program's argv: a pointer to each word, and
// a null pointer after the last. The words must outlive it.
#pragma once

#include <string>
#include <vector>

inline std::vector<char*> ArgvOf(std::vector<std::string>& Words)
{
    std::vector<char*> argv;
    argv.reserve(Words.size() + 1);
    for (std::string& word : Words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    return argv;
}
