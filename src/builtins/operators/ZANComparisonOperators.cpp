#include "ZANComparisonOperators.h"
#include "ZANCompareTests.h"

#include "functions/ZANOverloadRows.h"

#include <zan/common/KoI18n.h>

#include <array>
#include <cstring>
#include <iterator>
#include <type_traits>

namespace {

namespace dt = ZANDataTypes;
using namespace zan_compare;

// The bodies of the six families over one operand type's tests.

template <class Tests, bool Negated>
bool equalityOf(bool ansiNulls, const typename Tests::Value& a, bool aNull, const typename Tests::Value& b, bool bNull) noexcept(Tests::pure)
{
    if (!ansiNulls && (aNull || bNull))
        return (aNull && bNull) != Negated;
    return Tests::same(a, b) != Negated;
}

template <class Tests, bool Negated>
bool equality(ZANAnsiNulls ansiNulls, ZANArg<typename Tests::Value> a, ZANArg<typename Tests::Value> b) noexcept(Tests::pure)
{
    return equalityOf<Tests, Negated>(ansiNulls.on, a.value, a.isNull, b.value, b.isNull);
}

// Text equality in a compiled evaluation: as the typed body, without copying the texts.
// Reads operand i as the typed reader does: a value of a host's class is asked whether it is
// null before its text.
const KoString& textArg(const ZANPlanCall& call, int i, KoString& copy, bool& isNull)
{
    CZANCustomData* value = call.operands[i];
    if (call.reads[i] == zrcVirtual) {
        isNull = value->isNull();
        copy = value->asString();
        return copy;
    }
    const KoString& text = zan_detail::planText(call, i, copy);
    isNull = ZANPlanAccess::isNull(*value);
    return text;
}

template <bool Negated>
void textEqualityPlan(const ZANPlanCall& call)
{
    const bool ansiNulls = call.ansiNulls;
    KoString leftCopy;
    KoString rightCopy;
    bool leftNull = false;
    bool rightNull = false;
    const KoString& left = textArg(call, 0, leftCopy, leftNull);
    const KoString& right = textArg(call, 1, rightCopy, rightNull);
    zan_detail::PlanWrite<bool>::write(
        call, equalityOf<StringTests, Negated>(ansiNulls, left, leftNull, right, rightNull));
}

// Whether n bytes are the same: short runs (codes, words) without a call.
inline bool sameBytes(const char* a, const char* b, int64_t n)
{
    if (n > 16)
        return std::memcmp(a, b, size_t(n)) == 0;
    for (int64_t k = 0; k < n; ++k) {
        if (a[k] != b[k])
            return false;
    }
    return true;
}

// Whether row i of two text operands is the same text (sameStr), the UTF-8 bytes compared
// without making the texts where that decides. constant: the UTF-8 of b when b is a constant
// whose UTF-8 decodes back to it, else null.
bool sameTextRow(const ZANTextOperand& a, const ZANTextOperand& b, int32_t i, const QByteArray* constant)
{
    if (!a.isUtf8() && !b.isUtf8())
        return a.text(i) == b.text(i);
    if (a.isUtf8() && (b.isUtf8() || constant)) {
        const char* left = a.bytes(i);
        const int64_t leftSize = a.size(i);
        const char* right = constant ? constant->constData() : b.bytes(i);
        const int64_t rightSize = constant ? constant->size() : b.size(i);
        if (leftSize == rightSize && sameBytes(left, right, leftSize))
            return true;
        // Different bytes spell different texts unless a row decodes otherwise than one for one.
        if (zanUtf8Exact(left, leftSize) && (constant || zanUtf8Exact(right, rightSize)))
            return false;
    }
    return a.decoded(i) == b.decoded(i);
}

// Text equality of ASCII rows of a in the UTF-8 layout (bytes and offsets) against a constant
// b's bytes: a row is the constant when it has its size and its bytes. A short constant's
// bytes are compared with every row's whole (up to 8 bytes as one word), without stopping at
// the first that differs (a row shorter than the word reads on into the rows after it, never
// past the chunk's bytes), so that no row takes a branch of its own.
template <bool Negated, typename Offset>
void asciiRowsEqual(const ZANColumnCall& call, const char* bytes, const Offset* offsets, const ZANTextOperand& a,
                    const ZANTextOperand& b, const QByteArray& constant)
{
    auto* out = static_cast<uint8_t*>(call.result);
    const char* wanted = constant.constData();
    const int64_t wantedSize = constant.size();
    const int64_t end = int64_t(offsets[call.rows]);
    const bool ansiNulls = call.ansiNulls;
    // A constant of up to 8 bytes as a word, and the mask of its bytes in a word read at a row.
    uint64_t wantedWord = 0;
    uint64_t wantedMask = 0;
    if (wantedSize <= 8) {
        unsigned char ones[8] = {};
        std::memset(ones, 0xFF, size_t(wantedSize));
        std::memcpy(&wantedMask, ones, 8);
        std::memcpy(&wantedWord, wanted, size_t(wantedSize));
    }
    for (int32_t i = 0; i < call.rows; ++i) {
        const bool aNull = a.isNull(i);
        const bool bNull = b.isNull(i);
        const int64_t start = int64_t(offsets[i]);
        const int64_t size = aNull ? 0 : int64_t(offsets[i + 1]) - start;
        bool same = size == wantedSize;
        if (wantedSize <= 8 && start + 8 <= end) {
            uint64_t word;
            std::memcpy(&word, bytes + start, 8);
            same = same && ((word ^ wantedWord) & wantedMask) == 0;
        } else if (wantedSize <= 16 && start + wantedSize <= end) {
            unsigned char differ = 0;
            for (int64_t k = 0; k < wantedSize; ++k)
                differ |= static_cast<unsigned char>(bytes[start + k] ^ wanted[k]);
            same = same && differ == 0;
        } else {
            same = same && sameBytes(bytes + start, wanted, size);
        }
        if (!ansiNulls && (aNull || bNull))
            same = aNull && bNull;
        out[i] = same != Negated;
        call.resultNulls[i] = 0;
    }
}

// Text equality over columns: text in the UTF-8 layout compared by its bytes where they
// decide, else as the typed body compares.
template <bool Negated>
void textEqualityColumn(const ZANColumnCall& call)
{
    ZANTextOperand a(call, 0);
    ZANTextOperand b(call, 1);
    // A constant on either side goes on the right, its UTF-8 made once.
    const bool swapped = a.constant() && !b.constant();
    if (swapped)
        std::swap(a, b);
    QByteArray constant;
    const bool byBytes = b.constant() && !b.isUtf8() && zanUtf8RoundTrips(b.text(0));
    if (byBytes)
        constant = b.text(0).toUtf8();
    auto* out = static_cast<uint8_t*>(call.result);
    const bool ansiNulls = call.ansiNulls;
    if (byBytes && a.isUtf8() && a.allAscii(call.rows)) {
        // ASCII rows against a constant: the bytes decide alone.
        const ZANUtf8Rows& rows = *call.utf8[swapped ? 1 : 0];
        if (rows.offsets32)
            asciiRowsEqual<Negated>(call, rows.bytes, rows.offsets32, a, b, constant);
        else
            asciiRowsEqual<Negated>(call, rows.bytes, rows.offsets64, a, b, constant);
        return;
    }
    for (int32_t i = 0; i < call.rows; ++i) {
        if (call.active && !call.active[i])
            continue;
        const bool aNull = a.isNull(i);
        const bool bNull = b.isNull(i);
        const bool same = !ansiNulls && (aNull || bNull) ? aNull && bNull
                                                          : sameTextRow(a, b, i, byBytes ? &constant : nullptr);
        out[i] = same != Negated;
        call.resultNulls[i] = 0;
    }
}

// Text equality of texts that are not null, as the body answers it whatever the ANSI nulls.
template <bool Negated>
bool plainTextEquality(const KoString& a, const KoString& b)
{
    return equalityOf<StringTests, Negated>(false, a, false, b, false);
}

// The equality bodies of a type; text reads its operands in place when compiled, and in the
// UTF-8 layout over columns.
template <class Tests, bool Negated>
constexpr ZANBody equalityBody()
{
    if constexpr (std::is_same_v<Tests, StringTests>)
        return zanWithColumn(zanWithTextTest(zanTypedWithPlan(zanTyped<&equality<Tests, Negated>>(), &textEqualityPlan<Negated>),
                                             &plainTextEquality<Negated>, &plainTextEquality<Negated>,
                                             Negated ? ZANTextComparison::notEqual : ZANTextComparison::equal),
                             &textEqualityColumn<Negated>, {zlText, zlText}, zlBoolean, true, true);
    else
        return zanTyped<&equality<Tests, Negated>>();
}

template <class Tests, bool Greater>
bool strictOrder(typename Tests::Value a, typename Tests::Value b) noexcept(Tests::pure)
{
    return Greater ? Tests::greater(a, b) : Tests::less(a, b);
}

template <class Tests, bool Greater>
bool orEqual(ZANArg<typename Tests::Value> a, ZANArg<typename Tests::Value> b) noexcept(Tests::pure)
{
    if constexpr (Tests::pure) {
        // Every test computed and combined without a branch, so that a column's rows vectorise.
        const bool strict = strictOrder<Tests, Greater>(a.value, b.value);
        const bool same = Greater ? Tests::same(a.value, b.value) : Tests::lessEqualSame(a.value, b.value);
        const bool anyNull = a.isNull | b.isNull;
        return strict | (anyNull & a.isNull & b.isNull) | (!anyNull & same);
    } else {
        if (strictOrder<Tests, Greater>(a.value, b.value))
            return true;
        if (a.isNull || b.isNull)
            return a.isNull && b.isNull;
        return Greater ? Tests::same(a.value, b.value) : Tests::lessEqualSame(a.value, b.value);
    }
}

// The untyped Null has no typed test: with ANSI nulls off a null operand decides as for the
// other types; with them on the result is left as it is.
template <bool Negated>
void nullEquality(const ZANCall& call)
{
    if (call.ansiNulls())
        return;
    const bool leftNull = call.operand(0)->isNull();
    const bool rightNull = call.operand(1)->isNull();
    if (leftNull || rightNull)
        call.result()->setAsBoolean((leftNull && rightNull) != Negated);
}

using F = ZANCompareFamily;

struct FamilyText {
    F which;
    const char* name;
    const char* alias; // null: none
    const char* descriptionKey;
    const char* word;  // in the class name
};

// One text per ZANCompareFamily, each beside its enumerator.
constexpr FamilyText familyTexts[] = {
    {F::equal, "=", "==", "Equal", "Equal"},
    {F::notEqual, "<>", "!=", "Not Equal", "NotEqual"},
    {F::greaterThan, ">", nullptr, "More than", "GreaterThan"},
    {F::greaterEqual, ">=", nullptr, "More or Equal than", "GreaterEqual"},
    {F::lessThan, "<", nullptr, "Less than", "LessThan"},
    {F::lessEqual, "<=", nullptr, "Less or Equal than", "LessEqual"},
};
ZAN_CHECK_OVERLOAD_ROWS(familyTexts);

constexpr ZANOverloadRow<F> compare(F family, ZANBody body, unsigned char type, ZANRule rule)
{
    const FamilyText& text = familyTexts[static_cast<int>(family)];
    return {family, ZANRow(text.name, body)
                        .aliased(text.alias)
                        .inCatalog("Compare operator")
                        .describedAs(text.descriptionKey)
                        .withPriority(10)
                        .returning(dt::Boolean)
                        .taking(type, type)
                        .matching(rule)};
}

// A family that has no overload for an operand type (the ordered ones for Boolean and Null).
ZANDataMatchType never(const ZANMatch&)
{
    return dmtNoMatch;
}

// An operand type's row of every family, each beside its family's enumerator.
using FamilyRows = std::array<ZANOverloadRow<F>, static_cast<size_t>(F::count)>;

// The rows of every family over Tests; the 64-bit types compare by their own types except
// for = (through the center).
template <class Tests>
constexpr FamilyRows orderedRows(ZANRule rule = zanMatchDeclared)
{
    constexpr unsigned char type = Tests::type;
    return {{
        compare(F::equal, equalityBody<Tests, false>(), type, zanMatchDeclared),
        compare(F::notEqual, equalityBody<Tests, true>(), type, rule),
        compare(F::greaterThan, zanTyped<&strictOrder<Tests, true>>(), type, rule),
        compare(F::greaterEqual, zanTyped<&orEqual<Tests, true>>(), type, rule),
        compare(F::lessThan, zanTyped<&strictOrder<Tests, false>>(), type, rule),
        compare(F::lessEqual, zanTyped<&orEqual<Tests, false>>(), type, rule),
    }};
}

// Equality and inequality only.
constexpr FamilyRows equalityRows(ZANBody equal, ZANBody notEqual, unsigned char type, ZANRule rule)
{
    const ZANRow none = compare(F::greaterThan, equal, type, never).row;
    return {{compare(F::equal, equal, type, rule),
             compare(F::notEqual, notEqual, type, rule),
             {F::greaterThan, none},
             {F::greaterEqual, none},
             {F::lessThan, none},
             {F::lessEqual, none}}};
}

using Operand = ZANCompareOperand;

struct OperandRows {
    Operand which;
    const char* letter; // in the class name
    FamilyRows rows;
};

// One row set per ZANCompareOperand, each beside its enumerator.
constexpr OperandRows operandRows[] = {
    {Operand::I, "I", orderedRows<IntegerTests>()},
    {Operand::Int64, "Int64", orderedRows<Int64Tests>(zanMatchWide)},
    {Operand::UInt64, "UInt64", orderedRows<UInt64Tests>(zanMatchWide)},
    {Operand::F, "F", orderedRows<FloatTests>()},
    {Operand::S, "S", orderedRows<StringTests>()},
    {Operand::B, "B",
     equalityRows(zanTyped<&equality<BooleanTests, false>>(), zanTyped<&equality<BooleanTests, true>>(), dt::Boolean,
                  zanMatchDeclared)},
    {Operand::D, "D", orderedRows<DateTimeTests>()},
    {Operand::N, "N",
     equalityRows(zanBody(nullEquality<false>), zanBody(nullEquality<true>), dt::Null, zanMatchAnyNull)},
};
ZAN_CHECK_OVERLOAD_ROWS(operandRows);

// The first row of the table, counted operand by operand, that is not its family's, or the
// count of rows when each is in its place.
constexpr std::size_t firstMisplacedFamilyRow()
{
    std::size_t i = 0;
    for (const OperandRows& operand : operandRows) {
        for (std::size_t family = 0; family < operand.rows.size(); ++family, ++i) {
            if (static_cast<std::size_t>(operand.rows[family].which) != family)
                return i;
        }
    }
    return i;
}
static_assert(firstMisplacedFamilyRow() == std::size(operandRows) * static_cast<std::size_t>(F::count),
              "each family's row stands at its enumerator's place");

} // namespace

const ZANRow& zanCompareRow(ZANCompareFamily family, ZANCompareOperand operand)
{
    return operandRows[static_cast<int>(operand)].rows[static_cast<size_t>(family)].row;
}

// CZANCustomCompareOperator

KoString CZANCustomCompareOperator::catalog()
{
    return getZANEnginei18nStr("Compare operator");
}

unsigned char CZANCustomCompareOperator::priority()
{
    return 10;
}

unsigned char CZANCustomCompareOperator::resultDataType()
{
    return dt::Boolean;
}

// CZANCompareFamilyT

template <ZANCompareFamily Family>
CZANCompareFamilyT<Family>::CZANCompareFamilyT(ZANCompareOperand operand)
    : CZANRowT(zanCompareRow(Family, operand))
{
    setClassName(QStringLiteral("CZAN%1%2Operator")
                     .arg(QLatin1String(familyTexts[static_cast<int>(Family)].word),
                          QLatin1String(operandRows[static_cast<int>(operand)].letter)));
}

template class CZANCompareFamilyT<ZANCompareFamily::equal>;
template class CZANCompareFamilyT<ZANCompareFamily::notEqual>;
template class CZANCompareFamilyT<ZANCompareFamily::greaterThan>;
template class CZANCompareFamilyT<ZANCompareFamily::greaterEqual>;
template class CZANCompareFamilyT<ZANCompareFamily::lessThan>;
template class CZANCompareFamilyT<ZANCompareFamily::lessEqual>;
