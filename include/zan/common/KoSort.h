// Callback through which the common sort routines compare two items.
#pragma once

#include "../ZANInterfaces.h"

// Compares two items of a sequence of untyped item pointers; the implementer knows what the
// pointers point to.
class ZAN_API CSortCompareEvent {
public:
    virtual ~CSortCompareEvent();
    virtual CompareResult compare(void* item1, void* item2) = 0;
};
