// Direct reads and writes of the engine's own scalar value classes, for the compiled
// evaluation: the same checks, errors, values and flag changes as the classes' virtual
// accessors, without the calls. Only for an object whose class is exactly the one named (see
// zanReadCodeOf); any other object is reached through its accessors.
#pragma once

#include "ZANScalarData.h"

#include <cstdint>
#include <typeinfo>

// How an operand's value object is read: directly as one of these classes, or through its
// virtual accessors.
enum ZANReadCode : uint8_t {
    zrcVirtual = 0,
    zrcFloat,
    zrcInteger,
    zrcInt64,
    zrcDateTime,
    zrcUInt64,
    zrcBoolean,
    zrcString,
};

inline ZANReadCode zanReadCodeOf(CZANCustomData* value)
{
    if (!value)
        return zrcVirtual;
    const std::type_info& type = typeid(*value);
    if (type == typeid(CZANFloatData))
        return zrcFloat;
    if (type == typeid(CZANIntegerData))
        return zrcInteger;
    if (type == typeid(CZANInt64Data))
        return zrcInt64;
    if (type == typeid(CZANDateTimeData))
        return zrcDateTime;
    if (type == typeid(CZANUInt64Data))
        return zrcUInt64;
    if (type == typeid(CZANBooleanData))
        return zrcBoolean;
    if (type == typeid(CZANStringData))
        return zrcString;
    return zrcVirtual;
}
