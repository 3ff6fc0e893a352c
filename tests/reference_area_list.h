// A deliberately plain model of the whole conversion, written from the
// rules in the README and sharing no code with the converter: tests and
// the fuzzer hold the streaming converter to it byte for byte.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

inline std::string ReferenceAreaLine(std::string line)
{
    for (char& c : line) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c == '\t')
            c = ' ';
    }
    line.resize(std::min(line.size(), line.find('%')));
    line.resize(std::min(line.size(), line.find('@')));

    std::vector<std::string> words;
    std::size_t tagEnd = 0;
    for (std::size_t i = 0; i < line.size();) {
        if (line[i] == ' ') {
            ++i;
            continue;
        }
        std::size_t j = line.find(' ', i);
        if (j == std::string::npos)
            j = line.size();
        words.push_back(line.substr(i, j - i));
        if (words.size() == 2)
            tagEnd = j;
        i = j;
    }
    if (words.empty())
        return "";
    bool jam = words.size() > 2 && line.find("JAM", tagEnd) != std::string::npos;
    bool squish = !jam && words.size() > 2 && line.find("SQUISH", tagEnd) != std::string::npos;
    std::string area = jam ? "!" : squish ? "$" : "";
    area += words[0] + " ";
    if (words.size() > 1)
        area += words[1] + " ";
    return area + "\r\n";
}

inline std::string ReferenceAreaList(std::string_view source, std::vector<unsigned long>* longLines = nullptr)
{
    std::string out = ";\r\n;           Quenmarel to AREAS.BBS convertor\r\n;\r\n";
    std::size_t i = 0;
    // A UTF-8 byte order mark at the very start is no part of the list.
    if (source.substr(0, 3) == "\xEF\xBB\xBF")
        i = 3;
    unsigned long number = 0;
    auto isEnd = [&](std::size_t at) {
        return source[at] == '\r' || source[at] == '\n' || source[at] == 26;
    };
    while (i < source.size() && source[i] != 26) {
        std::string line, cut;
        std::size_t length = 0;
        for (; i < source.size() && !isEnd(i); ++i, ++length)
            (length < 128 ? line : cut) += source[i];
        if (i < source.size() && source[i] == '\r') {
            ++i;
            if (i < source.size() && source[i] == '\n')
                ++i;
        } else if (i < source.size() && source[i] == '\n') {
            ++i;
        }
        ++number;
        // A line whose converted part holds a NUL byte is left out.
        if (line.find('\0') != std::string::npos)
            continue;
        // A cut is warned of when it loses text that would have counted:
        // no "%" or "@" in the first 128 characters, and something other
        // than blanks before any "%" or "@" after them.
        std::string counted = cut.substr(0, cut.find_first_of("%@"));
        bool lost = line.find_first_of("%@") == std::string::npos
            && counted.find_first_not_of(" \t") != std::string::npos;
        if (length > 128 && lost && longLines != nullptr)
            longLines->push_back(number);
        out += ReferenceAreaLine(line);
    }
    return out;
}
