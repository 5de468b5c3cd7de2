// The parser end to end: literals, tokens, tree shapes, binding, evaluation and every error
// with its position.
#include "ParserTestSupport.h"
#include "../tree/TestOperators.h"

#include <zan/ZANEngine.h>

#include <functional>

namespace dt = ZANDataTypes;

namespace {

// A text and the outcome wanted for it, written as one string: a type name and value such as
// "Integer 7", a tree shape such as "((a - b) - c)", or "error: message @position". Both strings
// are read as UTF-8.
struct Case {
    const char* text;
    const char* expected;
};

// Adds two ways of looking at a text to the base fixture: its tree without evaluating it, and its
// raw tokens. The TestMax function registered here gives the cases a function whose name and
// arguments do not depend on the built-in families.
class ParserCases : public ParserTest {
public:
    // The member testMax is already constructed when this body runs, and so is the engine of the
    // base class. TestMax gets the engine's data type center first and only then enters the
    // function center.
    ParserCases()
    {
        // A function for argument lists; the built-in functions come with their own families.
        testMax->setDataTypeCenterObj(engine->dataTypeCenterObj());
        engine->functionCenterObj()->Register(static_cast<CZANFunctionBase*>(testMax.get()));
    }
    // Held by the fixture, so the tests can rely on the function for their whole run. As a member
    // of the derived class it is released before the members of ParserTest.
    KoComPtr<TestMaxFunction> testMax{new TestMaxFunction("TestMax")};

    // Gives expectAll a member with the signature it takes. Unlike shapeOf it goes on to evaluate,
    // so its expected strings hold a type and a value.
    QString runText(const KoString& text) { return run(text); }
    // The shape of the tree, or the error.
    QString shapeOf(const KoString& text)
    {
        // The tree is built and bound against the fixture's variables but not evaluated, so an
        // error caught here comes from parsing or binding.
        try {
            parser->setExpression(text, &variables, nullptr, nullptr, nullptr, nullptr);
            return shape(parser->rootObj());
        } catch (const KOLException& e) {
            // The same form as the error strings that runText is compared with, so both kinds of
            // case table read alike. For these errors the code of the exception is the character
            // position, or -1 where there is none.
            return QStringLiteral("error: %1 @%2").arg(e.message).arg(e.code);
        }
    }
    // The tokens of text, as the tree builder would read them.
    QString tokens(const KoString& text)
    {
        QStringList out;
        // start is where the next token is looked for; tokStart and tokEnd are filled in by
        // nextToken. Feeding tokEnd back as start moves the loop forward, and an empty token ends
        // it.
        int start = 0;
        int tokStart = 0;
        int tokEnd = 0;
        // What came before decides how a sign is read. In "x-1" the minus follows an operand and
        // stands alone; in "x*-1" it follows an operator and belongs to the literal "-1".
        ZANTokenKind prev = tkNone;
        for (;;) {
            const KoString token = parser->nextToken(text, start, tokStart, tokEnd, 1, prev);
            if (token.isEmpty())
                break;
            out << token;
            const bool isOperator = engine->functionCenterObj()->exists(token);
            // An operator is binary only straight after an operand; at the start of the text or
            // after another operator it is a prefix. What the function center does not know is
            // recorded as tkConst, variables included, which is enough to tell the two uses of a
            // sign apart.
            prev = isOperator ? (isOperandKind(prev) ? tkBinaryOperator : tkPrefixOperator) : tkConst;
            start = tokEnd;
        }
        return out.join(QLatin1Char('|'));
    }
    // tkConst suffices because the loop in tokens() gives that kind to whatever is not an
    // operator. The initial tkNone is no operand, so a leading sign counts as a prefix.
    static bool isOperandKind(ZANTokenKind kind) { return kind == tkConst; }

    // The member pointer picks what is compared: runText for results, shapeOf for trees. The
    // parameter hides the inherited run, so the call has to go through this->*. A mismatch prints
    // the text and the remaining cases still run.
    void expectAll(std::initializer_list<Case> cases, QString (ParserCases::*run)(const KoString&))
    {
        for (const Case& c : cases)
            EXPECT_EQ((this->*run)(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
    }
};

TEST_F(ParserCases, LiteralsGetTheNarrowestType)
{
    // 2147483648 is one above the largest 32-bit signed value and so becomes Int64;
    // 18446744073709551615 is 2^64 - 1 and fits only UInt64. Double quotes make a date-time, while
    // the same date in single quotes stays a string. A list takes a type that holds its items: 2.5
    // turns [1, 2.5] into a FloatList, and a typed null is accepted next to integers. A trailing
    // comma adds no item, but an empty place between commas is an error at that place: index 7 in
    // "1 + [1,,2]".
    expectAll({
                  {"5", "Integer 5"},
                  {"-5", "Integer -5"},
                  {"$15", "Integer 15"},
                  {"2147483648", "Int64 2147483648"},
                  {"18446744073709551615", "UInt64 18446744073709551615"},
                  {"1.5", "Float 1.5"},
                  {"1e300", "Float 1e+300"},
                  {"'it''s'", "String it's"},
                  {"''", "String null"},
                  {"True", "Boolean True"},
                  {"\"2019-01-01 12:30\"", "DateTime 2019-01-01 12:30:00"},
                  {"'2019-01-01'", "String 2019-01-01"},
                  {"'{6F9619FF8B86D011B42D00C04FC964FF}'", "GUID {6F9619FF-8B86-D011-B42D-00C04FC964FF}"},
                  {"'NullGUID'", "GUID null"},
                  {"Null", "Null null"},
                  {"nullinteger", "Integer null"},
                  {"[1, 2.5]", "FloatList 1, 2.5"},
                  {"[1, 3000000000]", "Int64List 1, 3000000000"},
                  {"['x', NullString]", "StringList 'x', ''"},
                  {"[1, NullInteger, 3]", "IntegerList 1, NullInteger, 3"},
                  {"[1,]", "IntegerList 1"},
                  {"[]", "NullList null"},
                  {"[Null]", "error: Invalid list constant [Null] @0"},
                  {"[1, 'x']", "error: Invalid list constant [1, 'x'] @0"},
                  {"1 + [1,,2]", "error: The list item cannot be empty @7"},
              },
              &ParserCases::runText);
}

TEST_F(ParserCases, Tokens)
{
    // The sign in "1e-5" belongs to the exponent, so it does not split the number. Doubled quotes
    // stay as written, since a token is raw text, and a list constant is one token with its commas
    // and blanks. A tab between two letters does not end a name.
    struct TokenCase {
        const char* text;
        const char* tokens;
    } cases[] = {
        {"a+b", "a|+|b"},
        {"x-1", "x|-|1"},
        {"x*-1", "x|*|-1"},
        {"-(1", "-|(|1"},
        {"1e-5 + 2", "1e-5|+|2"},
        {"'a''b' + 'c'", "'a''b'|+|'c'"},
        {"a\tb", "a\tb"},
        {"[1, 2]*3", "[1, 2]|*|3"},
    };
    for (const TokenCase& c : cases)
        EXPECT_EQ(tokens(QString::fromUtf8(c.text)), QString::fromUtf8(c.tokens)) << c.text;
}

TEST_F(ParserCases, PriorityAndAssociativityShapes)
{
    // The variables need a type because shapeOf binds; an unknown name would give an error instead
    // of a shape.
    variables.set("a", dt::Integer, "1");
    variables.set("b", dt::Integer, "2");
    variables.set("c", dt::Integer, "3");
    // Equal priorities group to the left, the power operator included. A prefix sign binds tighter
    // than the power operator, so "-a ^ 2" is (-a) ^ 2. The percent sign has two readings: with an
    // operand after it, as in "7 % 3", it is mod; before another operator or at the end, as in
    // "50% - 3", it is the postfix percent. A second pair of parentheses after a call appends its
    // arguments to the first.
    expectAll({
                  {"a - b - c", "((a - b) - c)"},
                  {"a ^ b ^ c", "((a ^ b) ^ c)"},
                  {"a + b * c", "(a + (b * c))"},
                  {"a * b + c", "((a * b) + c)"},
                  {"(a + b) * c", "((a + b) * c)"},
                  {"-a ^ 2", "((- a) ^ 2)"},
                  {"2 ^ -a", "(2 ^ (- a))"},
                  {"a + 50%", "(a + (50 %))"},
                  {"a * -b", "(a * (- b))"},
                  {"- - a", "(- (- a))"},
                  {"a mod b div c", "((a mod b) div c)"},
                  {"7 % 3", "(7 mod 3)"},
                  {"a % b", "(a mod b)"},
                  {"TestMax(a, b * c)(1)", "TestMax(a, (b * c), 1)"},
                  {"a% + 1", "((a %) + 1)"},
                  {"50% - 3", "((50 %) - 3)"},
              },
              &ParserCases::shapeOf);
    // Brackets make no nodes of their own. The node inside counts the pairs around it, two here,
    // and writing the expression back puts that many pairs around it again.
    parser->setExpression(QStringLiteral("((a))"), &variables, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(parser->rootObj()->bracketCount(), 2);
    EXPECT_EQ(parser->expression(nullptr, nullptr), QStringLiteral("((a))"));
}

TEST_F(ParserCases, ArithmeticBinding)
{
    // The result type is settled by the operand types, not by the value: 2147483647 + 1 stays
    // Integer and wraps to -2147483648, while 3000000000 is already Int64 and has room. div cuts
    // towards zero (-10 div 3 is -3) and mod keeps the sign of the left operand (-7 % 2 is -1). An
    // untyped Null plus 1 gives the day after day zero, 1899-12-30. A mismatch found by binding
    // carries the operator's position; a division by zero happens during evaluation and carries
    // -1.
    expectAll({
                  {"1 + 2 * 3", "Integer 7"},
                  {"1 + 2.5", "Float 3.5"},
                  {"7 / 2", "Float 3.5"},
                  {"7 div 2", "Integer 3"},
                  {"-10 div 3", "Integer -3"},
                  {"7 mod 3", "Integer 1"},
                  {"7 % 3", "Integer 1"},
                  {"-7 % 2", "Integer -1"},
                  {"50%", "Float 0.5"},
                  {"2 ^ 10", "Float 1024"},
                  {"2147483647 + 1", "Integer -2147483648"},
                  {"3000000000 + 1", "Int64 3000000001"},
                  {"1 div 4294967296", "Int64 0"},
                  {"Null + 1", "DateTime 1899-12-31"},
                  {"NullInteger * 5", "Integer 0"},
                  {"10 div 0", "error: Divide by Zero @-1"},
                  {"'a' * 2", "error: Function [*] parameter does not match @4"},
              },
              &ParserCases::runText);
}

TEST_F(ParserCases, ArithmeticIgnoresAnsiNulls)
{
    // Even with the ANSI setting on, a null integer counts as 0 in a sum, so the result is a
    // number and not null.
    engine->setAnsiNulls(true);
    expectAll( {{"1 + NullInteger", "Integer 1"}, {"NullInteger + NullInteger", "Integer 0"}}, &ParserCases::runText);
}

TEST_F(ParserCases, ErrorsAndTheirPositions)
{
    // Positions count from the start of the whole text, also inside brackets and arguments: the c
    // in "2 * (1 + b c)" is at 11. A missing operand is reported where it was expected, which is
    // the end of the text for "1 +" (3) and the closing bracket for "(1 + )" (5). An unmatched
    // bracket is reported at itself, whether it opens or closes. An empty argument is reported
    // just after the parenthesis or comma before it, blank or not: 10 in "TestMax(1, ,2)".
    expectAll({
                  {"1 +", "error: Invalid expression. Operand is expected @3"},
                  {"a b", "error: Invalid identifier[b] @2"},
                  {"5 (1)", "error: Illegal expression @-1"},
                  {"()", "error: Illegal expression @-1"},
                  {"1 + (2", "error: Parenthesis does not match @4"},
                  {"1 + 2)", "error: Parenthesis does not match @5"},
                  {"'abc", "error: Invalid character string constant['ab] @0"},
                  {"1 + \"2019", "error: Invalid date/time constant[\"201] @4"},
                  {"[1, 2", "error: Invalid list constant [1,  @0"},
                  {"f(1)", "error: Invalid identifier[f] @0"},
                  {"x(1)", "error: Invalid identifier[x] @0"},
                  {"Maximum(1)", "error: Invalid identifier[Maximum] @0"},
                  {"TestMax(,1)", "error: Function argument is empty @8"},
                  {"TestMax(1, ,2)", "error: Function argument is empty @10"},
                  {"TestMax(1, (2 +))", "error: Invalid expression. Operand is expected @15"},
                  {"x + 1", "error: Variable [x] is not defined @0"},
                  {"(1 + )", "error: Invalid expression. Operand is expected @5"},
                  {"2 * (1 + b c)", "error: Invalid identifier[c] @11"},
                  {"True * \"2019-01-01\"", "error: Function [*] parameter does not match @5"},
              },
              &ParserCases::runText);
}

TEST_F(ParserCases, VariablesAndResultType)
{
    // The variables object plays two parts in this test: passed to setExpression it answers the
    // types, and set through setOnQueryVarValue it answers the values.
    variables.set("a", dt::Integer, "4");
    parser->setExpression(QStringLiteral("a + 1"), &variables, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(parser->resultDataType(), dt::Integer) << "known before any evaluation";
    // Giving the variable another type does not touch a tree already bound; setting the expression
    // again asks for the type anew, so the sum becomes Float.
    variables.set("a", dt::Float, "4.5");
    parser->setExpression(QStringLiteral("a + 1"), &variables, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(parser->resultDataType(), dt::Float);
    parser->setOnQueryVarValue(&variables);
    parser->evaluate(nullptr, nullptr, nullptr);
    EXPECT_EQ(describe(KoComPtr<IZANData>(parser->result(), true)), QStringLiteral("Float 5.5"));

    // Evaluation re-reads the variables; a binding callback binds again.
    variables.set("a", dt::Integer, "7");
    // Passing the type callback to evaluate binds the existing tree again. The variable went from
    // Float to Integer since the last binding, so 7 + 1 comes out as Integer 8 without a new
    // setExpression.
    parser->evaluate(&variables, nullptr, nullptr);
    EXPECT_EQ(describe(KoComPtr<IZANData>(parser->result(), true)), QStringLiteral("Integer 8"));

    // Without a data type callback, a variable is unknown at evaluation (position 0 without
    // node map infos, the recorded position with them).
    parser->setExpression(QStringLiteral("1 + b"), nullptr, nullptr, nullptr, nullptr, nullptr);
    // With no type callback setExpression accepts the unknown name and leaves it unbound, so the
    // error is raised only here.
    EXPECT_EQ(raisedMessage([&] { parser->evaluate(nullptr, nullptr, nullptr); }), QStringLiteral("Variable [b] is not defined"));
    // The same map goes to both calls: parsing records the nodes in it, and the evaluation looks
    // up where b starts, index 4 in "1 + b".
    TestNodeMap map;
    parser->setExpression(QStringLiteral("1 + b"), nullptr, nullptr, nullptr, &map, nullptr);
    try {
        parser->evaluate(nullptr, nullptr, &map);
        // Without this line an evaluation that raised nothing would pass unnoticed, because the
        // expectation sits in the handler.
        ADD_FAILURE();
    } catch (const KOLException& e) {
        EXPECT_EQ(e.code, 4);
    }

    // A failing evaluation leaves the root invalid; a later one clears it.
    struct Failing : TestVariables {
        // Only the value callback is replaced. The type callback still works, so the expression
        // binds and the failure comes from the evaluation alone.
        void onQueryVarValue(IZANVarNode* node, void* info) override
        {
            // The flag lets one object first fail and then deliver, so the second evaluation runs
            // on the same tree with the same callback.
            if (fail)
                zanError(QStringLiteral("host failed"));
            TestVariables::onQueryVarValue(node, info);
        }
        bool fail = true;
    } failing;
    failing.set("a", dt::Integer, "1");
    parser->setExpression(QStringLiteral("a + 1"), &failing, nullptr, nullptr, nullptr, nullptr);
    parser->setOnQueryVarValue(&failing);
    EXPECT_EQ(raisedMessage([&] { parser->evaluate(nullptr, nullptr, nullptr); }), QStringLiteral("host failed"));
    EXPECT_TRUE(KoComPtr<IZANNode>(parser->root(), true)->isInvalid());
    // Nothing is parsed or bound again from here on; the tree that was marked invalid evaluates to
    // 1 + 1 once the callback answers.
    failing.fail = false;
    parser->evaluate(nullptr, nullptr, nullptr);
    EXPECT_EQ(describe(KoComPtr<IZANData>(parser->result(), true)), QStringLiteral("Integer 2"));
}

TEST_F(ParserCases, EmptyExpressionIsAnError)
{
    // Blanks and comments alone leave no tree: an error, not a null result for the host to
    // dereference; the parser is still usable afterwards.
    parser->registerCommentDelimiter('{', '}');
    // With the braces registered, the last two texts hold nothing but comments and blanks and take
    // the same path as the empty string.
    for (const char* text : {"", "   ", "\t\n", "{just a comment}", " { a } { b } "}) {
        EXPECT_EQ(raisedMessage([&] { parser->setExpression(QString::fromUtf8(text), &variables, nullptr, nullptr, nullptr, nullptr); }),
                  QStringLiteral("Expression is empty"))
            << text;
        // Neither the root nor the result of an earlier expression may remain after the error.
        EXPECT_TRUE(KoComPtr<IZANNode>(parser->root(), true).isNull());
        EXPECT_EQ(parser->result(), nullptr);
    }
    // The comment delimiters are still registered here; the parser needs no reset after the five
    // failures.
    parser->setExpression(QStringLiteral("1 + 2"), nullptr, nullptr, nullptr, nullptr, nullptr);
    parser->evaluate(nullptr, nullptr, nullptr);
    EXPECT_EQ(KoComPtr<IZANData>(parser->result(), true)->asInteger(), 3);
}

TEST_F(ParserCases, LiteralErrorsNameTheLiteral)
{
    // A quoted token the host does not know as a variable was meant as a date-time; a list
    // whose items disagree raises the list error at its bracket.
    variables.set("\"known\"", dt::Integer, "5");
    // The quotes are part of the variable's name, so "known" is found as a variable before its
    // text is judged as a date; 5 + 1 gives 6. The other quoted tokens have the form of a date but
    // name no real day. In "2 * ([True, 1])" the list error points at the square bracket (5), not
    // at the parenthesis before it.
    expectAll({
                  {"\"2024-13-01\"", "error: Invalid date/time constant[\"2024-13-01\"] @0"},
                  {"1 + \"2024-02-30\"", "error: Invalid date/time constant[\"2024-02-30\"] @4"},
                  {"\"known\" + 1", "Integer 6"},
                  {"[1, 'a']", "error: Invalid list constant [1, 'a'] @0"},
                  {"2 * ([True, 1])", "error: Invalid list constant [True, 1] @5"},
                  {"[1, , 2]", "error: The list item cannot be empty @3"},
              },
              &ParserCases::runText);
}

TEST_F(ParserCases, RuntimeErrorsRecordTheNodeThatRaised)
{
    // The exception keeps code -1; the parser answers which node raised and where it starts.
    variables.set("a", dt::Integer, "1");
    // Declared Integer but holding a text that is no number: binding succeeds on the type, and the
    // conversion fails only when the value is read during evaluation.
    variables.set("bad", dt::Integer, "x");
    parser->setOnQueryVarValue(&variables);
    const struct {
        const char* text;
        const char* message;
        int position;
        const char* token;
    } cases[] = {
        {"1 + 2 div 0", "Divide by Zero", 6, "div"},
        {"(a + 1) * (a div (a - 1))", "Divide by Zero", 13, "div"},
        {"'a' Like '[a'", "'[a'' is an invalid mask at (3)", 4, "Like"},
        {"a + bad", "'x' is not a valid integer value", 4, "bad"},
        // The root raising itself.
        {"bad", "'x' is not a valid integer value", 0, "bad"},
        {"StrToInt('x')", "'x' is not a valid integer value", 0, "StrToInt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Outside the try block, since none of these texts may fail while being parsed or bound.
        parser->setExpression(QString::fromUtf8(c.text), &variables, nullptr, nullptr, nullptr, nullptr);
        try {
            parser->evaluate(nullptr, nullptr, nullptr);
            ADD_FAILURE() << "no error";
        } catch (const KOLException& e) {
            EXPECT_EQ(e.message, QString::fromUtf8(c.message));
            // The position is not in the exception but has to be asked from the parser afterwards.
            // In "(a + 1) * (a div (a - 1))" with a = 1 the divisor is 0, and the parser answers
            // 13, the start of div, not the start of the product around it.
            EXPECT_EQ(e.code, -1);
        }
        EXPECT_EQ(zanErrorPosition(parser), c.position);
        KoComPtr<IZANNode> node(zanErrorNode(parser), true);
        // Stops the test before the pointer is used if the parser recorded no node.
        ASSERT_TRUE(node);
        EXPECT_EQ(node->token(), QString::fromUtf8(c.token));
    }
    // An evaluation that ends well leaves none.
    parser->setExpression(QStringLiteral("1 + 1"), &variables, nullptr, nullptr, nullptr, nullptr);
    // The last case above left an error node, so the checks below show that it has been cleared
    // and not merely never set.
    parser->evaluate(nullptr, nullptr, nullptr);
    EXPECT_EQ(zanErrorPosition(parser), -1);
    EXPECT_EQ(zanErrorNode(parser), nullptr);
}

TEST_F(ParserCases, BindingErrorsCarryPositionsWithoutANodeMap)
{
    // The parser keeps where each node starts: binding errors point at it whether or not the
    // host passes a node map.
    variables.set("a", dt::Integer, "1");
    // The newline in the third text counts as one character: the asterisk of "1 +\n  True * 2" is
    // at 11.
    const Case cases[] = {
        {"a + y", "Variable [y] is not defined @4"},
        {"(a + 1) * 'x'", "Function [*] parameter does not match @8"},
        {"1 +\n  True * 2", "Function [*] parameter does not match @11"},
        {"Not 'a'", "Function [Not] parameter does not match @0"},
    };
    for (const Case& c : cases) {
        // Each text runs once with no map and once with a map that is no help; the expected
        // position is the same for both.
        for (bool withMap : {false, true}) {
            // Ignores the nodes it is given and answers -1 for each offset. If the parser took the
            // position from the map, the error would say @-1 instead of the expected place.
            struct Map : KoNoRefInterfaceObject, IZANNodeMapInfos {
                KO_FORWARD_IUNKNOWN
                void add(IZANNode*, int32_t) override {}
                void clear() override {}
                int32_t offset(IZANNode*) override { return -1; }
            } map;
            try {
                parser->setExpression(QString::fromUtf8(c.text), &variables, nullptr, nullptr, withMap ? &map : nullptr, nullptr);
                ADD_FAILURE() << c.text;
            } catch (const KOLException& e) {
                EXPECT_EQ(QStringLiteral("%1 @%2").arg(e.message).arg(e.code), QString::fromUtf8(c.expected))
                    << c.text << (withMap ? " with a node map" : "");
            }
        }
    }
}

TEST_F(ParserCases, NodeMapInfosNameTheCharacterWritten)
{
    variables.set("a", dt::Integer, "1");
    variables.set("b", dt::Integer, "2");
    // order lists the nodes as token@position in the order the parser adds them: an operator comes
    // after its left operand and before its right one, a function before its arguments.
    struct Expect {
        const char* text;
        const char* order;
    } cases[] = {
        {"a + b", "a@0 +@2 b@4"},
        {"(a + b) * 2", "a@1 +@3 b@5 *@8 2@10"},
        {"TestMax(1, (a))", "TestMax@0 1@8 a@12"},
        {"-(a)", "-@0 a@2"},
        {"2 * ((b))", "2@0 *@2 b@6"},
    };
    for (const Expect& c : cases) {
        TestNodeMap map;
        // Brackets shift positions but are not recorded themselves: in "TestMax(1, (a))" the a is
        // at 12, one past its bracket at 11.
        parser->setExpression(QString::fromUtf8(c.text), &variables, nullptr, nullptr, &map, nullptr);
        EXPECT_EQ(map.order.join(QLatin1Char(' ')), QString::fromUtf8(c.order)) << c.text;
    }
}

// A parser drops its tree when it sets another expression or goes; whatever a host still holds
// of it stays whole, however the tree was put together (a node map that keeps every node it is
// given, one that keeps none) and whichever node is held.
TEST_F(ParserCases, NodesAHostHoldsOutliveTheTree)
{
    variables.set("a", dt::Integer, "1");
    variables.set("b", dt::Integer, "2");
    variables.set("c", dt::Integer, "3");
    const KoString text = QStringLiteral("(a + b) * -c + TestMax(a, b * c) - 5%");
    // Keeps a reference to every node it is given.
    struct KeepingMap : TestNodeMap {
        // The extra reference keeps a node alive after the parser has dropped the tree, and with
        // it the links to its children.
        void add(IZANNode* node, int32_t position) override
        {
            TestNodeMap::add(node, position);
            kept.emplace_back(node);
        }
        std::vector<KoComPtr<IZANNode>> kept;
    };
    // The nodes of the tree and the shape each stands for, root first.
    const auto nodesOf = [](CZANCustomNode* root) {
        std::vector<std::pair<KoComPtr<CZANCustomNode>, QString>> nodes;
        std::vector<CZANCustomNode*> stack{root};
        while (!stack.empty()) {
            CZANCustomNode* node = stack.back();
            stack.pop_back();
            nodes.emplace_back(node, shape(node));
            if (CZANFuncNode* f = node->funcNodeObj()) {
                for (int32_t i = 0; i < f->paramCount(); ++i)
                    stack.push_back(f->paramsObj()->itemObjs(i));
            } else {
                for (CZANCustomNode* child : {node->leftChildObj(), node->rightChildObj()})
                    if (child)
                        stack.push_back(child);
            }
        }
        return nodes;
    };
    // Not known before the first tree is walked, which is why the inner loop lets index 0 through
    // unconditionally; from then on it bounds the loop.
    size_t count = 0;
    // The three low bits of mode are independent switches, so 0 to 7 covers their combinations.
    // Mode 5, for example, keeps the map's references, holds a whole node and releases the parser.
    for (int mode = 0; mode < 8; ++mode) {
        const bool keepingMap = mode & 1;
        const bool holdsValueOnly = mode & 2;
        const bool parserGoes = mode & 4;
        for (size_t held = 0; held == 0 || held < count; ++held) {
            SCOPED_TRACE(QStringLiteral("node %1, keeping map %2, value only %3, parser goes %4")
                             .arg(held).arg(keepingMap).arg(holdsValueOnly).arg(parserGoes).toStdString());
            // A parser of its own for each round, because half of the modes release it; the
            // fixture's parser has to survive.
            KoComPtr<CZANParser> own(static_cast<CZANParser*>(engine->createParser()), true);
            KeepingMap map;
            own->setExpression(text, &variables, nullptr, nullptr, keepingMap ? &map : nullptr, nullptr);
            own->setOnQueryVarValue(&variables);
            // Evaluated first so that the nodes carry computed values, which are then compared
            // after the tree is gone.
            own->evaluate(nullptr, nullptr, nullptr);
            auto nodes = nodesOf(own->rootObj());
            count = nodes.size();
            KoComPtr<CZANCustomNode> kept = nodes[held].first;
            const QString shapeKept = nodes[held].second;
            // Or only its value, as a host keeps the result.
            const KoComPtr<IZANData> value(static_cast<IZANNode*>(kept.get())->data(), true);
            const QString valueKept = describe(value);
            // The list holds a reference to each node. Left in place it would keep the whole tree
            // alive, and both the counts and the survival checks would say nothing.
            nodes.clear();
            if (holdsValueOnly)
                kept.Release();
            if (parserGoes)
                own.Release();
            else
                own->setExpression(QStringLiteral("1"), nullptr, nullptr, nullptr, nullptr, nullptr);
            // Checked in each mode: the value must read the same whether its node is still held or
            // has gone with the tree.
            EXPECT_EQ(describe(value), valueKept);
            if (holdsValueOnly)
                continue;
            // The map keeps the whole tree: the node is still its parent's.
            const bool inTree = keepingMap && held > 0;
            EXPECT_EQ(shape(kept), shapeKept);
            // One reference is the test's own, one the map's if it keeps nodes, one the parent's
            // if the node is still in a tree: 3 for an inner node with the keeping map, 2 for the
            // root with it, 1 without it.
            EXPECT_EQ(kept->refCount(), 1u + keepingMap + inTree);
            // A node that outlives its parent must not point at it any more; its parent link is
            // empty instead of dangling.
            EXPECT_EQ(kept->parentObj() != nullptr, inTree);
        }
    }
    // The shape by hand: (a + b) has 3 nodes, -c has 2 and their product 1, which makes 6; TestMax
    // with a and b * c has 5; the plus joining them 1; 5% has 2; the outer minus 1. That is 15, so
    // no node was skipped by the walk.
    EXPECT_EQ(count, 15u);
}

// Before binding, an operator or function node holds a value of its first overload's result
// type, whether the host looks at it while the text is parsed (the node map), while it is bound
// (the parent of a variable it is asked about) or after a parse without binding; after binding,
// of the bound overload's.
TEST_F(ParserCases, OperatorValuesBeforeAndAfterBinding)
{
    CZANFunctionCenter* functions = engine->functionCenterObj();
    // The kinds of operator that may follow an operand. Without the mask the lookup of "+" could
    // also meet a prefix operator of the same name.
    const unsigned char afterOperand = (1u << ftLeftParamUnaryOperator) | (1u << ftBinaryOperator);
    // Asks the center for the first overload at run time, so the test does not depend on which
    // type happens to be registered first.
    auto firstType = [&](const char* name, unsigned char mask) {
        return functions->findObj(QString::fromLatin1(name), mask, 0)->object->resultDataType();
    };
    const unsigned char plus = firstType("+", afterOperand);
    const unsigned char times = firstType("*", afterOperand);
    const unsigned char absolute = firstType("Abs", 1u << ftFunction);
    // Binding below yields Float. If the first overload gave Float too, the types before and after
    // binding could not be told apart.
    ASSERT_NE(plus, dt::Float);
    ASSERT_NE(times, dt::Float);

    // Serves as node map and as type callback at once, so both kinds of event land in one list in
    // the order they happen.
    struct Watcher : TestNodeMap, IZANQueryVarDataTypeEvent {
        KO_FORWARD_IUNKNOWN
        KoResult _QueryInterface(const GUID& iid, void** out) override { return TestNodeMap::_QueryInterface(iid, out); }
        void add(IZANNode* node, int32_t position) override
        {
            TestNodeMap::add(node, position);
            // A colon entry is written while the text is parsed. Variables show 0 because their
            // type has not been asked for yet, but operators and functions already have one.
            seen << QStringLiteral("%1:%2").arg(node->token()).arg(node->dataType());
        }
        void onQueryVarDataType(IZANVarNode* node, unsigned char* dataType, void*) override
        {
            // The parent is used without a check, because in the text below each variable sits
            // under an operator or a function.
            KoComPtr<IZANNode> parent(node->parent(), true);
            KoComPtr<IZANData> value(parent->data(), true);
            // A caret entry shows the type of the parent's value at the moment the variable is
            // asked about; 0 would mean that the parent has no value yet.
            seen << QStringLiteral("%1^%2").arg(node->varCode()).arg(value ? value->dataType() : 0);
            *dataType = dt::Float;
        }
        QStringList seen;
    } watcher;
    parser->setExpression(QStringLiteral("a * b + Abs(c)"), &watcher, nullptr, nullptr, &watcher, nullptr);
    // The six parse entries come before the three binding entries: types are asked only after the
    // whole text is parsed. Each parent still shows its first overload's type, as it can be bound
    // only once its operands have types.
    EXPECT_EQ(watcher.seen.join(QLatin1Char(' ')),
              QStringLiteral("a:0 *:%1 b:0 +:%2 Abs:%3 c:0 a^%1 b^%1 c^%3").arg(times).arg(plus).arg(absolute));
    CZANCustomNode* root = parser->rootObj();
    // The callback answered Float for the three variables, so the product, the call and the sum
    // above them have moved to their Float overloads.
    for (CZANCustomNode* node : {root, root->leftChildObj(), root->rightChildObj()}) {
        ASSERT_NE(node->dataObj(), nullptr);
        EXPECT_EQ(node->dataObj()->dataType(), dt::Float) << qPrintable(node->token());
    }

    // Without callbacks the tree stays unbound: 1.5 is a Float literal, yet the product above it
    // still shows the type of its first overload.
    parser->setExpression(QStringLiteral("1.5 * 2 + Abs(1)"), nullptr, nullptr, nullptr, nullptr, nullptr);
    root = parser->rootObj();
    ASSERT_NE(root->dataObj(), nullptr);
    ASSERT_NE(root->leftChildObj()->dataObj(), nullptr);
    ASSERT_NE(root->rightChildObj()->dataObj(), nullptr);
    EXPECT_EQ(root->dataObj()->dataType(), plus);
    EXPECT_EQ(root->leftChildObj()->dataObj()->dataType(), times);
    EXPECT_EQ(root->rightChildObj()->dataObj()->dataType(), absolute);
    // An error while binding leaves no node without its value.
    variables.set("x", dt::String, "s");
    // The minus has no overload for a string, so binding stops there, before the product is bound.
    // Unlike an empty expression, this leaves the tree in place, and both nodes must still have a
    // value.
    EXPECT_EQ(run("-x * 2"), QStringLiteral("error: Function [-] parameter does not match @0"));
    root = parser->rootObj();
    ASSERT_NE(root, nullptr);
    EXPECT_NE(root->dataObj(), nullptr);
    EXPECT_NE(root->leftChildObj()->dataObj(), nullptr);
}

TEST_F(ParserCases, HostConstantsAndFunctions)
{
    // The host answers a name with the text of a literal, or leaves value untouched when it does
    // not know the name.
    struct Constants : KoNoRefInterfaceObject, IZANQueryConstValueEvent {
        KO_FORWARD_IUNKNOWN
        void onQueryConstValue(const KoString& name, KoString* value, void*) override
        {
            // Not PI: a parameterless function (Pi) wins over a host constant of its name.
            if (name == QLatin1String("TAU"))
                *value = QStringLiteral("3.25");
            else if (name == QLatin1String("SAME"))
                *value = QStringLiteral("same");
            else if (name == QLatin1String("BAD"))
                *value = QStringLiteral("not a literal");
        }
    } constants;
    // The constants go to setExpression, not to evaluate: a name is replaced while the text is
    // parsed.
    auto withConstants = [&](const char* text) {
        try {
            parser->setExpression(QString::fromUtf8(text), &variables, &constants, nullptr, nullptr, nullptr);
            parser->evaluate(nullptr, nullptr, nullptr);
            return describe(KoComPtr<IZANData>(parser->result(), true));
        } catch (const KOLException& e) {
            return QStringLiteral("error: %1 @%2").arg(e.message).arg(e.code);
        }
    };
    EXPECT_EQ(withConstants("TAU * 2"), QStringLiteral("Float 6.5"));
    // An answer that is the name itself, here in other letter case, is not taken as a constant;
    // the name goes on as a variable and fails as an undefined one. BAD differs: its answer is
    // neither its own name nor a literal, so the identifier is rejected.
    EXPECT_EQ(withConstants("SAME + 1"), QStringLiteral("error: Variable [SAME] is not defined @0"));
    EXPECT_EQ(withConstants("BAD"), QStringLiteral("error: Invalid identifier[BAD] @0"));
    EXPECT_EQ(withConstants("PI * 2"), QStringLiteral("Float 6.283185307179586"));
}

TEST_F(ParserCases, CommentsAndIgnoredSegments)
{
    parser->registerCommentDelimiter('{', '}');
    // The inner brace pair is counted, so the comment ends at the second closing brace and 1 + 2
    // remains. An unclosed comment is reported where it opens.
    EXPECT_EQ(run(QStringLiteral("1 + {a {nested} note} 2")), QStringLiteral("Integer 3"));
    EXPECT_EQ(run(QStringLiteral("1 + {open")), QStringLiteral("error: Note separator does not match @4"));
    parser->unregisterCommentDelimiter();

    EXPECT_EQ(raisedMessage([&] { parser->registerCommentDelimiter(' ', '}'); }),
              QStringLiteral("Separator prefix cannot be blank character"));
    EXPECT_EQ(raisedMessage([&] { parser->registerIgnoreCodeDelimiter('<', '\t'); }),
              QStringLiteral("Separator suffix cannot be blank character"));
    parser->registerIgnoreCodeDelimiter('<', '>');
    // The prefix alone identifies a delimiter pair, so another suffix does not make it a new one.
    // The message gives the character code, 60 for '<'.
    EXPECT_EQ(raisedMessage([&] { parser->registerIgnoreCodeDelimiter('<', ')'); }),
              QStringLiteral("Ignored content separator prefix [60] has been registered"));
    // Prefix and suffix may be the same character.
    parser->registerIgnoreCodeDelimiter('!', '!');
    // An ignored segment stays in the token around it, blank included, although '<' and '>' would
    // otherwise be operators.
    EXPECT_EQ(tokens(QStringLiteral("a<b c>d + 1")), QStringLiteral("a<b c>d|+|1"));
    EXPECT_EQ(run(QStringLiteral("1 + <unclosed")), QStringLiteral("error: Ignore suffix > does not match with prefix < of the resolved @4"));
    // Only the first removal succeeds; asking for the same prefix again is an error and is not
    // silently ignored.
    parser->unregisterIgnoreCodeDelimiter('<');
    EXPECT_EQ(raisedMessage([&] { parser->unregisterIgnoreCodeDelimiter('<'); }),
              QStringLiteral("Ignored content separator prefix [60] has not been registered"));
}

// A function's arguments end at the first comma outside their tokens, found as the argument's
// own parse finds them: a bracket, quote or quotation mark inside a name is part of the name,
// where it starts a token it opens a literal, and a comment keeps its commas. So text written
// back from any tree (after simplifying, where a later bracket may go) splits as it did.
TEST_F(ParserCases, ArgumentsEndWhereTheirTokensEnd)
{
    parser->registerCommentDelimiter('{', '}');
    // The number after the slash is the argument count. In "TestMax(x[1, 2])" the bracket is
    // inside the name x[1, so the comma splits and there are 2 arguments; in "TestMax(x+[1, 2])"
    // the bracket follows an operator, starts a list and leaves 1. A comment disappears from the
    // text written back and its comma does not count.
    const Case cases[] = {
        {"TestMax(x[1, 2])", "TestMax(x[1, 2])/2"},
        {"TestMax(x[1, 2], 3]y)", "TestMax(x[1, 2], 3]y)/3"},
        {"TestMax(x, 'a, b', [1, 2], \"2019-01-01\", (1))", "TestMax(x, 'a, b', [1, 2], \"2019-01-01\", (1))/5"},
        {"TestMax(a\"b, c\"d)", "TestMax(a\"b, c\"d)/2"},
        {"TestMax(1 {a, b} , 2)", "TestMax(1, 2)/2"},
        {"TestMax(x+[1, 2])", "TestMax(x + [1, 2])/1"},
        {"TestMax(-[1, 2], 'a'[1, 2])", "error: Invalid identifier[[1, 2]] @20"},
        {"RandomRange(- 2[` --Min([573241])- 1, c)", "RandomRange(- 2[` - -Min([573241]) - 1, c)/2"},
    };
    for (const Case& c : cases) {
        QString outcome;
        try {
            // No callbacks, so the made-up names stay unbound and cannot raise; an error here
            // concerns the splitting or the tokens.
            parser->setExpression(QString::fromUtf8(c.text), nullptr, nullptr, nullptr, nullptr, nullptr);
            outcome = QStringLiteral("%1/%2").arg(parser->expression(nullptr, nullptr)).arg(parser->rootObj()->funcNodeObj()->paramCount());
        } catch (const KOLException& e) {
            outcome = QStringLiteral("error: %1 @%2").arg(e.message).arg(e.code);
        }
        EXPECT_EQ(outcome, QString::fromUtf8(c.expected)) << c.text;
    }
    parser->unregisterCommentDelimiter();

    // Simplified unbound, written and read again: the same text.
    const char* simplified[] = {
        "RandomRange(- 2[` --Min([573241])- 1, c)",
        "TestMax(a[b, Length(']'), c)",
        "TestMax(a\"b, 1 + 1, \"2019-01-01\" + 1)",
    };
    for (const char* text : simplified) {
        // Asserted, because the steps below read the tree this leaves behind.
        ASSERT_EQ(raisedMessage([&] {
                      parser->setExpression(QString::fromUtf8(text), nullptr, nullptr, nullptr, nullptr, nullptr);
                      parser->simplify();
                  }),
                  QStringLiteral("<no exception>"))
            << text;
        const QString written = parser->expression(nullptr, nullptr);
        // The shape has to be taken now: the next setExpression replaces the tree.
        const QString tree = shape(parser->rootObj());
        EXPECT_EQ(raisedMessage([&] { parser->setExpression(written, nullptr, nullptr, nullptr, nullptr, nullptr); }),
                  QStringLiteral("<no exception>"))
            << text << " -> " << written.toStdString();
        // Equal text alone would not reveal an argument split in another place, so the shape is
        // compared as well.
        EXPECT_EQ(parser->expression(nullptr, nullptr), written) << text;
        EXPECT_EQ(shape(parser->rootObj()), tree) << text;
    }
}

// Input the user controls must not drive the parser into deep recursion or quadratic time.
TEST_F(ParserCases, DeepAndLongInput)
{
    const int depth = 100000;
    const QString nested = QString(depth, QLatin1Char('(')) + QStringLiteral("1") + QString(depth, QLatin1Char(')'));
    // The error points at the first bracket over the limit. The text starts with the brackets, so
    // the one with index maxNesting is number maxNesting + 1.
    EXPECT_EQ(run(nested), QStringLiteral("error: Expression is nested too deeply @%1").arg(CZANParser::maxNesting));
    const int fits = CZANParser::maxNesting;
    // Exactly maxNesting brackets are still accepted, which fixes the limit from the other side.
    EXPECT_EQ(run(QString(fits, QLatin1Char('(')) + QStringLiteral("1") + QString(fits, QLatin1Char(')'))),
              QStringLiteral("Integer 1"));

    QString sum = QStringLiteral("1");
    for (int i = 0; i < 100000; ++i)
        sum += QStringLiteral(" + 1");
    // A long chain is not nesting: the first 1 plus 100000 further ones evaluate normally.
    EXPECT_EQ(run(sum), QStringLiteral("Integer 100001"));

    // A right-deep chain: every prefix operator sits below the previous one.
    QString negations = QString(100000, QLatin1Char('-'));
    // Puts a blank after each sign, so the signs are separate from each other and from the 7.
    // Their number is even, so the value stays positive, and the nesting limit for brackets does
    // not apply to them.
    negations.replace(QLatin1String("-"), QLatin1String("- "));
    EXPECT_EQ(run(negations + QStringLiteral("7")), QStringLiteral("Integer 7"));
}

// Runs of symbol characters that spell no operator are one token, found in linear time.
TEST_F(ParserCases, LongSymbolRunsAreOneToken)
{
    const QString ats(100000, QLatin1Char('@'));
    // The whole run is taken as a variable name, which the message repeats in full; a run cut into
    // pieces would give another error.
    EXPECT_EQ(run(ats), QStringLiteral("error: Variable [%1] is not defined @0").arg(ats));
    const QString dots = QStringLiteral("x") + QString(100000, QLatin1Char('.'));
    EXPECT_EQ(run(dots), QStringLiteral("error: Variable [%1] is not defined @0").arg(dots));
    // Operators inside a run are still found, the longest first.
    EXPECT_EQ(run(QStringLiteral("1<=2")), QStringLiteral("Boolean True"));
    // Had '<' been taken first, '>' would be left without an operand before it.
    EXPECT_EQ(run(QStringLiteral("1<>2")), QStringLiteral("Boolean True"));
}

// The symbol names are shared by the parsers of a center and follow its registrations: an
// operator registered later is found by a parser made before, and one engine's operator is
// not found by another engine's parser.
TEST_F(ParserCases, SymbolOperatorsFollowEachCentersRegistrations)
{
    KoComPtr<CZANEngine> other(new CZANEngine());
    KoComPtr<IZANParser> otherParser(other->createParser(), true);
    // Leaves the position out of the error text and returns the bare value without its type, so
    // outcomes of different parsers can be compared directly.
    auto outcome = [](IZANParser* p, const char* text) {
        try {
            p->setExpression(QString::fromLatin1(text), nullptr, nullptr, nullptr, nullptr, nullptr);
            p->evaluate(nullptr, nullptr, nullptr);
            KoComPtr<IZANData> result(p->result(), true);
            return result->asString();
        } catch (const KOLException& e) {
            return QStringLiteral("error: %1").arg(e.message);
        }
    };
    // Recorded as the reference for an engine that does not know the operator. Only the fact that
    // it is an error is fixed; the exact wording is compared with itself later.
    const QString before = outcome(parser.get(), "5 ~~ 2");
    EXPECT_TRUE(before.startsWith(QLatin1String("error:"))) << before.toStdString();

    // The function a * 10 + b gives 52 for 5 and 2, a result that shows that this very operator
    // ran.
    KoComPtr<CZANCustomBinaryOperator> op(new TestIntOperator("~~", 50, [](int64_t a, int64_t b) { return a * 10 + b; }));
    engine->functionCenterObj()->Register(static_cast<CZANFunctionBase*>(op.get()));
    // This parser was created, and has already failed on the same text, before the operator was
    // registered.
    EXPECT_EQ(outcome(parser.get(), "5 ~~ 2"), QStringLiteral("52"));
    KoComPtr<IZANParser> later(engine->createParser(), true);
    EXPECT_EQ(outcome(later.get(), "5~~2"), QStringLiteral("52"));
    // The other engine has its own function center and must still answer as it did before the
    // registration.
    EXPECT_EQ(outcome(otherParser.get(), "5 ~~ 2"), before);

    engine->functionCenterObj()->unregister(static_cast<CZANFunctionBase*>(op.get()));
    // Removing the operator takes effect at once, even for a parser that has just used it.
    EXPECT_EQ(outcome(later.get(), "5 ~~ 2"), before);
}

// Positions inside a list constant count every character, whatever its code.
TEST_F(ParserCases, ListErrorsNameTheCharacterAfterWideCharacters)
{
    // The literal is split after \xad because a hex escape would swallow the digit 1 that follows.
    // The two wide characters take five bytes in UTF-8 but count as two: the quotation mark is at
    // index 6, where a byte count would give 9.
    EXPECT_EQ(run(QString::fromUtf8("[\xc3\xa9\xe4\xb8\xad" "1.5\" 2]")), QStringLiteral("error: Invalid date/time constant[\" ] @6"));
    // The same error with plain characters: the two blanks after the bracket count as well, which
    // puts the quotation mark at 7.
    EXPECT_EQ(run(QStringLiteral("[  x1.5\" 2]")), QStringLiteral("error: Invalid date/time constant[\" ] @7"));
}

TEST_F(ParserCases, EvaluationSeesParametersAsTheHostLeftThem)
{
    // A node made by another parser, for the edits that add one.
    KoComPtr<CZANParser> other{new CZANParser(engine, engine->dataTypeCenterObj(), engine->functionCenterObj())};
    // A separate parser on the same engine, so the node handed over stays valid when the tested
    // parser replaces its tree.
    other->setExpression(QStringLiteral("10"), &variables, nullptr, nullptr, nullptr, nullptr);
    KoComPtr<IZANNode> ten(other->root(), true);
    using Edit = std::function<void(IZANFunctionNode*, IZANNodeList*)>;
    // Edits that keep a matching signature give a new value without binding again: 2 + 3 is 5, 1 +
    // 2 + 3 + 10 is 16, and Copy with 3 and 2 swapped takes two characters from the third, "cd".
    // Edits that break the signature raise instead of using the old overload. Evaluated as bound,
    // that error has code -1; bound again, it carries the start of Copy, 6 in the text that begins
    // with 'x' +.
    const struct {
        const char* text;
        Edit edit;
        const char* evaluated; // evaluated again as bound
        const char* rebound;   // bound again, then evaluated
    } cases[] = {
        {"Sum(1, 2, 3)", [](IZANFunctionNode*, IZANNodeList* p) { p->Delete(0); }, "Integer 5", "Integer 5"},
        {"Sum(1, 2, 3)", [&](IZANFunctionNode*, IZANNodeList* p) { p->add(ten); }, "Integer 16", "Integer 16"},
        {"Copy('abcdef', 2, 3)", [](IZANFunctionNode*, IZANNodeList* p) { p->move(2, 1); }, "String cd", "String cd"},
        {"'x' + Copy('abcdef', 2, 3)", [](IZANFunctionNode*, IZANNodeList* p) { p->Delete(2); },
         "error: Function [Copy] parameter does not match @-1", "error: Function [Copy] parameter does not match @6"},
        {"Copy('abcdef', 2, 3)", [](IZANFunctionNode*, IZANNodeList* p) { p->exchange(0, 1); },
         "error: Function [Copy] parameter does not match @-1", "error: Function [Copy] parameter does not match @0"},
        {"Copy('abcdef', 2, 3)", [&](IZANFunctionNode* f, IZANNodeList*) { f->setParams(0, ten); },
         "error: Function [Copy] parameter does not match @-1", "error: Function [Copy] parameter does not match @0"},
    };
    // A null types evaluates the tree as it was bound; a callback makes the evaluation bind first.
    auto outcome = [&](IZANQueryVarDataTypeEvent* types) {
        try {
            parser->evaluate(types, nullptr, nullptr);
            return describe(KoComPtr<IZANData>(parser->result(), true));
        } catch (const KOLException& e) {
            return QStringLiteral("error: %1 @%2").arg(e.message).arg(e.code);
        }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        parser->setExpression(QString::fromUtf8(c.text), &variables, nullptr, nullptr, nullptr, nullptr);
        // Twice, so that the compiled evaluation is in use when the host edits.
        outcome(nullptr);
        outcome(nullptr);
        CZANCustomNode* root = parser->rootObj();
        // The call is the root itself or, in the text that begins with 'x' +, the right operand.
        CZANFuncNode* call = root->funcNodeObj() ? root->funcNodeObj() : root->rightChildObj()->funcNodeObj();
        ASSERT_NE(call, nullptr);
        KoComPtr<IZANNodeList> params(call->params(), true);
        c.edit(call, params);
        // The list is the call's own, not a copy: the edit through it has to show in the call.
        EXPECT_EQ(call->paramCount(), params->count());
        EXPECT_EQ(outcome(nullptr), QString::fromUtf8(c.evaluated));
        if (QString::fromUtf8(c.evaluated).startsWith(QLatin1String("error"))) {
            // The exception says -1, but the parser still knows which call failed and where it
            // starts.
            EXPECT_EQ(zanErrorPosition(parser), call->sourcePosition());
            // The next evaluation raises again: nothing was settled by the first.
            EXPECT_EQ(outcome(nullptr), QString::fromUtf8(c.evaluated));
        } else {
            // A second run must give the same value, so nothing from the first one is left in the
            // sum or the string.
            EXPECT_EQ(outcome(nullptr), QString::fromUtf8(c.evaluated));
        }
        // Binding again comes last, because it would hide whether the evaluations above noticed
        // the edit by themselves.
        EXPECT_EQ(outcome(&variables), QString::fromUtf8(c.rebound));
    }
}

} // namespace
