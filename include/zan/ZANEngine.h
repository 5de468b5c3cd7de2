// The public face of the engine library: include this one header to embed it.
#pragma once

#include "KoObject.h"
#include "ZANCustomData.h"
#include "ZANDataFactory.h"
#include "ZANEngineEntry.h"
#include "ZANException.h"
#include "ZANInterfaces.h"

// The library's version, "MAJOR.MINOR.PATCH".
extern "C" ZAN_API const char* zanEngineVersion();
