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

struct ZANPlanAccess {
    // guardRead of the typed readers: raises for an invalid or unassigned value, answers
    // whether a value is held.
    static bool guard(CZANCustomData& value)
    {
        if (value.m_isInvalid || !value.m_isAssigned)
            return zanGuardOwnFlags(value);
        return !value.m_isNull;
    }
    static bool isNull(const CZANCustomData& value) { return value.m_isNull; }
    static bool isInvalid(const CZANCustomData& value) { return value.m_isInvalid; }
    static bool isAssigned(const CZANCustomData& value) { return value.m_isAssigned; }

    // The flags of a typed setter's end: valid, assigned, not null.
    static void markSet(CZANCustomData& value)
    {
        value.m_isInvalid = false;
        value.m_isAssigned = true;
        value.m_isNull = false;
    }
    // setIsNull(true) and setIsInvalid(true) of the classes whose flag accessors are final.
    static void markNull(CZANCustomData& value)
    {
        value.m_isNull = true;
        value.m_isInvalid = false;
        value.m_isAssigned = true;
    }
    static void markInvalid(CZANCustomData& value)
    {
        value.m_isInvalid = true;
        value.m_isAssigned = true;
    }
    // What a variable node does before asking the host: the stored value cleared, the value
    // not null, valid and not assigned.
    static void markAwaiting(CZANCustomData& value)
    {
        value.m_isNull = false;
        value.m_isInvalid = false;
        value.m_isAssigned = false;
    }

    template <class Data>
    static auto& stored(Data& value)
    {
        return value.m_value;
    }
    template <class Data, class T>
    static void store(Data& value, const T& v)
    {
        value.m_value = v;
        markSet(value);
    }
};
