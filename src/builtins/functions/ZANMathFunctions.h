// The math functions (catalog "Math Functions"): absolute value, exponential and logarithms,
// integer parts in 32-bit, 64-bit and unsigned forms, square and square root, trigonometry in
// radians and degrees, pi, angle conversion and random numbers. Each overload is one row of
// data; the classes below only give the rows their place in the class tree and their names.
#pragma once

#include "functions/ZANRows.h"

// The overloads, in registration order (the last four are registered apart, after the string
// functions).
enum class ZANMathOverload : int {
    // Each value is the index of its row in the table that zanRowOf reads, counted from 0 (absF is
    // 0, exp is 4). The build checks only that the number of rows matches, so swapping two names
    // here without swapping their rows compiles and gives both the wrong body.
    absF, absI, absInt64, absUInt64,
    // ln, log and lg test the argument after rounding it to single precision, so a tiny positive
    // value such as 1e-60 becomes 0 and raises. log takes the base first.
    exp, ln, log, lg, frac,
    // These give Floats. intF keeps the low 32 bits of a 64-bit integer part: 4294967297.5 gives
    // 1.0.
    intF, int64F, uint64F,
    ceil, ceilInt64, ceilUInt64,
    // floorUInt64 converts through the unsigned range, so -0.5 floors to -1 and raises an
    // overflow.
    floor, floorInt64, floorUInt64,
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    round, int64Round, uint64Round,
    fRound, sqr, sqrt, trunc,
    // arcSin and arcCos accept 1.00000001, since it rounds to 1 in single precision, and compute
    // with 1.
    sin, cos, tan, arcSin, arcCos, arcTan,
    // tand raises at odd multiples of 90: 270 leaves 90 after the remainder by 180.
    sind, cosd, tand, arcSind, arcCosd, arcTand,
    pi, radToDeg, degToRad,
    // The 64-bit forms draw from the low 32 bits of the range, so 4294967301 acts as 5.
    randomI, randomInt64, randomUInt64, randomF, randomRange,
    // uint64Trunc goes through the signed value: -1.9 gives 18446744073709551615, where uint64F
    // raises.
    randomRangeInt64, randomRangeUInt64, int64Trunc, uint64Trunc,
    // Must stay last, as the table's size is checked against it; it has no row of its own.
    count
};

// The index is not checked, so passing count would read past the table. The row is static, so the
// reference stays valid.
const ZANRow& zanRowOf(ZANMathOverload which);

// Family bases.
class CZANMathCustomFunc : public CZANRowT<CZANCustomFunction> {
public:
    using CZANRowT::CZANRowT;
};

class CZAN1ParamMathCustomFunc : public CZANMathCustomFunc {
public:
    using CZANMathCustomFunc::CZANMathCustomFunc;
};

// Base of log and the three randomRange forms; fRound also takes two operands but derives from
// CZANMathCustomFunc directly.
class CZAN2ParamMathCustomFunc : public CZANMathCustomFunc {
public:
    using CZANMathCustomFunc::CZANMathCustomFunc;
};

// Gives the four Abs overloads one common class, still below the one-parameter base.
class CZANAbsFunc : public CZAN1ParamMathCustomFunc {
public:
    using CZAN1ParamMathCustomFunc::CZAN1ParamMathCustomFunc;
};

// The overloads by name.
template <ZANMathOverload Which>
using CZANMath1ParamT = CZANOverloadT<CZAN1ParamMathCustomFunc, Which>;
template <ZANMathOverload Which>
using CZANMath2ParamT = CZANOverloadT<CZAN2ParamMathCustomFunc, Which>;

using CZANAbsFFunc = CZANOverloadT<CZANAbsFunc, ZANMathOverload::absF>;
using CZANAbsIFunc = CZANOverloadT<CZANAbsFunc, ZANMathOverload::absI>;
using CZANAbsInt64Func = CZANOverloadT<CZANAbsFunc, ZANMathOverload::absInt64>;
using CZANAbsUInt64Func = CZANOverloadT<CZANAbsFunc, ZANMathOverload::absUInt64>;
using CZANExpFunc = CZANMath1ParamT<ZANMathOverload::exp>;
using CZANLnFunc = CZANMath1ParamT<ZANMathOverload::ln>;
using CZANLogFunc = CZANMath2ParamT<ZANMathOverload::log>;
using CZANLgFunc = CZANMath1ParamT<ZANMathOverload::lg>;
using CZANFracFunc = CZANMath1ParamT<ZANMathOverload::frac>;
using CZANIntFunc = CZANMath1ParamT<ZANMathOverload::intF>;
using CZANInt64Func = CZANMath1ParamT<ZANMathOverload::int64F>;
using CZANUInt64Func = CZANMath1ParamT<ZANMathOverload::uint64F>;
using CZANCeilFunc = CZANMath1ParamT<ZANMathOverload::ceil>;
using CZANCeilInt64Func = CZANMath1ParamT<ZANMathOverload::ceilInt64>;
using CZANCeilUInt64Func = CZANMath1ParamT<ZANMathOverload::ceilUInt64>;
using CZANFloorFunc = CZANMath1ParamT<ZANMathOverload::floor>;
using CZANFloorInt64Func = CZANMath1ParamT<ZANMathOverload::floorInt64>;
using CZANFloorUInt64Func = CZANMath1ParamT<ZANMathOverload::floorUInt64>;
using CZANRoundFunc = CZANMath1ParamT<ZANMathOverload::round>;
using CZANInt64RoundFunc = CZANMath1ParamT<ZANMathOverload::int64Round>;
using CZANUInt64RoundFunc = CZANMath1ParamT<ZANMathOverload::uint64Round>;
using CZANFRoundFunc = CZANOverloadT<CZANMathCustomFunc, ZANMathOverload::fRound>;
using CZANSqrFunc = CZANMath1ParamT<ZANMathOverload::sqr>;
using CZANSqrtFunc = CZANMath1ParamT<ZANMathOverload::sqrt>;
using CZANTruncFunc = CZANMath1ParamT<ZANMathOverload::trunc>;
using CZANSinFunc = CZANMath1ParamT<ZANMathOverload::sin>;
using CZANCosFunc = CZANMath1ParamT<ZANMathOverload::cos>;
using CZANTanFunc = CZANMath1ParamT<ZANMathOverload::tan>;
using CZANArcSinFunc = CZANMath1ParamT<ZANMathOverload::arcSin>;
using CZANArcCosFunc = CZANMath1ParamT<ZANMathOverload::arcCos>;
using CZANArcTanFunc = CZANMath1ParamT<ZANMathOverload::arcTan>;
using CZANSindFunc = CZANMath1ParamT<ZANMathOverload::sind>;
using CZANCosdFunc = CZANMath1ParamT<ZANMathOverload::cosd>;
using CZANTandFunc = CZANMath1ParamT<ZANMathOverload::tand>;
using CZANArcSindFunc = CZANMath1ParamT<ZANMathOverload::arcSind>;
using CZANArcCosdFunc = CZANMath1ParamT<ZANMathOverload::arcCosd>;
using CZANArcTandFunc = CZANMath1ParamT<ZANMathOverload::arcTand>;
using CZANPiFunc = CZANOverloadT<CZANMathCustomFunc, ZANMathOverload::pi>;
using CZANRadToDegFunc = CZANMath1ParamT<ZANMathOverload::radToDeg>;
using CZANDegToRadFunc = CZANMath1ParamT<ZANMathOverload::degToRad>;
using CZANRandomIFunc = CZANMath1ParamT<ZANMathOverload::randomI>;
using CZANRandomInt64Func = CZANMath1ParamT<ZANMathOverload::randomInt64>;
using CZANRandomUInt64Func = CZANMath1ParamT<ZANMathOverload::randomUInt64>;
using CZANRandomFFunc = CZANOverloadT<CZANMathCustomFunc, ZANMathOverload::randomF>;
using CZANRandomRangeFunc = CZANMath2ParamT<ZANMathOverload::randomRange>;
using CZANRandomRangeInt64Func = CZANMath2ParamT<ZANMathOverload::randomRangeInt64>;
using CZANRandomRangeUInt64Func = CZANMath2ParamT<ZANMathOverload::randomRangeUInt64>;
using CZANInt64TruncFunc = CZANMath1ParamT<ZANMathOverload::int64Trunc>;
using CZANUInt64TruncFunc = CZANMath1ParamT<ZANMathOverload::uint64Trunc>;
