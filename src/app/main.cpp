// qn2areas: converts the area list of Quenmarel (QN.BBS) into AREAS.BBS.

#include <string>

#include "app/console.h"
#include "arealist/convert_area_list.h"
#include "arealist/io_failed.h"

namespace {

// The source list, as named on the command line: used whole, whatever its
// length, so that it always opens the file the user meant.
const char* FileName = "";

void WarnLongLine(unsigned long LineNumber)
{
    std::string message = FileName;
    message += ": line ";
    message += std::to_string(LineNumber);
    message += " is longer than 128 characters; only the first 128 were converted";
    WriteWarning(message);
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

int main(int argc, char** argv)
{
    PrepareConsole();
    WriteConsole("\r\n# Convert QN.BBS to AREAS.BBS\r\n\r\n");
    if (argc < 2) {
        WriteConsole("Example:\r\n qn2areas.exe <qn.bbs> \r\n");
        return EndRun();
    }
    // A console that can't be written to is found before AREAS.BBS is touched.
    FlushConsole();
    if (!IoFailed.Set) {
        FileName = argv[1];
        ConvertAreaList(FileName, WarnLongLine);
    }
    WriteConsole("Done!\r\n");
    return EndRun();
}
