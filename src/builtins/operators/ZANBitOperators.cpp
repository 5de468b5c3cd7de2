#include "ZANBitOperators.h"

#include <cstdint>
#include <iterator>
#include <limits>
#include <type_traits>

namespace {

namespace dt = ZANDataTypes;

// How an operand is read and a result written in one width. Bits are combined and shifted in
// the unsigned counterpart, so that no shift is undefined whatever the value or the count.
template <class T, T (IZANNode::*Read)(), void (IZANData::*Write)(T)>
struct Width {
    using Bits = std::make_unsigned_t<T>;
    static Bits read(IZANNode* node) { return static_cast<Bits>((node->*Read)()); }
    static void write(IZANData* result, Bits value) { (result->*Write)(static_cast<T>(value)); }
};

using Width32 = Width<int32_t, &IZANNode::asInteger, &IZANData::setAsInteger>;
using Width64 = Width<int64_t, &IZANNode::asInt64, &IZANData::setAsInt64>;

// The count modulo the width (a negative count too, as its two's complement).
template <class Bits>
Bits shiftCount(Bits count)
{
    return count & static_cast<Bits>(std::numeric_limits<Bits>::digits - 1);
}

struct BitAnd {
    template <class Bits>
    static Bits apply(Bits a, Bits b) { return a & b; }
};

struct BitOr {
    template <class Bits>
    static Bits apply(Bits a, Bits b) { return a | b; }
};

struct BitXor {
    template <class Bits>
    static Bits apply(Bits a, Bits b) { return a ^ b; }
};

struct BitNot {
    template <class Bits>
    static Bits apply(Bits a) { return static_cast<Bits>(~a); }
};

// Bits shifted out are lost.
struct ShiftLeft {
    template <class Bits>
    static Bits apply(Bits a, Bits count) { return static_cast<Bits>(a << shiftCount(count)); }
};

// Arithmetic: a negative value fills the vacated high bits with ones.
struct ShiftRight {
    template <class Bits>
    static Bits apply(Bits a, Bits count)
    {
        const Bits n = shiftCount(count);
        const Bits shifted = a >> n;
        const bool negative = (a >> (std::numeric_limits<Bits>::digits - 1)) != 0;
        return negative ? static_cast<Bits>(shifted | ~(static_cast<Bits>(~Bits(0)) >> n)) : shifted;
    }
};

template <class W, class Op>
void unaryBody(IZANNode* operand, IZANData* result)
{
    W::write(result, Op::apply(W::read(operand)));
}

template <class W, class Op>
void binaryBody(IZANNode* left, IZANNode* right, IZANData* result)
{
    // Left first: its accessor's error wins.
    const auto a = W::read(left);
    const auto b = W::read(right);
    W::write(result, Op::apply(a, b));
}

constexpr const char* bitCatalog = "Mathematical Operators";

constexpr ZANOperatorRow binary(const char* name, const char* alias, const char* description,
                                unsigned char priority, unsigned char type, ZANBinaryBody body)
{
    return {name, alias, bitCatalog, description, priority, type, ZANOperandRule::declared, type, type, nullptr, body};
}

constexpr ZANOperatorRow complement(const char* name, const char* description, unsigned char type,
                                    ZANUnaryBody body)
{
    return {name, nullptr, bitCatalog, description, 80, type, ZANOperandRule::declared, type, 0, body, nullptr};
}

constexpr unsigned char I = dt::Integer;
constexpr unsigned char I64 = dt::Int64;

// Indexed by ZANBitOverload.
constexpr ZANOperatorRow rows[] = {
    binary("And", nullptr, "Bitwise AND operator", 40, I, binaryBody<Width32, BitAnd>),
    binary("Or", nullptr, "Bitwise OR operator", 20, I, binaryBody<Width32, BitOr>),
    binary("Xor", nullptr, "Bitwise XOR operator", 20, I, binaryBody<Width32, BitXor>),
    complement("Not", "Bitwise NOT operator", I, unaryBody<Width32, BitNot>),
    binary("Shl", "<<", "Bit left shift operator", 40, I, binaryBody<Width32, ShiftLeft>),
    binary("Shr", ">>", "Bit right shift operator", 40, I, binaryBody<Width32, ShiftRight>),
    binary("64And", nullptr, "64-bit Bitwise AND operator", 40, I64, binaryBody<Width64, BitAnd>),
    binary("64Or", nullptr, "64-bit Bitwise OR operator", 20, I64, binaryBody<Width64, BitOr>),
    binary("64Xor", nullptr, "64-bit Bitwise XOR operator", 20, I64, binaryBody<Width64, BitXor>),
    complement("64Not", "64-bit Bitwise NOT operator", I64, unaryBody<Width64, BitNot>),
    binary("64Shl", nullptr, "64-bit Bit left shift operator", 40, I64, binaryBody<Width64, ShiftLeft>),
    binary("64Shr", nullptr, "64-bit Bit right shift operator", 40, I64, binaryBody<Width64, ShiftRight>),
};
static_assert(std::size(rows) == static_cast<size_t>(ZANBitOverload::count), "one row per overload");

bool ownTypeIsNull(IZANNode* node)
{
    return node->dataType() == dt::Null;
}

} // namespace

const ZANOperatorRow& zanBitRow(ZANBitOverload which)
{
    return rows[static_cast<int>(which)];
}

ZANDataMatchType CZANBitFamilyOperator::matchParamObj(IZANNode* left, IZANNode* right)
{
    if (left && right && ownTypeIsNull(left) && ownTypeIsNull(right))
        return dmtNoMatch;
    return CZANRowBinaryOperatorT::matchParamObj(left, right);
}

ZANDataMatchType CZANBitComplementOperator::matchParamObj(IZANNode* param)
{
    if (param && ownTypeIsNull(param))
        return dmtNoMatch;
    return CZANRowUnaryOperatorT::matchParamObj(param);
}
