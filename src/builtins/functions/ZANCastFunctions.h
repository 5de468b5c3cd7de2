// The null tests IsNull and IsInvalid, the type casts Integer to DateTime, Dummy, Coalesce, and
// the length casts CastInteger to CastDateTime. An overload is one row, kept in the source;
// the casts' rows differ only in their result type.
#pragma once

#include "functions/ZANRows.h"

// The overloads, in registration order.
enum class ZANCastOverload : int {
    isNull, isInvalid,
    integerCast, int64Cast, uint64Cast, floatCast, stringCast, booleanCast, dateTimeCast,
    dummy,
    coalesceI, coalesceInt64, coalesceUInt64, coalesceF, coalesceS, coalesceB, coalesceD,
    castInteger, castInt64, castUInt64, castFloat, castString, castBoolean, castDateTime,
    count
};

const ZANRow& zanRowOf(ZANCastOverload which);

// IsNull(value) and IsInvalid(value) evaluate their one operand of any type themselves,
// whatever the ANSI-nulls setting. IsNull answers whether it is null (an invalid operand makes
// the result invalid); IsInvalid whether it is invalid. Neither result is ever null.
class CZANNullTestFunc : public CZANRowT<CZANCustomFunction> {
public:
    using CZANRowT::CZANRowT;
};

// Dummy(...): any number of operands of any types, evaluated in order (an invalid one is
// passed over, an error propagates); the String result is left as it was (null).
class CZANDummyFunc : public CZANRowT<CZANCustomFunction> {
public:
    static constexpr auto which = ZANCastOverload::dummy; // its row, as CZANOverloadT says
    CZANDummyFunc();
};

// The type casts: one operand of any type, after the standard evaluation (with ANSI
// nulls on a null operand makes the result null at once), converted by the result type's
// accessor; the result then takes the operand's null flag. An operand whose class lacks the
// accessor raises "Fail to implement method[...]" naming it.
class CZANTypeCastCustomFunc : public CZANRowT<CZANCustomFunction> {
public:
    using CZANRowT::CZANRowT;
};

// Coalesce(item1, ...): every operand passes as the result type. All of them are evaluated
// (an invalid one makes the result invalid, and those after it are not evaluated); then the
// first non-null one's variant is the result; none: a null result.
class CZANCoalesceFunc : public CZANRowT<CZANCustomFunction> {
public:
    using CZANRowT::CZANRowT;
};

// The length casts see their null operands: a null value gives a null result without reading
// the length. CastInteger, CastInt64 and CastUInt64 keep the low 1, 2 or 4 bytes of a length
// given as an Integer (0 keeps everything; any other length raises "非法整数长度[%d]" with the
// length as its code); CastFloat rounds to a number of decimals, CastString keeps a number of
// characters. A null length counts as none.
class CZANCastFunc : public CZANRowT<CZANCustomFunction> {
public:
    using CZANRowT::CZANRowT;
};

// The overloads by name, in registration order.
using CZANIsNullFunc = CZANOverloadT<CZANNullTestFunc, ZANCastOverload::isNull>;
using CZANIsInvalidFunc = CZANOverloadT<CZANNullTestFunc, ZANCastOverload::isInvalid>;
using CZANIntegerCastFunc = CZANOverloadT<CZANTypeCastCustomFunc, ZANCastOverload::integerCast>;
using CZANInt64CastFunc = CZANOverloadT<CZANTypeCastCustomFunc, ZANCastOverload::int64Cast>;
using CZANUInt64CastFunc = CZANOverloadT<CZANTypeCastCustomFunc, ZANCastOverload::uint64Cast>;
using CZANFloatCastFunc = CZANOverloadT<CZANTypeCastCustomFunc, ZANCastOverload::floatCast>;
using CZANStringCastFunc = CZANOverloadT<CZANTypeCastCustomFunc, ZANCastOverload::stringCast>;
using CZANBooleanCastFunc = CZANOverloadT<CZANTypeCastCustomFunc, ZANCastOverload::booleanCast>;
using CZANDateTimeCastFunc = CZANOverloadT<CZANTypeCastCustomFunc, ZANCastOverload::dateTimeCast>;
using CZANCoalesceIFunc = CZANOverloadT<CZANCoalesceFunc, ZANCastOverload::coalesceI>;
using CZANCoalesceInt64Func = CZANOverloadT<CZANCoalesceFunc, ZANCastOverload::coalesceInt64>;
using CZANCoalesceUInt64Func = CZANOverloadT<CZANCoalesceFunc, ZANCastOverload::coalesceUInt64>;
using CZANCoalesceFFunc = CZANOverloadT<CZANCoalesceFunc, ZANCastOverload::coalesceF>;
using CZANCoalesceSFunc = CZANOverloadT<CZANCoalesceFunc, ZANCastOverload::coalesceS>;
using CZANCoalesceBFunc = CZANOverloadT<CZANCoalesceFunc, ZANCastOverload::coalesceB>;
using CZANCoalesceDFunc = CZANOverloadT<CZANCoalesceFunc, ZANCastOverload::coalesceD>;
using CZANCastIntegerFunc = CZANOverloadT<CZANCastFunc, ZANCastOverload::castInteger>;
using CZANCastInt64Func = CZANOverloadT<CZANCastFunc, ZANCastOverload::castInt64>;
using CZANCastUInt64Func = CZANOverloadT<CZANCastFunc, ZANCastOverload::castUInt64>;
using CZANCastFloatFunc = CZANOverloadT<CZANCastFunc, ZANCastOverload::castFloat>;
using CZANCastStringFunc = CZANOverloadT<CZANCastFunc, ZANCastOverload::castString>;
using CZANCastBooleanFunc = CZANOverloadT<CZANCastFunc, ZANCastOverload::castBoolean>;
using CZANCastDateTimeFunc = CZANOverloadT<CZANCastFunc, ZANCastOverload::castDateTime>;
