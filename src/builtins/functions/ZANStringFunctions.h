// The string functions: case, trimming, substrings, search and replace (plain and by regular
// expression), length, conversions between texts and numbers, Chinese numerals, amounts and
// date-times, pinyin initials, numeric extraction and joining values with a delimiter.
#pragma once

#include "functions/ZANRows.h"

// Base of every string function: catalog "String Function".
class CZANStringCustomFunc : public CZANCustomFunction {
public:
    // Overridden once at the root of the family: the one-String base below adds no members, so it
    // inherits this same catalog and needs no override of its own.
    KoString catalog() override;
};

// Base of the functions that take exactly one String.
class CZAN1StrParamCustomFunc : public CZANStringCustomFunc {};

// The overloads, in registration order.
enum class ZANStringOverload : int {
    // Values run from 0 without gaps, upperCase being 0 and uint64ToStr 34, so count comes out as
    // 35. That holds only while count stays last and no enumerator is given an explicit value.
    // Each enumerator is also a template argument of exactly one alias at the end of this header,
    // 18 on the one-String family and 17 on the other, so a new overload needs its own alias there
    // too.
    upperCase, lowerCase, trimLeft, trimRight, trim, copy, reverse, replace, regExprReplace, pos,
    length, intToStr, floatToStr, strToInt, strToFloat, sameText, ord, chr, formatFloat,
    formatDateTime, chnNum, chnDateTime, rmbNum, isInteger, isNumeric, concat, concatEx, getHZPY,
    extractNumeric, ansiStrToUniStr, uniStrToAnsiStr, strToInt64, int64ToStr, strToUInt64,
    uint64ToStr,
    count
};

// Gives the row of one overload. The scoped enum type selects this function among its namesakes
// for the operator enums, so an enumerator of another family cannot reach the string rows by
// accident. The argument must be a real overload: count is a size, not a row.
const ZANRow& zanRowOf(ZANStringOverload which);

// Family for the overloads that do not take exactly one String, such as copy, concat or intToStr.
// It declares nothing but the inherited constructors, and what sets one function apart is the
// enumerator passed to CZANOverloadT. Because that enumerator is a template argument, each alias
// is a distinct type even though the family is shared.
class CZANStringFunction : public CZANRowT<CZANStringCustomFunc> {
public:
    using CZANRowT::CZANRowT;
};

// Same shape as CZANStringFunction, but built on the one-String base. The two families are
// siblings, not parent and child: what they share is CZANStringCustomFunc, so code that must
// accept every string function has to use that type. An overload whose parameters change from one
// String to something else must move its alias to the other family.
class CZAN1StrParamFunction : public CZANRowT<CZAN1StrParamCustomFunc> {
public:
    using CZANRowT::CZANRowT;
};

// One String in.
using CZANUpperCaseFunc = CZANOverloadT<CZAN1StrParamFunction, ZANStringOverload::upperCase>;
using CZANLowerCaseFunc = CZANOverloadT<CZAN1StrParamFunction, ZANStringOverload::lowerCase>;
using CZANTrimLeftFunc = CZANOverloadT<CZAN1StrParamFunction, ZANStringOverload::trimLeft>;
using CZANTrimRightFunc = CZANOverloadT<CZAN1StrParamFunction, ZANStringOverload::trimRight>;
using CZANTrimFunc = CZANOverloadT<CZAN1StrParamFunction, ZANStringOverload::trim>;
using CZANReverseFunc = CZANOverloadT<CZAN1StrParamFunction, ZANStringOverload::reverse>;
using CZANLengthFunc = CZANOverloadT<CZAN1StrParamFunction, ZANStringOverload::length>;
using CZANStrToIntFunc = CZANOverloadT<CZAN1StrParamFunction, ZANStringOverload::strToInt>;
using CZANStrToFloatFunc = CZANOverloadT<CZAN1StrParamFunction, ZANStringOverload::strToFloat>;
using CZANOrdFunc = CZANOverloadT<CZAN1StrParamFunction, ZANStringOverload::ord>;
using CZANIsIntegerFunc = CZANOverloadT<CZAN1StrParamFunction, ZANStringOverload::isInteger>;
using CZANIsNumericFunc = CZANOverloadT<CZAN1StrParamFunction, ZANStringOverload::isNumeric>;
using CZANGetHZPYFunc = CZANOverloadT<CZAN1StrParamFunction, ZANStringOverload::getHZPY>;
using CZANExtractNumericFunc = CZANOverloadT<CZAN1StrParamFunction, ZANStringOverload::extractNumeric>;
using CZANAnsiStrToUniStrFunc = CZANOverloadT<CZAN1StrParamFunction, ZANStringOverload::ansiStrToUniStr>;
using CZANUniStrToAnsiStrFunc = CZANOverloadT<CZAN1StrParamFunction, ZANStringOverload::uniStrToAnsiStr>;
using CZANStrToInt64Func = CZANOverloadT<CZAN1StrParamFunction, ZANStringOverload::strToInt64>;
using CZANStrToUInt64Func = CZANOverloadT<CZAN1StrParamFunction, ZANStringOverload::strToUInt64>;

// The others.
using CZANCopyFunc = CZANOverloadT<CZANStringFunction, ZANStringOverload::copy>;
using CZANReplaceFunc = CZANOverloadT<CZANStringFunction, ZANStringOverload::replace>;
using CZANRegExprReplaceFunc = CZANOverloadT<CZANStringFunction, ZANStringOverload::regExprReplace>;
using CZANPosFunc = CZANOverloadT<CZANStringFunction, ZANStringOverload::pos>;
using CZANIntToStrFunc = CZANOverloadT<CZANStringFunction, ZANStringOverload::intToStr>;
using CZANFloatToStrFunc = CZANOverloadT<CZANStringFunction, ZANStringOverload::floatToStr>;
using CZANSameTextFunc = CZANOverloadT<CZANStringFunction, ZANStringOverload::sameText>;
using CZANChrFunc = CZANOverloadT<CZANStringFunction, ZANStringOverload::chr>;
using CZANFormatFloatFunc = CZANOverloadT<CZANStringFunction, ZANStringOverload::formatFloat>;
using CZANFormatDateTimeFunc2 = CZANOverloadT<CZANStringFunction, ZANStringOverload::formatDateTime>;
using CZANCHNNumFunc = CZANOverloadT<CZANStringFunction, ZANStringOverload::chnNum>;
using CZANCHNDateTimeFunc = CZANOverloadT<CZANStringFunction, ZANStringOverload::chnDateTime>;
using CZANRMBNumFunc = CZANOverloadT<CZANStringFunction, ZANStringOverload::rmbNum>;
using CZANConcatFunc = CZANOverloadT<CZANStringFunction, ZANStringOverload::concat>;
using CZANConcatExFunc = CZANOverloadT<CZANStringFunction, ZANStringOverload::concatEx>;
using CZANInt64ToStrFunc = CZANOverloadT<CZANStringFunction, ZANStringOverload::int64ToStr>;
using CZANUInt64ToStrFunc = CZANOverloadT<CZANStringFunction, ZANStringOverload::uint64ToStr>;
