// The statistical functions Sum, Average, Max, Min and Count. Each takes any number of
// arguments, scalars or lists whose items are taken one by one, and evaluates them itself:
// the result starts null, an invalid argument makes it invalid, and null values are skipped
// whatever the ANSI-nulls setting, so a result with nothing to take stays null.
#pragma once

#include "functions/ZANRows.h"

// Base of every statistical function: catalog "Statistical Functions".
class CZANStatFunc : public CZANCustomFunction {
public:
    KoString catalog() override;
};

// The overloads, in registration order.
enum class ZANStatOverload : unsigned char {
    SumF,
    Average, // over Floats
    MaxF,
    MinF,
    Count,
    SumI,
    MaxI,
    MinI,
    SumInt64,
    MaxInt64,
    MinInt64,
    SumUInt64,
    MaxUInt64,
    MinUInt64,
    count
};

const ZANRow& zanRowOf(ZANStatOverload which);

// Sum, Max and Min over Float, Integer, Int64 and UInt64, and Average over Float: one or more
// arguments, each of the item type or its list type. Integer sums wrap at 32 bits, Int64 and
// UInt64 sums at 64; UInt64 values order unsigned.
//
// Count(p1, ...): any arguments, none too. A non-null value counts 1, a list its non-null
// items. With ANSI nulls off, a Boolean last argument of two or more is a flag and not an
// item: False counts null values and null items too.
class CZANStatRowFunc : public CZANRowT<CZANStatFunc> {
public:
    explicit CZANStatRowFunc(ZANStatOverload which);
};

using CZANSumStatFFunc = CZANOverloadT<CZANStatRowFunc, ZANStatOverload::SumF>;
using CZANAverageStatFunc = CZANOverloadT<CZANStatRowFunc, ZANStatOverload::Average>;
using CZANMaxStatFFunc = CZANOverloadT<CZANStatRowFunc, ZANStatOverload::MaxF>;
using CZANMinStatFFunc = CZANOverloadT<CZANStatRowFunc, ZANStatOverload::MinF>;
using CZANCountStatFunc = CZANOverloadT<CZANStatRowFunc, ZANStatOverload::Count>;
using CZANSumStatIFunc = CZANOverloadT<CZANStatRowFunc, ZANStatOverload::SumI>;
using CZANMaxStatIFunc = CZANOverloadT<CZANStatRowFunc, ZANStatOverload::MaxI>;
using CZANMinStatIFunc = CZANOverloadT<CZANStatRowFunc, ZANStatOverload::MinI>;
using CZANSumStatInt64Func = CZANOverloadT<CZANStatRowFunc, ZANStatOverload::SumInt64>;
using CZANMaxStatInt64Func = CZANOverloadT<CZANStatRowFunc, ZANStatOverload::MaxInt64>;
using CZANMinStatInt64Func = CZANOverloadT<CZANStatRowFunc, ZANStatOverload::MinInt64>;
using CZANSumStatUInt64Func = CZANOverloadT<CZANStatRowFunc, ZANStatOverload::SumUInt64>;
using CZANMaxStatUInt64Func = CZANOverloadT<CZANStatRowFunc, ZANStatOverload::MaxUInt64>;
using CZANMinStatUInt64Func = CZANOverloadT<CZANStatRowFunc, ZANStatOverload::MinUInt64>;
