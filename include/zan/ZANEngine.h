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

// Every operator and function registered with center: the names in alphabetical order
// ignoring case, each name's overloads in registration order, each entry held. The
// engine's own function center lists operators too (IZANFunctionCenter::functions lists
// functions only); any other implementation gives what its functions() lists.
ZAN_API KOLVector<KoComPtr<IZANCustomFunction>> zanRegisteredFunctions(IZANFunctionCenter* center);
