// The variable table: variables defined with values or bound to host storage.
#include <zan/ZANClient.h>

#include "../support/RowCases.h"
#include "../support/TestSupport.h"

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

namespace dt = ZANDataTypes;

// Tests that set expressions through a ZANVariableTable and compare the results, error texts and
// error positions with literal expectations. Names are defined or bound first, setExpression then
// resolves them and builds the tree in the parser, and evaluate runs that tree against the table's
// current values, so a value can change without the text being set again. The fixture's parser and
// table are built anew for each test, so no definition carries over. Storage handed to bind stays
// with the test and has to live as long as the expression is evaluated.
class VariableTableTest : public ::testing::Test {
protected:
    // "Type text" of the evaluated expression, or "error: message @position".
    QString run(const QString& text)
    {
        // Setting the text is inside the try as well, so errors in the text and errors of
        // evaluation both come back as strings. The number after @ tells them apart: an undefined
        // y in "x + (2 * y)" gives @9, its place in the text, while an evaluation error gives @-1.
        try {
            table.setExpression(parser, text);
            ZANData result = table.evaluate(parser);
            return QStringLiteral("%1 %2").arg(result.dataType()).arg(result.isNull() ? QStringLiteral("null")
                                                                                      : result.asString());
        } catch (const KOLException& e) {
            return QStringLiteral("error: %1 @%2").arg(e.message).arg(e.code);
        }
    }

    // The same description of what evaluate answers.
    template <class Evaluate>
    static QString outcome(Evaluate evaluate)
    {
        // The callable runs inside the try, so whatever it does, setting an expression included,
        // ends up as comparable text. Null is tested before asString is used, which keeps a null
        // result distinct from an empty string.
        try {
            ZANData result = evaluate();
            return QStringLiteral("%1 %2").arg(result.dataType()).arg(result.isNull() ? QStringLiteral("null")
                                                                                      : result.asString());
        } catch (const KOLException& e) {
            return QStringLiteral("error: %1 @%2").arg(e.message).arg(e.code);
        }
    }

    // Members are destroyed in reverse order, so the table goes before the parser. Variables that
    // a test binds from its own body are gone before both, so nothing may be evaluated once the
    // body has ended.
    ZANParser parser = zanLibraryEngine().createParser();
    ZANVariableTable table;
};

TEST_F(VariableTableTest, BoundVariablesAreReadAtEachEvaluation)
{
    // The C++ type of each variable selects the source kind and the default data type, so the
    // types here matter as much as the values.
    double price = 12.5;
    qint64 quantity = 3;
    // This is 2^53 + 1, which a double cannot hold. The expected 9007199254740994 for "big + 1"
    // comes out only if the value stays an integer all the way; through a double it would be
    // 9007199254740992.
    int64_t big = 9007199254740993;
    int32_t small = 2;
    QString label = QStringLiteral("ab");
    std::string utf8 = "\xc3\xa9t\xc3\xa9";
    bool flag = true;
    double day = 43466;
    table.bind(QStringLiteral("price"), price);
    table.bind(QStringLiteral("quantity"), quantity);
    table.bind(QStringLiteral("big"), big);
    table.bind(QStringLiteral("small"), small);
    table.bind(QStringLiteral("label"), label);
    table.bind(QStringLiteral("utf8"), utf8);
    table.bind(QStringLiteral("flag"), flag);
    // A double is bound as Float by default, as price shows, so the type has to be given here for
    // 43466 to be read as the date 2019-01-01.
    table.bind(QStringLiteral("day"), day, dt::DateTime);

    table.setExpression(parser, QStringLiteral("price * quantity"));
    EXPECT_EQ(table.evaluate(parser).asFloat(), 37.5);
    // Only the host's storage changes, with neither bind nor setExpression called again. The next
    // result, 2 * 5 = 10, shows that the tree reads through the stored addresses and keeps no copy
    // of 12.5 and 3.
    price = 2;
    quantity = 5;
    EXPECT_EQ(table.evaluate(parser).asFloat(), 10.0);

    // The expected texts start with the number of the result's data type, so a right value of the
    // wrong type fails too. The last case uses the changed storage, 2 + 5 = 7, and shows that
    // names match in any case.
    const struct {
        const char* text;
        QString expected;
    } cases[] = {
        {"big + 1", QStringLiteral("17 9007199254740994")},
        {"small * 3", QStringLiteral("10 6")},
        {"label + 'c'", QStringLiteral("12 abc")},
        {"utf8 + '!'", QString::fromUtf8("12 \xc3\xa9t\xc3\xa9!")},
        {"flag And Not flag", QStringLiteral("13 False")},
        {"day", QStringLiteral("14 2019-01-01")},
        {"PRICE + Quantity", QStringLiteral("11 7")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run(QString::fromLatin1(c.text)), c.expected) << c.text;

    // The table keeps what a compiled evaluation needs to read the storage itself.
    const ZANVariable* bound = table.find(QStringLiteral(" Price "));
    // Fatal on failure, because the pointer is dereferenced below. The lookup ignores case and
    // surrounding blanks, while the entry keeps the name as it was bound.
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->name, QStringLiteral("price"));
    EXPECT_EQ(bound->source, ZANVariableSource::Double);
    // The entry holds the address of the test's own variable, so moving or destroying that
    // variable would leave the table with a dangling pointer.
    EXPECT_EQ(bound->storage, &price);
    EXPECT_EQ(bound->dataType, dt::Float);
    EXPECT_EQ(table.find(QStringLiteral("label"))->source, ZANVariableSource::String);
    EXPECT_EQ(table.find(QStringLiteral("utf8"))->source, ZANVariableSource::Utf8);
    EXPECT_EQ(table.find(QStringLiteral("utf8"))->dataType, dt::String);
    EXPECT_EQ(table.count(), 8);
}

TEST_F(VariableTableTest, DefinedValues)
{
    // A value need not have the declared type: the text "41" serves as an Integer, and n + 1 gives
    // 42. A definition without a value is null but still has its type, hence "10 null".
    table.define(QStringLiteral("rate"), dt::Float, 0.2);
    table.define(QStringLiteral("since"), dt::DateTime, QStringLiteral("2019-01-01"));
    table.define(QStringLiteral("n"), dt::Integer, QStringLiteral("41"));
    table.define(QStringLiteral("missing"), dt::Integer);
    EXPECT_EQ(run(QStringLiteral("rate * 10")), QStringLiteral("11 2"));
    EXPECT_EQ(run(QStringLiteral("since + 1")), QStringLiteral("14 2019-01-02"));
    EXPECT_EQ(run(QStringLiteral("n + 1")), QStringLiteral("10 42"));
    EXPECT_EQ(run(QStringLiteral("missing")), QStringLiteral("10 null"));
    // setValue replaces the value and keeps the declared type, so n stays an Integer and n + 1 is
    // 2.
    table.setValue(QStringLiteral("N"), 1);
    EXPECT_EQ(run(QStringLiteral("n + 1")), QStringLiteral("10 2"));
    // Defining an existing name replaces both type and value, so + now joins text: "x" and "1"
    // give "x1".
    table.define(QStringLiteral("n"), dt::String, QStringLiteral("x"));
    EXPECT_EQ(run(QStringLiteral("n + '1'")), QStringLiteral("12 x1"));
    // The text does not fit the type, yet define accepts it. The conversion is tried when the
    // variable is read, so the error comes from evaluation and has code -1.
    table.define(QStringLiteral("n"), dt::Integer, QStringLiteral("x"));
    EXPECT_EQ(run(QStringLiteral("n")), QStringLiteral("error: 'x' is not a valid integer value @-1"));

    double bound = 1;
    table.bind(QStringLiteral("b"), bound);
    // The value of a bound variable belongs to the host and changes only through its storage, so
    // setValue raises instead of writing there. It does not create unknown names either.
    EXPECT_EQ(raisedMessage([&] { table.setValue(QStringLiteral("b"), 2); }),
              QStringLiteral("Variable [b] is bound to the host"));
    EXPECT_EQ(raisedMessage([&] { table.setValue(QStringLiteral("zz"), 2); }),
              QStringLiteral("Variable [zz] is not defined"));
    // The answer tells whether there was something to remove. The second call names the same
    // variable in another case and finds it gone.
    EXPECT_TRUE(table.remove(QStringLiteral("B")));
    EXPECT_FALSE(table.remove(QStringLiteral("b")));
}

TEST_F(VariableTableTest, ChangesAfterBindingAreSeen)
{
    // Two separate variables, so that binding the name again changes the address and not just the
    // value behind it.
    double first = 1;
    double second = 2;
    table.bind(QStringLiteral("a"), first);
    table.define(QStringLiteral("b"), dt::Float, 10);
    table.setExpression(parser, QStringLiteral("a + b"));
    EXPECT_EQ(table.evaluate(parser).asFloat(), 11.0);
    // Defined again: the bound tree reads the new definition.
    table.bind(QStringLiteral("A"), second);
    // The expression is not set again. The old definitions gave 1 + 10 = 11, the new ones give 2 +
    // 20 = 22.
    table.define(QStringLiteral("b"), dt::Float, 20);
    EXPECT_EQ(table.evaluate(parser).asFloat(), 22.0);
    // Also once compiled evaluations read the storage themselves, both the default one and
    // the result-only one.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(table.evaluate(parser).asFloat(), 22.0);
        EXPECT_EQ(table.evaluateFloat(parser), 22.0);
    }
    // The name moves to another address after evaluations have already read the old one. A kept
    // address would still give 22; the right sum is 1 + 20 = 21, from both ways of evaluating.
    table.bind(QStringLiteral("a"), first);
    EXPECT_EQ(table.evaluateFloat(parser), 21.0);
    EXPECT_EQ(table.evaluate(parser).asFloat(), 21.0);
    table.bind(QStringLiteral("a"), second);
    // A node renamed by the host finds its new variable.
    ZANBinaryOperatorNode plus = parser.root().query<ZANBinaryOperatorNode>();
    // The right operand was b. With both operands reading a, which is bound to second again, the
    // sum is 2 + 2 = 4; a node still tied to b would give 22.
    plus.rightParam().query<ZANVarNode>().setVarCode(QStringLiteral("a"));
    EXPECT_EQ(table.evaluate(parser).asFloat(), 4.0);
    // Removed: its nodes read null.
    table.remove(QStringLiteral("a"));
    // The result is dropped: the evaluation is run so that the operand nodes take their new data,
    // which is checked next.
    table.evaluate(parser);
    EXPECT_TRUE(plus.leftParam().isNull());
}

TEST_F(VariableTableTest, NodePositionsOfTheLastExpression)
{
    table.define(QStringLiteral("a"), dt::Integer, 1);
    // Positions count from 0, and an operator stands at its sign, not at its left operand: a is at
    // 0, + at 2, the second a at 5, * at 7 and the 2 at 9.
    table.setExpression(parser, QStringLiteral("a + (a * 2)"));
    // The nodes as the parser reports them: their IZANNode interfaces.
    const ZANNode plus = parser.root();
    const ZANNode times = plus.query<ZANBinaryOperatorNode>().rightParam();
    const ZANNode firstA = plus.query<ZANBinaryOperatorNode>().leftParam();
    const ZANNode secondA = times.query<ZANBinaryOperatorNode>().leftParam();
    const ZANNode two = times.query<ZANBinaryOperatorNode>().rightParam();
    const struct {
        IZANNode* node;
        int32_t position;
    } cases[] = {
        {plus.get(), 2}, {firstA.get(), 0}, {times.get(), 7}, {secondA.get(), 5}, {two.get(), 9}, {nullptr, -1},
    };
    // These lookups come before the add calls below, so the later checks also cover positions that
    // change after the table has been searched.
    for (const auto& c : cases)
        EXPECT_EQ(table.offset(c.node), c.position);
    // A node of another expression is none of the table's; a node reported again stands where
    // it was reported last, also once looked up.
    ZANParser other = zanLibraryEngine().createParser();
    ZANVariableTable otherTable;
    otherTable.define(QStringLiteral("a"), dt::Integer, 1);
    otherTable.setExpression(other, QStringLiteral("a"));
    // Both expressions contain a variable a, but the lookup goes by node and not by name, so the
    // other parser's node is unknown here.
    EXPECT_EQ(table.offset(other.root().get()), -1);
    // The plus node is reported twice with another node in between. The later 42 wins over 40, and
    // secondA, which is not reported again, keeps its 5.
    table.add(plus.get(), 40);
    table.add(times.get(), 41);
    table.add(plus.get(), 42);
    EXPECT_EQ(table.offset(plus.get()), 42);
    EXPECT_EQ(table.offset(times.get()), 41);
    EXPECT_EQ(table.offset(secondA.get()), 5);
    // Positions are forgotten, so even a node that was just reported gives -1, the same answer as
    // for a null or foreign node.
    table.clear();
    EXPECT_EQ(table.offset(plus.get()), -1);
}

TEST_F(VariableTableTest, UnknownVariablesAreReportedWhereTheyStand)
{
    table.define(QStringLiteral("x"), dt::Integer, 1);
    EXPECT_EQ(run(QStringLiteral("x + (2 * y)")), QStringLiteral("error: Variable [y] is not defined @9"));
    // removeAll takes the variable x that resolved a moment ago, so the same name now fails at
    // position 0.
    table.removeAll();
    EXPECT_EQ(run(QStringLiteral("x")), QStringLiteral("error: Variable [x] is not defined @0"));
}

TEST_F(VariableTableTest, RuntimeErrorsSayWhere)
{
    // Neither definition raises anything by itself. A zero divisor and an unreadable integer
    // become errors when an expression uses them.
    table.define(QStringLiteral("zero"), dt::Integer, 0);
    table.define(QStringLiteral("bad"), dt::Integer, QStringLiteral("x"));
    const struct {
        const char* text;
        const char* message;
        int position;
        const char* token;
    } cases[] = {
        {"1 + (2 div zero)", "Divide by Zero", 7, "div"},
        {"bad", "'x' is not a valid integer value", 0, "bad"},
        {"zero + bad * 2", "'x' is not a valid integer value", 7, "bad"},
    };
    // The position is that of the node that failed, not of the whole expression. In "1 + (2 div
    // zero)" it is the div at 7, and in "zero + bad * 2" the variable bad at 7, not the * that
    // wanted its value.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Outside the try on purpose: these texts must be accepted, and an exception here fails
        // the test.
        table.setExpression(parser, QString::fromLatin1(c.text));
        for (int evaluation = 0; evaluation < 3; ++evaluation) { // walked, then compiled
            try {
                table.evaluate(parser);
                ADD_FAILURE() << "no error";
            } catch (const ZANException& e) {
                EXPECT_EQ(e.message, QString::fromLatin1(c.message));
                // For errors of evaluation code stays -1 and position holds the place. Code that
                // reads only code, as run does, sees no position for them.
                EXPECT_EQ(e.code, -1);
                EXPECT_EQ(e.position, c.position);
            }
            // The parser keeps the failing place and node after the exception has been handled, so
            // a host can ask for them later.
            EXPECT_EQ(parser.errorPosition(), c.position);
            EXPECT_EQ(parser.errorNode().token(), QString::fromLatin1(c.token));
        }
    }
    // An evaluation without an error has to leave the parser with no position and no node, even
    // though the evaluations before it failed.
    table.setExpression(parser, QStringLiteral("zero + 1"));
    table.evaluate(parser);
    EXPECT_EQ(parser.errorPosition(), -1);
    EXPECT_TRUE(parser.errorNode().isNullObject());
    // Errors in the text carry their position in both fields.
    try {
        table.setExpression(parser, QStringLiteral("zero + y"));
        ADD_FAILURE() << "no error";
    } catch (const ZANException& e) {
        EXPECT_EQ(e.code, 7);
        EXPECT_EQ(e.position, 7);
    }
}

TEST_F(VariableTableTest, DefinedFunctions)
{
    double price = 200;
    table.bind(QStringLiteral("price"), price);
    // The list gives the parameter types, and the body's return value becomes the declared result
    // type. Dividing by 100.0 keeps the fraction: Tax(200, 8) is 200 * 1.08 = 216, while an
    // integer division 8 / 100 would give 0 and leave 200.
    table.defineFunction(QStringLiteral("Tax"), dt::Float, {dt::Float, dt::Integer},
                         [](const ZANArguments& a) { return a[0].asFloat() * (1 + a[1].asInteger() / 100.0); });
    // The body returns text and the declared type turns it into a date, so Since() + 1 is the next
    // day.
    table.defineFunction(QStringLiteral("Since"), dt::DateTime, {}, [](const ZANArguments&) { return "2019-01-01"; });
    // The parameter type 0 lets a String and a Float through alike, and the body sees the
    // argument's own type: 12 for 'a' and 11 for price add up to 23.
    table.defineFunction(QStringLiteral("TypeOf"), dt::Integer, {0},
                         [](const ZANArguments& a) { return a[0].dataType(); });
    table.defineFunction(QStringLiteral("IsBig"), dt::Boolean, {dt::Float},
                         [](const ZANArguments& a) { return a[0].asFloat() > 100; });
    // This form of body gets the result object and fills it itself, which lets it answer null.
    table.defineFunction(QStringLiteral("Nothing"), dt::String, {},
                         [](const ZANArguments&, const ZANData& result) { result.setIsNull(true); });
    // Three ways for a body to fail: the library's exception, a standard one, and an index past
    // the arguments. Fail(1) passes both tests and reaches a[1], although the call has one
    // argument with index 0.
    table.defineFunction(QStringLiteral("Fail"), dt::Float, {dt::Float}, [](const ZANArguments& a) {
        if (a[0].asFloat() < 0)
            throw ZANException(QStringLiteral("negative"));
        if (a[0].asFloat() > 100)
            throw std::runtime_error("too large");
        return a[1].asFloat();
    });
    // The definition is accepted although the engine has a function of this name, but calls do not
    // reach it: Abs(-2) gives the Integer 2 and not "mine".
    table.defineFunction(QStringLiteral("Abs"), dt::String, {dt::Integer}, [](const ZANArguments&) { return "mine"; });
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"Tax(price, 8)", "11 216"},
        {"Tax(100, 8) + 1", "11 109"},   // an Integer passed as a Float
        {"tax(2.5, price)", "error: Function [Tax] parameter does not match @0"},
        {"1 + Tax(1)", "error: Function [Tax] parameter does not match @4"},
        {"Since() + 1", "14 2019-01-02"},
        {"TypeOf('a') + TypeOf(price)", "10 23"},
        {"Nothing()", "12 null"},
        {"IsBig(price) And Not IsBig(1)", "13 True"},
        {"Fail(-1)", "error: Function [Fail] raised: negative @-1"},
        {"Fail(101)", "error: Function [Fail] raised: too large @-1"},
        {"Fail(1)", "error: Function [Fail] raised: Index [1] out of bound @-1"},
        {"Abs(-2)", "10 2"}, // the engine's
    };
    // Arguments are matched when the text is set. An Integer is taken where a Float is declared,
    // but tax(2.5, price) fails because a Float is not taken for an Integer. The message spells
    // the name as declared, not as called.
    for (const auto& c : cases)
        EXPECT_EQ(run(QString::fromLatin1(c.text)), QString::fromLatin1(c.expected)) << c.text;

    // The body's error says where the call stands.
    table.setExpression(parser, QStringLiteral("price + Fail(-1)"));
    // The call starts at 8, after "price + ", and position reports that place although the body
    // knows nothing about the text.
    try {
        table.evaluate(parser);
        ADD_FAILURE() << "no error";
    } catch (const ZANException& e) {
        EXPECT_EQ(e.position, 8);
    }

    // A tree keeps the definition it was set with; later expressions take the new one.
    table.setExpression(parser, QStringLiteral("Tax(10, 10)"));
    // The name differs only in case, so this replaces Tax, now with one parameter and another
    // result type. The tree set before still computes 10 * 1.1 = 11, while the new text gives 10 *
    // 3 = 30.
    table.defineFunction(QStringLiteral("TAX"), dt::Integer, {dt::Integer}, [](const ZANArguments& a) {
        return a[0].asInteger() * 3;
    });
    EXPECT_EQ(table.evaluate(parser).asFloat(), 11.0);
    EXPECT_EQ(run(QStringLiteral("Tax(10)")), QStringLiteral("10 30"));
    // Blanks and case are ignored here too. One removal is enough, which shows that TAX had
    // replaced Tax and did not stand beside it.
    EXPECT_TRUE(table.removeFunction(QStringLiteral(" tax ")));
    EXPECT_FALSE(table.removeFunction(QStringLiteral("Tax")));
    EXPECT_EQ(run(QStringLiteral("Tax(10)")), QStringLiteral("error: Invalid identifier[Tax] @0"));

    // Another table's expressions do not see them.
    ZANVariableTable other;
    // The parser is the one used above, so functions belong to the table that sets the expression
    // and not to the parser.
    EXPECT_EQ(raisedMessage([&] { other.setExpression(parser, QStringLiteral("Since()")); }),
              QStringLiteral("Invalid identifier[Since]"));

    // Declarations refused as createCustomFunction refuses them.
    auto none = [](const ZANArguments&) { return 0; };
    EXPECT_EQ(raisedMessage([&] { table.defineFunction(QStringLiteral("1x"), dt::Integer, {}, none); }),
              QStringLiteral("Error [1x], Function Name can only start with alpha / underscore"));
    EXPECT_EQ(raisedMessage([&] { table.defineFunction(QStringLiteral("Z"), dt::Unknown, {}, none); }),
              QStringLiteral("Data type [0] has not been registered"));
    // Unlike Unknown, an unregistered type number passes the declaration. The error appears when
    // an expression uses the function, with code -1.
    table.defineFunction(QStringLiteral("Odd"), 44, {}, none);
    EXPECT_EQ(run(QStringLiteral("Odd()")), QStringLiteral("error: Data type [44] has not been registered @-1"));
}

// One table serving eight threads that evaluate parsers of their own at the same time: bound
// storage, defined values, a defined function, and an error raised through the table.
TEST(VariableTableThreadTest, ThreadsEvaluateTheirParsersWithOneTable)
{
    double price = 200;
    ZANVariableTable table;
    table.bind(QStringLiteral("price"), price);
    table.define(QStringLiteral("rate"), dt::Float, 0.5);
    table.define(QStringLiteral("n"), dt::Integer, QStringLiteral("3"));
    table.defineFunction(QStringLiteral("Tax"), dt::Float, {dt::Float, dt::Integer},
                         [](const ZANArguments& a) { return a[0].asFloat() * (1 + a[1].asInteger() / 100.0); });
    // Each thread evaluates its own parser this many times, so evaluations through the shared
    // table overlap.
    constexpr int threads = 8;
    constexpr int rounds = 200;
    // Set with the table to itself, before the threads start.
    std::vector<ZANParser> parsers;
    std::vector<double> expected;
    for (int i = 0; i < threads; ++i) {
        parsers.push_back(zanLibraryEngine().createParser());
        // Parser 0 must fail in every round: n is 3, so n - 3 is 0, and the div stands at position
        // 10. The others add their index to the argument, so a result taken from another thread's
        // parser would differ.
        const QString text = i == 0 ? QStringLiteral("price + n div (n - 3)")
                                    : QStringLiteral("Tax(price * rate + %1, n) + n").arg(i);
        table.setExpression(parsers.back(), text);
        // The single-threaded result becomes the reference. Parser 0 is not evaluated here because
        // it would throw; its 0 only keeps the indexes aligned.
        expected.push_back(i == 0 ? 0 : table.evaluate(parsers.back()).asFloat());
    }
    std::atomic<int> wrong{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i) {
        // i is captured by value because the loop changes it while the threads run. The rest is
        // captured by reference, which holds because the threads are joined before those locals
        // go.
        workers.emplace_back([&, i] {
            for (int round = 0; round < rounds; ++round) {
                try {
                    // Getting a value at all is wrong for parser 0, hence the test of i beside the
                    // comparison.
                    if (table.evaluate(parsers[size_t(i)]).asFloat() != expected[size_t(i)] || i == 0)
                        ++wrong;
                } catch (const ZANException& e) {
                    // An exception is right only for parser 0, and only at the div.
                    if (i != 0 || e.position != 10)
                        ++wrong;
                }
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(wrong.load(), 0);
    // Checks the reference itself against plain arithmetic: 200 * 0.5 + 1 is 101, taxed at 3
    // percent and with n added.
    EXPECT_EQ(expected[1], (100 + 1) * 1.03 + 3);
}

// A value set again for each row, some rows null or blank: every row's result is the one the
// row gives alone (walked at the first evaluation, by the plan after).
TEST_F(VariableTableTest, NoRowSeesAnotherRowsData)
{
    // A null pointer becomes a null variant, which differs from the empty text. Blobs get bytes;
    // the other types get text that the variable's type has to convert.
    auto valueOf = [](unsigned char type, const char* text) {
        if (!text)
            return KoVariant();
        if (type == dt::Blob)
            return KoVariant(QByteArray(text));
        return KoVariant(QString::fromUtf8(text));
    };
    for (const RowType& t : rowTypes()) {
        // Null and blank rows stand between real values, and the first value returns after them,
        // so data left over from an earlier row would show in the next result.
        const char* rows[] = {t.first, nullptr, t.second, "", t.first, nullptr, "  "};
        for (const char* reader : t.readers) {
            const QString expression = QString::fromLatin1(reader);
            SCOPED_TRACE(QStringLiteral("type %1: %2").arg(t.type).arg(expression).toStdString());
            table.define(QStringLiteral("v"), t.type, valueOf(t.type, t.first));
            // Set once per reader, so the rows share one tree and later rows run on whatever
            // earlier evaluations left in it.
            table.setExpression(parser, expression);
            for (const char* row : rows) {
                if (t.type == dt::Blob && row && !*row)
                    continue; // a Blob reads no text
                table.setValue(QStringLiteral("v"), valueOf(t.type, row));
                const QString together = outcome([&] { return table.evaluate(parser); });
                // A new table and a new parser for the row have no earlier evaluation to remember,
                // so their result is the reference.
                ZANVariableTable alone;
                ZANParser own = zanLibraryEngine().createParser();
                alone.define(QStringLiteral("v"), t.type, valueOf(t.type, row));
                // Setting the text is inside the callable too, so an error raised there is
                // compared as text and does not end the test.
                const QString once = outcome([&] {
                    alone.setExpression(own, expression);
                    return alone.evaluate(own);
                });
                EXPECT_EQ(together, once) << (row ? row : "null");
            }
        }
    }
}

} // namespace

// The names near an undefined one are the table's; a name in quotation marks reaches the
// variable that a parameterless function of its name hides.
TEST_F(VariableTableTest, MisspeltAndHiddenVariables)
{
    table.define(QStringLiteral("quantity"), dt::Integer, 4);
    table.define(QStringLiteral("count"), dt::Integer, 3);
    // Catching this type also checks it: another exception would escape and fail the test. Only
    // the near name quantity is suggested, not count.
    try {
        table.setExpression(parser, QStringLiteral("quantiy * 2"));
        ADD_FAILURE();
    } catch (const ZANDiagnosticException& e) {
        EXPECT_EQ(e.message, QStringLiteral("Variable [quantiy] is not defined"));
        EXPECT_EQ(e.suggestions, QStringList{QStringLiteral("quantity")});
    }
    // Count() wins over the variable written bare; quoted, the variable is read.
    EXPECT_EQ(run(QStringLiteral("count + quantity")), QStringLiteral("10 4"));
    // Bare, count is the function and gives 0, so the sum is 4; quoted, it is the variable with 3,
    // so the sum is 7.
    EXPECT_EQ(run(QStringLiteral("\"count\" + quantity")), QStringLiteral("10 7"));
    // A quoted name that no variable has is taken for a date/time constant, so the error does not
    // speak of an undefined variable.
    EXPECT_EQ(run(QStringLiteral("\"nothing\"")), QStringLiteral("error: Invalid date/time constant[\"nothing\"] @0"));
}
