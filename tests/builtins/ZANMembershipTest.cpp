// In and Is end to end through the parser, and their places in the built-in list.
#include "builtins/operators/ZANMembershipOperators.h"

#include "BuiltinTestSupport.h"

#include <typeinfo>

namespace {

namespace dt = ZANDataTypes;

// One expression and the outcome that run() must report for it: the result's type name and value,
// as in "Boolean True", or "error: " with the message and an @ position.
struct Case {
    const char* text;
    const char* expected;
};

// Fixture whose constructor fills the variables that the expressions name. The ANSI-nulls setting
// sits on the engine, so a mode set by one step of a test stays in force for the steps after it.
class MembershipTest : public ParserTest {
protected:
    MembershipTest()
    {
        struct Variable {
            const char* name;
            unsigned char type;
            const char* text; // null: a null value
        };
        // The scalar types come in pairs, one variable with a value and one null. Amount holds 0
        // so that a null read as 0 would be noticed, Big lies above 2147483647 and cannot pass as
        // a 32-bit value, and Flags holds just True, so there is no null item for NullFlag to
        // find.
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

    void expectAll(std::initializer_list<Case> cases)
    {
        for (const Case& c : cases)
            EXPECT_EQ(run(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
    }

    // Runs check with ANSI nulls off, then on.
    template <class Check>
    void inBothAnsiModes(Check check)
    {
        // The last pass leaves ANSI nulls on, so statements that follow a call of this helper run
        // in that mode.
        for (bool ansiNulls : {false, true}) {
            SCOPED_TRACE(ansiNulls ? "ANSI nulls on" : "ANSI nulls off");
            engine->setAnsiNulls(ansiNulls);
            check();
        }
    }

    // The class of the operator at the root of text's bound tree; null when it does not bind.
    const std::type_info* boundClass(const char* text)
    {
        // Binding is enough to learn the class, so the expression is not evaluated.
        try {
            parser->setExpression(QString::fromUtf8(text), &variables, nullptr, nullptr, nullptr, nullptr);
        } catch (const KOLException&) {
            return nullptr;
        }
        // A root that is not a binary operator gives null just as a failed bind does; a null
        // answer alone does not tell the two apart.
        auto* node = dynamic_cast<CZANBinaryOperatorNode*>(parser->rootObj());
        CZANFunctionBase* op = node ? node->operatorObj() : nullptr;
        // typeid on the dereferenced pointer yields the run-time class, not CZANFunctionBase. The
        // type_info object has static lifetime, so the pointer stays valid after the parser's tree
        // is replaced.
        return op ? &typeid(*op) : nullptr;
    }
};

TEST_F(MembershipTest, InFindsAnItemOfEveryListType)
{
    // The unsigned rows rule out a comparison of raw bits: -1 in 64 bits has the same pattern as
    // 18446744073709551615, yet it must not be found. One large item widens the whole list, so 1
    // In [1, 3000000000] checks that small items survive this. Dates compare with their time: one
    // second past midnight is not the day itself.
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

TEST_F(MembershipTest, EachOperandTypeBindsItsOverload)
{
    struct Binding {
        const char* text;
        // The exact operator class expected, or null where the text must not bind.
        const std::type_info* bound;
    };
    // The size of a literal picks the overload: 3000000000 is above the Integer limit 2147483647,
    // and 18446744073709551615 is above the Int64 limit 9223372036854775807.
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
        // Classes are compared with == on the type_info objects, because one type may have several
        // such objects and their addresses need not agree. The pointer test comes first to accept
        // two nulls; the checks in the middle keep a single null from being dereferenced.
        EXPECT_TRUE(bound == c.bound || (bound && c.bound && *bound == *c.bound))
            << c.text << ": " << (bound ? bound->name() : "<unbound>");
    }
    // boundClass() turns the exception into null, so the message is checked here. @4 is the
    // zero-based offset of In: 'a' with its quotes fills 0 to 2 and the space is 3.
    EXPECT_EQ(run("'a' In [1]"), "error: Function [In] parameter does not match @4");
}

TEST_F(MembershipTest, NullLeftOperandAsksForANullItemInBothAnsiModes)
{
    inBothAnsiModes([&] {
        // Ints holds 1, null and 3, so NullCount finds the middle item, while NullFlag finds
        // nothing because Flags has no null item.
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

TEST_F(MembershipTest, NullOnTheRightHoldsNothing)
{
    inBothAnsiModes([&] {
        // The row 3 In Ints is the counterpart to 3 In NullInts: with the same item and list type
        // it is True, so the False comes from the list being null.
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

TEST_F(MembershipTest, IsTellsNullFromNotNullForEveryType)
{
    struct Operand {
        const char* value;
        const char* null;
    };
    // The null column contains [], since an empty list counts as null for Is. The row 1 + 1 makes
    // the left side an expression: Is has to take the whole sum, not just the second 1.
    const Operand operands[] = {
        {"Amount", "NullCount"},  {"Big", "NullBig"}, {"Ratio", "NullRatio"}, {"Word", "NullWord"},
        {"Flag", "NullFlag"},    {"Day", "NullDay"}, {"Ints", "NullInts"},   {"'x'", "NullString"},
        {"1 + 1", "NullInteger"}, {"[1]", "[]"},
    };
    inBothAnsiModes([&] {
        for (const Operand& o : operands) {
            const QString value = QString::fromUtf8(o.value);
            const QString null = QString::fromUtf8(o.null);
            // Both forms are asked of both operands, so an operator that ignores Not, or gives one
            // constant answer, fails at least one of the four checks.
            EXPECT_EQ(run(value + " Is Null"), "Boolean False") << o.value;
            EXPECT_EQ(run(null + " Is Null"), "Boolean True") << o.null;
            EXPECT_EQ(run(value + " Is Not Null"), "Boolean True") << o.value;
            EXPECT_EQ(run(null + " Is Not Null"), "Boolean False") << o.null;
        }
    });
    // These rows run once, with ANSI nulls on as the helper above left them. They add the untyped
    // Null as left operand and keywords in other letter cases.
    expectAll({
        {"Null Is Null", "Boolean True"},
        {"Null Is Not Null", "Boolean False"},
        {"NullCount IS NOT NULL", "Boolean False"},
        {"Amount is not null", "Boolean True"},
    });
}

TEST_F(MembershipTest, IsTakesOnlyNullOrNotNullOnTheRight)
{
    // NullCount is refused although its value is null: the right side is judged by how it is
    // written, not by what it evaluates to. @7 is the offset of Is, after the six letters of
    // Amount and a space.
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
    // The first number is the position in the built-in table. The seven In rows share name,
    // priority and texts and differ in class and position, so a swap of two overloads shows up in
    // the class alone.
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
        // Positions count from 1 and the table from 0, hence the - 1. The operator comes straight
        // from its factory, so it is given the engine's data type center by hand.
        KoComPtr<CZANFunctionBase> op(zanBuiltinFactories()[r.position - 1].factory->createFunction());
        op->setDataTypeCenterObj(engine->dataTypeCenterObj());
        EXPECT_TRUE(op->className().isEmpty());
        EXPECT_FALSE(op->checkAnsiNulls()) << r.position;
    }
}

} // namespace
