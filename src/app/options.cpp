#include "app/options.h"

#include "arealist/origin_line.h"

namespace {

// A DOS command line can't quote, so an option whose text has spaces is
// not offered there.
#if defined(QN2AREAS_WITHOUT_ORIGIN)
constexpr bool OffersOrigin = false;
#else
constexpr bool OffersOrigin = true;
#endif

CommandLine Wrong(std::string_view First, std::string_view Second = {})
{
    CommandLine c;
    c.Wrong = true;
    c.Error[0] = First;
    c.Error[1] = Second;
    return c;
}

} // namespace

CommandLine ReadCommandLine(int ArgCount, char** Args)
{
    CommandLine line;
    Options& run = line.Run;
    if (ArgCount < 2) {
        run.Do = Task::Example;
        return line;
    }

    // Options come before the source, in exactly these spellings; any
    // other first argument is the source, so that "-x.bbs" still converts.
    bool haveOrigin = false;
    int at = 1;
    for (; at < ArgCount; ++at) {
        std::string_view arg = Args[at];
        if (arg == "--help" || arg == "--version") {
            run.Do = arg == "--help" ? Task::Help : Task::Version;
            return line;
        }
        int originWord = -1;
        std::size_t originAt = 0;
        if (OffersOrigin && arg == "--origin") {
            if (at + 1 == ArgCount)
                return Wrong("--origin needs the text of the origin line");
            originWord = ++at;
        } else if (OffersOrigin && arg.substr(0, 9) == "--origin=") {
            originWord = at;
            originAt = 9;
        }
        if (originWord < 0) {
            if (arg == "--")
                ++at;
            break;
        }
        const char* text = ListTextOf(Args, originWord);
        if (text == nullptr)
            return Wrong("--origin: the origin line must hold only characters of the DOS code page");
        run.Origin = std::string_view(text).substr(originAt);
        haveOrigin = true;
    }
    if (haveOrigin) {
        if (const char* fault = OriginLineFault(run.Origin))
            return Wrong("--origin: ", fault);
    }
    if (at == ArgCount)
        return Wrong("no source list named");
    if (Args[at][0] == '\0')
        return Wrong("the source name is empty");

    run.FromStandardInput = std::string_view(Args[at]) == "-";
    run.Source = run.FromStandardInput ? FileName { "standard input", -1 } : FileName { Args[at], at };
    return line;
}
