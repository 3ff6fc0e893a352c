// The names that DOS and Windows give their devices in every directory.
#pragma once

// True when the last part of Name (after any "\", "/" or ":") is CON,
// NUL, PRN, AUX, COM1 to COM9 or LPT1 to LPT9, in any letter case, with or
// without an extension: writing there reaches a device, not a file.
bool IsDeviceName(const char* Name);
