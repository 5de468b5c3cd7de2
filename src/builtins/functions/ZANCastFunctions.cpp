#include "ZANCastFunctions.h"
#include "ZANConditionalFunctions.h"

#include "functions/ZANOverloadRows.h"

#include <zan/ZANException.h>
#include <zan/common/KoDateTime.h>
#include <zan/common/KoMath.h>
#include <zan/common/KoText.h>

#include <iterator>

namespace {

namespace dt = ZANDataTypes;

// IsNull and IsInvalid: the operand evaluated, then its flag.
template <bool Invalid>
void nullTest(const ZANCall& call)
{
    IZANNode* operand = call.operand(0);
    IZANData* result = call.result();
    if (!operand || !result)
        return;
    // The flags describe the outcome of the evaluation, so they are read only after it.
    operand->evaluate();
    // IsInvalid answers a Boolean in either case. IsNull passes an invalid operand on as an
    // invalid result, since such an operand is neither null nor non-null.
    if (Invalid)
        result->setAsBoolean(operand->isInvalid());
    else if (operand->isInvalid())
        result->setIsInvalid(true);
    else
        result->setAsBoolean(operand->isNull());
}

// Evaluates the operands from first to last and writes nothing to the result.
void dummy(const ZANCall& call)
{
    for (int i = 0; i < call.count(); ++i) {
        if (IZANNode* operand = call.operand(i))
            operand->evaluate();
    }
}

// A DateTime result of a cast inside the calendar's range: a number outside it raises as the
// date functions do (a null result reads no number).
template <unsigned char Type>
void checkCastResult(IZANData* result)
{
    if constexpr (Type == dt::DateTime) {
        if (!result->isNull())
            checkDateTime(result->asFloat());
    }
}

// A type cast of the evaluated operand; the null flag set last also overrides the String's
// rule that an empty text is null.
template <unsigned char Type>
void typeCast(const ZANCall& call)
{
    IZANNode* operand = call.operand(0);
    IZANData* result = call.result();
    if (!operand || !result)
        return;
    zanCopyAs<Type>(result, operand);
    result->setIsNull(operand->isNull());
    checkCastResult<Type>(result);
}

// Coalesce: one or more operands, each passing as the result type.
ZANDataMatchType matchCoalesce(const ZANMatch& match)
{
    // Without this test the loop would not run and an empty operand list would count as an exact
    // match.
    if (match.count() < 1)
        return dmtNoMatch;
    // The weakest operand decides: the answer starts as exact, one convertible operand lowers it
    // for good, and one that does not match ends the search at once.
    ZANDataMatchType answer = dmtExact;
    for (int i = 0; i < match.count(); ++i) {
        const ZANDataMatchType one = match.to(i, match.row().resultType);
        if (one == dmtNoMatch)
            return dmtNoMatch;
        if (one == dmtConvertible)
            answer = dmtConvertible;
    }
    return answer;
}

// All operands are evaluated before the search starts, so those after the first non-null one run
// too.
void coalesce(const ZANCall& call)
{
    IZANData* result = call.result();
    if (!result || !call.evaluateOperands(false))
        return;
    // Set beforehand so that the result is null when the loop ends without finding a non-null
    // operand.
    result->setIsNull(true);
    for (int i = 0; i < call.count(); ++i) {
        IZANNode* operand = call.operand(i);
        if (!operand->isNull()) {
            result->setAsVariant(operand->asVariant());
            return;
        }
    }
}

// The length casts: a value of any type, and where declared a length whose own type is
// exactly Integer.
ZANDataMatchType matchValueAndLength(const ZANMatch& match)
{
    const int count = match.count();
    if (count < match.row().minCount || count > match.row().paramCount)
        return dmtNoMatch;
    // The test of count comes first, so the type of a second operand is looked at only when there
    // is one. No conversion is accepted for the length: an Int64 length is refused even if its
    // value is 1.
    return count < 2 || match.ownType(1) == match.declared(1) ? dmtExact : dmtNoMatch;
}

// The length error: the message is not translated, and its code is the length.
[[noreturn]] void lengthError(int32_t length)
{
    zanErrorFmt(QString::fromUtf8("非法整数长度[%d]"), int(length), int(length));
}

// value kept to its low bytes: a length of 1 or 2 keeps 8 or 16 bits, 4 keeps 32 (everything
// of a 32-bit value), 0 everything; any other length raises with its low 32 bits as the code.
template <class T>
T keepLowBytes(T value, int64_t length)
{
    // Masking works on the two's complement bits and fills the upper ones with zeros, so the sign
    // is lost: 300 cut to 1 byte is 44 (0x12C to 0x2C), and -1 cut to 1 byte is 255.
    const uint64_t bits = static_cast<uint64_t>(value);
    switch (length) {
    case 0:
        return value;
    case 1:
        return static_cast<T>(bits & 0xFFu);
    case 2:
        return static_cast<T>(bits & 0xFFFFu);
    case 4:
        // A 32-bit value is returned as it is and keeps its sign, whereas the Int64 value -1
        // becomes 4294967295.
        return sizeof(T) == 4 ? value : static_cast<T>(bits & 0xFFFFFFFFu);
    default:
        // The switch compares all 64 bits, so a length of 4294967297 does not pass for 1; it ends
        // here and is reported as 1.
        lengthError(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(length))));
    }
}

// The typed conversion of a length cast on its non-null value; length is null when none is
// given (a null length counts as none). The result holds the converted value before it is cut,
// so a length error leaves it there.
template <unsigned char Type>
void castValue(IZANNode* value, IZANNode* length, IZANData* result)
{
    if constexpr (Type == dt::Integer) {
        result->setAsInteger(value->asInteger());
        if (length)
            result->setAsInteger(keepLowBytes(result->asInteger(), length->asInteger()));
    } else if constexpr (Type == dt::Int64) {
        result->setAsInt64(value->asInt64());
        if (length)
            result->setAsInt64(keepLowBytes(result->asInt64(), length->asInt64()));
    } else if constexpr (Type == dt::UInt64) {
        result->setAsUInt64(value->asUInt64());
        // A length above the signed range turns negative in the cast, matches no accepted length
        // and raises.
        if (length)
            result->setAsUInt64(keepLowBytes(result->asUInt64(), static_cast<int64_t>(length->asUInt64())));
    } else if constexpr (Type == dt::Float) {
        // Here the length is a number of decimal places, not of bytes: 1234.567 with 2 gives
        // 1234.57, and with -2 gives 1200.
        result->setAsFloat(length ? fRound(value->asFloat(), length->asInteger(), 1e-12) : value->asFloat());
    } else if constexpr (Type == dt::String) {
        // No null marking follows: a cut to the empty text is null with ANSI nulls off.
        result->setAsString(length ? copy(value->asString(), 0, length->asInteger()) : value->asString());
    } else if constexpr (Type == dt::Boolean) {
        result->setAsBoolean(value->asBoolean());
    } else {
        // In this table only DateTime gets here; its value is passed on as a floating point
        // number.
        result->setAsFloat(value->asFloat());
    }
}

template <unsigned char Type>
void lengthCast(const ZANCall& call)
{
    IZANNode* value = call.operand(0);
    IZANData* result = call.result();
    if (!value || !result)
        return;
    if (value->isNull()) {
        result->setIsNull(true);
        return;
    }
    IZANNode* length = call.count() == 2 ? call.operand(1) : nullptr;
    castValue<Type>(value, length && !length->isNull() ? length : nullptr, result);
    checkCastResult<Type>(result);
}

constexpr const char* catalog = "Function catalog missing";
constexpr const char* someType = "value: SomeType";

constexpr ZANRow castFamily(const char* name, ZANBody body, const char* description, const char* proposal)
{
    return ZANRow(name, body).inCatalog(catalog).describedAs(description).proposing(proposal);
}

template <bool Invalid>
constexpr ZANRow nullTestRow(const char* name, const char* description)
{
    return castFamily(
               name,
               zanInBatchAs(zanOwnBody(&nullTest<Invalid>), Invalid ? ZANBatchRole::isInvalid : ZANBatchRole::isNull),
               description, someType)
        .taking(dt::Unknown)
        .returning(dt::Boolean)
        .matching(zanMatchAny);
}

template <unsigned char Type>
constexpr ZANRow typeCastRow(const char* name, const char* description)
{
    return castFamily(name, zanInBatchAs(zanBody(&typeCast<Type>), ZANBatchRole::typeCast), description, someType)
        .taking(dt::Unknown)
        .returning(Type)
        .matching(zanMatchAny);
}

template <unsigned char Type>
constexpr ZANRow coalesceRow(const char* proposal, bool literal = true)
{
    const ZANRow row =
        castFamily("Coalesce", zanOwnBody(&coalesce),
                   "Returns the first non-null parameter of the function, the parameter type should be consistent",
                   proposal)
            .returning(Type)
            .matching(matchCoalesce)
            .shownAs("%R, ...");
    return literal ? row.proposingLiteral(proposal) : row;
}

// withLength: the cast takes an optional second operand, an Integer.
template <unsigned char Type>
constexpr ZANRow lengthCastRow(const char* name, const char* description, bool withLength)
{
    const ZANRow row = castFamily(name, zanInBatchAs(zanBody(&lengthCast<Type>), ZANBatchRole::nullSkippingCast),
                                  description, someType)
                           .returning(Type)
                           .matching(matchValueAndLength)
                           .seeingNulls();
    return withLength ? row.taking(dt::Unknown, dt::Integer).optionalFrom(1) : row.taking(dt::Unknown);
}

// One row per ZANCastOverload, each beside its enumerator.
using O = ZANCastOverload;
constexpr ZANOverloadRow<O> rows[] = {
    {O::isNull, nullTestRow<false>("IsNull", "The return value is an empty tag")},
    {O::isInvalid, nullTestRow<true>("IsInvalid", "The return value of illegal signs")},
    {O::integerCast, typeCastRow<dt::Integer>("Integer", "Cast to Integer type value function")},
    {O::int64Cast, typeCastRow<dt::Int64>("Int64", "Cast to Int64 type value function")},
    {O::uint64Cast, typeCastRow<dt::UInt64>("UInt64", "Cast to UInt64 type value function")},
    {O::floatCast, typeCastRow<dt::Float>("Float", "Cast to Float type value function")},
    {O::stringCast, typeCastRow<dt::String>("String", "Cast to String type value function")},
    {O::booleanCast, typeCastRow<dt::Boolean>("Boolean", "Cast to Boolean type value function")},
    {O::dateTimeCast, typeCastRow<dt::DateTime>("DateTime", "Cast to DateTime type value function")},
    {O::dummy,
     castFamily("Dummy", zanOwnBody(&dummy), "Dummy function", "param1: SomeType")
         .returning(dt::String)
         .matching(zanMatchAnything)},
    {O::coalesceI, coalesceRow<dt::Integer>("item1: Integer, item2: Integer, ...")},
    {O::coalesceInt64, coalesceRow<dt::Int64>("item1: Int64, item2: Int64, ...")},
    {O::coalesceUInt64, coalesceRow<dt::UInt64>("item1: UInt64, item2: UInt64, ...")},
    {O::coalesceF, coalesceRow<dt::Float>("item1: Float, item2: Float, ...")},
    {O::coalesceS, coalesceRow<dt::String>("item1: string, item2: string, ...")},
    {O::coalesceB, coalesceRow<dt::Boolean>("item1: Boolean, item2: Boolean, ...")},
    {O::coalesceD, coalesceRow<dt::DateTime>("item1: SomeType", false)},
    {O::castInteger,
     lengthCastRow<dt::Integer>(
         "CastInteger", "Cast to Integer type value functions, such as castIngeter (100,1) is equal to n: byte = 100",
         true)},
    {O::castInt64,
     lengthCastRow<dt::Int64>("CastInt64",
                              "Type cast to Int64 value functions, such as castInt64 (100,1) equal to n: byte = 100",
                              true)},
    {O::castUInt64,
     lengthCastRow<dt::UInt64>("CastUInt64",
                               "Cast UInt64 type value functions, such as castUInt64 (100,1) equal to n: byte = 100",
                               true)},
    {O::castFloat,
     lengthCastRow<dt::Float>(
         "CastFloat",
         "Cast Float type value function, parameter length-Specifies the number of decimal places, or not to add",
         true)},
    {O::castString,
     lengthCastRow<dt::String>("CastString",
                               "Cast to the String type value function, parameter length-Specifies the length of the "
                               "string to convert, or not to add",
                               true)},
    {O::castBoolean, lengthCastRow<dt::Boolean>("CastBoolean", "Cast Boolean Function", false)},
    {O::castDateTime, lengthCastRow<dt::DateTime>("CastDateTime", "Cast as DateTime type value function", false)},
};
ZAN_CHECK_OVERLOAD_ROWS(rows);

} // namespace

const ZANRow& zanRowOf(ZANCastOverload which)
{
    return zanRowIn(rows, which);
}

CZANDummyFunc::CZANDummyFunc() : CZANRowT(zanRowOf(ZANCastOverload::dummy)) {}
