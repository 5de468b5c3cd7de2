// The typed tests of the comparisons: how an operand of one type is read and how two readings
// compare. Shared by the comparison operators and the functions that compare as they do.
#pragma once

#include "common/KoCompareInline.h"
#include "functions/ZANRows.h"
#include <zan/common/KoCompare.h>
#include <zan/common/KoDateTime.h>

#include <cstdint>

namespace zan_compare {

// Exact tests of a type with an order.
template <class T, unsigned char Type>
struct ExactTests {
    using Value = T;
    // The tests raise nothing.
    static constexpr bool pure = true;
    static constexpr unsigned char type = Type;
    static bool same(T a, T b) { return a == b; }
    static bool lessEqualSame(T a, T b) { return a == b; }
    static bool greater(T a, T b) { return a > b; }
    static bool less(T a, T b) { return a < b; }
};

// An UInt64 comparison's operand, which may also be a signed Integer or Int64 that widens to
// it: the number itself, so that a negative number is below every unsigned one rather than
// read as its two's complement.
struct WideInteger {
    uint64_t bits;
    bool negative;
    friend bool operator==(WideInteger a, WideInteger b) { return a.negative == b.negative && a.bits == b.bits; }
    friend bool operator<(WideInteger a, WideInteger b)
    {
        if (a.negative != b.negative)
            return a.negative;
        return a.negative ? int64_t(a.bits) < int64_t(b.bits) : a.bits < b.bits;
    }
    friend bool operator>(WideInteger a, WideInteger b) { return b < a; }
};

using IntegerTests = ExactTests<int32_t, ZANDataTypes::Integer>;
using Int64Tests = ExactTests<int64_t, ZANDataTypes::Int64>;
using UInt64Tests = ExactTests<WideInteger, ZANDataTypes::UInt64>;
using BooleanTests = ExactTests<bool, ZANDataTypes::Boolean>;

constexpr double floatTolerance = 1e-12;

// Equal and ordered within the Float tolerance.
struct FloatTests {
    using Value = double;
    static constexpr bool pure = true;
    static constexpr unsigned char type = ZANDataTypes::Float;
    static bool same(double a, double b) { return koSameValue(a, b, floatTolerance); }
    static bool lessEqualSame(double a, double b) { return same(a, b); }
    static bool greater(double a, double b) { return koCompareValue(a, b, floatTolerance) == vrGreaterThan; }
    static bool less(double a, double b) { return koCompareValue(a, b, floatTolerance) == vrLessThan; }
};

// Day numbers ordered as Floats; = and >= see them equal to the millisecond, <= within the
// Float tolerance.
struct DateTimeTests : FloatTests {
    static constexpr unsigned char type = ZANDataTypes::DateTime;
    static bool same(double a, double b) { return sameDateTime(a, b); }
};

// One order of texts, with case, as = has it: by UTF-16 code unit (compareStr), so that of two
// texts exactly one is less, equal or greater, and sorting a list of texts follows it too.
struct StringTests {
    using Value = KoString;
    // compareText makes upper-cased copies.
    static constexpr bool pure = false;
    static constexpr unsigned char type = ZANDataTypes::String;
    static bool same(const KoString& a, const KoString& b) { return sameStr(a, b); }
    static bool lessEqualSame(const KoString& a, const KoString& b) { return compareStr(a, b) == 0; }
    static bool greater(const KoString& a, const KoString& b) { return compareStr(a, b) > 0; }
    static bool less(const KoString& a, const KoString& b) { return compareStr(a, b) < 0; }
};

} // namespace zan_compare

// How an UInt64 comparison reads its operands: a signed operand as its signed value.
template <>
struct ZANTypePolicy<zan_compare::WideInteger> {
    static constexpr unsigned char dataType = ZANDataTypes::UInt64;
    static zan_compare::WideInteger read(IZANNode* node)
    {
        const unsigned char type = node->dataType();
        if (type == ZANDataTypes::Integer || type == ZANDataTypes::Int64) {
            const int64_t value = node->asInt64();
            return {static_cast<uint64_t>(value), value < 0};
        }
        return {node->asUInt64(), false};
    }
};
