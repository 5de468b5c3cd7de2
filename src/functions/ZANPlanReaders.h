// What a compiled evaluation (src/tree/ZANPlan*) calls a typed body with, and how the body's
// plan form reads its operands and writes its result: directly from and into the value objects
// of the engine's own classes (ZANPlanAccess), anything else through the accessors. The same
// checks, errors, values and flag changes as the body function (ZANRows.h) over the nodes.
#pragma once

#include "ZANTypePolicies.h"
#include "values/ZANPlanAccess.h"

#include <zan/ZANFunctionBase.h>

#include <optional>

// The most parameters a row declares (functions with more take a rule of their own).
constexpr int zanMaxParams = 4;

struct ZANBody;

// What a typed body's plan form sees in a compiled evaluation: the operands' value objects with how
// each is read (zanReadCodeOf), the result value with its read code, and the overload.
struct ZANPlanCall {
    IZANNode* nodes[zanMaxParams] = {};
    CZANCustomData* operands[zanMaxParams] = {};
    uint8_t reads[zanMaxParams] = {};
    CZANCustomData* result = nullptr;
    uint8_t resultCode = zrcVirtual;
    CZANFunctionBase* function = nullptr;
    // The overload's ANSI-nulls answer, taken when the plan was compiled (a plan runs only while
    // the setting it was compiled with stands).
    bool ansiNulls = false;
    // Host doubles the compiled evaluation reads into the first operands before the body (a
    // null one: none).
    const double* loads[2] = {};
    // The row's body.
    const ZANBody* body = nullptr;
};

using ZANPlanBody = void (*)(const ZANPlanCall& call);

namespace zan_detail {

// An operand read as a C++ type from its value object: directly for the engine's own classes,
// as their accessors read it, else through the accessor a node forwards to.
template <class D>
using StoredOf = std::decay_t<decltype(ZANPlanAccess::stored(std::declval<D&>()))>;

template <class D>
inline StoredOf<D> guarded(CZANCustomData* value, StoredOf<D> zero)
{
    return ZANPlanAccess::guard(*value) ? ZANPlanAccess::stored(static_cast<D&>(*value)) : zero;
}

// Kinds without a direct reader are read from the operand node as ParamOf reads them.
template <class T>
struct PlanRead {
    static constexpr bool direct = false;
};

template <>
struct PlanRead<double> {
    static constexpr bool direct = true;
    static double read(CZANCustomData* value, uint8_t code)
    {
        switch (code) {
        case zrcFloat:
            return guarded<CZANFloatData>(value, 0.0);
        case zrcInteger:
            return static_cast<double>(guarded<CZANIntegerData>(value, 0));
        case zrcInt64:
            return static_cast<double>(guarded<CZANInt64Data>(value, 0));
        case zrcDateTime:
            return ZANPlanAccess::stored(static_cast<CZANDateTimeData&>(*value));
        case zrcUInt64:
            return static_cast<double>(guarded<CZANUInt64Data>(value, 0));
        default:
            return value->asFloat();
        }
    }
};

template <>
struct PlanRead<int32_t> {
    static constexpr bool direct = true;
    static int32_t read(CZANCustomData* value, uint8_t code)
    {
        switch (code) {
        case zrcInteger:
            return static_cast<int32_t>(static_cast<uint32_t>(guarded<CZANIntegerData>(value, 0)));
        case zrcInt64:
            return static_cast<int32_t>(static_cast<uint32_t>(guarded<CZANInt64Data>(value, 0)));
        default:
            return value->asInteger();
        }
    }
};

template <>
struct PlanRead<int64_t> {
    static constexpr bool direct = true;
    static int64_t read(CZANCustomData* value, uint8_t code)
    {
        switch (code) {
        case zrcInteger:
            return guarded<CZANIntegerData>(value, 0);
        case zrcInt64:
            return guarded<CZANInt64Data>(value, 0);
        default:
            return value->asInt64();
        }
    }
};

template <>
struct PlanRead<uint64_t> {
    static constexpr bool direct = true;
    static uint64_t read(CZANCustomData* value, uint8_t code)
    {
        switch (code) {
        case zrcUInt64:
            return guarded<CZANUInt64Data>(value, 0);
        case zrcInt64:
            return static_cast<uint64_t>(guarded<CZANInt64Data>(value, 0));
        case zrcInteger:
            return static_cast<uint64_t>(static_cast<int64_t>(PlanRead<int32_t>::read(value, code)));
        default:
            return value->asUInt64();
        }
    }
};

template <>
struct PlanRead<bool> {
    static constexpr bool direct = true;
    static bool read(CZANCustomData* value, uint8_t code)
    {
        return code == zrcBoolean ? guarded<CZANBooleanData>(value, false) : value->asBoolean();
    }
};

template <>
struct PlanRead<ZANDateTime> {
    static constexpr bool direct = true;
    static ZANDateTime read(CZANCustomData* value, uint8_t code) { return {PlanRead<double>::read(value, code)}; }
};

template <>
struct PlanRead<KoString> {
    static constexpr bool direct = true;
    static KoString read(CZANCustomData* value, uint8_t code)
    {
        return code == zrcString ? guarded<CZANStringData>(value, KoString()) : value->asString();
    }
};

template <>
struct PlanRead<QByteArray> {
    static constexpr bool direct = true;
    static QByteArray read(CZANCustomData* value, uint8_t) { return value->asVariant().toByteArray(); }
};

// Operand i's text in a compiled evaluation, as asString answers it: read in place from the
// engine's own text class (no count of shared text changes hands), else copied into copy; a
// null one reads as the empty text.
inline const KoString& planText(const ZANPlanCall& call, int i, KoString& copy)
{
    CZANCustomData* value = call.operands[i];
    if (call.reads[i] != zrcString) {
        copy = value->asString();
        return copy;
    }
    if (!ZANPlanAccess::guard(*value))
        return copy;
    return ZANPlanAccess::stored(static_cast<CZANStringData&>(*value));
}

// A body parameter read in a compiled evaluation, as ParamOf reads it from the operand node.
template <class T>
T planRead(const ZANPlanCall& call, int i)
{
    if constexpr (PlanRead<T>::direct)
        return PlanRead<T>::read(call.operands[i], call.reads[i]);
    else
        return ZANTypePolicy<T>::read(call.nodes[i]);
}

// The engine's own value class of a C++ type, as a read code (zrcVirtual: none).
template <class T>
constexpr uint8_t naturalCode()
{
    if constexpr (std::is_same_v<T, double>)
        return zrcFloat;
    else if constexpr (std::is_same_v<T, int32_t>)
        return zrcInteger;
    else if constexpr (std::is_same_v<T, int64_t>)
        return zrcInt64;
    else if constexpr (std::is_same_v<T, uint64_t>)
        return zrcUInt64;
    else if constexpr (std::is_same_v<T, bool>)
        return zrcBoolean;
    else if constexpr (std::is_same_v<T, ZANDateTime>)
        return zrcDateTime;
    else if constexpr (std::is_same_v<T, KoString>)
        return zrcString;
    else
        return zrcVirtual;
}

// Direct: every operand is known to be of its parameter type's own class, so the read needs
// no choice.
template <class T, bool Direct>
struct PlanParam {
    static constexpr uint8_t natural = naturalCode<T>();
    static T read(const ZANPlanCall& call, int i)
    {
        if constexpr (Direct && natural != zrcVirtual)
            return PlanRead<T>::read(call.operands[i], natural);
        else
            return planRead<T>(call, i);
    }
};

template <class T, bool Direct>
struct PlanParam<ZANArg<T>, Direct> {
    static constexpr uint8_t natural = naturalCode<T>();
    static ZANArg<T> read(const ZANPlanCall& call, int i)
    {
        CZANCustomData* value = call.operands[i];
        if constexpr (Direct && natural != zrcVirtual)
            return {PlanRead<T>::read(value, natural), ZANPlanAccess::isNull(*value)};
        const bool isNull = call.reads[i] != zrcVirtual ? ZANPlanAccess::isNull(*value) : value->isNull();
        return {planRead<T>(call, i), isNull};
    }
};

template <bool Direct>
struct PlanParam<ZANAnsiNulls, Direct> {
    static constexpr uint8_t natural = zrcVirtual;
    static ZANAnsiNulls read(const ZANPlanCall& call, int) { return {call.ansiNulls}; }
};

// The result written as ResultOf writes it: directly into the engine's own class of the C++
// type, else through the value's setter.
template <class R, class D, ZANReadCode Code>
struct PlanStore {
    static void write(const ZANPlanCall& call, R value)
    {
        if (call.resultCode == Code)
            ZANPlanAccess::store(static_cast<D&>(*call.result), value);
        else
            ZANTypePolicy<R>::write(call.result, value);
    }
};

template <class R>
struct PlanWrite {
    static void write(const ZANPlanCall& call, const R& value) { ZANTypePolicy<R>::write(call.result, value); }
};
template <>
struct PlanWrite<double> : PlanStore<double, CZANFloatData, zrcFloat> {};
template <>
struct PlanWrite<int32_t> : PlanStore<int32_t, CZANIntegerData, zrcInteger> {};
template <>
struct PlanWrite<int64_t> : PlanStore<int64_t, CZANInt64Data, zrcInt64> {};
template <>
struct PlanWrite<uint64_t> : PlanStore<uint64_t, CZANUInt64Data, zrcUInt64> {};
template <>
struct PlanWrite<bool> : PlanStore<bool, CZANBooleanData, zrcBoolean> {};
template <>
struct PlanWrite<ZANDateTime> {
    static void write(const ZANPlanCall& call, ZANDateTime value)
    {
        if (call.resultCode == zrcDateTime)
            ZANPlanAccess::store(static_cast<CZANDateTimeData&>(*call.result), value.days);
        else
            ZANTypePolicy<ZANDateTime>::write(call.result, value);
    }
};
template <class R>
struct PlanWrite<std::optional<R>> {
    static void write(const ZANPlanCall& call, const std::optional<R>& value)
    {
        if (value)
            PlanWrite<R>::write(call, *value);
        else if (call.resultCode != zrcVirtual)
            ZANPlanAccess::markNull(*call.result);
        else
            call.result->setIsNull(true);
    }
};

template <auto Body, bool Direct, class Params, size_t... I>
void callTypedPlan(const ZANPlanCall& call, std::index_sequence<I...>)
{
    using Traits = BodyTraits<decltype(Body)>;
    Params args{PlanParam<std::tuple_element_t<I, Params>, Direct>::read(call, operandIndex<Params, I>())...};
    PlanWrite<typename Traits::Result>::write(call, std::apply(Body, std::move(args)));
}

// The own class of each operand parameter, in operand order (zrcVirtual: none, so no direct
// variant).
template <class Params, size_t... I>
constexpr void naturalOperands(uint8_t* codes, std::index_sequence<I...>)
{
    int count = 0;
    ((isOperand<std::tuple_element_t<I, Params>>
          ? void(codes[count++] = PlanParam<std::tuple_element_t<I, Params>, false>::natural)
          : void()),
     ...);
}

} // namespace zan_detail

// The same body in a compiled evaluation: operand values read, the result written, directly.
// The direct variant is for operands that are all of their parameter types' own classes.
template <auto Body, bool Direct>
void zanTypedPlan(const ZANPlanCall& call)
{
    using Traits = zan_detail::BodyTraits<decltype(Body)>;
    using Params = typename Traits::Params;
    zan_detail::callTypedPlan<Body, Direct, Params>(call, std::make_index_sequence<Traits::arity>());
}
