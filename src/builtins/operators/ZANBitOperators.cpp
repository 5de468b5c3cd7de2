#include "ZANBitOperators.h"

#include "functions/ZANOverloadRows.h"

#include <cstdint>
#include <iterator>
#include <limits>
#include <type_traits>

namespace {

// Bits are combined and shifted in the unsigned counterpart of the width, so that no shift is
// undefined whatever the value or the count.
template <class T>
using Bits = std::make_unsigned_t<T>;

// The count modulo the width (a negative count too, as its two's complement).
template <class B>
B shiftCount(B count)
{
    return count & static_cast<B>(std::numeric_limits<B>::digits - 1);
}

template <class T>
T bitAnd(T a, T b)
{
    return static_cast<T>(Bits<T>(a) & Bits<T>(b));
}

template <class T>
T bitOr(T a, T b)
{
    return static_cast<T>(Bits<T>(a) | Bits<T>(b));
}

template <class T>
T bitXor(T a, T b)
{
    return static_cast<T>(Bits<T>(a) ^ Bits<T>(b));
}

template <class T>
T bitNot(T a)
{
    return static_cast<T>(static_cast<Bits<T>>(~Bits<T>(a)));
}

// Bits shifted out are lost.
template <class T>
T shiftLeft(T a, T count)
{
    return static_cast<T>(static_cast<Bits<T>>(Bits<T>(a) << shiftCount(Bits<T>(count))));
}

// Arithmetic: a negative value fills the vacated high bits with ones.
template <class T>
T shiftRight(T value, T count)
{
    using B = Bits<T>;
    const B a = B(value);
    const B n = shiftCount(B(count));
    const B shifted = a >> n;
    const bool negative = (a >> (std::numeric_limits<B>::digits - 1)) != 0;
    return static_cast<T>(negative ? static_cast<B>(shifted | ~(static_cast<B>(~B(0)) >> n)) : shifted);
}

constexpr ZANRow bits(const char* name, const char* description, unsigned char priority, ZANBody body)
{
    return ZANRow(name, body)
        .inCatalog("Mathematical Operators")
        .describedAs(description)
        .withPriority(priority)
        .matching(zanMatchDeclaredNotNull);
}

// One row per ZANBitOverload, each beside its enumerator.
using O = ZANBitOverload;
constexpr ZANOverloadRow<O> rows[] = {
    {O::bitAnd, bits("And", "Bitwise AND operator", 40, zanTyped<&bitAnd<int32_t>>())},
    {O::bitOr, bits("Or", "Bitwise OR operator", 20, zanTyped<&bitOr<int32_t>>())},
    {O::bitXor, bits("Xor", "Bitwise XOR operator", 20, zanTyped<&bitXor<int32_t>>())},
    {O::bitNot, bits("Not", "Bitwise NOT operator", 80, zanTyped<&bitNot<int32_t>>())},
    {O::bitShl, bits("Shl", "Bit left shift operator", 40, zanTyped<&shiftLeft<int32_t>>()).aliased("<<")},
    {O::bitShr, bits("Shr", "Bit right shift operator", 40, zanTyped<&shiftRight<int32_t>>()).aliased(">>")},
    {O::bit64And, bits("64And", "64-bit Bitwise AND operator", 40, zanTyped<&bitAnd<int64_t>>())},
    {O::bit64Or, bits("64Or", "64-bit Bitwise OR operator", 20, zanTyped<&bitOr<int64_t>>())},
    {O::bit64Xor, bits("64Xor", "64-bit Bitwise XOR operator", 20, zanTyped<&bitXor<int64_t>>())},
    {O::bit64Not, bits("64Not", "64-bit Bitwise NOT operator", 80, zanTyped<&bitNot<int64_t>>())},
    {O::bit64Shl, bits("64Shl", "64-bit Bit left shift operator", 40, zanTyped<&shiftLeft<int64_t>>())},
    {O::bit64Shr, bits("64Shr", "64-bit Bit right shift operator", 40, zanTyped<&shiftRight<int64_t>>())},
};
ZAN_CHECK_OVERLOAD_ROWS(rows);

} // namespace

const ZANRow& zanRowOf(ZANBitOverload which)
{
    return zanRowIn(rows, which);
}
