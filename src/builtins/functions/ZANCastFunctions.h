// The null tests IsNull and IsInvalid, Dummy, the type casts Integer to DateTime, Coalesce, and
// the length casts CastInteger to CastDateTime. Each family is a class template applied to a
// cast kind (the result type); the kinds' names and keys are data, kept in the source.
#pragma once

#include <zan/ZANFunctionBase.h>

// The result types, by the letter their classes carry.
enum class ZANCastKind : unsigned char { I, Int64, UInt64, F, S, B, D };

// Catalog "Function catalog missing", shared by every function of this unit.
class CZANCastCatalogFunc : public CZANCustomFunction {
public:
    KoString catalog() override;
};

// IsNull(value) and IsInvalid(value): evaluate their operand themselves, whatever the
// ANSI-nulls setting. IsNull answers the operand's null flag (an invalid operand makes the
// result invalid); IsInvalid its invalid flag. Neither result is ever null.
template <bool Invalid>
class CZANNullTestFuncT : public CZANCastCatalogFunc {
public:
    KoString name() override;
    KoString description() override;
    KoString paramProposal() override;
    unsigned char resultDataType() override;
    ZANDataMatchType matchParamObj(int32_t count, CZANNodeList* params) override;
    void executeIncludeParamsObj(int32_t count, CZANNodeList* params, CZANCustomData* result) override;
};

using CZANIsNullFunc = CZANNullTestFuncT<false>;
using CZANIsInvalidFunc = CZANNullTestFuncT<true>;

// Dummy(...): evaluates every parameter in order and leaves its String result untouched.
class CZANDummyFunc : public CZANCastCatalogFunc {
public:
    KoString name() override;
    KoString description() override;
    KoString paramProposal() override;
    unsigned char resultDataType() override;
    ZANDataMatchType matchParamObj(int32_t count, CZANNodeList* params) override;
    void executeIncludeParamsObj(int32_t count, CZANNodeList* params, CZANCustomData* result) override;
};

// The type casts: one operand of any type, converted by the result type's accessor after the
// standard evaluation step; the result keeps the operand's null flag.
class CZANTypeCastCustomFunc : public CZANCastCatalogFunc {
public:
    KoString paramProposal() override;
    ZANDataMatchType matchParamObj(int32_t count, CZANNodeList* params) override;
    void executeExcludeParamsObj(int32_t count, CZANNodeList* params, CZANCustomData* result) override;
};

template <ZANCastKind K>
class CZANTypeCastFuncT : public CZANTypeCastCustomFunc {
public:
    KoString name() override;
    KoString description() override;
    unsigned char resultDataType() override;
};

using CZANIntegerCastFunc = CZANTypeCastFuncT<ZANCastKind::I>;
using CZANInt64CastFunc = CZANTypeCastFuncT<ZANCastKind::Int64>;
using CZANUInt64CastFunc = CZANTypeCastFuncT<ZANCastKind::UInt64>;
using CZANFloatCastFunc = CZANTypeCastFuncT<ZANCastKind::F>;
using CZANStringCastFunc = CZANTypeCastFuncT<ZANCastKind::S>;
using CZANBooleanCastFunc = CZANTypeCastFuncT<ZANCastKind::B>;
using CZANDateTimeCastFunc = CZANTypeCastFuncT<ZANCastKind::D>;

// Coalesce(item1, ...): every parameter passes as the result type. Evaluates them all (an
// invalid one makes the result invalid and ends it), then takes the first non-null one's
// variant; none: a null result.
class CZANCoalesceFunc : public CZANCastCatalogFunc {
public:
    KoString name() override;
    KoString description() override;
    ZANDataMatchType matchParamObj(int32_t count, CZANNodeList* params) override;
    void executeIncludeParamsObj(int32_t count, CZANNodeList* params, CZANCustomData* result) override;
};

template <ZANCastKind K>
class CZANCoalesceFuncT : public CZANCoalesceFunc {
public:
    KoString paramProposal() override;
    unsigned char resultDataType() override;
};

using CZANCoalesceIFunc = CZANCoalesceFuncT<ZANCastKind::I>;
using CZANCoalesceInt64Func = CZANCoalesceFuncT<ZANCastKind::Int64>;
using CZANCoalesceUInt64Func = CZANCoalesceFuncT<ZANCastKind::UInt64>;
using CZANCoalesceFFunc = CZANCoalesceFuncT<ZANCastKind::F>;
using CZANCoalesceSFunc = CZANCoalesceFuncT<ZANCastKind::S>;
using CZANCoalesceBFunc = CZANCoalesceFuncT<ZANCastKind::B>;
using CZANCoalesceDFunc = CZANCoalesceFuncT<ZANCastKind::D>;

// The length casts: they see their null operands (checkAnsiNulls is false). A null value gives
// a null result without reading the length; otherwise castValue.
class CZANCastFunc : public CZANCastCatalogFunc {
public:
    bool checkAnsiNulls() override;
    KoString paramProposal() override;
    void executeExcludeParamsObj(int32_t count, CZANNodeList* params, CZANCustomData* result) override;
    // The typed conversion of the non-null parameter 0, cut to the length of parameter 1
    // when count is 2 and it is not null.
    virtual void castValue(int32_t count, CZANNodeList* params, CZANCustomData* result) = 0;
};

template <ZANCastKind K>
class CZANCastFuncT : public CZANCastFunc {
public:
    KoString name() override;
    KoString description() override;
    unsigned char resultDataType() override;
    // A value of any type; Integer, Int64, UInt64, Float and String take a second parameter
    // typed exactly Integer.
    ZANDataMatchType matchParamObj(int32_t count, CZANNodeList* params) override;
    void castValue(int32_t count, CZANNodeList* params, CZANCustomData* result) override;
};

using CZANCastIntegerFunc = CZANCastFuncT<ZANCastKind::I>;
using CZANCastInt64Func = CZANCastFuncT<ZANCastKind::Int64>;
using CZANCastUInt64Func = CZANCastFuncT<ZANCastKind::UInt64>;
using CZANCastFloatFunc = CZANCastFuncT<ZANCastKind::F>;
using CZANCastStringFunc = CZANCastFuncT<ZANCastKind::S>;
using CZANCastBooleanFunc = CZANCastFuncT<ZANCastKind::B>;
using CZANCastDateTimeFunc = CZANCastFuncT<ZANCastKind::D>;
