// The nodes Squish links each area of a list to, as it reads the list:
// each line's links completed from the area's primary address ("P") at
// the line's start, a short one from the link before it; the lines of one
// tag are one area. A merge of the old list is held to it.
#pragma once

#include <map>
#include <set>
#include <sstream>
#include <string>

#include "arealist/link_node.h"

inline std::map<std::string, std::set<std::string>> SquishNodes(const std::string& List)
{
    std::map<std::string, std::set<std::string>> nodes;
    std::istringstream lines(List);
    auto part = [](std::int32_t p) { return p == LinkNode::Primary ? std::string("P") : std::to_string(p); };
    for (std::string line; std::getline(lines, line);) {
        if (std::size_t note = line.find(';'); note != std::string::npos)
            line.resize(note);
        std::istringstream words(line);
        std::string path, tag, word;
        if (!(words >> path >> tag))
            continue;
        LinkNode before = LineStart, n;
        while (words >> word) {
            if (IsLinkWord(word) && ResolveLink(word, before, n)) {
                std::string node = part(n.Zone);
                node.append(":").append(part(n.Net)).append("/").append(part(n.Node)).append(".").append(part(n.Point));
                nodes[tag].insert(node);
                before = n;
            }
        }
    }
    return nodes;
}
