/*
 * Maps a DOS error code to a fixed English text, a string literal that the caller neither frees
 * nor changes.
 */
#include "platform/dos/dos.h"

const char* DosErrorText(int Code)
{
    switch (Code) {
    case 0x01: return "Invalid function";
    case 0x02: return "File not found";
    case 0x03: return "Path not found";
    case 0x04: return "Too many open files";
    case 0x05: return "Access denied";
    case 0x06: return "Invalid handle";
    case 0x08: return "Insufficient memory";
    case 0x0F: return "Invalid drive";
    case 0x11: return "Not same device";
    case 0x13: return "Disk write-protected";
    case 0x15: return "Drive not ready";
    case 0x17: return "Data error";
    case 0x19: return "Seek error";
    case 0x1B: return "Sector not found";
    case 0x1D: return "Write fault";
    case 0x1E: return "Read fault";
    case 0x1F: return "General failure";
    case 0x20: return "Sharing violation";
    case 0x21: return "Lock violation";
    // Also the text for a write that came up short, which DosWrite reports with this code.
    case 0x27: return "Disk full";
    case 0x50: return "File exists";
    case 0x52: return "Cannot make directory entry";
    // Each code without a case of its own, 0 included, ends here, so the result is never null.
    default: return "DOS error";
    }
}
