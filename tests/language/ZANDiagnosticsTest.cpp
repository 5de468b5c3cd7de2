// What an error about expression text says beyond its message: the kind of fault, where it
// lies, names near a misspelt one, operand types and overloads, hints; and the hints of a tree
// that binds but may not mean what it says.
#include "ParserTestSupport.h"

#include <zan/ZANDiagnostics.h>

namespace dt = ZANDataTypes;

namespace {

struct Expected {
    const char* text;
    const char* message;
    int code;
    ZANDiagnosticKind kind;
    int position;
    int length;
    const char* suggestions; // joined by ", "
    const char* operandTypes;
    const char* firstOverloads; // the first overloads, joined by "; "
    const char* hint;           // a text one hint contains; "" for none at all
};

class Diagnostics : public ParserTest {
protected:
    Diagnostics()
    {
        variables.set("s", dt::String, "x");
        variables.set("i", dt::Integer, "1");
        variables.set("d", dt::DateTime, "2024-01-31");
        variables.set("count", dt::String, "3");
    }

    // The diagnostic setExpression raises for text; fails the test when it raises none.
    ZANDiagnosticException raised(const char* text)
    {
        try {
            parser->setExpression(QString::fromUtf8(text), &variables, nullptr, nullptr, nullptr, nullptr);
        } catch (const ZANDiagnosticException& e) {
            return e;
        } catch (const KOLException& e) {
            ADD_FAILURE() << text << ": a plain error: " << e.message.toStdString();
            return {};
        }
        ADD_FAILURE() << text << ": no error";
        return {};
    }
};

QString typeWords(const KOLVector<unsigned char>& types)
{
    QStringList words;
    for (unsigned char type : types)
        words << zanDataTypeName(type);
    return words.join(QStringLiteral(", "));
}

TEST_F(Diagnostics, SayWhatAndWhere)
{
    using K = ZANDiagnosticKind;
    const Expected cases[] = {
        // A misspelt function, and one nothing comes near.
        {"Sqrtt(2)", "Invalid identifier[Sqrtt]", 0, K::UnknownFunction, 0, 5, "Sqrt", "", "", ""},
        {"1 + Frobnicate(2)", "Invalid identifier[Frobnicate]", 4, K::UnknownFunction, 4, 10, "", "", "", ""},
        // An operand where an operator is expected; a misspelt word operator.
        {"1 2", "Invalid identifier[2]", 2, K::OperatorExpected, 2, 1, "", "", "", "An operator is expected before 2"},
        {"i adn i", "Invalid identifier[adn]", 2, K::OperatorExpected, 2, 3, "And", "", "", ""},
        // Groups keep their code -1; the position says where.
        {"1 (2)", "Illegal expression", -1, K::OperatorExpected, 2, 3, "", "", "", "before the parenthesis"},
        {"1 + ()", "Illegal expression", -1, K::EmptyGroup, 4, 2, "", "", "", "enclose an expression"},
        // Unclosed literals: the message's text as the literal rules cut it, the whole literal in name.
        {"'ab", "Invalid character string constant['a]", 0, K::UnclosedLiteral, 0, 3, "", "", "", "close it with '"},
        {"1 + \"2024-0", "Invalid date/time constant[\"2024-]", 4, K::UnclosedLiteral, 4, 7, "", "", "", "2024/1/31"},
        {"[1, 2", "Invalid list constant [1, ", 0, K::UnclosedLiteral, 0, 5, "", "", "", "close it with ]"},
        // Variables: keywords and parameterless functions come near; a function's name alone.
        {"Tru", "Variable [Tru] is not defined", 0, K::UndefinedVariable, 0, 3, "True", "", "", ""},
        {"1 + Pii", "Variable [Pii] is not defined", 4, K::UndefinedVariable, 4, 3, "Pi", "", "", ""},
        {"Abs + 1", "Variable [Abs] is not defined", 0, K::UndefinedVariable, 0, 3, "", "", "",
         "Abs is a function: call it with its parameters, as in Abs(Float), Abs(Integer)"},
        {"7\tdiv\t2", "Variable [7\tdiv\t2] is not defined", 0, K::UndefinedVariable, 0, 7, "", "", "",
         "A tab or line feed does not separate words"},
        {"\"2024-02-30\"", "Invalid date/time constant[\"2024-02-30\"]", 0, K::InvalidDateTime, 0, 12, "", "", "",
         "2024年1月31日"},
        // Overloads: the operand types found and the signatures that exist.
        {"Round(2.345, 2)", "Function [Round] parameter does not match", 0, K::NoMatchingOverload, 0, 5, "",
         "Float, Integer", "Round(Float)", ""},
        {"Length(123)", "Function [Length] parameter does not match", 0, K::NoMatchingOverload, 0, 6, "", "Integer",
         "Length(String)", ""},
        {"IIF(1, 2, 3)", "Function [IIF] parameter does not match", 0, K::NoMatchingOverload, 0, 3, "",
         "Integer, Integer, Integer", "IIF(Boolean, Integer[, Boolean, Integer]..., Integer)", ""},
        {"s * 2", "Function [*] parameter does not match", 2, K::NoMatchingOverload, 2, 1, "", "String, Integer",
         "Integer * Integer; Int64 * Int64", ""},
        {"-s", "Function [-] parameter does not match", 0, K::NoMatchingOverload, 0, 1, "", "String", "- Integer", ""},
        // The traps: a date in apostrophes, a variable hidden by a function, a trailing comma.
        {"YearOf('2024-01-31')", "Function [YearOf] parameter does not match", 0, K::NoMatchingOverload, 0, 6, "",
         "String", "YearOf(DateTime)",
         "'2024-01-31' is a String; a date-time literal stands in quotation marks: \"2024-01-31\""},
        {"count + s", "Function [+] parameter does not match", 6, K::NoMatchingOverload, 6, 1, "", "Integer, String",
         "DateTime + Float", "count here is the function Count(), not a variable"},
        {"Length(1,)", "Function [Length] parameter does not match", 0, K::NoMatchingOverload, 0, 6, "", "Integer",
         "Length(String)", "The comma after the last argument adds no argument"},
    };
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            parser->setExpression(QString::fromUtf8(c.text), &variables, nullptr, nullptr, nullptr, nullptr);
            ADD_FAILURE() << "no error";
            continue;
        } catch (const ZANDiagnosticException& e) {
            EXPECT_EQ(e.message, QString::fromUtf8(c.message));
            EXPECT_EQ(e.code, c.code);
            EXPECT_EQ(int(e.kind), int(c.kind));
            EXPECT_EQ(e.position, c.position);
            EXPECT_EQ(e.length, c.length);
            EXPECT_EQ(e.suggestions.join(QStringLiteral(", ")), QString::fromUtf8(c.suggestions));
            EXPECT_EQ(typeWords(e.operandTypes), QString::fromUtf8(c.operandTypes));
            const QStringList first = QString::fromUtf8(c.firstOverloads).split(QStringLiteral("; "), Qt::SkipEmptyParts);
            EXPECT_EQ(e.overloads.mid(0, first.size()), first) << e.overloads.join(QStringLiteral("; ")).toStdString();
            const QString hints = e.hints.join(QLatin1Char('\n'));
            if (*c.hint) {
                EXPECT_TRUE(hints.contains(QString::fromUtf8(c.hint))) << hints.toStdString();
            }
        }
    }
}

// Hints only where the trap is: a real date-time, a bare name, a text that reads as a date.
TEST_F(Diagnostics, NoHintWithoutTheTrap)
{
    for (const char* text : {"YearOf('tomorrow')", "Length(1)", "Count() + s", "'2024-01-31' * 2"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(raised(text).hints, QStringList());
    }
    // A function called with parentheses hides nothing.
    EXPECT_EQ(raised("Count() + s").overloads.value(0), QStringLiteral("DateTime + Float"));
}

TEST(NearestNames, EditDistanceIgnoringCase)
{
    const QStringList names{QStringLiteral("Sqrt"), QStringLiteral("Sqr"), QStringLiteral("Length"),
                            QStringLiteral("LowerCase"), QStringLiteral("qty"), QStringLiteral("price"),
                            QStringLiteral("QTY"), QStringLiteral("y")};
    const struct {
        const char* name;
        const char* nearest;
    } cases[] = {
        {"Sqrtt", "Sqrt"},      // one letter too many
        {"sqrt", "Sqr"},        // its own name (case ignored) is no suggestion; Sqr is one away
        {"Lenght", "Length"},   // a swap of neighbours counts one
        {"lowercas", "LowerCase"},
        {"qtty", "qty"},        // QTY is the same name again
        {"prise", "price"},
        {"x", ""},              // one letter is as far from y as a letter can be
        {"Frobnicate", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zanNearestNames(QString::fromUtf8(c.name), names).join(QStringLiteral(", ")), QString::fromUtf8(c.nearest))
            << c.name;
    // Nearest first, then alphabetically, at most max.
    EXPECT_EQ(zanNearestNames(QStringLiteral("Sqt"), names), (QStringList{QStringLiteral("Sqr"), QStringLiteral("Sqrt")}));
    EXPECT_EQ(zanNearestNames(QStringLiteral("Sqt"), names, 1), QStringList{QStringLiteral("Sqr")});
}

// The band of the distance keeps a name of 100,000 characters linear, against names of its
// own length and against short ones.
TEST(NearestNames, LongNamesInLinearTime)
{
    const QString name(100000, QLatin1Char('a'));
    const QStringList candidates{QString(99999, QLatin1Char('a')) + QLatin1Char('b'), QString(100000, QLatin1Char('b')),
                                 QStringLiteral("Sqrt"), name};
    EXPECT_EQ(zanNearestNames(name, candidates), QStringList{candidates.first()});
}

TEST_F(Diagnostics, Signatures)
{
    KoComPtr<IZANFunctionCenter> center(engine->functionCenter(), true);
    const struct {
        const char* name;
        unsigned char kinds;
        const char* signature;
    } cases[] = {
        {"Length", 1u << ftFunction, "Length(String)"},
        {"CastFloat", 1u << ftFunction, "CastFloat(Any[, Integer])"},
        {"Max", 1u << ftFunction, "Max(Float or FloatList, ...)"},
        {"Count", 1u << ftFunction, "Count(Any, ...)"},
        {"Coalesce", 1u << ftFunction, "Coalesce(Integer, ...)"},
        {"Now", 1u << ftFunction, "Now()"},
        {"+", 1u << ftBinaryOperator, "DateTime + Float"},
        {"-", 1u << ftRightParamUnaryOperator, "- Integer"},
        {"%", 1u << ftLeftParamUnaryOperator, "Float %"},
        {"Is", 1u << ftBinaryOperator, "Any Is Any"},
    };
    for (const auto& c : cases) {
        KoComPtr<IZANCustomFunction> found(center->find(QString::fromUtf8(c.name), c.kinds, 0), true);
        ASSERT_TRUE(found) << c.name;
        EXPECT_EQ(zanSignatureOf(found), QString::fromUtf8(c.signature));
    }
    // A function the host declares, and one it repeats.
    KoComPtr<IZANFunction> tax(engine->createCustomFunction(QStringLiteral("Tax"), QString(), QStringLiteral("11,10"),
                                                            dt::Float, false, QString()),
                               true);
    EXPECT_EQ(zanSignatureOf(tax), QStringLiteral("Tax(Float, Integer)"));
    KoComPtr<IZANFunction> pairs(engine->createCustomFunction(QStringLiteral("Pairs"), QString(), QStringLiteral("12,0"),
                                                              dt::String, true, QString()),
                                 true);
    EXPECT_EQ(zanSignatureOf(pairs), QStringLiteral("Pairs(String, Any, ...)"));
}

TEST_F(Diagnostics, TreeHints)
{
    const struct {
        const char* text;
        const char* hints;
    } cases[] = {
        {"FormatDateTime('yyyy-mm-dd', d)", "In the pattern 'yyyy-mm-dd', mm stands for minutes; months are MM"},
        {"FormatDateTime('mm/dd/yyyy', d)", "In the pattern 'mm/dd/yyyy', mm stands for minutes; months are MM"},
        {"FormatDateTime('yyyy-MM-dd hh:mm', d)", ""},
        {"FormatDateTime(s, d)", ""},
        {"Count + 1", "Count here is the function Count(), not a variable: a function without parameters wins over a "
                      "variable of its name"},
        {"Count() + 1", ""},
        {"Now + 1", ""}, // no variable of that name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        parser->setExpression(QString::fromUtf8(c.text), &variables, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(zanTreeHints(parser, {QStringLiteral("count")}).join(QLatin1Char('\n')), QString::fromUtf8(c.hints));
    }
    EXPECT_EQ(zanTreeHints(nullptr), QStringList());
}

} // namespace

namespace {

// "Invalid Function Name:  %s" needs a comment between a variable and its "(": without one, a
// name before "(" is looked up as a function.
TEST_F(Diagnostics, InvalidFunctionNameOnlyAfterAComment)
{
    parser->registerCommentDelimiter('{', '}');
    EXPECT_EQ(run(QStringLiteral("s {c} (1)")), QStringLiteral("error: Invalid Function Name:  s @7"));
    EXPECT_EQ(run(QStringLiteral("s(1)")), QStringLiteral("error: Invalid identifier[s] @0"));
}

} // namespace
