// In and Is end to end through the parser, and their places in the built-in list.
#include "builtins/operators/ZANMembershipOperators.h"

#include "BuiltinTestSupport.h"

#include <zan/ZANCustomListData.h>

#include <typeinfo>

namespace {

namespace dt = ZANDataTypes;

// An expression and the text that run() must return for it. The text is either the result's type
// and value, as in "Boolean True", or "error: " with the message and, after the @, a position.
struct Case {
    const char* text;
    const char* expected;
};

// Expressions in these tests refer to the variables set in the constructor. Changing the value of
// one, Amount's 0 or Big's 3000000000 for instance, changes what many of the case tables mean.
class MembershipTest : public ParserTest {
protected:
    MembershipTest()
    {
        // One row of the variable table. Type is one of the dt constants, and text is the value in
        // the form that variables.set() reads.
        struct Variable {
            const char* name;
            unsigned char type;
            const char* text; // null: a null value
        };
        // Types mostly come in pairs, one variable with a value and one null. Amount is 0 on
        // purpose: comparing it with NullCount shows whether a null Integer is being mistaken for
        // 0.
        const Variable all[] = {
            {"NullInts", dt::IntegerList, nullptr},
            {"Ints", dt::IntegerList, "1, NullInteger, 3"},
            {"Names", dt::StringList, "'Ann', 'Bob'"},
            {"Flags", dt::BooleanList, "True"},
            {"Flag", dt::Boolean, "True"},
            {"NullFlag", dt::Boolean, nullptr},
            {"Big", dt::Int64, "3000000000"},
            {"NullBig", dt::Int64, nullptr},
            {"Word", dt::String, "abc"},
            {"NullWord", dt::String, nullptr},
            {"Day", dt::DateTime, "2019-01-02"},
            {"NullDay", dt::DateTime, nullptr},
            {"Ratio", dt::Float, "0.5"},
            {"NullRatio", dt::Float, nullptr},
            {"Amount", dt::Integer, "0"},
            {"NullCount", dt::Integer, nullptr},
        };
        for (const Variable& v : all)
            variables.set(v.name, v.type, v.text);
    }

    // Runs the cases in order on the one parser. The expression is streamed into the failure
    // message, since the line number would be the same for every row.
    void expectAll(std::initializer_list<Case> cases)
    {
        for (const Case& c : cases)
            EXPECT_EQ(run(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
    }

    // Runs check with ANSI nulls off, then on.
    template <class Check>
    void inBothAnsiModes(Check check)
    {
        // The loop ends with ANSI nulls on and nothing switches it back, so whatever a test runs
        // after this helper runs with the setting on.
        for (bool ansiNulls : {false, true}) {
            // Names the mode in failures raised inside check, which would otherwise look the same
            // in both passes.
            SCOPED_TRACE(ansiNulls ? "ANSI nulls on" : "ANSI nulls off");
            engine->setAnsiNulls(ansiNulls);
            check();
        }
    }

    // The class of the operator at the root of text's bound tree; null when it does not bind.
    const std::type_info* boundClass(const char* text)
    {
        // Setting the expression is enough to choose the overload, so nothing is evaluated. An
        // expression that fits no overload raises, and that becomes the null answer.
        try {
            parser->setExpression(QString::fromUtf8(text), &variables, nullptr, nullptr, nullptr, nullptr);
        } catch (const KOLException&) {
            return nullptr;
        }
        // A root that is not a binary operator also ends as null, so a null answer alone does not
        // prove that binding failed.
        auto* node = dynamic_cast<CZANBinaryOperatorNode*>(parser->rootObj());
        CZANFunctionBase* op = node ? node->operatorObj() : nullptr;
        // The typeid of the dereferenced pointer gives the operator's dynamic class, not
        // CZANFunctionBase. It needs a non-null op, hence the test. Type information has static
        // lifetime, so the pointer stays valid after the parser takes another expression.
        return op ? &typeid(*op) : nullptr;
    }
};

TEST_F(MembershipTest, InFindsAnItemOfEveryListType)
{
    // The unsigned rows guard against wrapping: -1 converted to 64 unsigned bits would be
    // 18446744073709551615 and would be found. The rows that mix 1 with a wide item check that a
    // small left operand is still found in a list of a wider type.
    expectAll({
        {"True In [False, True]", "Boolean True"},
        // A negative number is in no unsigned list.
        {"-1 In [18446744073709551615]", "Boolean False"},
        {"-1.0 In [18446744073709551615]", "Boolean False"},
        {"5 In [5, 18446744073709551615]", "Boolean True"},
        {"True In [False]", "Boolean False"},
        {"Flag In Flags", "Boolean True"},
        {"\"2019-01-02\" In [\"2019-01-01\", \"2019-01-02\"]", "Boolean True"},
        {"\"2019-01-02 00:00:01\" In [\"2019-01-02\"]", "Boolean False"},
        {"Day In [\"2019-01-02\"]", "Boolean True"},
        {"1.5 In [0.5, 1.5]", "Boolean True"},
        {"1.5 In [1.25, 1.75]", "Boolean False"},
        {"2 In [1.5, 2.0]", "Boolean True"},
        {"3 In [1, 2, 3]", "Boolean True"},
        {"4 In [1, 2, 3]", "Boolean False"},
        {"3000000000 In [1, 3000000000]", "Boolean True"},
        {"3000000001 In [1, 3000000000]", "Boolean False"},
        {"1 In [1, 3000000000]", "Boolean True"},
        {"18446744073709551615 In [1, 18446744073709551615]", "Boolean True"},
        {"1 In [1, 18446744073709551615]", "Boolean True"},
        {"2 In [1, 18446744073709551615]", "Boolean False"},
        // Strings are found ignoring case, whole items only.
        {"'ANN' In Names", "Boolean True"},
        {"Word In ['x', 'ABC']", "Boolean True"},
        {"'An' In Names", "Boolean False"},
        {"1 In []", "Boolean False"},
    });
}

// Checks which class the parser picks, which the answers alone cannot show, since several
// overloads could return the same Boolean.
TEST_F(MembershipTest, EachOperandTypeBindsItsOverload)
{
    struct Binding {
        const char* text;
        // Null means that the expression must not bind at all.
        const std::type_info* bound;
    };
    const Binding cases[] = {
        {"True In [True]", &typeid(CZANInBOperator)},
        {"\"2019-01-02\" In [\"2019-01-02\"]", &typeid(CZANInDOperator)},
        {"1.5 In [1.5]", &typeid(CZANInFOperator)},
        {"1 In [1]", &typeid(CZANInIOperator)},
        {"3000000000 In [3000000000]", &typeid(CZANInInt64Operator)},
        {"18446744073709551615 In [18446744073709551615]", &typeid(CZANInUInt64Operator)},
        {"'a' In ['a']", &typeid(CZANInSOperator)},
        // The 64-bit rules take only their own item type and Integer: never a Null or a Float.
        {"Big In [3000000000]", &typeid(CZANInInt64Operator)},
        {"'a' In [1]", nullptr},
        {"[1] In [1]", nullptr},
        {"1 In 2", nullptr},
    };
    for (const Binding& c : cases) {
        const std::type_info* bound = boundClass(c.text);
        // The pointer comparison covers the rows where both are null. Otherwise the objects are
        // compared by value, because one type may have type information at more than one address
        // when shared libraries are involved.
        EXPECT_TRUE(bound == c.bound || (bound && c.bound && *bound == *c.bound))
            << c.text << ": " << (bound ? bound->name() : "<unbound>");
    }
    // The failed binding is reported at the operator: In starts at offset 4 of the text, after the
    // three characters of 'a' and a blank.
    EXPECT_EQ(run("'a' In [1]"), "error: Function [In] parameter does not match @4");
}

// A null on the left is looked up like a value: it is found if the list holds a null item. The
// ANSI setting, which could make comparisons with null behave differently, must not change that.
TEST_F(MembershipTest, NullLeftOperandAsksForANullItemInBothAnsiModes)
{
    inBothAnsiModes([&] {
        // NullCount and Amount against [0] belong together. Both would read as 0 if nullness were
        // lost, yet the first must be False and the second True.
        expectAll({
            {"NullCount In Ints", "Boolean True"},
            {"NullInteger In [1, NullInteger]", "Boolean True"},
            {"NullInteger In [1, 2]", "Boolean False"},
            {"Null In [1, NullInteger]", "Boolean True"},
            {"NullBoolean In [True, NullBoolean]", "Boolean True"},
            {"NullFlag In Flags", "Boolean False"},
            {"NullBig In [1, 3000000000, NullInt64]", "Boolean True"},
            {"NullRatio In [0.5, NullFloat]", "Boolean True"},
            {"NullDay In [\"2019-01-02\", NullDateTime]", "Boolean True"},
            // A null item of a string list is an empty text, which is never found.
            {"NullWord In ['a', NullString]", "Boolean False"},
            {"NullInteger In []", "Boolean False"},
            // The null left operand is not read as 0.
            {"NullCount In [0]", "Boolean False"},
            {"Amount In [0]", "Boolean True"},
        });
    });
}

// Separates a null list from a list with a null item. NullInts has no items, so even NullInteger
// is not in it, while Ints is an ordinary list that happens to contain a null.
TEST_F(MembershipTest, NullOnTheRightHoldsNothing)
{
    inBothAnsiModes([&] {
        expectAll({
            // A null list: nothing is found, not even a null item.
            {"3 In NullInts", "Boolean False"},
            {"NullInteger In NullInts", "Boolean False"},
            {"3 In Ints", "Boolean True"},
            // The untyped Null is no list at all.
            {"1 In Null", "Boolean False"},
            {"'a' In Null", "Boolean False"},
            {"NullInteger In Null", "Boolean False"},
            {"Null In Null", "Boolean False"},
        });
    });
}

// In over a range answers by arithmetic what it answers for the range's items (made when the
// range is IIF's operand), in both ANSI-nulls modes, and makes no list: the range's node keeps
// no items, and a range beyond the list limit is no error.
TEST_F(MembershipTest, InARangeAnswersAsItsItemsWithoutMakingThem)
{
    // Left operands chosen for the edges: both ends of Integer, fractions on either side of a
    // whole number, typed nulls, the untyped Null, and a date. With the nine ranges they give 162
    // pairs in each mode.
    const char* lefts[] = {"5", "1", "3", "0", "-2", "2147483647", "-2147483648", "NullInteger", "Amount", "NullCount",
                           "2.5", "2.6", "-1.5", "Ratio", "NullRatio", "Day", "NullDay", "Null"};
    // Among the ranges are an empty one (3 To 1), one of a single item, two that touch the ends of
    // Integer, and two whose lower bound is a variable. NullCount To 1 starts at a null, which a
    // range reads as 0. The last range is wide enough to hold the day number of Day.
    const char* ranges[] = {"1 To 3", "-2 To 5", "3 To 1", "2 To 2", "2147483640 To 2147483647",
                            "-2147483648 To -2147483647", "Amount To 4", "NullCount To 1", "43000 To 44000"};
    inBothAnsiModes([&] {
        for (const char* left : lefts) {
            for (const char* range : ranges) {
                // Wrapping the range in IIF forces a real list, and its answer becomes the
                // expected value. No result is written by hand, so the test compares two ways of
                // evaluating and does not say which answers are right.
                const QString made =
                    run(QStringLiteral("%1 In IIF(True, %2, [0])").arg(QLatin1String(left), QLatin1String(range)));
                EXPECT_EQ(run(QStringLiteral("%1 In (%2)").arg(QLatin1String(left), QLatin1String(range))), made)
                    << left << " In " << range;
            }
        }
    });
    // Two thousand million items could not be listed, so an answer instead of an error shows that
    // the bounds alone were used.
    EXPECT_EQ(run("5 In (1 To 2000000000)"), "Boolean True");
    // The tree is still the one from the run just above; another run() before this point would
    // replace it.
    auto* in = dynamic_cast<CZANBinaryOperatorNode*>(parser->rootObj());
    ASSERT_NE(in, nullptr);
    const KoComPtr<IZANListData> items = KoComPtr<IZANData>(in->rightChildObj()->dataObj()).query<IZANListData>();
    ASSERT_TRUE(items);
    // Zero items after a successful evaluation shows that the range was answered without filling
    // its list.
    EXPECT_EQ(items->count(), 0);
    // The bounds are read as the range reads them.
    expectAll({
        {"1 In (3000000000 To 5)", "error: The results overflow @-1"},
        {"1 In (Big To 1)", "error: The results overflow @-1"},
        {"-8 In ((Big - 3000000010) To 0)", "Boolean True"},
    });
}

// In a constant list long enough for the membership index, In answers as in the same items
// made anew at each evaluation; a host's change of the constant's items through the interface
// is seen at the next evaluation.
TEST_F(MembershipTest, InAConstantListAnswersAsTheItemsMadeAnew)
{
    // Joins count texts, made by putting 0, 1, 2 and so on into pattern, and then the extra item
    // more. With "%1", 40 and "-5" the result is 0, 1, ... 39, -5, which is 41 items.
    const auto items = [](const char* pattern, int count, const char* more) {
        QStringList texts;
        for (int i = 0; i < count; ++i)
            texts << QString::fromLatin1(pattern).arg(i);
        // The extra item comes last and breaks the pattern: a null, an empty text or a number
        // outside the run.
        texts << QString::fromLatin1(more);
        return texts.join(QStringLiteral(", "));
    };
    struct Lists {
        QString items;
        // Left operands tried against items, a mixture of present, absent and null ones.
        std::vector<const char*> lefts;
    };
    // One list or more for Integer, Float, String, Int64 and DateTime items. Each has 41 items;
    // shortening them could leave the index out of use, and the test would then compare two plain
    // searches.
    const Lists lists[] = {
        {items("%1", 40, "NullInteger"), {"7", "39", "40", "-1", "NullInteger", "Amount", "NullCount", "7.4", "Ratio", "Null"}},
        {items("%1", 40, "-5"), {"-5", "NullInteger", "Null"}},
        {items("%1.5", 40, "NullFloat"), {"7.5", "7", "0.5", "NullRatio", "Ratio", "-0.5"}},
        {items("'w%1'", 40, "''"), {"'W7'", "'w40'", "''", "NullWord", "Word"}},
        {items("3000000000%1", 40, "NullInt64"), {"30000000007", "Big", "NullBig", "7"}},
        {items("\"2019-01-02 00:00:%1\"", 40, "\"\""), {"\"2019-01-02 00:00:07\"", "Day", "NullDay"}},
    };
    inBothAnsiModes([&] {
        for (const Lists& list : lists) {
            for (const char* left : list.lefts) {
                // List(...) makes its items again at every evaluation, so its answer comes from a
                // list that is not constant and serves as the reference for the bare constant
                // list.
                const QString made = run(QStringLiteral("%1 In List([%2])").arg(QLatin1String(left), list.items));
                EXPECT_EQ(run(QStringLiteral("%1 In [%2]").arg(QLatin1String(left), list.items)), made) << left;
            }
        }
    });
    // The constant holds 0 to 39 and 41, so 40 is missing until the test adds it.
    parser->setExpression(QStringLiteral("40 In [%1]").arg(items("%1", 40, "41")), &variables, nullptr, nullptr,
                          nullptr, nullptr);
    // Evaluates the same tree again without setting the expression. Calling run() instead would
    // parse a new constant and lose both the change to its items and anything remembered about
    // them.
    const auto evaluated = [&] {
        parser->evaluate(nullptr, nullptr, nullptr);
        return KoComPtr<IZANData>(parser->result(), true)->asBoolean();
    };
    // Evaluated twice before any change, so that the later answers are compared with a constant
    // that has already been searched.
    EXPECT_FALSE(evaluated());
    EXPECT_FALSE(evaluated());
    auto* in = dynamic_cast<CZANBinaryOperatorNode*>(parser->rootObj());
    ASSERT_NE(in, nullptr);
    const KoComPtr<IZANListData> constant = KoComPtr<IZANData>(in->rightChildObj()->dataObj()).query<IZANListData>();
    // Adds the missing item directly to the constant's own list, behind the operator's back. An
    // answer kept from the earlier evaluations would still be False.
    constant->add(QVariant(40));
    EXPECT_TRUE(evaluated());
    // Removes the item at the end, the 40 just added. The answer must go back to False, so both
    // growing and shrinking the list have to be noticed.
    dynamic_cast<CZANCustomListData*>(constant.get())->Delete(constant->count() - 1);
    EXPECT_FALSE(evaluated());
}

TEST_F(MembershipTest, IsTellsNullFromNotNullForEveryType)
{
    struct Operand {
        const char* value;
        const char* null;
    };
    // Each pair has a value and a null of a like kind. Some values are close to null without being
    // so: Amount is 0, and Ints contains a null item. The empty list [] does count as null.
    const Operand operands[] = {
        {"Amount", "NullCount"},  {"Big", "NullBig"}, {"Ratio", "NullRatio"}, {"Word", "NullWord"},
        {"Flag", "NullFlag"},    {"Day", "NullDay"}, {"Ints", "NullInts"},   {"'x'", "NullString"},
        {"1 + 1", "NullInteger"}, {"[1]", "[]"},
    };
    inBothAnsiModes([&] {
        for (const Operand& o : operands) {
            const QString value = QString::fromUtf8(o.value);
            const QString null = QString::fromUtf8(o.null);
            // The four checks make sure that Is Null and Is Not Null are exact opposites for both
            // operands, so neither can return a fixed answer unnoticed.
            EXPECT_EQ(run(value + " Is Null"), "Boolean False") << o.value;
            EXPECT_EQ(run(null + " Is Null"), "Boolean True") << o.null;
            EXPECT_EQ(run(value + " Is Not Null"), "Boolean True") << o.value;
            EXPECT_EQ(run(null + " Is Not Null"), "Boolean False") << o.null;
        }
    });
    // Covers the untyped Null on the left and the keywords in upper and lower case. These run
    // once, with ANSI nulls still on from the loop above.
    expectAll({
        {"Null Is Null", "Boolean True"},
        {"Null Is Not Null", "Boolean False"},
        {"NullCount IS NOT NULL", "Boolean False"},
        {"Amount is not null", "Boolean True"},
    });
}

TEST_F(MembershipTest, IsTakesOnlyNullOrNotNullOnTheRight)
{
    // What counts is how the right side is written, not its value: NullCount is null when
    // evaluated and is still refused. The position 7 is where Is starts, after "Amount" and a
    // blank.
    expectAll({
        {"Amount Is 5", "error: Function [Is] parameter does not match @7"},
        {"Amount Is NullCount", "error: Function [Is] parameter does not match @7"},
        {"Amount Is Not True", "error: Function [Is] parameter does not match @7"},
        {"Amount Is -Null", "error: Function [Is] parameter does not match @7"},
    });
}

TEST_F(MembershipTest, BuiltInRowsCreateTheirClasses)
{
    const char* in = "Determine whether the elements in the collection";
    const char* compare = "Compare operator";
    constexpr ZANFuncType bin = ftBinaryOperator;
    // The first field is the 1-based position in the built-in list. Inserting a built-in before
    // these rows shifts the numbers and means updating them.
    const std::vector<BuiltinMetadata> rows = {
        {69, &typeid(CZANInBOperator), "In", "", bin, 10, dt::Boolean, compare, in},
        {70, &typeid(CZANInDOperator), "In", "", bin, 10, dt::Boolean, compare, in},
        {71, &typeid(CZANInFOperator), "In", "", bin, 10, dt::Boolean, compare, in},
        {72, &typeid(CZANInIOperator), "In", "", bin, 10, dt::Boolean, compare, in},
        {73, &typeid(CZANInInt64Operator), "In", "", bin, 10, dt::Boolean, compare, in},
        {74, &typeid(CZANInUInt64Operator), "In", "", bin, 10, dt::Boolean, compare, in},
        {75, &typeid(CZANInSOperator), "In", "", bin, 10, dt::Boolean, compare, in},
        {76, &typeid(CZANIsOperator), "Is", "", bin, 10, dt::Boolean, compare, "StrToFloat Function"},
    };
    expectMetadata(rows);
    // Whatever the center's setting, In and Is see their null operands; neither sets a class name.
    engine->setAnsiNulls(true);
    for (const BuiltinMetadata& r : rows) {
        // Positions count from 1 and the factory table from 0, hence the subtraction. The operator
        // is created directly from its factory, without the parser.
        KoComPtr<CZANFunctionBase> op(zanBuiltinFactories()[r.position - 1].factory->createFunction());
        op->setDataTypeCenterObj(engine->dataTypeCenterObj());
        EXPECT_TRUE(op->className().isEmpty());
        EXPECT_FALSE(op->checkAnsiNulls()) << r.position;
    }
}

} // namespace
