// The range operator To and the text concatenation + through the parser.
#include "builtins/operators/ZANRangeConcatOperators.h"

#include "../language/ParserTestSupport.h"

namespace {

namespace dt = ZANDataTypes;

struct Case {
    const char* text;
    const char* expected;
};

class RangeConcatTest : public ParserTest {
protected:
    RangeConcatTest()
    {
        variables.set("s", dt::String, nullptr);
        variables.set("e", dt::String, "");
        variables.set("i", dt::Integer, nullptr);
    }

    void expectAll(std::initializer_list<Case> cases)
    {
        for (const Case& c : cases)
            EXPECT_EQ(run(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
    }

    // The items of the list the last run left, as text, with their variant types.
    QStringList items()
    {
        KoComPtr<IZANData> result(parser->result(), true);
        KoComPtr<IZANListData> list = result.query<IZANListData>();
        QStringList out;
        for (int32_t k = 0; list && k < list->count(); ++k)
            out << QStringLiteral("%1:%2").arg(list->values(k).toString(), list->values(k).typeName());
        return out;
    }
};

TEST_F(RangeConcatTest, ToListsTheIntegersOfTheRange)
{
    struct RangeCase {
        const char* text;
        QStringList items;
        const char* result;
    };
    const RangeCase cases[] = {
        {"1 To 3", {"1:int", "2:int", "3:int"}, "IntegerList 1, 2, 3"},
        {"2 To 2", {"2:int"}, "IntegerList 2"},
        {"-1 To 1", {"-1:int", "0:int", "1:int"}, "IntegerList -1, 0, 1"},
        // An empty range is a null list.
        {"3 To 1", {}, "IntegerList null"},
        // The range stops at the largest Integer instead of wrapping round.
        {"2147483646 To 2147483647", {"2147483646:int", "2147483647:int"}, "IntegerList 2147483646, 2147483647"},
        {"2147483647 To 2147483647", {"2147483647:int"}, "IntegerList 2147483647"},
        {"-2147483648 To -2147483647", {"-2147483648:int", "-2147483647:int"}, "IntegerList -2147483648, -2147483647"},
        // A null Integer reads as 0.
        {"i To 1", {"0:int", "1:int"}, "IntegerList 0, 1"},
    };
    for (const RangeCase& c : cases) {
        EXPECT_EQ(run(QString::fromUtf8(c.text)), QString::fromUtf8(c.result)) << c.text;
        EXPECT_EQ(items(), c.items) << c.text;
    }
    EXPECT_TRUE(run("1.5 To 3").startsWith("error: Function [To] parameter does not match"));
    // A range too large to hold raises instead of exhausting memory.
    EXPECT_EQ(run("-2147483648 To 2147483647"), "error: The range of 4294967296 items is too large @-1");
}

TEST_F(RangeConcatTest, EvaluatingARangeAgainReplacesItsItems)
{
    parser->setExpression("i To 2", &variables, nullptr, nullptr, nullptr, nullptr);
    parser->setOnQueryVarValue(&variables);
    parser->evaluate(nullptr, nullptr, nullptr);
    variables.set("i", dt::Integer, "3");
    parser->evaluate(nullptr, nullptr, nullptr);
    EXPECT_EQ(items(), QStringList());
    KoComPtr<IZANData> result(parser->result(), true);
    EXPECT_TRUE(result->isNull());
}

TEST_F(RangeConcatTest, ConcatenationWithAnsiNullsOff)
{
    expectAll({
        {"'ab' + 'cd'", "String abcd"},
        {"s + 'x'", "String x"},
        {"'x' + s", "String x"},
        // An empty concatenation is null.
        {"s + s", "String null"},
        {"e + ''", "String null"},
        {"Null + 'a'", "String a"},
    });
    EXPECT_TRUE(run("'a' + 1").startsWith("error: Function [+] parameter does not match"));
}

TEST_F(RangeConcatTest, ConcatenationWithAnsiNullsOn)
{
    engine->setAnsiNulls(true);
    expectAll({
        {"'ab' + 'cd'", "String abcd"},
        {"s + 'x'", "String x"},
        // A null operand still contributes the empty text, and the empty result is not null.
        {"s + s", "String "},
        {"e + ''", "String "},
    });
}

// A long chain of concatenations appends in place: its time and memory grow with the result,
// and the links inside the chain hand their text on instead of keeping a copy.
TEST_F(RangeConcatTest, ChainsOfConcatenationsBuildOneText)
{
    const int terms = 200000;
    QString text = QStringLiteral("'ab'");
    for (int i = 1; i < terms; ++i)
        text += QStringLiteral(" + 'ab'");
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(run(text).size(), QStringLiteral("String ").size() + 2 * terms);
        CZANCustomNode* inner = parser->rootObj()->leftChildObj();
        EXPECT_TRUE(inner->isNull());
    }
    // Anything else on the left is read, not taken.
    variables.set("s", dt::String, "xy");
    EXPECT_EQ(run("s + s + 'z'"), "String xyxyz");
    EXPECT_EQ(run("('a' + 'b') + ('c' + 'd')"), "String abcd");
}

// Bounds beyond 32 bits raise instead of wrapping to their low bits.
TEST_F(RangeConcatTest, RangeBoundsMustFitThirtyTwoBits)
{
    EXPECT_EQ(run("4294967297 To 4294967299"), "error: The results overflow @-1");
    EXPECT_EQ(run("1 To 18446744073709551615"), "error: The results overflow @-1");
    EXPECT_EQ(run("2147483646 To 2147483647"), "IntegerList 2147483646, 2147483647");
}

} // namespace
