// The guard of the typed readers and the ends of the typed setters for value classes whose
// flag accessors are CZANCustomData's own and final: the flags are read and written directly
// instead of through the virtual accessors. Same checks, errors and flag changes as
// CZANCustomData::guardRead, markSet and markNullFromText.
#pragma once

#include <zan/ZANCustomData.h>

bool zanGuardOwnFlags(CZANCustomData& value);
void zanMarkOwnSet(CZANCustomData& value);
void zanMarkOwnNullFromText(CZANCustomData& value);
