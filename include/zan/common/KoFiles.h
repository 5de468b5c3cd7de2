// File names and the running program's location.
#pragma once

#include "../ZANGlobal.h"

// The running program's directory, ending in a separator ('/'); empty when the platform
// cannot tell.
ZAN_API KoString exePath();

// The extension of the last name in fileName, with its dot (".xml"), or empty when that name
// has no dot.
ZAN_API KoString extractFileExt(const KoString& fileName);

// True when fileName names an existing file (a directory does not count).
ZAN_API bool fileExists(const KoString& fileName);
