// The library's entry point and the entry points of plug-in libraries.
#pragma once

#include "ZANInterfaces.h"

// Stores the process's one engine in *out with a reference for the caller and answers koSOk;
// koEPointer for a null out. The first call creates the engine; every caller shares it and
// releases its own reference. When the engine cannot be created the answer is koEFail, *out
// is null and the thread's error information holds the reason (see OleCheck).
extern "C" ZAN_API KoResult _GetZANEngine(IZANEngine** out);

// Signature of a plug-in's entry points, exported with C linkage: Register, called once after
// the library is loaded, and UnRegister (or unRegister), called before it is unloaded. Each
// receives the engine that loads the plug-in.
using ZANPluginEntry = void (*)(IZANEngine* engine);

// Marks a plug-in's entry points for export.
#define ZAN_PLUGIN_EXPORT extern "C" KO_DECL_EXPORT
