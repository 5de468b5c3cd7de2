// The parser object: parse, bind, evaluate, and the host's callbacks.
#pragma once

#include <zan/ZANInterfaces.h>

class CZANEngine;

// A new parser bound to engine, with one reference for the caller.
IZANParser* zanCreateParser(CZANEngine* engine);
