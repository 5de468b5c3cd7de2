// The type policies of the row framework (ZANRows.h): how a value of one C++ type is read from an
// operand node and written to a result value, and what a typed body's signature declares.
// Shared by a row's body function and by its plan form in a compiled evaluation (ZANPlanReaders.h).
#pragma once

#include <zan/ZANInterfaces.h>

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

// A date-time: its day number, read and written as a Float.
struct ZANDateTime {
    double days;
};

// An operand's value with its null flag (the value reads as the zero of its type when null).
template <class T>
struct ZANArg {
    T value;
    bool isNull;
};

// A body's first parameter may be this: the overload's ANSI-nulls answer.
struct ZANAnsiNulls {
    bool on;
};

template <class T>
struct ZANTypePolicy;

template <class T, unsigned char Type, T (IZANNode::*Read)(), void (IZANData::*Write)(T)>
struct ZANAccessorPolicy {
    static constexpr unsigned char dataType = Type;
    static T read(IZANNode* node) { return (node->*Read)(); }
    static void write(IZANData* result, T value) { (result->*Write)(value); }
};

template <>
struct ZANTypePolicy<int32_t>
    : ZANAccessorPolicy<int32_t, ZANDataTypes::Integer, &IZANNode::asInteger, &IZANData::setAsInteger> {};
template <>
struct ZANTypePolicy<int64_t>
    : ZANAccessorPolicy<int64_t, ZANDataTypes::Int64, &IZANNode::asInt64, &IZANData::setAsInt64> {};
template <>
struct ZANTypePolicy<uint64_t>
    : ZANAccessorPolicy<uint64_t, ZANDataTypes::UInt64, &IZANNode::asUInt64, &IZANData::setAsUInt64> {};
template <>
struct ZANTypePolicy<double>
    : ZANAccessorPolicy<double, ZANDataTypes::Float, &IZANNode::asFloat, &IZANData::setAsFloat> {};
template <>
struct ZANTypePolicy<bool>
    : ZANAccessorPolicy<bool, ZANDataTypes::Boolean, &IZANNode::asBoolean, &IZANData::setAsBoolean> {};

template <>
struct ZANTypePolicy<ZANDateTime> {
    static constexpr unsigned char dataType = ZANDataTypes::DateTime;
    static ZANDateTime read(IZANNode* node) { return {node->asFloat()}; }
    static void write(IZANData* result, ZANDateTime value) { result->setAsFloat(value.days); }
};

template <>
struct ZANTypePolicy<KoString> {
    static constexpr unsigned char dataType = ZANDataTypes::String;
    static KoString read(IZANNode* node) { return node->asString(); }
    static void write(IZANData* result, const KoString& value) { result->setAsString(value); }
};

// Byte content; a null operand gives no bytes, and no bytes make the result null.
template <>
struct ZANTypePolicy<QByteArray> {
    static constexpr unsigned char dataType = ZANDataTypes::Blob;
    static QByteArray read(IZANNode* node) { return node->asVariant().toByteArray(); }
    static void write(IZANData* result, const QByteArray& value)
    {
        result->setAsVariant(value.isEmpty() ? KoVariant() : KoVariant(value));
    }
};

namespace zan_detail {

template <class F>
struct BodyTraits;

template <class R, class... A>
struct BodyTraits<R (*)(A...)> {
    using Result = std::decay_t<R>;
    using Params = std::tuple<std::decay_t<A>...>;
    static constexpr int arity = sizeof...(A);
    static constexpr bool pure = false;
    // The body's type without noexcept, to tell bodies by their shape.
    using Plain = R (*)(A...);
};

// A body declared noexcept raises nothing and, as every typed body, depends on its operands
// alone: it may be computed for rows whose result nobody reads.
template <class R, class... A>
struct BodyTraits<R (*)(A...) noexcept> : BodyTraits<R (*)(A...)> {
    static constexpr bool pure = true;
};

// Whether a body parameter of type T is read from an operand (the ANSI-nulls answer is not).
template <class T>
constexpr bool isOperand = !std::is_same_v<T, ZANAnsiNulls>;

template <class Params, size_t... J>
constexpr int countOperands(std::index_sequence<J...>)
{
    return (0 + ... + (isOperand<std::tuple_element_t<J, Params>> ? 1 : 0));
}

// Operand index of parameter I: the parameters before it that are operands.
template <class Params, size_t I>
constexpr int operandIndex()
{
    return countOperands<Params>(std::make_index_sequence<I>());
}

} // namespace zan_detail
