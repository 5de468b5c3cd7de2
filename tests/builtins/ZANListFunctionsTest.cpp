// The list functions through the parser: which member binds, each function's edge cases per
// item kind, null items, the ANSI-nulls setting, and evaluating one expression again.
#include "builtins/functions/ZANListFunctions.h"

#include "BuiltinTestSupport.h"

#include <typeinfo>

namespace {

namespace dt = ZANDataTypes;

// Supplies the variables that the cases use where a constant will not do: a list that must survive
// a call unchanged, lists that are null as a whole, and a 64-bit scalar.
class ListFunctionsTest : public BuiltinTest {
protected:
    ListFunctionsTest()
    {
        // Out of order and without duplicates, so sorting visibly changes it and IsUnique answers
        // True.
        variables.set("ints", dt::IntegerList, "3, 1, 2");
        // A null list, which is not the same as a list holding a null item: GetListItem finds no
        // index 0 in it, and List turns it into one null item.
        variables.set("noInts", dt::IntegerList, nullptr);
        variables.set("noWords", dt::StringList, nullptr);
        // 2^32, one more than 32 bits can hold, so a narrowed copy would read as 0.
        variables.set("big", dt::Int64, "4294967296");
    }
};

// In each case the first text is evaluated, the second is the expected kind and items, and the
// type names the function class that has to bind; nullptr names none. List flattens its arguments:
// an inner List is a list argument like any other, so List('c', List(Null, 'd')) contributes 'c',
// '' and 'd' to the outer one.
TEST_F(ListFunctionsTest, ListJoinsItemsAndLists)
{
    // A bare Null takes the kind of its neighbours, becoming NullInteger beside 1 and '' beside
    // 'a'. Numbers and texts share no member, whether they come as scalars or as lists, so these
    // calls fail to match, as does a call without arguments.
    expectCases({
        {"List(1, [2, 3], Null)", "IntegerList 1, 2, 3, NullInteger", &typeid(CZANListIFunc)},
        {"List([1, 2], [3])", "IntegerList 1, 2, 3", &typeid(CZANListIFunc)},
        {"List('a', 'b', List('c', List(Null, 'd')))", "StringList 'a', 'b', 'c', '', 'd'", &typeid(CZANListSFunc)},
        {"List(NullInteger)", "IntegerList NullInteger", &typeid(CZANListIFunc)},
        {"List([1, NullInteger], 2)", "IntegerList 1, NullInteger, 2", &typeid(CZANListIFunc)},
        // A null list argument adds one null item, except in a String list, where it adds
        // nothing; a null text is a null item.
        {"List(noInts, 1)", "IntegerList NullInteger, 1", &typeid(CZANListIFunc)},
        {"List('a', NullString, ['b', Null])", "StringList 'a', '', 'b', ''", &typeid(CZANListSFunc)},
        {"List('a', noWords)", "StringList 'a'", &typeid(CZANListSFunc)},
        {"List(True, [False, Null])", "BooleanList True, False, NullBoolean", &typeid(CZANListBFunc)},
        {"List(\"2019-01-01\", [\"2019-01-02\"])", "DateTimeList \"2019-01-01\", \"2019-01-02\"", &typeid(CZANListDFunc)},
        // The lists of another kind are read through the getter of the member's kind.
        {"List(1.5, [2, 3])", "FloatList 1.5, 2, 3", &typeid(CZANListFFunc)},
        {"List()", "error: Function [List] parameter does not match @0", nullptr},
        {"List(1, 'a')", "error: Function [List] parameter does not match @0", nullptr},
        {"List([1], ['a'])", "error: Function [List] parameter does not match @0", nullptr},
    });
}

// One result kind has to hold all the arguments, so the choice of member decides whether values
// keep their width. The order of the overloads matters here: where several members could take the
// arguments, an earlier one wins, as the Float member does over the DateTime one for a number
// beside a date.
TEST_F(ListFunctionsTest, MixedArgumentsBindTheWidestMember)
{
    // A date that lands in the Float member becomes its day number, 43466 for 2019-01-01. One wide
    // item makes a whole constant Int64, so SubList([4294967296, 1, 2], 1, 1) returns the small 1
    // in an Int64List. 9223372036854775808 is 2^63, one beyond the signed range, which is why
    // those arguments need the UInt64 member.
    expectCases({
        {"List(1, 2)", "IntegerList 1, 2", &typeid(CZANListIFunc)},
        // An Integer widens to Float; the Float member comes before the DateTime one.
        {"List(1, 2.5)", "FloatList 1, 2.5", &typeid(CZANListFFunc)},
        {"List(1, \"2019-01-01\")", "FloatList 1, 43466", &typeid(CZANListFFunc)},
        // A 64-bit value binds the 64-bit member at its full width rather than narrowing.
        {"List(4294967296)", "Int64List 4294967296", &typeid(CZANListInt64Func)},
        {"List(1099511627776, 1)", "Int64List 1099511627776, 1", &typeid(CZANListInt64Func)},
        // An Integer list does not pass as an Int64 list.
        {"List(big, [5])", "FloatList 4294967296, 5", &typeid(CZANListFFunc)},
        {"List([4294967296], 1)", "Int64List 4294967296, 1", &typeid(CZANListInt64Func)},
        {"List(18446744073709551615, 9223372036854775808)", "UInt64List 18446744073709551615, 9223372036854775808",
         &typeid(CZANListUInt64Func)},
        {"SubList([4294967296, 1, 2], 1, 1)", "Int64List 1", &typeid(CZANSubListInt64Func)},
        {"GetListItem([4294967296, 7], 0)", "Int64 4294967296", &typeid(CZANGetListItemInt64Func)},
        {"SortList([4294967296, 1], True)", "Int64List 1, 4294967296", &typeid(CZANSortListInt64Func)},
        {"RemoveListItem([4294967296, 1], 4294967296)", "Int64List 1", &typeid(CZANRemoveListItemInt64Func)},
        {"Distinct([4294967296, 4294967296, 1])", "Int64List 4294967296, 1", &typeid(CZANDistinctListInt64Func)},
    });
}

// SubList never raises for a position outside the list. A negative index starts at 0 without
// shortening the count, so -3 with count 2 still gives two items, 1 and 2. A count of -1 means the
// rest of the list, and a count past the end stops at the end. When nothing is left, the result is
// a null list.
TEST_F(ListFunctionsTest, SubListClampsItsRange)
{
    // The wide numbers are chosen so that cutting them to 32 bits would give a plausible wrong
    // answer. 4294967297 is 2^32 + 1 and would become index 1, returning the item 1 instead of
    // null. A count of 4294967296 would become 0 and return nothing instead of all three items.
    expectCases({
        {"SubList([1, 2, 3, 4], 0, 2)", "IntegerList 1, 2", &typeid(CZANSubListIFunc)},
        {"SubList([1, 2, 3, 4], -3, 2)", "IntegerList 1, 2", nullptr},
        {"SubList([1, 2, 3, 4], 2, -1)", "IntegerList 3, 4", nullptr},
        {"SubList([1, 2, 3, 4], 1, 100)", "IntegerList 2, 3, 4", nullptr},
        {"SubList([1, 2, 3, 4], 4, 1)", "IntegerList null", nullptr},
        {"SubList([1, 2, 3, 4], 1, 0)", "IntegerList null", nullptr},
        {"SubList([1.5, 2.5], 1, 1)", "FloatList 2.5", &typeid(CZANSubListFFunc)},
        {"SubList(['a', Null, 'b'], 0, 2)", "StringList 'a', ''", &typeid(CZANSubListSFunc)},
        {"SubList([True, False, Null], 1, 2)", "BooleanList False, NullBoolean", &typeid(CZANSubListBFunc)},
        {"SubList([\"2019-01-01\", \"2019-01-02\"], 1, 1)", "DateTimeList \"2019-01-02\"", &typeid(CZANSubListDFunc)},
        {"SubList([18446744073709551615, 1], 0, 1)", "UInt64List 18446744073709551615", &typeid(CZANSubListUInt64Func)},
        {"SubList([18446744073709551615, 1], -1, 18446744073709551615)", "UInt64List 18446744073709551615, 1",
         &typeid(CZANSubListUInt64Func)},
        // The 64-bit members take their index and count at full width: beyond the end is
        // beyond the end, not its low 32 bits.
        {"SubList([4294967296, 1, 2], 4294967297, 1)", "Int64List null", &typeid(CZANSubListInt64Func)},
        {"SubList([4294967296, 1, 2], -4294967296, 4294967296)", "Int64List 4294967296, 1, 2", nullptr},
        {"SubList([1, 2, 3], 4294967296, 1)", "IntegerList null", &typeid(CZANSubListIFunc)},
    });
}

// Unlike SubList, GetListItem does not clamp: an index below 0 or past the last item raises an
// error that quotes the index, with code -1 after the @. A null item at a valid index is no error
// and comes back as a null of the item's kind.
TEST_F(ListFunctionsTest, GetListItemReadsOneItemOrRaises)
{
    // The index in the message keeps the sign and width it was given: -1 stays -1, while
    // 18446744073709551615, which has the same 64 bits, is printed unsigned. With [5, 6] the index
    // 4294967297 would become 1 if cut to 32 bits and wrongly return 6. With [4294967296, 7] the
    // index 4294967296 would become 0 and wrongly return the first item.
    expectCases({
        {"GetListItem([5, 6], 1)", "Integer 6", &typeid(CZANGetListItemIFunc)},
        {"GetListItem([5, Null], 1)", "Integer null", nullptr},
        {"GetListItem([5, 6], 2)", "error: List of index values ??[2] invalid @-1", nullptr},
        {"GetListItem([5, 6], -1)", "error: List of index values ??[-1] invalid @-1", nullptr},
        {"GetListItem(noInts, 0)", "error: List of index values ??[0] invalid @-1", nullptr},
        {"GetListItem([1.5, 2.5], 0)", "Float 1.5", &typeid(CZANGetListItemFFunc)},
        {"GetListItem(['a', Null], 0)", "String a", &typeid(CZANGetListItemSFunc)},
        // A null text item reads as the empty text, which is null with ANSI nulls off.
        {"GetListItem(['a', Null], 1)", "String null", nullptr},
        {"GetListItem([True, False], 1)", "Boolean False", &typeid(CZANGetListItemBFunc)},
        {"GetListItem([True, Null], 1)", "Boolean null", nullptr},
        {"GetListItem([\"2019-01-01 12:00\"], 0)", "DateTime 2019-01-01 12:00:00", &typeid(CZANGetListItemDFunc)},
        // The UInt64 overload takes signed indices too, rather than leaving the list to the
        // Float overload.
        {"GetListItem([18446744073709551615], 0)", "UInt64 18446744073709551615", &typeid(CZANGetListItemUInt64Func)},
        {"GetListItem([18446744073709551615], -1)", "error: List of index values ??[-1] invalid @-1", nullptr},
        {"GetListItem([1, 18446744073709551615], 18446744073709551615)",
         "error: List of index values ??[18446744073709551615] invalid @-1", &typeid(CZANGetListItemUInt64Func)},
        // The 64-bit members read the index at full width.
        {"GetListItem([4294967296, 7], 4294967296)", "error: List of index values ??[4294967296] invalid @-1",
         &typeid(CZANGetListItemInt64Func)},
        {"GetListItem([4294967296, 7], -1)", "error: List of index values ??[-1] invalid @-1", nullptr},
        // An Int64 index bound to the Integer overload is not cut to its low 32 bits.
        {"GetListItem([5, 6], 4294967297)", "error: List of index values ??[4294967297] invalid @-1",
         &typeid(CZANGetListItemIFunc)},
    });
}

// A null counts as smaller than any value, so it comes first in ascending order and last in
// descending order. Sorting must work on a copy, since the argument may be a variable's own list
// that later expressions read; the closing check on ints guards this.
TEST_F(ListFunctionsTest, SortListOrdersACopyWithNullsAtTheLowEnd)
{
    // Texts that differ go by character code and not by alphabet: 'B' (66) comes before 'a' (97)
    // and 'b' (98). The UInt64 case needs an unsigned comparison, because 9223372036854775808 read
    // as signed is negative and would sort before 1. A null list sorts to a null list.
    expectCases({
        {"SortList([3, Null, 1], True)", "IntegerList NullInteger, 1, 3", &typeid(CZANSortListIFunc)},
        {"SortList([3, Null, 1], False)", "IntegerList 3, 1, NullInteger", nullptr},
        {"SortList(ints, True)", "IntegerList 1, 2, 3", nullptr},
        {"SortList([2.5, Null, -1], True)", "FloatList NullFloat, -1, 2.5", &typeid(CZANSortListFFunc)},
        {"SortList(['b', 'B', Null, 'a'], True)", "StringList '', 'B', 'a', 'b'", &typeid(CZANSortListSFunc)},
        {"SortList([True, Null, False], False)", "BooleanList True, False, NullBoolean", &typeid(CZANSortListBFunc)},
        {"SortList([\"2019-01-02\", \"2019-01-01\"], True)", "DateTimeList \"2019-01-01\", \"2019-01-02\"",
         &typeid(CZANSortListDFunc)},
        {"SortList([18446744073709551615, 1, 9223372036854775808], True)",
         "UInt64List 1, 9223372036854775808, 18446744073709551615", &typeid(CZANSortListUInt64Func)},
        {"SortList(noInts, True)", "IntegerList null", nullptr},
    });
    // The variable's own list keeps its order.
    EXPECT_EQ(run("ints"), "IntegerList 3, 1, 2");
}

// The smallest signed value has no positive counterpart of the same width: 2147483648 does not fit
// in 32 bits, so -2147483648 is expected to come back unchanged, without an error or a wider
// result. The Int64 list behaves the same way at its own limit.
TEST_F(ListFunctionsTest, AbsListWrapsAtTheSmallestValue)
{
    // Null items stay null and keep their place. A UInt64 list has nothing to change but still has
    // its own member, so its values are not forced through a signed or Float one. Text has no
    // member at all and fails to match.
    expectCases({
        {"AbsList([-1, Null, -2])", "IntegerList 1, NullInteger, 2", &typeid(CZANAbsListIFunc)},
        {"AbsList([-2147483648, 5])", "IntegerList -2147483648, 5", nullptr},
        {"AbsList([-9223372036854775808, -3, 4294967296])", "Int64List -9223372036854775808, 3, 4294967296",
         &typeid(CZANAbsListInt64Func)},
        {"AbsList([18446744073709551615, 1])", "UInt64List 18446744073709551615, 1", &typeid(CZANAbsListUInt64Func)},
        {"AbsList([-1.5, Null, 2])", "FloatList 1.5, NullFloat, 2", &typeid(CZANAbsListFFunc)},
        {"AbsList(['a'])", "error: Function [AbsList] parameter does not match @0", nullptr},
    });
}

// Null items are left out of the comparison, so two nulls are not duplicates, and a null between
// two equal values does not hide them. A null list and a list of one item are unique.
TEST_F(ListFunctionsTest, IsUniqueLooksForDuplicatesByKind)
{
    // The equal items in [3, 1, 2, 1] are not neighbours, so comparing only adjacent items of the
    // list as given would miss them. 1.0000000000001 is 1e-13 from 1.0 and counts as equal;
    // 1.000000001 is 1e-9 away and does not. 9223372036854775807 and 9223372036854775806 both
    // round to 2^63 as doubles, so the 64-bit members have to compare integers. Two spellings of
    // one moment are one date.
    expectCases({
        {"IsUnique([1, 1])", "Boolean False", &typeid(CZANIsUniqueListIFunc)},
        {"IsUnique([3, 1, 2, 1])", "Boolean False", nullptr},
        {"IsUnique([3, 1, 2])", "Boolean True", nullptr},
        {"IsUnique([1, Null, Null])", "Boolean True", nullptr},
        {"IsUnique(noInts)", "Boolean True", nullptr},
        {"IsUnique([7])", "Boolean True", nullptr},
        // Floats within 1e-12 are the same value.
        {"IsUnique([1.0, 1.0000000000001])", "Boolean False", &typeid(CZANIsUniqueListFFunc)},
        {"IsUnique([1.0, 1.000000001])", "Boolean True", nullptr},
        // Distinct 64-bit integers stay distinct beyond the precision of a double.
        {"IsUnique([9223372036854775807, 9223372036854775806])", "Boolean True", &typeid(CZANIsUniqueListInt64Func)},
        {"IsUnique([-9223372036854775808, 4294967296, -9223372036854775808])", "Boolean False", nullptr},
        {"IsUnique([18446744073709551615, 18446744073709551614])", "Boolean True", &typeid(CZANIsUniqueListUInt64Func)},
        {"IsUnique([18446744073709551615, 1, 18446744073709551615])", "Boolean False", nullptr},
        // Text ignores case.
        {"IsUnique(['a', 'A'])", "Boolean False", &typeid(CZANIsUniqueListSFunc)},
        {"IsUnique(['a', 'b', Null, Null])", "Boolean True", nullptr},
        {"IsUnique([True, False, True])", "Boolean False", &typeid(CZANIsUniqueListBFunc)},
        {"IsUnique([True, False, Null])", "Boolean True", nullptr},
        {"IsUnique([True, Null, True])", "Boolean False", nullptr},
        {"IsUnique([\"2019-01-01\", \"2019-01-01 00:00:00\"])", "Boolean False", &typeid(CZANIsUniqueListDFunc)},
    });
}

// The second argument is either one item or a list of items to remove, and every match goes, not
// just the first: [1, 2, 1] without 1 is [2]. Text is matched with its case, so removing 'a'
// leaves 'A', whereas IsUnique takes the two as equal. When no item remains, the result is a null
// list.
TEST_F(ListFunctionsTest, RemoveListItemDropsEqualItemsAndKeepsNullItems)
{
    // The two forms of the second argument compare Floats differently. 0.30000000000000004 and 0.3
    // are about 5.6e-17 apart, so the scalar 0.3 removes both, but the list [0.3] leaves the first
    // because its text differs. By text, the Integer 2 in a list also matches the Float 2.0. A
    // null list as the second argument removes nothing, not even null items.
    expectCases({
        {"RemoveListItem(['a', 'b', 'c'], 'a')", "StringList 'b', 'c'", &typeid(CZANRemoveListItemSFunc)},
        {"RemoveListItem(['a', 'A', 'b'], ['a'])", "StringList 'A', 'b'", nullptr},
        {"RemoveListItem(['a', Null], 'b')", "StringList 'a', ''", nullptr},
        {"RemoveListItem(['a', Null], NullString)", "StringList 'a'", nullptr},
        {"RemoveListItem([1, 2, 1], 1)", "IntegerList 2", &typeid(CZANRemoveListItemIFunc)},
        {"RemoveListItem([1], 1)", "IntegerList null", nullptr},
        {"RemoveListItem([1, 2, 3], [1, 3])", "IntegerList 2", nullptr},
        // A null item stays a null item unless a null is what is removed; a null is not 0.
        {"RemoveListItem([1, Null, 2], 2)", "IntegerList 1, NullInteger", nullptr},
        {"RemoveListItem([1, Null, 0], Null)", "IntegerList 1, 0", nullptr},
        {"RemoveListItem([1, Null, 0], [Null, 2])", "IntegerList 1, 0", nullptr},
        {"RemoveListItem([1, Null, 0], [0, 2])", "IntegerList 1, NullInteger", nullptr},
        {"RemoveListItem([1, Null, 2], noInts)", "IntegerList 1, NullInteger, 2", nullptr},
        // A scalar Float removes items within 1e-12; a list removes items of the same text.
        {"RemoveListItem([0.1, 0.30000000000000004, 0.3], 0.3)", "FloatList 0.1", &typeid(CZANRemoveListItemFFunc)},
        {"RemoveListItem([0.1, 0.30000000000000004, 0.3], [0.3])", "FloatList 0.1, 0.30000000000000004", nullptr},
        {"RemoveListItem([1.5, 2.0, Null], [2])", "FloatList 1.5, NullFloat", nullptr},
        {"RemoveListItem([True, False, Null, True], True)", "BooleanList False, NullBoolean", &typeid(CZANRemoveListItemBFunc)},
        {"RemoveListItem([True, False, Null], [False, Null])", "BooleanList True", nullptr},
        {"RemoveListItem([\"2019-01-01\", \"2019-01-02\"], \"2019-01-01\")", "DateTimeList \"2019-01-02\"",
         &typeid(CZANRemoveListItemDFunc)},
        {"RemoveListItem([18446744073709551615, 1], [18446744073709551615])", "UInt64List 1",
         &typeid(CZANRemoveListItemUInt64Func)},
        {"RemoveListItem([1, 2], 'a')", "error: Function [RemoveListItem] parameter does not match @0", nullptr},
    });
}

// The result keeps the order in which values first appear. The optional second argument says
// whether null items are dropped and acts as True when left out; with False the first null stays
// and later ones go as duplicates. It has to be a Boolean, so the number 1 does not match.
TEST_F(ListFunctionsTest, DistinctKeepsTheFirstOfEachValue)
{
    // Distinct and IsUnique do not share one idea of equality. Distinct keeps both 'a' and 'A',
    // and both 0.30000000000000004 and 0.3, though IsUnique ignores case and treats Floats within
    // 1e-12 as the same. A list that Distinct returns can therefore still fail IsUnique.
    expectCases({
        {"Distinct([1, 1, Null, 2, Null], False)", "IntegerList 1, NullInteger, 2", &typeid(CZANDistinctListIFunc)},
        {"Distinct([1, 1, Null, 2, Null], True)", "IntegerList 1, 2", &typeid(CZANDistinctListIFunc)},
        {"Distinct([1, 1, Null, 2, Null])", "IntegerList 1, 2", &typeid(CZANDistinctListIFunc)},
        {"Distinct([Null, True, False, True], True)", "BooleanList True, False", &typeid(CZANDistinctListBFunc)},
        {"Distinct([Null, True, False, True], False)", "BooleanList NullBoolean, True, False", nullptr},
        {"Distinct(['a', 'A', 'a', Null])", "StringList 'a', 'A'", &typeid(CZANDistinctListSFunc)},
        // Floats are the same when their texts are.
        {"Distinct([0.1, 0.30000000000000004, 0.3, 0.3])", "FloatList 0.1, 0.30000000000000004, 0.3",
         &typeid(CZANDistinctListFFunc)},
        {"Distinct([\"2019-01-01\", \"2019-01-01 00:00:00\", \"2019-01-02\"])",
         "DateTimeList \"2019-01-01\", \"2019-01-02\"", &typeid(CZANDistinctListDFunc)},
        {"Distinct([18446744073709551615, 18446744073709551615])", "UInt64List 18446744073709551615",
         &typeid(CZANDistinctListUInt64Func)},
        {"Distinct(noInts)", "IntegerList null", nullptr},
        {"Distinct([1, 2], 1)", "error: Function [Distinct] parameter does not match @0", nullptr},
        {"Distinct([1, 2], True, True)", "error: Function [Distinct] parameter does not match @0", nullptr},
    });
}

// With this setting a null scalar argument makes the whole result null before the function's usual
// rules apply: GetListItem with a null index returns null instead of raising, and RemoveListItem
// with a null item gives a null list instead of removing nulls. List is the exception, because a
// null is an item to it.
TEST_F(ListFunctionsTest, AnsiNullsMakeNullArgumentsGiveNullExceptForList)
{
    // Has to be set before the cases are evaluated. It looks at arguments and not at items: in
    // IsUnique([1, Null, Null]) the argument is a list that is not null, so the answer is still
    // True.
    engine->setAnsiNulls(true);
    expectCases({
        {"List(1, Null)", "IntegerList 1, NullInteger", &typeid(CZANListIFunc)},
        {"SortList([3, 1], NullBoolean)", "IntegerList null", nullptr},
        {"GetListItem([5, 6], NullInteger)", "Integer null", nullptr},
        {"Distinct([1, 1], NullBoolean)", "IntegerList null", nullptr},
        {"RemoveListItem([1, 2], NullInteger)", "IntegerList null", nullptr},
        {"IsUnique([1, Null, Null])", "Boolean True", nullptr},
    });
}

// One call of each of the eight list functions, with item kinds, null items, nested lists and a
// negative number varied between them, so that the written form of each is exercised.
TEST_F(ListFunctionsTest, CallsWriteBackAsTheyRead)
{
    for (const char* text : {"List(1, [2, 3], Null)", "SubList(['a', 'b'], 0, -1)", "GetListItem(ints, 1)",
                             "SortList([\"2019-01-02\", Null], False)", "AbsList([-1.5])", "IsUnique(['a', 'A'])",
                             "RemoveListItem([1, Null, 2], [NullInteger])", "Distinct([True, Null, True], False)"})
        expectRoundTrip(QString::fromUtf8(text));
}

// Parses each expression once and evaluates it four times with a changing variable. A function
// that kept items from the run before would show them here: List(ints, 4) would grow from four
// items to eight on the second run, although the variable has not changed.
TEST_F(ListFunctionsTest, EvaluatingAgainRebuildsTheResult)
{
    // ints takes these values in turn; the same value twice must give the same result.
    const char* const values[] = {"3, 1, 2", "3, 1, 2", "-1, -1", nullptr};
    struct Again {
        const char* text;
        // One expected text per entry of values, in the same order, so a value added there needs a
        // text added to each case.
        QStringList results;
    };
    // The last value is a null list, where the functions part ways: List adds a null item,
    // IsUnique answers True, GetListItem raises, and the others give a null list. In
    // Distinct(List(ints, ints)) the inner List then holds two null items, which Distinct drops by
    // default, leaving nothing.
    const Again cases[] = {
        {"List(ints, 4)",
         {"IntegerList 3, 1, 2, 4", "IntegerList 3, 1, 2, 4", "IntegerList -1, -1, 4", "IntegerList NullInteger, 4"}},
        {"SubList(ints, 1, 5)", {"IntegerList 1, 2", "IntegerList 1, 2", "IntegerList -1", "IntegerList null"}},
        {"SortList(ints, False)",
         {"IntegerList 3, 2, 1", "IntegerList 3, 2, 1", "IntegerList -1, -1", "IntegerList null"}},
        {"AbsList(ints)", {"IntegerList 3, 1, 2", "IntegerList 3, 1, 2", "IntegerList 1, 1", "IntegerList null"}},
        {"IsUnique(ints)", {"Boolean True", "Boolean True", "Boolean False", "Boolean True"}},
        {"RemoveListItem(ints, [1])", {"IntegerList 3, 2", "IntegerList 3, 2", "IntegerList -1, -1", "IntegerList null"}},
        {"Distinct(List(ints, ints))",
         {"IntegerList 3, 1, 2", "IntegerList 3, 1, 2", "IntegerList -1", "IntegerList null"}},
        {"GetListItem(ints, 0)",
         {"Integer 3", "Integer 3", "Integer -1", "error: List of index values ??[0] invalid @-1"}},
    };
    for (const Again& c : cases) {
        // The comparison at the end is between bare result lists, so the trace is what tells which
        // expression failed.
        SCOPED_TRACE(c.text);
        // Stays outside the loop over the values on purpose: setting the expression again for each
        // value would start afresh and no longer test a repeated evaluation.
        parser->setExpression(QString::fromLatin1(c.text), &variables, nullptr, nullptr, nullptr, nullptr);
        parser->setOnQueryVarValue(&variables);
        QStringList results;
        for (const char* value : values) {
            // Only the value changes and the type remains IntegerList, so the members bound when
            // the expression was set still fit.
            variables.set("ints", dt::IntegerList, value);
            // A raised error is one of the expected outcomes, for GetListItem on the null list, so
            // it is recorded as a result and the loop goes on.
            try {
                parser->evaluate(nullptr, nullptr, nullptr);
                KoComPtr<IZANData> result(parser->result(), true);
                results << describe(result);
            } catch (const KOLException& e) {
                // The same form as the error texts in the tables of cases: message, then the code
                // after the @.
                results << QStringLiteral("error: %1 @%2").arg(e.message).arg(e.code);
            }
        }
        // Comparing the four results as a whole also catches a missing one.
        EXPECT_EQ(results, c.results);
    }
}

} // namespace

namespace {

// Rebuilds the expected rows for the list functions from a compact table of families and compares
// them with the engine's builtin table. It needs no parser or variables, hence the plain TEST. An
// overload that is moved, renamed or given another result kind in the builtin table has to be
// changed here as well.
TEST(ListFunctionsMetadataTest, BuiltinTableHoldsTheOverloadsInOrder)
{
    // How an overload's result type follows from its item kind: the list of that kind, a single
    // item of that kind, or Boolean whatever the kind.
    enum Result { itemList, item, boolean };
    struct Family {
        // The word goes into the class name and the name is what an expression calls. They differ
        // for IsUniqueList with IsUnique and for DistinctList with Distinct.
        const char* word;
        const char* name;
        int first; // 1-based position of the first overload
        // The order is significant: the overload of letters[k] is expected at position first + k.
        QStringList letters;
        Result result;
        // This text and the proposal are expected values, so their unusual quotes, commas and
        // spellings have to stay exactly as the builtin table has them.
        const char* description;
        const char* proposal;
    };
    const QStringList all = {"I", "Int64", "UInt64", "F", "S", "B", "D"};
    // RemoveListItem and Distinct list their overloads in orders of their own, starting with
    // Boolean, so they cannot use the common order. AbsList has four overloads, at 147 to 150, and
    // the next family starts at 152, so position 151 is not covered by these rows.
    const Family families[] = {
        {"List", "List", 119, all, itemList,
         "Construct list object(1,2,3,4),List(‘a’,‘b’,‘c’)，List(‘a’,‘b’,List(‘c’,‘d’))",
         "Item1:Integer [string, Float, List], Item2:Integer [string, Float, List],..."},
        {"SubList", "SubList", 126, all, itemList, "Constructor Sub List,eg: SubList(List(1,2,3,4),0,2)",
         "AList: List-Source List, AIndex: Integer-Index, ACount: Integer-Sum"},
        {"GetListItem", "GetListItem", 133, all, item, "Returns the index list items, such as GetListItem(List(a,b,c),0)",
         "AList: List-Source List, AIndex: Integer-Index"},
        {"SortList", "SortList", 140, all, itemList,
         "List sorting,such as SortList(List(1,2,3,4),False) equals List(4,3,2,1)", "AList: List，ASortFlag: Boolean"},
        {"AbsList", "AbsList", 147, {"I", "Int64", "UInt64", "F"}, itemList,
         "The absolute value of the list items as AbsList (List (-1, -2)) equals List (1, 2)",
         "AList: List-source list (integer list, float list)"},
        {"IsUniqueList", "IsUnique", 152, all, boolean,
         "The unique list value judgment function, such as IsUnique (List (1,1)) is equal to False", "AList: List-source"},
        {"RemoveListItem", "RemoveListItem", 159, {"B", "I", "F", "Int64", "UInt64", "D", "S"}, itemList,
         "Delete the list items, such RemoveListItem (List ('a', 'b', 'c'), 'a') is equal to List ('b', 'c')",
         "AList: List-source list, AItem: SomeType-list items"},
        {"DistinctList", "Distinct", 166, {"B", "F", "D", "I", "Int64", "UInt64", "S"}, itemList,
         "Construct a unique list of values??, such as Distinct (List (NULL, True, False, True), True) equals List "
         "(True, False)",
         "AList: List-source list"},
    };
    // The first of each pair is the type of a single item, the second the type of a list of such
    // items; the loop below unpacks them in that order. A letter without an entry would yield a
    // pair of zeros and so a wrong expected type, not an error.
    const QHash<QString, std::pair<unsigned char, unsigned char>> types = {
        {"I", {dt::Integer, dt::IntegerList}}, {"Int64", {dt::Int64, dt::Int64List}},
        {"UInt64", {dt::UInt64, dt::UInt64List}}, {"F", {dt::Float, dt::FloatList}},
        {"S", {dt::String, dt::StringList}},    {"B", {dt::Boolean, dt::BooleanList}},
        {"D", {dt::DateTime, dt::DateTimeList}},
    };
    std::vector<QByteArray> classNames; // the storage of the rows' class names
    // Seven families of seven overloads and the four of AbsList: 7 * 7 + 4 = 53, the same count
    // that is checked after the loop.
    classNames.reserve(53);
    std::vector<BuiltinMetadata> rows;
    for (const Family& f : families) {
        for (int k = 0; k < f.letters.size(); ++k) {
            // The word IsUniqueList with the letter Int64 gives CZANIsUniqueListInt64Func. The
            // bytes are kept in classNames because the rows store only pointers to them, which are
            // still read by expectMetadata after the loop.
            classNames.push_back(QStringLiteral("CZAN%1%2Func").arg(f.word, f.letters[k]).toLatin1());
            const auto [itemType, listType] = types.value(f.letters[k]);
            // For the letter I, GetListItem gives Integer, SortList gives IntegerList and IsUnique
            // gives Boolean.
            const unsigned char result = f.result == item ? itemType : f.result == itemList ? listType : dt::Boolean;
            rows.push_back({f.first + k, nullptr, f.name, "", ftFunction, 255, result, "List of functions", f.description,
                            f.proposal, classNames.back().constData()});
            // Positions count from 1 and the array from 0, so the first List overload, at position
            // 119, is entry 118.
            const ZANBuiltinFactory& entry = zanBuiltinFactories()[f.first + k - 1];
            EXPECT_STREQ(entry.className, classNames.back().constData());
            // For an entry without a factory only the class name is compared; otherwise an
            // instance is made to show that the factory produces a list function.
            if (entry.factory) {
                KoComPtr<CZANFunctionBase> made(entry.factory->createFunction());
                EXPECT_NE(dynamic_cast<CZANListCustomFunc*>(made.get()), nullptr) << entry.className;
            }
        }
    }
    // Catches a family or letter lost from the tables above, which would otherwise just leave
    // fewer rows to compare.
    EXPECT_EQ(rows.size(), 53u);
    expectMetadata(rows);
}

// Every list a body builds counts its items against the engine's limit first (the range's
// own message is the range operator's); constants and In over a range build no list.
TEST_F(ListFunctionsTest, NoBuiltListGrowsBeyondTheEnginesLimit)
{
    // The limits are reached through another interface of the same engine, so the query may come
    // back empty. The assertion then ends the test before the pointer is used.
    const KoComPtr<IZANEngineLimits> limits = KoComPtr<IZANEngine>(engine.get()).query<IZANEngineLimits>();
    ASSERT_TRUE(limits);
    // 16777216 items, checked first because the next step overwrites the default.
    EXPECT_EQ(limits->maxListItems(), int64_t(1) << 24);
    // Lowered to 4 so that lists of five items, short enough to write out, already exceed it.
    limits->setMaxListItems(4);
    // The count that matters is that of the list being built: SubList may take four items out of a
    // constant of six but not five, and List(1 To 4, 1) fails on 4 + 1 = 5. A limit of 4 still
    // allows exactly four. 5 In (1 To 100) succeeds because the test for membership does not turn
    // the range into 100 items.
    expectCases({
        // The largest range To builds, and one item more.
        {"List(1 To 4)", "IntegerList 1, 2, 3, 4"},
        {"List(1 To 4, 1)", "error: The list of 5 items is too large @-1"},
        {"1 To 5", "error: The range of 5 items is too large @-1"},
        {"SubList([1, 2, 3, 4, 5, 6], 1, 5)", "error: The list of 5 items is too large @-1"},
        {"SubList([1, 2, 3, 4, 5, 6], 1, 4)", "IntegerList 2, 3, 4, 5"},
        {"SortList([5, 4, 3, 2, 1], True)", "error: The list of 5 items is too large @-1"},
        {"AbsList([5, 4, 3, 2, 1])", "error: The list of 5 items is too large @-1"},
        {"Distinct(['a', 'b', 'c', 'd', 'e'])", "error: The list of 5 items is too large @-1"},
        {"RemoveListItem([1, 2, 3, 4, 5], 9)", "error: The list of 5 items is too large @-1"},
        {"[1, 2, 3, 4, 5, 6]", "IntegerList 1, 2, 3, 4, 5, 6"},
        {"5 In (1 To 100)", "Boolean True"},
    });
}

} // namespace
