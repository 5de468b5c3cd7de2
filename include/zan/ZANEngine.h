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

// Every operator and function registered with center: the names in alphabetical order
// ignoring case, each name's overloads in registration order, each entry held. The
// engine's own function center lists operators too (IZANFunctionCenter::functions lists
// functions only); any other implementation gives what its functions() lists.
ZAN_API KOLVector<KoComPtr<IZANCustomFunction>> zanRegisteredFunctions(IZANFunctionCenter* center);

// The languages of the translation catalogues the library ships: "en" (readable English for
// the keys), "zh_CN".
ZAN_API QStringList zanLanguages();

// Sets the language of engine's messages, catalogs, descriptions and parameter proposals:
// one of zanLanguages(), ignoring case, "zh-CN" for "zh_CN" too. The catalogue is shared by
// every engine of the process and applies to every text looked up afterwards. Raises
// "Unknown language %s (the languages are %s)" for another language, leaving the current one.
ZAN_API void zanSetLanguage(IZANEngine* engine, const KoString& language);

// Where the last evaluate() of parser raised: the innermost node whose evaluation raised
// (Divide by Zero, a Like mask, a list index, a host's value callback), with a reference for
// the caller; null when that evaluate ended well, when the node is not one parsed from the
// text (simplification made it) or parser is not the engine's. The exception itself keeps
// code -1.
ZAN_API IZANNode* zanErrorNode(IZANParser* parser);

// The position in parser's text where that node starts; -1 when there is none or it has none
// (a node that simplification made).
ZAN_API int32_t zanErrorPosition(IZANParser* parser);
