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

// The value a variable node holds while it waits for the host: the stored value cleared, not
// null, valid, not assigned (what CZANVarNode::evaluate leaves before it asks).
inline void zanAwaitValue(CZANCustomData& value, uint8_t code)
{
    switch (code) {
    case zrcFloat:
        ZANPlanAccess::stored(static_cast<CZANFloatData&>(value)) = 0.0;
        break;
    case zrcInteger:
        ZANPlanAccess::stored(static_cast<CZANIntegerData&>(value)) = 0;
        break;
    case zrcInt64:
        ZANPlanAccess::stored(static_cast<CZANInt64Data&>(value)) = 0;
        break;
    case zrcDateTime:
        ZANPlanAccess::stored(static_cast<CZANDateTimeData&>(value)) = 0.0;
        break;
    case zrcUInt64:
        ZANPlanAccess::stored(static_cast<CZANUInt64Data&>(value)) = 0;
        break;
    case zrcBoolean:
        ZANPlanAccess::stored(static_cast<CZANBooleanData&>(value)) = false;
        break;
    case zrcString:
        ZANPlanAccess::stored(static_cast<CZANStringData&>(value)).clear();
        break;
    default:
        break;
    }
    ZANPlanAccess::markAwaiting(value);
}
