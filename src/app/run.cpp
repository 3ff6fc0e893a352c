// qn2areas: converts the area list of Quenmarel (QN.BBS) into AREAS.BBS.

#include "app/run.h"

#include "app/console.h"
#include "arealist/convert_area_list.h"
#include "arealist/io_failed.h"

namespace {

// The source list, as named on the command line: used whole, whatever its
// length, so that it always opens the file the user meant.
const char* FileName = "";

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

int EndRun()
{
    CloseConsole();
    if (IoFailed.Set) {
        ReportFailure();
        return 1;
    }
    return 0;
}

} // namespace

int RunQn2areas(int ArgCount, char** Args)
{
    // Written at once, so that a console that can't be written to is found
    // before AREAS.BBS is touched.
    WriteConsole("\r\n# Convert QN.BBS to AREAS.BBS\r\n\r\n");
    if (ArgCount < 2) {
        WriteConsole("Example:\r\n qn2areas.exe <qn.bbs> \r\n");
        return EndRun();
    }
    if (!IoFailed.Set) {
        FileName = Args[1];
        ConvertAreaList(FileName, WarnLongLine);
    }
    WriteConsole("Done!\r\n");
    return EndRun();
}
