// The public face of the engine library: include this one header to embed it.
#pragma once

#include "KoObject.h"
#include "ZANCompletion.h"
#include "ZANCustomData.h"
#include "ZANDataFactory.h"
#include "ZANDiagnostics.h"
#include "ZANEngineEntry.h"
#include "ZANException.h"
#include "ZANInterfaces.h"

#include <QStringList>

// The library's version, "MAJOR.MINOR.PATCH".
extern "C" ZAN_API const char* zanEngineVersion();

// The languages of the translation catalogues the library ships: "en" (readable English for
// the keys), "zh_CN".
ZAN_API QStringList zanLanguages();

// Sets the language of engine's messages, catalogs, descriptions and parameter proposals:
// one of zanLanguages(), ignoring case, "zh-CN" for "zh_CN" too. The catalogue is shared by
// every engine of the process and applies to every text looked up afterwards. Raises
// "Unknown language %s (the languages are %s)" for another language, leaving the current one.
ZAN_API void zanSetLanguage(IZANEngine* engine, const KoString& language);
