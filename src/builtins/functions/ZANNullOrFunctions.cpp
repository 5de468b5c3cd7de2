/*
 * Builds, at compile time, one constant row for each overload of a family of two-parameter Boolean
 * functions. row and substringRow choose the test function and wrap it in nullOrBody, and nullOr
 * adds the name, description and result type that the overloads share. zanRowOf hands the finished
 * row to the classes declared in the header. When an overload is called, nullOrBody settles the
 * null cases first, and only then lets typedTest, listTest or substringTest read the parameters.
 * The tables are constant and keep no state between calls, but testRows is found by position, so
 * its order has to follow its enumeration.
 */
#include "ZANNullOrFunctions.h"

#include "builtins/operators/ZANCompareTests.h"
#include "functions/ZANOverloadRows.h"

#include <zan/common/KoDateTime.h>
#include <zan/common/KoText.h>

#include <iterator>

namespace {

namespace dt = ZANDataTypes;

// Selects a code path at compile time and also indexes testRows: nullOr casts the value to int, so
// Test::inList, value 6, must stay the seventh row there. Inserting a test means inserting its row
// at the same place.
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
    // Not a test; it stays last so that its value equals the number of tests above it, 12.
    count
};

// One name and description serve all overloads of a test, so the Integer and String forms of
// NullOrEqual differ only in parameter types, body and proposal.
struct TestRow {
    Test which;
    const char* name;
    const char* descriptionKey;
};

// One row per Test, each beside its enumerator.
constexpr TestRow testRows[] = {
    {Test::equal, "NullOrEqual", "Judgment A = B, if A = B or A is empty or A is NULL, return True"},
    {Test::notEqual, "NullOrNotEqual", "Judgment A == B, if A == B or A is empty or A is NULL, return True"},
    {Test::greaterThan, "NullOrGreaterThan", "Judgment A> B, if A> B or A is empty or A is NULL, return True"},
    {Test::greaterEqual, "NullOrGreaterEqual", "Judgment A>= B, if A>= B or A is empty or A is NULL, return True"},
    {Test::lessThan, "NullOrLessThan", "Judgment A <B, if A <B or A is empty or A is NULL, return True"},
    {Test::lessEqual, "NullOrLessEqual", "Judgment A <= B, if A <= B or A NULL or A is empty, return True"},
    {Test::inList, "NullOrInList",
     "Judgment A in B, if A or B in the list A is empty or A is NULL, returns True, nULLOrInList (1, "
     "list (1,2,3,4) is True"},
    {Test::notInList, "NullOrNotInList",
     "Judgment A not in B, if A or B is not in the list A is empty or A is NULL, returns True, "
     "nULLOrInList (1, list (1,2,3,4) is True)"},
    {Test::include, "NullOrInclude",
     "Judgment A include B, if A contains B or A NULL or A is empty, return True, nULLOrInclude "
     "(list (1,2,3), 1) is True"},
    {Test::notInclude, "NullOrNotInclude",
     "Judgment A not include B, if A does not contain B or A NULL or A is empty, return True, "
     "nullOrNotInclude (list (1,2,3), 1)"},
    {Test::isSubStr, "NullOrIsSubStr",
     "Judge whether A is the substring of B, if A is a substring of B or A is NULL or empty, return True"},
    {Test::containText, "NullOrContainText",
     "Judge whether B is the substring of A, if A contains B or A is NULL or empty, return True"},
};
ZAN_CHECK_OVERLOAD_ROWS(testRows);

// Type policies: the comparison operators' tests where the rules coincide (integers, Booleans,
// Float and DateTime equality, exact text equality); Floats order without tolerance and
// DateTimes to the millisecond.

using zan_compare::BooleanTests;
using zan_compare::Int64Tests;
using zan_compare::IntegerTests;
using zan_compare::StringTests;
using zan_compare::UInt64Tests;

// Supplies the one ordering function typedTest needs; all four order tests are derived from it.
// Declared here, greater hides any function of that name in the base, while same, Value and type
// are still inherited.
struct FloatTests : zan_compare::FloatTests {
    static bool greater(double a, double b) { return a > b; }
};

// Works like FloatTests above: equality stays with the base and only the order is replaced, so
// equality and order are decided by separate functions.
struct DateTimeTests : zan_compare::DateTimeTests {
    static bool greater(double a, double b) { return compareDateTime(a, b) > 0; }
};

// The item types with their list types and proposals.
struct ItemType {
    unsigned char type;
    unsigned char listType;
    const char* comparisonProposal; // "nullValue: T, value: T"
    const char* itemFirstProposal;  // "item: T, list: TList"
    const char* listFirstProposal;  // "list: TList, item: T"
};

constexpr ItemType itemTypes[] = {
    {dt::Integer, dt::IntegerList, "nullValue: Integer, value: Integer", "item: Integer, list: IntegerList",
     "list: IntegerList, item: Integer"},
    {dt::Int64, dt::Int64List, "nullValue: Int64, value: Int64", "item: Int64, list: Int64List",
     "list: Int64List, item: Int64"},
    {dt::UInt64, dt::UInt64List, "nullValue: UInt64, value: UInt64", "item: UInt64, list: UInt64List",
     "list: UInt64List, item: UInt64"},
    {dt::Boolean, dt::BooleanList, "nullValue: Boolean, value: Boolean", "item: Boolean, list: BooleanList",
     "list: BooleanList, item: Boolean"},
    {dt::Float, dt::FloatList, "nullValue: Float, value: Float", "item: Float, list: FloatList",
     "list: FloatList, item: Float"},
    {dt::DateTime, dt::DateTimeList, "nullValue: DateTime, value: DateTime", "item: DateTime, list: DateTimeList",
     "list: DateTimeList, item: DateTime"},
    {dt::String, dt::StringList, "nullValue: KoString, value: KoString", "item: KoString, list: StringList",
     "list: StringList, item: KoString"},
};

// Returns a reference into itemTypes, not a copy, which lets row bind it as a constant. A type
// without an entry gets the last row, String, so a new policy needs its own entry, placed before
// that one.
constexpr const ItemType& itemType(unsigned char type)
{
    for (const ItemType& item : itemTypes) {
        if (item.type == type)
            return item;
    }
    return itemTypes[std::size(itemTypes) - 1];
}

// The typed test of two non-null parameters, the first read first.
using Compare = bool (*)(IZANNode* first, IZANNode* second);

// One instantiation per policy and test, so the choice of test costs nothing at run time. Both
// parameters must be non-null, which nullOrBody ensures. The order tests swap or negate greater:
// for 3 and 3, greaterEqual asks greater(3, 3), gets false and answers true; for 2 and 5, lessThan
// asks greater(5, 2) and answers true. The final branch is lessEqual, the only other test that row
// sends here.
template <class Policy, Test test>
bool typedTest(IZANNode* first, IZANNode* second)
{
    using Value = typename Policy::Value;
    const Value a = ZANTypePolicy<Value>::read(first);
    const Value b = ZANTypePolicy<Value>::read(second);
    if constexpr (test == Test::equal)
        return Policy::same(a, b);
    else if constexpr (test == Test::notEqual)
        return !Policy::same(a, b);
    else if constexpr (test == Test::greaterThan)
        return Policy::greater(a, b);
    else if constexpr (test == Test::greaterEqual)
        return !Policy::greater(b, a);
    else if constexpr (test == Test::lessThan)
        return Policy::greater(b, a);
    else
        return !Policy::greater(a, b);
}

// Whether the list parameter holds the item, asked as In asks it. A list parameter whose value
// is no list (only an operand of undetermined type brings one) holds nothing.
template <bool ListFirst, bool Negated>
bool listTest(IZANNode* first, IZANNode* second)
{
    // ListFirst only says which position holds the list; from here on, include and inList run the
    // same code.
    IZANNode* listNode = ListFirst ? first : second;
    IZANNode* item = ListFirst ? second : first;
    const KoComPtr<IZANListData> list = KoComPtr<IZANData>(listNode->data(), true).query<IZANListData>();
    bool found = false;
    if (list) {
        // The sorted mode is set before the lookup, so the lookup runs under it. The item goes in
        // as a variant, which lets one function serve every item type.
        list->setSorted(true);
        found = list->valueExisted(item->asVariant());
    }
    // Negated flips the answer: for 1 in the list (1,2,3,4), found is true, so inList gives true
    // and notInList false. Without a list, found stays false, so inList and include give false
    // while notInList and notInclude give true.
    return found != Negated;
}

// Whether the text of one parameter occurs in the other's, ignoring case.
template <bool PartFirst>
bool substringTest(IZANNode* first, IZANNode* second)
{
    const KoString a = first->asString();
    const KoString b = second->asString();
    // The containing text goes first to containsText, so PartFirst swaps the arguments: "bc" and
    // "ABCD" give true with PartFirst, and false without it.
    return PartFirst ? containsText(b, a) : containsText(a, b);
}

// The shared body: a null first parameter gives true, else a null second one false, else the
// typed test. The parameters are read only for the test.
template <Compare compare>
void nullOrBody(const ZANCall& call)
{
    // A call that fails one of these checks leaves without writing a result; the operands are
    // fetched only after the count is known to be two.
    if (call.count() != 2 || !call.operands().complete() || !call.result())
        return;
    IZANNode* first = call.operand(0);
    IZANNode* second = call.operand(1);
    // The short circuit is what keeps compare away from null parameters, so the order of the terms
    // matters. Two nulls give true, because the first one decides; 5 and null give false; only two
    // non-null values reach compare.
    call.result()->setAsBoolean(first->isNull() || (!second->isNull() && compare(first, second)));
}

// The registered list bases: never bound, nothing to compute.
ZANDataMatchType matchNothing(const ZANMatch&)
{
    return dmtNoMatch;
}

void leaveResult(const ZANCall&) {}

// Starts a row with what all overloads share; the caller adds parameter types or a matcher, and
// the proposal. seeingNulls has to stay, since nullOrBody must receive null parameters to answer
// for them.
constexpr ZANRow nullOr(Test test, ZANBody body)
{
    const TestRow& text = testRows[static_cast<int>(test)];
    return ZANRow(text.name, body)
        .inCatalog("Logical Functions")
        .describedAs(text.descriptionKey)
        .returning(dt::Boolean)
        .seeingNulls();
}

// The proposal is a translated key for NullOrNotEqual, NullOrGreaterThan, NullOrGreaterEqual
// and the NullOrEqual overloads other than the integer ones; literal text elsewhere.
constexpr bool literalComparisonProposal(Test test, unsigned char type)
{
    const bool integer = type == dt::Integer || type == dt::Int64 || type == dt::UInt64;
    // Asked only for the six comparisons. For example, equal on Int64 and lessThan on Float are
    // literal, while equal on String and notEqual on Integer are keys.
    return test == Test::lessThan || test == Test::lessEqual || (test == Test::equal && integer);
}

// Because the branches are chosen with if constexpr, typedTest is never instantiated for a list
// test, and the list branches need nothing from the policy but its type.
template <Test test, class Policy>
constexpr ZANRow row()
{
    constexpr const ItemType& item = itemType(Policy::type);
    if constexpr (test == Test::inList || test == Test::notInList) {
        // The body does not depend on Policy, so the seven inList rows share one function and
        // differ only in their declared types and proposal.
        return nullOr(test, zanBody(&nullOrBody<&listTest<false, test == Test::notInList>>))
            .taking(item.type, item.listType)
            .proposingLiteral(item.itemFirstProposal);
    } else if constexpr (test == Test::include || test == Test::notInclude) {
        // The declared types and the ListFirst argument must change together, as listTest trusts
        // the position it is given.
        return nullOr(test, zanBody(&nullOrBody<&listTest<true, test == Test::notInclude>>))
            .taking(item.listType, item.type)
            .proposingLiteral(item.listFirstProposal);
    } else {
        const ZANRow typed = nullOr(test, zanBody(&nullOrBody<&typedTest<Policy, test>>)).taking(item.type, item.type);
        return literalComparisonProposal(test, item.type) ? typed.proposingLiteral(item.comparisonProposal)
                                                          : typed.proposing(item.comparisonProposal);
    }
}

// A registered list base: listed with an empty proposal, never bound.
constexpr ZANRow baseRow(Test test)
{
    // Going through nullOr gives the base the same name and description as its typed overloads.
    return nullOr(test, zanBody(&leaveResult)).matching(matchNothing).shownAs("").proposingLiteral("");
}

// PartFirst must agree with the test and the parameter order in the proposal: true for isSubStr,
// whose first parameter is the part, and false for containText.
template <bool PartFirst>
constexpr ZANRow substringRow(Test test, const char* proposal)
{
    return nullOr(test, zanBody(&nullOrBody<&substringTest<PartFirst>>))
        .taking(dt::String, dt::String)
        .proposingLiteral(proposal);
}

using I = IntegerTests;
using Int64 = Int64Tests;
using UInt64 = UInt64Tests;
using B = BooleanTests;
using F = FloatTests;
using D = DateTimeTests;
using S = StringTests;

// One row per ZANNullOr, each beside its enumerator: the registration order.
using O = ZANNullOr;
// Each enumerator is paired by hand with its test and policy. The type order differs between
// groups: Equal begins with Integer, NotEqual with Boolean. A new overload needs an enumerator at
// the matching place in ZANNullOr.
constexpr ZANOverloadRow<O> rows[] = {
    {O::EqualI, row<Test::equal, I>()},
    {O::EqualInt64, row<Test::equal, Int64>()},
    {O::EqualUInt64, row<Test::equal, UInt64>()},
    {O::EqualB, row<Test::equal, B>()},
    {O::EqualF, row<Test::equal, F>()},
    {O::EqualD, row<Test::equal, D>()},
    {O::EqualS, row<Test::equal, S>()},
    {O::NotEqualB, row<Test::notEqual, B>()},
    {O::NotEqualD, row<Test::notEqual, D>()},
    {O::NotEqualF, row<Test::notEqual, F>()},
    {O::NotEqualI, row<Test::notEqual, I>()},
    {O::NotEqualInt64, row<Test::notEqual, Int64>()},
    {O::NotEqualUInt64, row<Test::notEqual, UInt64>()},
    {O::NotEqualS, row<Test::notEqual, S>()},
    {O::GreaterThanI, row<Test::greaterThan, I>()},
    {O::GreaterThanInt64, row<Test::greaterThan, Int64>()},
    {O::GreaterThanUInt64, row<Test::greaterThan, UInt64>()},
    {O::GreaterThanF, row<Test::greaterThan, F>()},
    {O::GreaterThanD, row<Test::greaterThan, D>()},
    {O::GreaterEqualD, row<Test::greaterEqual, D>()},
    {O::GreaterEqualF, row<Test::greaterEqual, F>()},
    {O::GreaterEqualI, row<Test::greaterEqual, I>()},
    {O::GreaterEqualInt64, row<Test::greaterEqual, Int64>()},
    {O::GreaterEqualUInt64, row<Test::greaterEqual, UInt64>()},
    {O::LessThanD, row<Test::lessThan, D>()},
    {O::LessThanF, row<Test::lessThan, F>()},
    {O::LessThanI, row<Test::lessThan, I>()},
    {O::LessThanInt64, row<Test::lessThan, Int64>()},
    {O::LessThanUInt64, row<Test::lessThan, UInt64>()},
    {O::LessEqualD, row<Test::lessEqual, D>()},
    {O::LessEqualF, row<Test::lessEqual, F>()},
    {O::LessEqualI, row<Test::lessEqual, I>()},
    {O::LessEqualInt64, row<Test::lessEqual, Int64>()},
    {O::LessEqualUInt64, row<Test::lessEqual, UInt64>()},
    {O::InList, baseRow(Test::inList)},
    {O::InListI, row<Test::inList, I>()},
    {O::InListInt64, row<Test::inList, Int64>()},
    {O::InListUInt64, row<Test::inList, UInt64>()},
    {O::InListB, row<Test::inList, B>()},
    {O::InListF, row<Test::inList, F>()},
    {O::InListS, row<Test::inList, S>()},
    {O::InListD, row<Test::inList, D>()},
    {O::NotInList, baseRow(Test::notInList)},
    {O::NotInListB, row<Test::notInList, B>()},
    {O::NotInListD, row<Test::notInList, D>()},
    {O::NotInListF, row<Test::notInList, F>()},
    {O::NotInListI, row<Test::notInList, I>()},
    {O::NotInListInt64, row<Test::notInList, Int64>()},
    {O::NotInListUInt64, row<Test::notInList, UInt64>()},
    {O::NotInListS, row<Test::notInList, S>()},
    {O::Include, baseRow(Test::include)},
    {O::IncludeB, row<Test::include, B>()},
    {O::IncludeD, row<Test::include, D>()},
    {O::IncludeF, row<Test::include, F>()},
    {O::IncludeI, row<Test::include, I>()},
    {O::IncludeInt64, row<Test::include, Int64>()},
    {O::IncludeUInt64, row<Test::include, UInt64>()},
    {O::IncludeS, row<Test::include, S>()},
    {O::NotInclude, baseRow(Test::notInclude)},
    {O::NotIncludeB, row<Test::notInclude, B>()},
    {O::NotIncludeD, row<Test::notInclude, D>()},
    {O::NotIncludeF, row<Test::notInclude, F>()},
    {O::NotIncludeI, row<Test::notInclude, I>()},
    {O::NotIncludeInt64, row<Test::notInclude, Int64>()},
    {O::NotIncludeUInt64, row<Test::notInclude, UInt64>()},
    {O::NotIncludeS, row<Test::notInclude, S>()},
    {O::IsSubStr, substringRow<true>(Test::isSubStr, "subStr: KoString, str: KoString")},
    {O::ContainText, substringRow<false>(Test::containText, "str: KoString; subStr: KoString")},
};
ZAN_CHECK_OVERLOAD_ROWS(rows);

} // namespace

// The only way to the rows from outside the unnamed namespace. The argument must name an overload;
// count has no row.
const ZANRow& zanRowOf(ZANNullOr which)
{
    return zanRowIn(rows, which);
}
