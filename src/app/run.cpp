// qn2areas: converts the area list of Quenmarel (QN.BBS) into AREAS.BBS.

#include "app/run.h"

#include "app/console.h"
#include "arealist/convert_area_list.h"
#include "arealist/io_failed.h"
#include "arealist/origin_line.h"
#include "platform/platform.h"

namespace {

// The source list, as named on the command line: used whole, whatever its
// length, so that it always opens the file the user meant.
const char* FileName = "";

constexpr std::string_view Title = "\r\n# Convert QN.BBS to AREAS.BBS\r\n\r\n";

constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

// A DOS command line can't quote, so an option whose text has spaces is
// not offered there.
#if defined(QN2AREAS_WITHOUT_ORIGIN)
constexpr bool OffersOrigin = false;
constexpr std::string_view Synopsis = "Usage: qn2areas [--] SOURCE\r\n";
constexpr std::string_view OriginHelp = "";
#else
constexpr bool OffersOrigin = true;
constexpr std::string_view Synopsis = "Usage: qn2areas [--origin TEXT] [--] SOURCE\r\n";
constexpr std::string_view OriginHelp =
    "  --origin TEXT  write TEXT first, as the system's origin line (\"My BBS ! Sysop\"),\r\n"
    "                 for the readers that take the first line with a \"!\" as one\r\n";
#endif

// The decimal digits of n, written into the end of Room.
std::string_view Decimal(unsigned long n, char (&Room)[24])
{
    char* p = Room + sizeof Room;
    do {
        *--p = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    return { p, static_cast<std::size_t>(Room + sizeof Room - p) };
}

void WarnLongLine(unsigned long LineNumber)
{
    char digits[24];
    WriteWarning({ FileName, ": line ", Decimal(LineNumber, digits),
        " is longer than 128 characters; only the first 128 were converted" });
}

void WarnNulByte(unsigned long LineNumber)
{
    char digits[24];
    WriteWarning({ FileName, ": line ", Decimal(LineNumber, digits), " holds a NUL byte; is it a text file?" });
}

int EndRun()
{
    CloseConsole();
    if (IoFailed.Set) {
        ReportFailure();
        return ExitFailed;
    }
    return 0;
}

void ShowHelp()
{
    WriteConsole(Synopsis);
    WriteConsole("Converts the Quenmarel area list SOURCE (conventionally QN.BBS) into\r\n"
                 "AREAS.BBS in the current directory. SOURCE \"-\" reads standard input.\r\n"
                 "\r\n");
    WriteConsole(OriginHelp);
    WriteConsole("  --help         show this text\r\n"
                 "  --version      show the version\r\n"
                 "  --             take the next argument as SOURCE, even one starting with \"-\"\r\n"
                 "\r\n"
                 "Exit status: 0 converted, or this text shown; 1 a file or console\r\n"
                 "operation failed (the old AREAS.BBS stays); 2 the command line was wrong.\r\n");
}

// A command line that can't be run: nothing is opened or created.
int UsageError(std::initializer_list<std::string_view> Message)
{
    WriteUsage(Message, { Synopsis, "Try \"qn2areas --help\" for more.\r\n" });
    return ExitUsage;
}

} // namespace

int RunQn2areas(int ArgCount, char** Args)
{
    if (ArgCount < 2) {
        WriteConsole(Title);
        WriteConsole("Example:\r\n qn2areas.exe <qn.bbs> \r\n");
        return EndRun();
    }

    // Options come before the source, in exactly these spellings; any
    // other first argument is the source, so that "-x.bbs" still converts.
    AreaListRequest request;
    bool haveOrigin = false;
    int at = 1;
    for (; at < ArgCount; ++at) {
        std::string_view arg = Args[at];
        if (arg == "--help") {
            ShowHelp();
            return EndRun();
        }
        if (arg == "--version") {
            WriteConsole("qn2areas " QN2AREAS_VERSION "\r\n");
            return EndRun();
        }
        const char* originWord = nullptr;
        std::size_t originAt = 0;
        if (OffersOrigin && arg == "--origin") {
            if (at + 1 == ArgCount)
                return UsageError({ "--origin needs the text of the origin line" });
            originWord = Args[++at];
        } else if (OffersOrigin && arg.substr(0, 9) == "--origin=") {
            originWord = Args[at];
            originAt = 9;
        }
        if (originWord != nullptr) {
            const char* text = ListTextOf(originWord);
            if (text == nullptr)
                return UsageError({ "--origin: the origin line must hold only characters of the DOS code page" });
            request.Origin = std::string_view(text).substr(originAt);
            haveOrigin = true;
        } else {
            if (arg == "--")
                ++at;
            break;
        }
    }
    if (haveOrigin) {
        if (const char* fault = OriginLineFault(request.Origin))
            return UsageError({ "--origin: ", fault });
    }
    if (at == ArgCount)
        return UsageError({ "no source list named" });
    if (Args[at][0] == '\0')
        return UsageError({ "the source name is empty" });

    // Written at once, so that a console that can't be written to is found
    // before AREAS.BBS is touched.
    WriteConsole(Title);
    if (!IoFailed.Set) {
        std::string_view source = Args[at];
        request.FromStandardInput = source == "-";
        FileName = request.FromStandardInput ? "standard input" : Args[at];
        request.FileName = FileName;
        request.OnLongLine = WarnLongLine;
        request.OnNulByte = WarnNulByte;
        unsigned long areas = ConvertAreaList(request);
        // A list that was replaced by one with no areas at all is most
        // likely the wrong source.
        if (!IoFailed.Set && areas == 0)
            WriteWarning({ FileName, ": no areas found; AREAS.BBS lists none" });
    }
    WriteConsole("Done!\r\n");
    return EndRun();
}
