// Completion at a cursor: the word it replaces, what is offered there and the call the cursor
// is in, on text that need not parse.
#include "ParserTestSupport.h"

#include <zan/ZANCompletion.h>

namespace dt = ZANDataTypes;

namespace {

class Completion : public ParserTest {
protected:
    // The completion at the "|" of text.
    ZANCompletion at(const char* marked)
    {
        QString text = QString::fromUtf8(marked);
        const int cursor = text.indexOf(QLatin1Char('|'));
        text.remove(cursor, 1);
        return zanComplete(engine, text, cursor, hostVariables);
    }
    static QString texts(const ZANCompletion& c, int max = 100)
    {
        QStringList words;
        for (const ZANCompletionItem& item : c.items.mid(0, max))
            words << item.text;
        return words.join(QLatin1Char(' '));
    }
    QList<ZANCompletionVariable> hostVariables{{QStringLiteral("price"), dt::Float}, {QStringLiteral("qty"), dt::Integer},
                                               {QStringLiteral("Sqrt_Total"), dt::Float}};
};

TEST_F(Completion, OfferedWhereTheCursorIs)
{
    const struct {
        const char* text;
        const char* offered;
        int start;
        int end;
        bool operatorExpected;
    } cases[] = {
        // Variables first, then functions, constants, word operators.
        {"Sq|", "Sqrt_Total Sqr Sqrt", 0, 2, false},
        {"1 + pr|", "price", 4, 6, false},
        {"1 + PR|ice", "price", 4, 9, false},        // the whole word is replaced, case ignored
        {"Tr|", "Trim TrimLeft TrimRight Trunc True", 0, 2, false},
        {"No|", "Now Not", 0, 2, false},
        {"Nu|", "NullOrContainText NullOrEqual NullOrGreaterEqual NullOrGreaterThan NullOrInclude", 0, 2, false},
        {"x N|", "", 2, 3, true},                     // after an operand only operators: none starts with N
        {"x a|", "And", 2, 3, true},
        {"x |", "64And 64Or 64Shl 64Shr 64Xor And div In Is Like mod Or Shl Shr To Xor", 2, 2, true},
        {"x Is |", "price qty Sqrt_Total Abs AbsList", 5, 5, false}, // an operand again after the operator
        {"(1 + 2) m|", "mod", 8, 9, true},
        {"Not q|t", "qty", 4, 6, false},
        {"'it''s Sq|", "", 9, 9, false},              // inside a string
        {"\"2024-01|", "", 8, 8, false},              // inside a date-time
        {"12|", "", 0, 2, false},                     // a number being written
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ZANCompletion completion = at(c.text);
        EXPECT_EQ(texts(completion, c.operatorExpected ? 100 : 5), QString::fromUtf8(c.offered));
        EXPECT_EQ(completion.start, c.start);
        EXPECT_EQ(completion.end, c.end);
        EXPECT_EQ(completion.operatorExpected, c.operatorExpected);
    }
    EXPECT_TRUE(at("'abc|").inLiteral);
    EXPECT_FALSE(at("'abc' + |").inLiteral);
}

TEST_F(Completion, ItemsDescribeWhatTheyOffer)
{
    const ZANCompletion completion = at("Roun|");
    ASSERT_FALSE(completion.items.isEmpty());
    const ZANCompletionItem& round = completion.items.first();
    EXPECT_EQ(round.text, QStringLiteral("Round"));
    EXPECT_EQ(int(round.kind), int(ZANCompletionKind::Function));
    EXPECT_EQ(round.signatures, QStringList{QStringLiteral("Round(Float)")});
    EXPECT_EQ(round.dataType, dt::Integer);
    EXPECT_FALSE(round.description.isEmpty());

    const ZANCompletionItem qty = at("q|").items.value(0);
    EXPECT_EQ(int(qty.kind), int(ZANCompletionKind::Variable));
    EXPECT_EQ(qty.detail, QStringLiteral("Integer"));
    const ZANCompletionItem null = at("NullInt|").items.value(0);
    EXPECT_EQ(null.text, QStringLiteral("NullInt64"));
    EXPECT_EQ(int(null.kind), int(ZANCompletionKind::Constant));
    EXPECT_EQ(null.dataType, dt::Int64);
}

TEST_F(Completion, SignatureOfTheCallTheCursorIsIn)
{
    const struct {
        const char* text;
        const char* name;
        int position;
        int argument;
    } cases[] = {
        {"Round(|", "Round", 0, 0},
        {"1 + Copy('a,b', 1, |", "Copy", 4, 2},          // a comma in a string does not count
        {"Max(1, [2, 3], Abs(|", "Abs", 15, 0},          // the innermost call
        {"Max(1, [2, 3|", "Max", 0, 1},                  // a list's commas are the list's
        {"Max(1, (2 + 3), |", "Max", 0, 2},
        {"Max(1) + |", "", -1, 0},                       // the call is closed
        {"price (|", "", -1, 0},                         // no function of that name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ZANCallSignature call = at(c.text).call;
        EXPECT_EQ(call.name, QString::fromUtf8(c.name));
        EXPECT_EQ(call.position, c.position);
        EXPECT_EQ(call.argument, c.argument);
    }
    const ZANCallSignature copy = at("Copy(|").call;
    EXPECT_EQ(copy.signatures, QStringList{QStringLiteral("Copy(String, Integer, Integer)")});
    EXPECT_FALSE(copy.parameters.isEmpty());
}

// Linear in the text: 100,000 open parentheses and a long word before the cursor.
TEST_F(Completion, LongTextInOnePass)
{
    const QString open = QString(100000, QLatin1Char('(')) + QStringLiteral("Sq");
    const ZANCompletion deep = zanComplete(engine, open, open.size(), hostVariables);
    EXPECT_EQ(texts(deep, 1), QStringLiteral("Sqrt_Total"));
    const QString word(100000, QLatin1Char('a'));
    EXPECT_EQ(zanComplete(engine, word, word.size(), hostVariables).start, 0);
    const QString strings = QString(50000, QLatin1Char('\'')) + QStringLiteral("x");
    zanComplete(engine, strings, strings.size(), hostVariables);
}

} // namespace

namespace {

// The example of engine.md.
TEST_F(Completion, TheHostExample)
{
    const ZANCompletion c = zanComplete(engine, QStringLiteral("Round(pri"), 9, {{QStringLiteral("price"), dt::Float}});
    EXPECT_EQ(c.start, 6);
    EXPECT_EQ(c.prefix, QStringLiteral("pri"));
    ASSERT_FALSE(c.items.isEmpty());
    EXPECT_EQ(c.items.first().text, QStringLiteral("price"));
    EXPECT_EQ(c.call.name, QStringLiteral("Round"));
    EXPECT_EQ(c.call.argument, 0);
    EXPECT_EQ(c.call.signatures, QStringList{QStringLiteral("Round(Float)")});
}

} // namespace
