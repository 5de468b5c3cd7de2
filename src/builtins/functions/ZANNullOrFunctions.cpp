#include "ZANNullOrFunctions.h"

#include <zan/ZANCustomListData.h>
#include <zan/ZANNodeList.h>
#include <zan/common/KoCompare.h>
#include <zan/common/KoDateTime.h>
#include <zan/common/KoI18n.h>
#include <zan/common/KoText.h>

#include <cstdint>
#include <iterator>

namespace {

namespace dt = ZANDataTypes;

enum class Test : unsigned char {
    equal,
    notEqual,
    greaterThan,
    greaterEqual,
    lessThan,
    lessEqual,
    inList,
    notInList,
    include,
    notInclude,
    isSubStr,
    containText,
};

struct TestRow {
    const char* name;
    const char* descriptionKey;
};

// Indexed by Test.
constexpr TestRow testRows[] = {
    {"NullOrEqual", "Judgment A = B, if A = B or A is empty or A is NULL, return True"},
    {"NullOrNotEqual", "Judgment A == B, if A == B or A is empty or A is NULL, return True"},
    {"NullOrGreaterThan", "Judgment A> B, if A> B or A is empty or A is NULL, return True"},
    {"NullOrGreaterEqual", "Judgment A>= B, if A>= B or A is empty or A is NULL, return True"},
    {"NullOrLessThan", "Judgment A <B, if A <B or A is empty or A is NULL, return True"},
    {"NullOrLessEqual", "Judgment A <= B, if A <= B or A NULL or A is empty, return True"},
    {"NullOrInList", "Judgment A in B, if A or B in the list A is empty or A is NULL, returns True, nULLOrInList (1, "
                     "list (1,2,3,4) is True"},
    {"NullOrNotInList", "Judgment A not in B, if A or B is not in the list A is empty or A is NULL, returns True, "
                        "nULLOrInList (1, list (1,2,3,4) is True)"},
    {"NullOrInclude", "Judgment A include B, if A contains B or A NULL or A is empty, return True, nULLOrInclude "
                      "(list (1,2,3), 1) is True"},
    {"NullOrNotInclude", "Judgment A not include B, if A does not contain B or A NULL or A is empty, return True, "
                         "nullOrNotInclude (list (1,2,3), 1)"},
    {"NullOrIsSubStr",
     "Judge whether A is the substring of B, if A is a substring of B or A is NULL or empty, return True"},
    {"NullOrContainText",
     "Judge whether B is the substring of A, if A contains B or A is NULL or empty, return True"},
};

const TestRow& rowOf(Test test)
{
    return testRows[static_cast<int>(test)];
}

// Typed kinds: the declared types, the accessor, and equality and order of two readings.

template <class T, T (IZANNode::*Read)(), unsigned char Type, unsigned char ListType, bool Ordered = true>
struct ExactKind {
    static constexpr unsigned char type = Type;
    static constexpr unsigned char listType = ListType;
    static constexpr bool ordered = Ordered;
    static T read(IZANNode* node) { return (node->*Read)(); }
    static bool same(T a, T b) { return a == b; }
    static bool greater(T a, T b) { return a > b; }
};

// Integer on 32 bits and Int64 signed, UInt64 unsigned.
using IntegerKind = ExactKind<int32_t, &IZANNode::asInteger, dt::Integer, dt::IntegerList>;
using Int64Kind = ExactKind<int64_t, &IZANNode::asInt64, dt::Int64, dt::Int64List>;
using UInt64Kind = ExactKind<uint64_t, &IZANNode::asUInt64, dt::UInt64, dt::UInt64List>;
using BooleanKind = ExactKind<bool, &IZANNode::asBoolean, dt::Boolean, dt::BooleanList, false>;

// Equal within 1e-12, ordered without tolerance.
struct FloatKind {
    static constexpr unsigned char type = dt::Float;
    static constexpr unsigned char listType = dt::FloatList;
    static constexpr bool ordered = true;
    static double read(IZANNode* node) { return node->asFloat(); }
    static bool same(double a, double b) { return sameValue(a, b, 1e-12); }
    static bool greater(double a, double b) { return a > b; }
};

// Day numbers, equal and ordered to the millisecond.
struct DateTimeKind : FloatKind {
    static constexpr unsigned char type = dt::DateTime;
    static constexpr unsigned char listType = dt::DateTimeList;
    static bool same(double a, double b) { return sameDateTime(a, b); }
    static bool greater(double a, double b) { return compareDateTime(a, b) > 0; }
};

// Exact, case-sensitive equality; no order.
struct StringKind {
    static constexpr unsigned char type = dt::String;
    static constexpr unsigned char listType = dt::StringList;
    static constexpr bool ordered = false;
    static KoString read(IZANNode* node) { return node->asString(); }
    static bool same(const KoString& a, const KoString& b) { return sameStr(a, b); }
};

// The typed test of two non-null parameters, the first read first.
using Compare = bool (*)(IZANNode* first, IZANNode* second);

template <class Kind, Test test>
bool typedTest(IZANNode* first, IZANNode* second)
{
    const auto a = Kind::read(first);
    const auto b = Kind::read(second);
    if constexpr (test == Test::equal) {
        return Kind::same(a, b);
    } else if constexpr (test == Test::notEqual) {
        return !Kind::same(a, b);
    } else {
        static_assert(Kind::ordered, "the test needs an ordered kind");
        if constexpr (test == Test::greaterThan)
            return Kind::greater(a, b);
        else if constexpr (test == Test::greaterEqual)
            return !Kind::greater(b, a);
        else if constexpr (test == Test::lessThan)
            return Kind::greater(b, a);
        else
            return !Kind::greater(a, b);
    }
}

// Whether the list parameter holds the item, asked as In asks it. A list parameter whose value
// is no list (only an operand of undetermined type brings one) holds nothing.
template <bool ListFirst, bool Negated>
bool listTest(IZANNode* first, IZANNode* second)
{
    IZANNode* listNode = ListFirst ? first : second;
    IZANNode* item = ListFirst ? second : first;
    const KoComPtr<IZANListData> list = KoComPtr<IZANData>(listNode->data(), true).query<IZANListData>();
    bool found = false;
    if (list) {
        list->setSorted(true);
        found = list->valueExisted(item->asVariant());
    }
    return found != Negated;
}

// Whether the text of one parameter occurs in the other's, ignoring case.
template <bool PartFirst>
bool substringTest(IZANNode* first, IZANNode* second)
{
    const KoString a = first->asString();
    const KoString b = second->asString();
    return PartFirst ? containsText(b, a) : containsText(a, b);
}

struct Row {
    Test test;
    unsigned char params[2];
    const char* proposal;
    bool proposalIsLiteral;
    Compare compare; // null: a registered base, which never binds
};

// The proposal of a typed comparison over Kind: "nullValue: T, value: T".
template <class Kind>
constexpr const char* comparisonProposal()
{
    switch (Kind::type) {
    case dt::Integer: return "nullValue: Integer, value: Integer";
    case dt::Int64: return "nullValue: Int64, value: Int64";
    case dt::UInt64: return "nullValue: UInt64, value: UInt64";
    case dt::Boolean: return "nullValue: Boolean, value: Boolean";
    case dt::Float: return "nullValue: Float, value: Float";
    case dt::DateTime: return "nullValue: DateTime, value: DateTime";
    default: return "nullValue: KoString, value: KoString";
    }
}

// The proposal of a list test over Kind, the item named first or the list.
template <class Kind, bool ItemFirst>
constexpr const char* listProposal()
{
    switch (Kind::type) {
    case dt::Integer: return ItemFirst ? "item: Integer, list: IntegerList" : "list: IntegerList, item: Integer";
    case dt::Int64: return ItemFirst ? "item: Int64, list: Int64List" : "list: Int64List, item: Int64";
    case dt::UInt64: return ItemFirst ? "item: UInt64, list: UInt64List" : "list: UInt64List, item: UInt64";
    case dt::Boolean: return ItemFirst ? "item: Boolean, list: BooleanList" : "list: BooleanList, item: Boolean";
    case dt::Float: return ItemFirst ? "item: Float, list: FloatList" : "list: FloatList, item: Float";
    case dt::DateTime: return ItemFirst ? "item: DateTime, list: DateTimeList" : "list: DateTimeList, item: DateTime";
    default: return ItemFirst ? "item: KoString, list: StringList" : "list: StringList, item: KoString";
    }
}

// The proposal is a translated key for NullOrNotEqual, NullOrGreaterThan, NullOrGreaterEqual
// and the NullOrEqual overloads other than the integer ones; literal text elsewhere.
template <class Kind>
constexpr bool literalComparisonProposal(Test test)
{
    const bool integer = Kind::type == dt::Integer || Kind::type == dt::Int64 || Kind::type == dt::UInt64;
    return test == Test::lessThan || test == Test::lessEqual || (test == Test::equal && integer);
}

template <Test test, class Kind>
constexpr Row row()
{
    if constexpr (test == Test::inList || test == Test::notInList)
        return {test, {Kind::type, Kind::listType}, listProposal<Kind, true>(), true,
                &listTest<false, test == Test::notInList>};
    else if constexpr (test == Test::include || test == Test::notInclude)
        return {test, {Kind::listType, Kind::type}, listProposal<Kind, false>(), true,
                &listTest<true, test == Test::notInclude>};
    else
        return {test, {Kind::type, Kind::type}, comparisonProposal<Kind>(), literalComparisonProposal<Kind>(test),
                &typedTest<Kind, test>};
}

// A registered list base: no parameters, no proposal, no test.
constexpr Row baseRow(Test test)
{
    return {test, {0, 0}, "", true, nullptr};
}

using I = IntegerKind;
using Int64 = Int64Kind;
using UInt64 = UInt64Kind;
using B = BooleanKind;
using F = FloatKind;
using D = DateTimeKind;
using S = StringKind;

// Indexed by ZANNullOr: the registration order.
constexpr Row rows[] = {
    row<Test::equal, I>(), row<Test::equal, Int64>(), row<Test::equal, UInt64>(), row<Test::equal, B>(),
    row<Test::equal, F>(), row<Test::equal, D>(), row<Test::equal, S>(),
    row<Test::notEqual, B>(), row<Test::notEqual, D>(), row<Test::notEqual, F>(), row<Test::notEqual, I>(),
    row<Test::notEqual, Int64>(), row<Test::notEqual, UInt64>(), row<Test::notEqual, S>(),
    row<Test::greaterThan, I>(), row<Test::greaterThan, Int64>(), row<Test::greaterThan, UInt64>(),
    row<Test::greaterThan, F>(), row<Test::greaterThan, D>(),
    row<Test::greaterEqual, D>(), row<Test::greaterEqual, F>(), row<Test::greaterEqual, I>(),
    row<Test::greaterEqual, Int64>(), row<Test::greaterEqual, UInt64>(),
    row<Test::lessThan, D>(), row<Test::lessThan, F>(), row<Test::lessThan, I>(), row<Test::lessThan, Int64>(),
    row<Test::lessThan, UInt64>(),
    row<Test::lessEqual, D>(), row<Test::lessEqual, F>(), row<Test::lessEqual, I>(), row<Test::lessEqual, Int64>(),
    row<Test::lessEqual, UInt64>(),
    baseRow(Test::inList), row<Test::inList, I>(), row<Test::inList, Int64>(), row<Test::inList, UInt64>(),
    row<Test::inList, B>(), row<Test::inList, F>(), row<Test::inList, S>(), row<Test::inList, D>(),
    baseRow(Test::notInList), row<Test::notInList, B>(), row<Test::notInList, D>(), row<Test::notInList, F>(),
    row<Test::notInList, I>(), row<Test::notInList, Int64>(), row<Test::notInList, UInt64>(),
    row<Test::notInList, S>(),
    baseRow(Test::include), row<Test::include, B>(), row<Test::include, D>(), row<Test::include, F>(),
    row<Test::include, I>(), row<Test::include, Int64>(), row<Test::include, UInt64>(), row<Test::include, S>(),
    baseRow(Test::notInclude), row<Test::notInclude, B>(), row<Test::notInclude, D>(), row<Test::notInclude, F>(),
    row<Test::notInclude, I>(), row<Test::notInclude, Int64>(), row<Test::notInclude, UInt64>(),
    row<Test::notInclude, S>(),
    {Test::isSubStr, {dt::String, dt::String}, "subStr: KoString, str: KoString", true, &substringTest<true>},
    {Test::containText, {dt::String, dt::String}, "str: KoString; subStr: KoString", true, &substringTest<false>},
};
static_assert(std::size(rows) == static_cast<size_t>(ZANNullOr::count), "one row per overload");

const Row& rowOf(ZANNullOr which)
{
    return rows[static_cast<int>(which)];
}

} // namespace

KoString CZANNullOrCustomFunc::name()
{
    return QString::fromLatin1(rowOf(rowOf(m_which).test).name);
}

KoString CZANNullOrCustomFunc::catalog()
{
    return getZANEnginei18nStr("Logical Functions");
}

KoString CZANNullOrCustomFunc::description()
{
    return getZANEnginei18nStr(rowOf(rowOf(m_which).test).descriptionKey);
}

unsigned char CZANNullOrCustomFunc::resultDataType()
{
    return dt::Boolean;
}

bool CZANNullOrCustomFunc::checkAnsiNulls()
{
    return false;
}

KoString CZANNullOrCustomFunc::paramProposal()
{
    const Row& row = rowOf(m_which);
    return row.proposalIsLiteral ? QString::fromLatin1(row.proposal) : getZANEnginei18nStr(row.proposal);
}

ZANDataMatchType CZANNullOrCustomFunc::matchParamObj(int32_t count, CZANNodeList* params)
{
    const Row& row = rowOf(m_which);
    if (!row.compare)
        return dmtNoMatch;
    return doMatchParams({row.params[0], row.params[1]}, count, params);
}

void CZANNullOrCustomFunc::executeExcludeParamsObj(int32_t count, CZANNodeList* params, CZANCustomData* result)
{
    const Row& row = rowOf(m_which);
    if (!result || !params || count != 2 || params->size() < 2 || !row.compare)
        return;
    CZANCustomNode* first = params->itemObjs(0);
    CZANCustomNode* second = params->itemObjs(1);
    if (!first || !second)
        return;
    result->setAsBoolean(first->isNull() || (!second->isNull() && row.compare(first, second)));
}
