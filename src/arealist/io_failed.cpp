#include "arealist/io_failed.h"

IoFailure IoFailed;

bool NoteIoFailure(std::string_view What, std::string_view Name, std::string_view Reason)
{
    if (!IoFailed.Set) {
        IoFailed.Set = true;
        IoFailed.What = What;
        IoFailed.Name = Name;
        IoFailed.Reason = Reason;
    }
    return false;
}

std::string DescribeIoFailure(const IoFailure& f)
{
    std::string s = "cannot ";
    s += f.What;
    s += ' ';
    s += f.Name;
    s += ": ";
    s += f.Reason;
    return s;
}
