// Times the conversion alone, with no file to read or write: the source
// is held in memory and converted again and again, in blocks as the
// program reads them, into a sink that only counts. Prints the best
// speed of the runs for each scan this processor has, or for the one named
// (plain, sse2, avx2), as a profile wants.
// Usage: convert_speed FILE [RUNS [SCAN]]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "arealist/area_list.h"

namespace {

class CountingSink final : public AreaListSink {
public:
    bool WriteText(const char*, std::size_t Size) override
    {
        Bytes += Size;
        return true;
    }
    std::size_t Bytes = 0;
};

std::vector<char> Out(std::size_t { 256 } * 1024);
std::vector<std::uint64_t> Keys(1 << 16);
std::vector<TagLine> Lines(1 << 16);
std::vector<TagSlot> Slots(1 << 17);

double Seconds(const std::string& Source, LineScan Scan, std::size_t& Written)
{
    auto start = std::chrono::steady_clock::now();
    CountingSink sink;
    AreaListConversion c;
    c.Sink = &sink;
    c.Out = Out.data();
    c.OutSize = Out.size();
    c.Scan = Scan;
    TagTable tags { Keys.data(), Lines.data(), Slots.data(), Keys.size(), Slots.size() };
    tags.SourceBytes = Source.size();
    c.Tags = &tags;
    StartAreaList(c);
    constexpr std::size_t Block = std::size_t { 256 } * 1024;
    for (std::size_t at = 0; at < Source.size(); at += Block)
        FeedAreaList(c, Source.data() + at, std::min(Block, Source.size() - at));
    FinishAreaList(c);
    Written = sink.Bytes;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: convert_speed FILE [RUNS [SCAN]]\n");
        return 2;
    }
    std::FILE* f = std::fopen(argv[1], "rb");
    if (f == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::string source;
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        source.append(buffer, n);
    std::fclose(f);
    int runs = argc > 2 ? std::atoi(argv[2]) : 20;

    ScanWidth ways[MaxScanWidths] = {};
    unsigned count = ScanWidths(ways);
    for (const ScanWidth& way : std::span(ways, count)) {
        if (argc > 3 && std::string_view(argv[3]) != way.Name)
            continue;
        double best = 1e9;
        std::size_t written = 0;
        for (int i = 0; i < runs; ++i)
            best = std::min(best, Seconds(source, way.Scan, written));
        std::printf("%-6s %.2f ms, %.2f GB/s in, %zu bytes out\n", way.Name, best * 1e3, static_cast<double>(source.size()) / best / 1e9, written);
    }
}
