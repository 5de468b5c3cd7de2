// The guard of the typed readers and the ends of the typed setters for value classes whose
// flag accessors are CZANCustomData's own and final: the flags are read and written directly
// instead of through the virtual accessors. Same checks, errors and flag changes as
// CZANCustomData::guardRead, markSet and markNullFromText.
#pragma once

#include <zan/ZANCustomData.h>

bool zanGuardOwnFlags(CZANCustomData& value);
void zanMarkOwnSet(CZANCustomData& value);
void zanMarkOwnNullFromText(CZANCustomData& value);

// Direct reads and writes of a value's flags and stored value, for the engine's own value
// classes and the compiled evaluation: the same checks, errors and flag changes as the virtual
// accessors, without the calls.
struct ZANPlanAccess {
    // guardRead of the typed readers: raises for an invalid or unassigned value, answers
    // whether a value is held.
    static bool guard(CZANCustomData& value)
    {
        if (Q_LIKELY(isPlain(value)))
            return true;
        return zanGuardOwnFlags(value);
    }
    static bool isNull(const CZANCustomData& value) { return value.m_isNull; }
    // Valid, assigned and not null.
    static bool isPlain(const CZANCustomData& value)
    {
        return (value.m_isInvalid | value.m_isNull | !value.m_isAssigned) == 0;
    }
    static bool isInvalid(const CZANCustomData& value) { return value.m_isInvalid; }
    static bool isAssigned(const CZANCustomData& value) { return value.m_isAssigned; }
    static bool ansiNulls(const CZANCustomData& value) { return value.m_ansiNulls; }
    static void setAnsiNulls(CZANCustomData& value, bool on) { value.m_ansiNulls = on; }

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
    static void markValid(CZANCustomData& value)
    {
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
