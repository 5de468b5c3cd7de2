// Written-back text reads back as the same expression: parse -> write -> parse gives the same
// text, the same tree and the same result type and value, for every literal and list type,
// signs and parentheses, and for simplified trees.
#include "ParserTestSupport.h"

#include <zan/ZANLexical.h>

namespace dt = ZANDataTypes;

namespace {

class RoundTrip : public ParserTest {
protected:
    RoundTrip()
    {
        variables.set("a", dt::Integer, "2147483647");
        variables.set("u", dt::UInt64, "1");
        variables.set("w", dt::Int64, "5");
        variables.set("f", dt::Float, "2.5");
        variables.set("p", dt::Boolean, "True");
        parser->setOnQueryVarValue(&variables);
    }

    struct Reading {
        QString text;   // written back
        QString shape;  // the tree, every operation in parentheses
        QString result; // the result's type and literal, or the error
    };

    // Parses and binds text, simplifies it when asked, and reads what it writes and gives.
    Reading read(const QString& text, bool simplify)
    {
        Reading reading;
        try {
            parser->setExpression(text, &variables, nullptr, nullptr, nullptr, nullptr);
            if (simplify)
                parser->simplify();
            reading.text = parser->expression(nullptr, nullptr);
            reading.shape = shape(parser->rootObj());
            parser->evaluate(nullptr, nullptr, nullptr);
            KoComPtr<IZANData> value(parser->result(), true);
            reading.result = typeWord(value->dataType()) + QLatin1Char(' ') + zanLiteralOf(value);
        } catch (const KOLException& e) {
            reading.result = QStringLiteral("error: ") + e.message;
        }
        return reading;
    }

    void expectRoundTrip(const QString& text)
    {
        SCOPED_TRACE(text.left(80).toStdString());
        const Reading first = read(text, false);
        ASSERT_FALSE(first.text.isEmpty()) << first.result.toStdString();
        const Reading again = read(first.text, false);
        EXPECT_EQ(again.text, first.text);
        EXPECT_EQ(again.shape, first.shape);
        EXPECT_EQ(again.result, first.result);

        // Simplified: the same result as the tree as written, and stable text.
        const Reading simplified = read(text, true);
        EXPECT_EQ(simplified.result, first.result) << simplified.text.toStdString();
        const Reading reread = read(simplified.text, false);
        EXPECT_EQ(reread.text, simplified.text);
        EXPECT_EQ(reread.result, first.result) << simplified.text.toStdString();
    }
};

TEST_F(RoundTrip, LiteralsOfEveryType)
{
    for (const char* text : {
             "1", "-1", "0", "2147483647", "2147483648", "-2147483648", "-2147483649", "9223372036854775807",
             "9223372036854775808", "18446744073709551615", "1.0", "0.5", "-0.5", "2.0e3", "1e+20", "1.5e-07",
             "0.1", "'it''s'", "''", "'a\"b'", "True", "False", "\"2019-01-01\"", "\"2019-01-01 12:30:00\"",
             "\"2019-01-01 12:30:00.250\"", "'{6F9619FF8B86D011B42D00C04FC964FF}'", "'NullGUID'", "Null",
             "NullInteger", "NullFloat", "NullBoolean", "NullDateTime", "NullInt64", "NullUInt64", "NullString",
             "[1, 2]", "[1.0, 2.0]", "[1, 2.5]", "[0.5, NullFloat]", "['a', 'b''c']", "[True, NullBoolean]",
             "[\"2019-01-01\", NullDateTime]", "[2147483648, 1]", "[18446744073709551615]",
             "[6F9619FF8B86D011B42D00C04FC964FF, NullGUID]", "[NullInteger, 1]", "[]",
         })
        expectRoundTrip(QString::fromUtf8(text));
}

TEST_F(RoundTrip, SignsParenthesesAndOperators)
{
    for (const char* text : {
             "+ 1", "- 1", "-1", "- -1", "- - 2147483648", "- 64Not 1", "-(1)", "- (- 1)", "+ + 1.5", "1 - -2",
             "a + 1.0", "a + 1", "0.0 - u > 0", "f * 2 + w", "Not (p)", "Not Not p",
             "(((a)))", "(a + 1) * 2", "50%", "-50%", "7 mod 2", "7 % 2", "2 ^ 3", "1 To 3", "'a' + 'b'",
             "(1 < 2) And (3 < 4)", "p Or False", "a In [1, 2147483647]", "'abc' Like 'a%'",
         })
        expectRoundTrip(QString::fromUtf8(text));
    // The deepest nesting the parser takes, around one node and around every level.
    expectRoundTrip(QString(256, QLatin1Char('(')) + QStringLiteral("1") + QString(256, QLatin1Char(')')));
    QString nested = QStringLiteral("1");
    for (int i = 0; i < 200; ++i)
        nested = QStringLiteral("(%1 + 1)").arg(nested);
    expectRoundTrip(nested);
}

TEST_F(RoundTrip, SimplifiedTreesKeepTheirMeaning)
{
    for (const char* text : {
             "a + 2.5 * 2", "a + (2147483648 - 2147483640)", "w + (3 - 2)", "u + (1 + 1)", "a + 2 * 3",
             "a + (1 div 0)", "False And (1 div 0 = 0)", "p And (1 div 0 = 0)", "f + (0.0 / 0.0)",
             "f + 1 / 3", "(1 + 2) * a", "1.0 * 3",
         })
        expectRoundTrip(QString::fromUtf8(text));
}

// Folded values whose written text would read back as something else are left unfolded:
// an Integer product kept whole beyond its 32-bit reading, an infinity below zero, a date time
// finer than the millisecond; a pruned call keeps its overload, and a chosen value that the
// call would copy by its 32-bit reading does not stand in for it.
TEST_F(RoundTrip, SimplifiedTextReadsBackAsTheTree)
{
    variables.set("big", dt::Int64, "9007199254740993");
    variables.set("umax", dt::UInt64, "18446744073709551615");
    variables.set("d", dt::DateTime, "2019-01-01");
    for (const char* text : {
             "100000 * 100000 * 1000000000", "100000 * 100000 * a", "(100000 * 100000) div 7",
             "Abs(-1e308 * 10)", "-(1e308 * 10) + f", "Max(List(1.0, -1e308 * 10)) + f",
             "Case(Null, umax, Null, NullInteger, big, umax)", "Case(Null, umax, 1, NullInteger, big, umax) + 0.5",
             "IIF(False, big, p, umax, 1.5)", "IIF(True, a * 2, 0) * 1.0", "Case(1, 1, a * 2, 0) * 1.0",
             "Case(1, 1, a mod 1, 0) * 1.0", "d - (\"2019-01-01\" + 0.0000001)",
             "GetListItem(List(\"2019-01-01\" + 0.0000001), 0) - d",
         })
        expectRoundTrip(QString::fromUtf8(text));
}

} // namespace
