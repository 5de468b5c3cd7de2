// The list functions through the parser: which member binds, each function's edge cases per
// item kind, null items, the ANSI-nulls setting, and evaluating one expression again.
#include "builtins/ZANBuiltinTable.h"
#include "builtins/functions/ZANListFunctions.h"

#include "../language/ParserTestSupport.h"

namespace {

namespace dt = ZANDataTypes;

struct Case {
    const char* text;
    const char* result;
    const char* bound; // class name of the root function; null when not checked
};

class ListFunctionsTest : public ParserTest {
protected:
    ListFunctionsTest()
    {
        variables.set("ints", dt::IntegerList, "3, 1, 2");
        variables.set("noInts", dt::IntegerList, nullptr);
        variables.set("noWords", dt::StringList, nullptr);
        variables.set("big", dt::Int64, "4294967296");
    }

    QString rootClass()
    {
        CZANCustomNode* root = parser->rootObj();
        CZANFuncNode* node = root ? root->funcNodeObj() : nullptr;
        return node && node->functionObj() ? node->functionObj()->className() : QStringLiteral("-");
    }

    void expectCases(std::initializer_list<Case> cases)
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text);
            EXPECT_EQ(run(QString::fromUtf8(c.text)), QString::fromUtf8(c.result));
            if (c.bound) {
                EXPECT_EQ(rootClass(), c.bound);
            }
        }
    }
};

TEST_F(ListFunctionsTest, ListJoinsItemsAndLists)
{
    expectCases({
        {"List(1, [2, 3], Null)", "IntegerList 1, 2, 3, NullInteger", "CZANListIFunc"},
        {"List([1, 2], [3])", "IntegerList 1, 2, 3", "CZANListIFunc"},
        {"List(NullInteger)", "IntegerList NullInteger", "CZANListIFunc"},
        {"List([1, NullInteger], 2)", "IntegerList 1, NullInteger, 2", "CZANListIFunc"},
        // A null list argument adds one null item, except in a String list, where it adds
        // nothing; a null text is a null item.
        {"List(noInts, 1)", "IntegerList NullInteger, 1", "CZANListIFunc"},
        {"List('a', NullString, ['b', Null])", "StringList 'a', '', 'b', ''", "CZANListSFunc"},
        {"List('a', noWords)", "StringList 'a'", "CZANListSFunc"},
        {"List(True, [False, Null])", "BooleanList True, False, NullBoolean", "CZANListBFunc"},
        {"List(\"2019-01-01\", [\"2019-01-02\"])", "DateTimeList \"2019-01-01\", \"2019-01-02\"", "CZANListDFunc"},
        // The lists of another kind are read through the getter of the member's kind.
        {"List(1.5, [2, 3])", "FloatList 1.5, 2, 3", "CZANListFFunc"},
        {"List()", "error: Function [List] parameter does not match @0", nullptr},
        {"List(1, 'a')", "error: Function [List] parameter does not match @0", nullptr},
        {"List([1], ['a'])", "error: Function [List] parameter does not match @0", nullptr},
    });
}

TEST_F(ListFunctionsTest, MixedArgumentsBindTheWidestMember)
{
    expectCases({
        {"List(1, 2)", "IntegerList 1, 2", "CZANListIFunc"},
        // An Integer widens to Float; the Float member comes before the DateTime one.
        {"List(1, 2.5)", "FloatList 1, 2.5", "CZANListFFunc"},
        {"List(1, \"2019-01-01\")", "FloatList 1, 43466", "CZANListFFunc"},
        // A 64-bit value binds the 64-bit member at its full width rather than narrowing.
        {"List(4294967296)", "Int64List 4294967296", "CZANListInt64Func"},
        {"List(1099511627776, 1)", "Int64List 1099511627776, 1", "CZANListInt64Func"},
        // An Integer list does not pass as an Int64 list.
        {"List(big, [5])", "FloatList 4294967296, 5", "CZANListFFunc"},
        {"List([4294967296], 1)", "Int64List 4294967296, 1", "CZANListInt64Func"},
        {"List(18446744073709551615, 9223372036854775808)", "UInt64List 18446744073709551615, 9223372036854775808",
         "CZANListUInt64Func"},
        {"SubList([4294967296, 1, 2], 1, 1)", "Int64List 1", "CZANSubListInt64Func"},
        {"GetListItem([4294967296, 7], 0)", "Int64 4294967296", "CZANGetListItemInt64Func"},
        {"SortList([4294967296, 1], True)", "Int64List 1, 4294967296", "CZANSortListInt64Func"},
        {"RemoveListItem([4294967296, 1], 4294967296)", "Int64List 1", "CZANRemoveListItemInt64Func"},
        {"Distinct([4294967296, 4294967296, 1])", "Int64List 4294967296, 1", "CZANDistinctListInt64Func"},
    });
}

TEST_F(ListFunctionsTest, SubListClampsItsRange)
{
    expectCases({
        {"SubList([1, 2, 3, 4], 0, 2)", "IntegerList 1, 2", "CZANSubListIFunc"},
        {"SubList([1, 2, 3, 4], -3, 2)", "IntegerList 1, 2", nullptr},
        {"SubList([1, 2, 3, 4], 2, -1)", "IntegerList 3, 4", nullptr},
        {"SubList([1, 2, 3, 4], 1, 100)", "IntegerList 2, 3, 4", nullptr},
        {"SubList([1, 2, 3, 4], 4, 1)", "IntegerList null", nullptr},
        {"SubList([1, 2, 3, 4], 1, 0)", "IntegerList null", nullptr},
        {"SubList([1.5, 2.5], 1, 1)", "FloatList 2.5", "CZANSubListFFunc"},
        {"SubList(['a', Null, 'b'], 0, 2)", "StringList 'a', ''", "CZANSubListSFunc"},
        {"SubList([True, False, Null], 1, 2)", "BooleanList False, NullBoolean", "CZANSubListBFunc"},
        {"SubList([\"2019-01-01\", \"2019-01-02\"], 1, 1)", "DateTimeList \"2019-01-02\"", "CZANSubListDFunc"},
        {"SubList([18446744073709551615, 1], 0, 1)", "UInt64List 18446744073709551615", "CZANSubListUInt64Func"},
        {"SubList([18446744073709551615, 1], -1, 18446744073709551615)", "UInt64List 18446744073709551615, 1",
         "CZANSubListUInt64Func"},
        // The 64-bit members take their index and count at full width: beyond the end is
        // beyond the end, not its low 32 bits.
        {"SubList([4294967296, 1, 2], 4294967297, 1)", "Int64List null", "CZANSubListInt64Func"},
        {"SubList([4294967296, 1, 2], -4294967296, 4294967296)", "Int64List 4294967296, 1, 2", nullptr},
    });
}

TEST_F(ListFunctionsTest, GetListItemReadsOneItemOrRaises)
{
    expectCases({
        {"GetListItem([5, 6], 1)", "Integer 6", "CZANGetListItemIFunc"},
        {"GetListItem([5, Null], 1)", "Integer null", nullptr},
        {"GetListItem([5, 6], 2)", "error: List of index values ??[2] invalid @-1", nullptr},
        {"GetListItem([5, 6], -1)", "error: List of index values ??[-1] invalid @-1", nullptr},
        {"GetListItem(noInts, 0)", "error: List of index values ??[0] invalid @-1", nullptr},
        {"GetListItem([1.5, 2.5], 0)", "Float 1.5", "CZANGetListItemFFunc"},
        {"GetListItem(['a', Null], 0)", "String a", "CZANGetListItemSFunc"},
        // A null text item reads as the empty text, which is null with ANSI nulls off.
        {"GetListItem(['a', Null], 1)", "String null", nullptr},
        {"GetListItem([True, False], 1)", "Boolean False", "CZANGetListItemBFunc"},
        {"GetListItem([True, Null], 1)", "Boolean null", nullptr},
        {"GetListItem([\"2019-01-01 12:00\"], 0)", "DateTime 2019-01-01 12:00:00", "CZANGetListItemDFunc"},
        // The UInt64 overload takes signed indices too, rather than leaving the list to the
        // Float overload.
        {"GetListItem([18446744073709551615], 0)", "UInt64 18446744073709551615", "CZANGetListItemUInt64Func"},
        {"GetListItem([18446744073709551615], -1)", "error: List of index values ??[-1] invalid @-1", nullptr},
        {"GetListItem([1, 18446744073709551615], 18446744073709551615)",
         "error: List of index values ??[18446744073709551615] invalid @-1", "CZANGetListItemUInt64Func"},
        // The 64-bit members read the index at full width.
        {"GetListItem([4294967296, 7], 4294967296)", "error: List of index values ??[4294967296] invalid @-1",
         "CZANGetListItemInt64Func"},
        {"GetListItem([4294967296, 7], -1)", "error: List of index values ??[-1] invalid @-1", nullptr},
    });
}

TEST_F(ListFunctionsTest, SortListOrdersACopyWithNullsAtTheLowEnd)
{
    expectCases({
        {"SortList([3, Null, 1], True)", "IntegerList NullInteger, 1, 3", "CZANSortListIFunc"},
        {"SortList([3, Null, 1], False)", "IntegerList 3, 1, NullInteger", nullptr},
        {"SortList(ints, True)", "IntegerList 1, 2, 3", nullptr},
        {"SortList([2.5, Null, -1], True)", "FloatList NullFloat, -1, 2.5", "CZANSortListFFunc"},
        {"SortList(['b', 'B', Null, 'a'], True)", "StringList '', 'B', 'a', 'b'", "CZANSortListSFunc"},
        {"SortList([True, Null, False], False)", "BooleanList True, False, NullBoolean", "CZANSortListBFunc"},
        {"SortList([\"2019-01-02\", \"2019-01-01\"], True)", "DateTimeList \"2019-01-01\", \"2019-01-02\"",
         "CZANSortListDFunc"},
        {"SortList([18446744073709551615, 1, 9223372036854775808], True)",
         "UInt64List 1, 9223372036854775808, 18446744073709551615", "CZANSortListUInt64Func"},
        {"SortList(noInts, True)", "IntegerList null", nullptr},
    });
    // The variable's own list keeps its order.
    EXPECT_EQ(run("ints"), "IntegerList 3, 1, 2");
}

TEST_F(ListFunctionsTest, AbsListWrapsAtTheSmallestValue)
{
    expectCases({
        {"AbsList([-1, Null, -2])", "IntegerList 1, NullInteger, 2", "CZANAbsListIFunc"},
        {"AbsList([-2147483648, 5])", "IntegerList -2147483648, 5", nullptr},
        {"AbsList([-9223372036854775808, -3, 4294967296])", "Int64List -9223372036854775808, 3, 4294967296",
         "CZANAbsListInt64Func"},
        {"AbsList([18446744073709551615, 1])", "UInt64List 18446744073709551615, 1", "CZANAbsListUInt64Func"},
        {"AbsList([-1.5, Null, 2])", "FloatList 1.5, NullFloat, 2", "CZANAbsListFFunc"},
        {"AbsList(['a'])", "error: Function [AbsList] parameter does not match @0", nullptr},
    });
}

TEST_F(ListFunctionsTest, IsUniqueLooksForDuplicatesByKind)
{
    expectCases({
        {"IsUnique([1, 1])", "Boolean False", "CZANIsUniqueListIFunc"},
        {"IsUnique([3, 1, 2, 1])", "Boolean False", nullptr},
        {"IsUnique([3, 1, 2])", "Boolean True", nullptr},
        {"IsUnique([1, Null, Null])", "Boolean True", nullptr},
        {"IsUnique(noInts)", "Boolean True", nullptr},
        {"IsUnique([7])", "Boolean True", nullptr},
        // Floats within 1e-12 are the same value.
        {"IsUnique([1.0, 1.0000000000001])", "Boolean False", "CZANIsUniqueListFFunc"},
        {"IsUnique([1.0, 1.000000001])", "Boolean True", nullptr},
        // Distinct 64-bit integers stay distinct beyond the precision of a double.
        {"IsUnique([9223372036854775807, 9223372036854775806])", "Boolean True", "CZANIsUniqueListInt64Func"},
        {"IsUnique([-9223372036854775808, 4294967296, -9223372036854775808])", "Boolean False", nullptr},
        {"IsUnique([18446744073709551615, 18446744073709551614])", "Boolean True", "CZANIsUniqueListUInt64Func"},
        {"IsUnique([18446744073709551615, 1, 18446744073709551615])", "Boolean False", nullptr},
        // Text ignores case.
        {"IsUnique(['a', 'A'])", "Boolean False", "CZANIsUniqueListSFunc"},
        {"IsUnique(['a', 'b', Null, Null])", "Boolean True", nullptr},
        {"IsUnique([True, False, True])", "Boolean False", "CZANIsUniqueListBFunc"},
        {"IsUnique([True, False, Null])", "Boolean True", nullptr},
        {"IsUnique([True, Null, True])", "Boolean False", nullptr},
        {"IsUnique([\"2019-01-01\", \"2019-01-01 00:00:00\"])", "Boolean False", "CZANIsUniqueListDFunc"},
    });
}

TEST_F(ListFunctionsTest, RemoveListItemDropsEqualItemsAndKeepsNullItems)
{
    expectCases({
        {"RemoveListItem(['a', 'b', 'c'], 'a')", "StringList 'b', 'c'", "CZANRemoveListItemSFunc"},
        {"RemoveListItem(['a', 'A', 'b'], ['a'])", "StringList 'A', 'b'", nullptr},
        {"RemoveListItem(['a', Null], 'b')", "StringList 'a', ''", nullptr},
        {"RemoveListItem(['a', Null], NullString)", "StringList 'a'", nullptr},
        {"RemoveListItem([1, 2, 1], 1)", "IntegerList 2", "CZANRemoveListItemIFunc"},
        {"RemoveListItem([1], 1)", "IntegerList null", nullptr},
        {"RemoveListItem([1, 2, 3], [1, 3])", "IntegerList 2", nullptr},
        // A null item stays a null item unless a null is what is removed; a null is not 0.
        {"RemoveListItem([1, Null, 2], 2)", "IntegerList 1, NullInteger", nullptr},
        {"RemoveListItem([1, Null, 0], Null)", "IntegerList 1, 0", nullptr},
        {"RemoveListItem([1, Null, 0], [Null, 2])", "IntegerList 1, 0", nullptr},
        {"RemoveListItem([1, Null, 0], [0, 2])", "IntegerList 1, NullInteger", nullptr},
        {"RemoveListItem([1, Null, 2], noInts)", "IntegerList 1, NullInteger, 2", nullptr},
        // A scalar Float removes items within 1e-12; a list removes items of the same text.
        {"RemoveListItem([0.1, 0.30000000000000004, 0.3], 0.3)", "FloatList 0.1", "CZANRemoveListItemFFunc"},
        {"RemoveListItem([0.1, 0.30000000000000004, 0.3], [0.3])", "FloatList 0.1, 0.30000000000000004", nullptr},
        {"RemoveListItem([1.5, 2.0, Null], [2])", "FloatList 1.5, NullFloat", nullptr},
        {"RemoveListItem([True, False, Null, True], True)", "BooleanList False, NullBoolean", "CZANRemoveListItemBFunc"},
        {"RemoveListItem([True, False, Null], [False, Null])", "BooleanList True", nullptr},
        {"RemoveListItem([\"2019-01-01\", \"2019-01-02\"], \"2019-01-01\")", "DateTimeList \"2019-01-02\"",
         "CZANRemoveListItemDFunc"},
        {"RemoveListItem([18446744073709551615, 1], [18446744073709551615])", "UInt64List 1",
         "CZANRemoveListItemUInt64Func"},
        {"RemoveListItem([1, 2], 'a')", "error: Function [RemoveListItem] parameter does not match @0", nullptr},
    });
}

TEST_F(ListFunctionsTest, DistinctKeepsTheFirstOfEachValue)
{
    expectCases({
        {"Distinct([1, 1, Null, 2, Null], False)", "IntegerList 1, NullInteger, 2", "CZANDistinctListIFunc"},
        {"Distinct([1, 1, Null, 2, Null], True)", "IntegerList 1, 2", "CZANDistinctListIFunc"},
        {"Distinct([1, 1, Null, 2, Null])", "IntegerList 1, 2", "CZANDistinctListIFunc"},
        {"Distinct([Null, True, False, True], True)", "BooleanList True, False", "CZANDistinctListBFunc"},
        {"Distinct([Null, True, False, True], False)", "BooleanList NullBoolean, True, False", nullptr},
        {"Distinct(['a', 'A', 'a', Null])", "StringList 'a', 'A'", "CZANDistinctListSFunc"},
        // Floats are the same when their texts are.
        {"Distinct([0.1, 0.30000000000000004, 0.3, 0.3])", "FloatList 0.1, 0.30000000000000004, 0.3",
         "CZANDistinctListFFunc"},
        {"Distinct([\"2019-01-01\", \"2019-01-01 00:00:00\", \"2019-01-02\"])",
         "DateTimeList \"2019-01-01\", \"2019-01-02\"", "CZANDistinctListDFunc"},
        {"Distinct([18446744073709551615, 18446744073709551615])", "UInt64List 18446744073709551615",
         "CZANDistinctListUInt64Func"},
        {"Distinct(noInts)", "IntegerList null", nullptr},
        {"Distinct([1, 2], 1)", "error: Function [Distinct] parameter does not match @0", nullptr},
        {"Distinct([1, 2], True, True)", "error: Function [Distinct] parameter does not match @0", nullptr},
    });
}

TEST_F(ListFunctionsTest, AnsiNullsMakeNullArgumentsGiveNullExceptForList)
{
    engine->setAnsiNulls(true);
    expectCases({
        {"List(1, Null)", "IntegerList 1, NullInteger", "CZANListIFunc"},
        {"SortList([3, 1], NullBoolean)", "IntegerList null", nullptr},
        {"GetListItem([5, 6], NullInteger)", "Integer null", nullptr},
        {"Distinct([1, 1], NullBoolean)", "IntegerList null", nullptr},
        {"RemoveListItem([1, 2], NullInteger)", "IntegerList null", nullptr},
        {"IsUnique([1, Null, Null])", "Boolean True", nullptr},
    });
}

TEST_F(ListFunctionsTest, EvaluatingAgainRebuildsTheResult)
{
    // ints takes these values in turn; the same value twice must give the same result.
    const char* const values[] = {"3, 1, 2", "3, 1, 2", "-1, -1", nullptr};
    struct Again {
        const char* text;
        QStringList results;
    };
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
        SCOPED_TRACE(c.text);
        parser->setExpression(QString::fromLatin1(c.text), &variables, nullptr, nullptr, nullptr, nullptr);
        parser->setOnQueryVarValue(&variables);
        QStringList results;
        for (const char* value : values) {
            variables.set("ints", dt::IntegerList, value);
            try {
                parser->evaluate(nullptr, nullptr, nullptr);
                KoComPtr<IZANData> result(parser->result(), true);
                results << describe(result);
            } catch (const KOLException& e) {
                results << QStringLiteral("error: %1 @%2").arg(e.message).arg(e.code);
            }
        }
        EXPECT_EQ(results, c.results);
    }
}

} // namespace

namespace {

TEST(ListFunctionsMetadataTest, BuiltinTableHoldsTheOverloadsInOrder)
{
    enum Result { itemList, item, boolean };
    struct Family {
        const char* word;
        const char* name;
        int first; // 1-based position of the first overload
        QStringList letters;
        Result result;
        const char* description;
        const char* proposal;
    };
    const QStringList all = {"I", "Int64", "UInt64", "F", "S", "B", "D"};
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
    const QHash<QString, std::pair<unsigned char, unsigned char>> types = {
        {"I", {dt::Integer, dt::IntegerList}}, {"Int64", {dt::Int64, dt::Int64List}},
        {"UInt64", {dt::UInt64, dt::UInt64List}}, {"F", {dt::Float, dt::FloatList}},
        {"S", {dt::String, dt::StringList}},    {"B", {dt::Boolean, dt::BooleanList}},
        {"D", {dt::DateTime, dt::DateTimeList}},
    };
    const ZANBuiltinFactoryTable& table = zanBuiltinFactories();
    for (const Family& f : families) {
        for (int k = 0; k < f.letters.size(); ++k) {
            const QString className = QStringLiteral("CZAN%1%2Func").arg(f.word, f.letters[k]);
            SCOPED_TRACE(className.toStdString());
            const ZANBuiltinFactory& entry = table[f.first + k - 1];
            ASSERT_TRUE(entry.factory);
            EXPECT_EQ(QLatin1String(entry.className), className);
            KoComPtr<CZANFunctionBase> made(entry.factory->createFunction());
            auto* function = dynamic_cast<CZANCustomFunction*>(made.get());
            ASSERT_NE(dynamic_cast<CZANListCustomFunc*>(made.get()), nullptr);
            EXPECT_EQ(function->className(), className);
            EXPECT_EQ(function->name(), f.name);
            EXPECT_EQ(function->catalog(), "List of functions");
            EXPECT_EQ(function->description(), QString::fromUtf8(f.description));
            EXPECT_EQ(function->paramProposal(), QString::fromUtf8(f.proposal));
            EXPECT_EQ(function->funcType(), ftFunction);
            EXPECT_EQ(function->priority(), 255);
            const auto [itemType, listType] = types.value(f.letters[k]);
            EXPECT_EQ(function->resultDataType(), f.result == item ? itemType : f.result == itemList ? listType : dt::Boolean);
        }
    }
}

TEST(ListFunctionsMetadataTest, NoBuiltListGrowsBeyondTheCap)
{
    EXPECT_NO_THROW(zanCheckListSize(zanMaxListItems));
    try {
        zanCheckListSize(zanMaxListItems + 1);
        ADD_FAILURE() << "no error";
    } catch (const KOLException& e) {
        EXPECT_EQ(e.message, "The list of 16777217 items is too large");
    }
}

} // namespace
