// A parsed tree written back as text, visited in the three orders, and simplified.
#include "ParserTestSupport.h"
#include "../tree/TestOperators.h"

#include <zan/ZANLexical.h>

namespace dt = ZANDataTypes;

namespace {

// One table row: the text to parse and the text expected back. The grouping test uses it for trees
// written as parsed, and expectSimplified uses it for trees written after simplification. Both
// fields are read as UTF-8.
struct Case {
    const char* text;
    const char* expected;
};

// A function declared abstract: never computed ahead of evaluation.
class AbstractFunction : public TestMaxFunction {
public:
    // Apart from its name and isAbstract it inherits from TestMaxFunction, so the same call folds
    // as Largest(1, 2) but stays as Roll(1, 2). Its arguments still fold: Roll(1 + 1) becomes
    // Roll(2).
    AbstractFunction() : TestMaxFunction("Roll") {}
    bool isAbstract() override { return true; }
};

// A host that writes every token upper-cased.
struct UpperCase : KoNoRefInterfaceObject, IZANTransTokenEvent {
    // The tests create this object on the stack and pass its plain address, so it must outlive the
    // call that it is passed to.
    KO_FORWARD_IUNKNOWN
    void onTransToken(IZANNode*, KoString* token, void*) override { *token = token->toUpper(); }
};

// Collects the tokens of a visit.
struct Tokens : KoNoRefInterfaceObject, IZANVisitNodeEvent {
    KO_FORWARD_IUNKNOWN
    void onVisitNode(IZANNode* node, void*) override { seen << node->token(); }
    // Grows across visits and is never cleared by the visit itself, so a test that reuses one
    // Tokens object has to clear it first.
    QStringList seen;
};

class TextTest : public ParserTest {
protected:
    TextTest()
    {
        registerIfMissing(new TestMaxFunction("Largest"));
        registerIfMissing(new AbstractFunction());
        for (const char* name : {"a", "b", "c", "x"})
            variables.set(name, dt::Integer, "1");
        for (const char* name : {"p", "q"})
            variables.set(name, dt::Boolean, "True");
        variables.set("f", dt::Float, "2.5");
        variables.set("s", dt::String, "s");
    }

    // Takes over a newly created function. The smart pointer is filled before the name check, so
    // the object has a holder on both paths: if the name is already registered, Register is
    // skipped and the reference ends with this scope.
    void registerIfMissing(CZANCustomFunction* function)
    {
        KoComPtr<IZANCustomFunction> held(static_cast<CZANFunctionBase*>(function));
        if (!engine->functionCenterObj()->exists(function->name()))
            engine->functionCenterObj()->Register(held);
    }

    // The text written back from the bound tree of text, or the error.
    QString written(const char* text, IZANTransTokenEvent* event = nullptr)
    {
        // A parse or bind error comes back as text, so a failing row shows up as a mismatch and
        // the remaining rows of the table still run.
        try {
            parser->setExpression(QString::fromUtf8(text), &variables, nullptr, nullptr, nullptr, nullptr);
            return parser->expression(event, nullptr);
        } catch (const KOLException& e) {
            return QStringLiteral("error: %1").arg(e.message);
        }
    }

    // The text of the simplified tree, or the error.
    QString simplified(const char* text, bool ansiNulls = false)
    {
        // The mode is set on the engine before parsing and stays set after the return. Leaving out
        // the second argument switches ANSI nulls off; it does not keep the previous mode.
        engine->setAnsiNulls(ansiNulls);
        try {
            parser->setExpression(QString::fromUtf8(text), &variables, nullptr, nullptr, nullptr, nullptr);
            parser->simplify();
            return parser->expression(nullptr, nullptr);
        } catch (const KOLException& e) {
            return QStringLiteral("error: %1").arg(e.message);
        }
    }

    // Unlike the two helpers above, this one lets a KOLException escape, so its texts have to
    // parse and bind. A visit that reports no node gives an empty string.
    QString visited(const char* text, ZANTraverseOrder order)
    {
        parser->setExpression(QString::fromUtf8(text), &variables, nullptr, nullptr, nullptr, nullptr);
        Tokens tokens;
        parser->visitNode(order, &tokens, nullptr);
        return tokens.seen.join(QLatin1Char(' '));
    }

    void expectSimplified(std::initializer_list<Case> cases, bool ansiNulls)
    {
        for (const Case& c : cases)
            EXPECT_EQ(simplified(c.text, ansiNulls), QString::fromUtf8(c.expected))
                << c.text << (ansiNulls ? " (ANSI nulls on)" : " (ANSI nulls off)");
    }
};

TEST_F(TextTest, WritesTheGroupingAsWrittenWithSpacingNormalised)
{
    // Parentheses around variables, constants and operators are kept, even doubled, but those
    // around a whole call are not: "( Largest(1) )" loses them while the argument "(b)" keeps
    // them. Signs and the percent sign are written against their operand; word operators keep a
    // space even before a parenthesis.
    const Case cases[] = {
        {"1+2*3", "1 + 2 * 3"},
        {"((a))", "((a))"},
        {"a+-b", "a + -b"},
        {"a+ - b", "a + -b"},
        {"50 %", "50%"},
        {"(a+b)*c", "(a + b) * c"},
        {"a*(b-(c))", "a * (b - (c))"},
        {"-(a)", "-(a)"},
        {"((-a))%", "((-a))%"},
        {"7 mod(2)", "7 mod (2)"},
        {"a  div  b", "a div b"},
        {"Max( 1,2 )", "Max(1, 2)"},
        {"( Largest(1) )", "Largest(1)"},
        {"Largest(Largest(a), (b))*2", "Largest(Largest(a), (b)) * 2"},
        {"Now", "Now"},
        {"'it''s' + 'x'", "'it''s' + 'x'"},
        {"[1,2,  3]", "[1, 2, 3]"},
        {"\"2019-01-01\"", "\"2019-01-01\""},
        {"NullInteger + 1", "NullInteger + 1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(written(c.text), QString::fromUtf8(c.expected)) << c.text;

    EXPECT_EQ(written("Not(p)"), QStringLiteral("Not (p)"));
    // A parser that was never given an expression has no tree and writes an empty string; it does
    // not raise.
    EXPECT_EQ(KoComPtr<IZANParser>(engine->createParser(), true)->expression(nullptr, nullptr), QString());
}

// The event receives a token on its way into the text and may overwrite it. Literals pass through
// it too, which is why 'x' comes out as 'X' along with the names and operators.
TEST_F(TextTest, TranslationReplacesTokensNotTheTree)
{
    UpperCase upper;
    EXPECT_EQ(written("a div Largest(b, 'x') + c%", &upper), QStringLiteral("A DIV LARGEST(B, 'X') + C%"));
    // The tree keeps its own tokens.
    EXPECT_EQ(parser->expression(nullptr, nullptr), QStringLiteral("a div Largest(b, 'x') + c%"));
    EXPECT_EQ(written("p And q", &upper), QStringLiteral("P AND Q"));

    // A function shown by its result writes its (translated) token alone.
    written("Largest(a, b) + 1");
    // The root is the + node and its left child is the Largest call. Setting the flag through this
    // interface changes the node in the parser's own tree, so the next expression() call leaves
    // out the argument list without parsing again.
    KoComPtr<IZANNode> root(parser->root(), true);
    KoComPtr<IZANFunctionNode> call = KoComPtr<IZANNode>(root->leftChild(), true).query<IZANFunctionNode>();
    call->setShowResultOnly(true);
    EXPECT_EQ(parser->expression(&upper, nullptr), QStringLiteral("LARGEST + 1"));
}

TEST_F(TextTest, VisitsInThreeOrders)
{
    struct VisitCase {
        const char* text;
        ZANTraverseOrder order;
        const char* expected;
    };
    // For a call, in-order equals pre-order: the name first, then the arguments from left to
    // right. A prefix sign comes before its operand and a percent sign after it, so "-a + b%"
    // reads "- a + b %". The value 7 is none of the three orders and visits nothing.
    const VisitCase cases[] = {
        {"a + b * c", toPreOrder, "+ a * b c"},
        {"a + b * c", toInOrder, "a + b * c"},
        {"a + b * c", toPostOrder, "a b c * +"},
        {"Max(a, b)", toPreOrder, "Max a b"},
        {"Max(a, b)", toInOrder, "Max a b"},
        {"Max(a, b)", toPostOrder, "a b Max"},
        {"-a + b%", toPreOrder, "+ - a % b"},
        {"-a + b%", toInOrder, "- a + b %"},
        {"-a + b%", toPostOrder, "a - b % +"},
        {"Largest(a - 1, Largest(b)) * c", toInOrder, "Largest a - 1 Largest b * c"},
        {"Largest(a - 1, Largest(b)) * c", toPostOrder, "a 1 - b Largest Largest c *"},
        {"a + b", ZANTraverseOrder(7), ""},
    };
    for (const VisitCase& c : cases)
        EXPECT_EQ(visited(c.text, c.order), QString::fromUtf8(c.expected)) << c.text << " order " << c.order;

    // No tree, or no event: nothing happens.
    Tokens tokens;
    KoComPtr<IZANParser>(engine->createParser(), true)->visitNode(toPreOrder, &tokens, nullptr);
    // The parser still holds "a + b" from the last row above, so this checks a missing event on a
    // real tree, while the line before checks a missing tree with a real event.
    parser->visitNode(toPreOrder, nullptr, nullptr);
    EXPECT_TRUE(tokens.seen.isEmpty());
}

TEST_F(TextTest, FoldsConstantParts)
{
    expectSimplified(
        {
            {"1 + 2 * 3", "7"},
            {"a + 2 * 3", "a + 6"},
            {"(1 + 2) * a", "3 * a"},
            {"a * (2 - 8)", "a * -6"},
            {"a - (0 - 6)", "a - -6"},
            {"-(2)", "-2"},
            {"((2.5)) * 2 + f", "5.0 + f"},
            {"50% + f", "0.5 + f"},
            {"Largest(1, 2) + a", "2 + a"},
            {"Largest(a, 1 + 1, (3))", "Largest(a, 2, (3))"},
            {"Largest", "0"},
            {"Now", "Now"},
            {"Now + 1", "Now + 1"},
            {"Roll(1, 2)", "Roll(1, 2)"},
            {"Roll(1 + 1)", "Roll(2)"},
            {"a + b", "a + b"},
            // A chain is computed at the last link of constants, whatever the type.
            {"'a' + 'b' + 'c'", "'abc'"},
            {"'a' + 'b' + s + 'c' + 'd'", "'ab' + s + 'c' + 'd'"},
            {"s + 'a' + 'b'", "s + 'a' + 'b'"},
            {"('a' + 'b') + ('c' + 'd' + s)", "'ab' + ('cd' + s)"},
            {"Length('a' + 'b' + 'c') + a", "3 + a"},
            {"1 + 2 + a + 3", "3 + a + 3"},
            {"\"2019-01-01\" + 1 + 1", "\"2019-01-03\""},
        },
        false);
    // The constant is the result the expression had: type and value.
    parser->setExpression(QStringLiteral("7 / 2 + 1"), &variables, nullptr, nullptr, nullptr, nullptr);
    parser->simplify();
    EXPECT_EQ(parser->rootObj()->nodeType(), ntConst);
    EXPECT_EQ(describe(KoComPtr<IZANData>(parser->result(), true)), QStringLiteral("Float 4.5"));

    EXPECT_EQ(simplified("Not True"), QStringLiteral("False"));
    EXPECT_EQ(KoComPtr<IZANParser>(engine->createParser(), true)->expression(nullptr, nullptr), QString());
}

TEST_F(TextTest, UnboundTreeFoldsConstantPartsBoundThere)
{
    // Without binding the overloads are provisional: each folded part is bound first, so
    // 2.5 * 2 is the Float product; variables stay as they are.
    parser->setExpression(QStringLiteral("a + 2.5 * 2"), nullptr, nullptr, nullptr, nullptr, nullptr);
    parser->simplify();
    EXPECT_EQ(parser->expression(nullptr, nullptr), QStringLiteral("a + 5.0"));
    // The same folding once more, now carried through to a value. The variables arrive only at
    // evaluate(), where a is 1 and the folded constant 5.0 makes the sum Float 6.
    parser->setExpression(QStringLiteral("a + 2.5 * 2"), nullptr, nullptr, nullptr, nullptr, nullptr);
    parser->simplify();
    parser->setOnQueryVarValue(&variables);
    parser->evaluate(&variables, nullptr, nullptr);
    EXPECT_EQ(describe(KoComPtr<IZANData>(parser->result(), true)), QStringLiteral("Float 6"));
}

TEST_F(TextTest, PartsWhoseFoldingRaisesStayAsWritten)
{
    // Evaluation may never reach such a part (False And (1 div 0 = 0)); when it does, it
    // raises there as it would have.
    parser->setExpression(QStringLiteral("(1 + 2) * a + 1 div 0"), &variables, nullptr, nullptr, nullptr, nullptr);
    // simplify() itself must not raise. The failing part is left in place while its neighbour
    // still folds: 1 + 2 becomes 3 and 1 div 0 stays.
    EXPECT_EQ(raisedMessage([&] { parser->simplify(); }), QStringLiteral("<no exception>"));
    EXPECT_EQ(parser->expression(nullptr, nullptr), QStringLiteral("3 * a + 1 div 0"));
    parser->setExpression(QStringLiteral("Largest(1, 1 div 0)"), &variables, nullptr, nullptr, nullptr, nullptr);
    // One argument that cannot be computed keeps the whole call from folding, although the other
    // argument is a constant.
    EXPECT_EQ(raisedMessage([&] { parser->simplify(); }), QStringLiteral("<no exception>"));
    EXPECT_EQ(parser->expression(nullptr, nullptr), QStringLiteral("Largest(1, 1 div 0)"));
    parser->setOnQueryVarValue(&variables);
    EXPECT_EQ(raisedMessage([&] { parser->evaluate(nullptr, nullptr, nullptr); }), QStringLiteral("Divide by Zero"));
    // The constant False decides the And, so the right operand is dropped without its division
    // ever being computed.
    EXPECT_EQ(simplified("False And (1 div 0 = 0)"), QStringLiteral("False"));
}

TEST_F(TextTest, PrunesConditionalCalls)
{
    for (bool ansiNulls : {false, true}) {
        expectSimplified(
            {
                {"IIF(False, a, b)", "b"},
                {"IIF(True, a, b)", "a"},
                {"IIF(NullBoolean, a, b)", "b"},
                {"IIF(p, a, True, b, c)", "IIF(p, a, b)"},
                {"IIF(p, a, False, b, c)", "IIF(p, a, c)"},
                {"IIF(False, a, p, b, True, c, x)", "IIF(p, b, c)"},
                {"IIF(False, a, False, b, c + 1)", "c + 1"},
                {"IIF(True, 1, a)", "1"},
                // A chosen value that moves into an operand keeps its grouping.
                {"IIF(True, a + b, c) * 2", "(a + b) * 2"},
                {"2 - IIF(False, c, a - b)", "2 - (a - b)"},
                {"2 * IIF(True, -a, c)", "2 * -a"},
                {"IIF(p, 1 + 1, 2)", "IIF(p, 2, 2)"},
                {"Case(2, 1, a, 2, b, c)", "b"},
                {"Case(5, 1, a, 2, b, c)", "c"},
                {"Case(2, 1, a, x, b, 2, c, 0)", "Case(2, x, b, c)"},
                {"Case(2, x, a, 1, b, c)", "Case(2, x, a, c)"},
                {"Case(x, 1, a, b)", "Case(x, 1, a, b)"},
                {"Case(1 + 1, 1, a, 2, b - 2, c) + 1", "(b - 2) + 1"},
                // The call copies an Integer by its 32-bit reading, which an Integer product
                // (kept whole) may exceed: the call stays.
                {"Case(1 + 1, 1, a, 2, b * 2, c) + 1", "Case(2, 1, a, 2, b * 2, c) + 1"},
            },
            ansiNulls);
    }
    EXPECT_EQ(simplified("IIF(1 > 2, a, b)"), QStringLiteral("b"));
    EXPECT_EQ(simplified("IIF(p, a, 1 = 1, b, c)"), QStringLiteral("IIF(p, a, b)"));
    // Null selectors match null candidates only with ANSI nulls off.
    EXPECT_EQ(simplified("Case(NullInteger, NullInteger, a, b)", false), QStringLiteral("a"));
    EXPECT_EQ(simplified("Case(NullInteger, NullInteger, a, b)", true), QStringLiteral("b"));
}

// Pruning meets the overloads the calls bind: a chosen value replaces the call only when it
// has the call's type, texts match ignoring case, and folded null tests decide conditions.
TEST_F(TextTest, PrunesByTheBoundOverloads)
{
    for (bool ansiNulls : {false, true}) {
        // A constant can be converted to the type of the call, a variable cannot. IIF(True, 1, f)
        // is Float, so 1 becomes 1.0 and replaces the call; with the Integer variable a in that
        // place the call has to stay. IsNull(NullInteger) folds to True before the IIF around it
        // is pruned, whereas Coalesce is kept even though its first argument is a null constant.
        expectSimplified(
            {
                {"IIF(p, 'a', True, 'b', 'c')", "IIF(p, 'a', 'b')"},
                // IIF(c, a, f) binds Float: f may stand for it, a may not.
                {"IIF(False, a, f)", "f"},
                {"IIF(True, a, f)", "IIF(True, a, f)"},
                {"IIF(True, 1, f) + f", "1.0 + f"},
                {"Case('A', 'a', a, b)", "a"},
                {"Case('A', 'b', a, 'A', b, c)", "b"},
                {"Case(2.5, 2.5, a, b)", "a"},
                {"Case(\"2019-01-01\", \"2019-01-01 00:00\", a, b)", "a"},
                // An Integer selector with a Float candidate compares as the bound overload
                // decides: left to evaluation (the Float 1.0 is written 1).
                {"Case(1, 1.0, a, b)", "Case(1, 1.0, a, b)"},
                {"IIF(IsNull(NullInteger), a, b)", "a"},
                {"IIF(IsNull(a), 0, a)", "IIF(IsNull(a), 0, a)"},
                {"Coalesce(NullInteger, a) + Integer(1 + 1)", "Coalesce(NullInteger, a) + 2"},
                {"CastInteger(a, 1 + 1)", "CastInteger(a, 2)"},
            },
            ansiNulls);
    }
    // Pruning feeds the operator around it: the IIF becomes 5, and the null test on a constant
    // then folds to True.
    EXPECT_EQ(simplified("IIF(True, 5, a) Is Not Null"), QStringLiteral("True"));
    EXPECT_EQ(simplified("Case(1, 1, NullInteger, a) Is Null"), QStringLiteral("True"));
}

// A null constant as the first argument gives True whatever the second one is, so x need not be
// known. The tolerance is one-sided: with the null second the call waits for x, and with 7 first
// it folds to False.
TEST_F(TextTest, NullToleranceShortcut)
{
    for (bool ansiNulls : {false, true}) {
        expectSimplified(
            {
                {"NullOrEqual(NullInteger, x)", "True"},
                {"NullOrEqual(x, NullInteger)", "NullOrEqual(x, NullInteger)"},
                {"NullOrEqual(1, x)", "NullOrEqual(1, x)"},
                {"NullOrEqual(NullInteger, 7)", "True"},
                {"NullOrEqual(7, NullInteger)", "False"},
            },
            ansiNulls);
    }
}

// The And, Or and Is shortcuts; they need the logical and null-test operators.
TEST_F(TextTest, LogicalShortcuts)
{
    // Both modes agree where no null constant decides.
    for (bool ansiNulls : {false, true}) {
        // True decides an Or even against a null operand, and False leaves the other operand's
        // value as it is. An operand that replaces its operator brings its own parentheses along,
        // and those around the operator remain too: (False Or p) And q becomes (p) And q.
        expectSimplified(
            {
                {"p Or True", "True"},
                {"True Or p", "True"},
                {"p Or False", "p"},
                {"False Or (p)", "(p)"},
                {"p And q", "p And q"},
                {"p Or q", "p Or q"},
                {"(False Or p) And q", "(p) And q"},
                {"True And False", "False"},
                {"NullBoolean Or True", "True"},
            },
            ansiNulls);
    }
    // ANSI nulls off: a null reads false, so every constant decides.
    expectSimplified(
        {
            {"p And False", "False"},
            {"False And p", "False"},
            {"True And p", "p"},
            {"p And True", "p"},
            {"NullBoolean And p", "False"},
            {"p And NullBoolean", "False"},
            {"NullBoolean Or p", "p"},
            {"p Or NullBoolean", "p"},
            // The operand may be null where the operator gives False: only readers that take
            // a null for false get it.
            {"IIF(True And p, a, b)", "IIF(p, a, b)"},
            {"Not (p Or False)", "Not (p)"},
            {"(True And p) Is Null", "(True And p) Is Null"},
            {"(False Or p) = False", "(False Or p) = False"},
        },
        false);
    // ANSI nulls on: And is left alone, and Or keeps a null constant.
    expectSimplified(
        {
            {"p And False", "p And False"},
            {"True And p", "True And p"},
            {"NullBoolean And p", "NullBoolean And p"},
            {"NullBoolean Or p", "NullBoolean Or p"},
            {"p Or NullBoolean", "p Or NullBoolean"},
        },
        true);
    // Only a constant operand decides a null test. The variable a stays although it currently has
    // the value 1, because a later evaluation may give it a null.
    for (bool ansiNulls : {false, true}) {
        expectSimplified(
            {
                {"5 Is Not Null", "True"},
                {"NullInteger Is Not Null", "False"},
                {"5 Is Null", "False"},
                {"(1 + 1) Is Not Null", "True"},
                {"a Is Null", "a Is Null"},
                {"a Is Not Null", "a Is Not Null"},
            },
            ansiNulls);
    }
}

// Simplification never changes what an expression evaluates to: the same data type and the
// same value for every assignment of the variables, in both ANSI-nulls modes. With ANSI nulls
// off the logical operators read a null Boolean as false, and so does the comparison here.
TEST_F(TextTest, SimplifiedTreesEvaluateAlike)
{
    // Of the variables used in these texts, only p, q and a change in the loops below; the others
    // keep their values from the fixture.
    QStringList texts = {
        "a + 2 * 3",
        "IIF(p, a, False, b, c)",
        "IIF(True, a, b) + IIF(NullBoolean, a, b)",
        "Case(2, 1, a, x, b, 2, c, 0)",
        "Case(NullInteger, NullInteger, a, b)",
        "NullOrEqual(NullInteger, a)",
        "NullOrEqual(a, NullInteger)",
    };
    texts << "p And False" << "False And p" << "True And p" << "p And True" << "NullBoolean And p"
          << "p And NullBoolean" << "p Or True" << "True Or p" << "p Or False" << "False Or p"
          << "NullBoolean Or p" << "p Or NullBoolean" << "(NullBoolean Or p) And (q Or False)"
          << "p Or q And NullBoolean" << "NullBoolean Or NullBoolean And p" << "Not (p And False)"
          << "Not (NullBoolean Or p)" << "IIF(True And p, a, b)" << "p Xor (q Or False)";
    // A null test can tell null from False. With ANSI nulls off and p null, True And p gives
    // False, so (True And p) Is Null is False; putting p in place of the And would turn it into
    // True.
    texts << "5 Is Not Null" << "a Is Null" << "(a + 1) Is Not Null" << "(True And p) Is Null"
          << "(p Or False) Is Not Null" << "(NullInteger Is Not Null) Or p";
    texts << "IIF(1 = 2, a, b)" << "(1 = 1) And p" << "(a = 1) Or (1 = 2)" << "NullInteger = a Or p"
          << "(False Or p) = False" << "(p And True) <> q";
    // The conditional functions, the null tests and the casts, over every result and compare
    // type the pruning distinguishes.
    texts << "IIF(p, 1, 2.5)" << "IIF(True, a, f)" << "IIF(False, a, f)" << "IIF(True, 1, f)"
          << "IIF(p, 'x', True, 'y', NullString)" << "IIF(NullBoolean, a, 3000000000)"
          << "IIF(p, a, q, 2, NullBoolean, 3, 4)" << "Case(a, 1, 'one', 2, 'two', 'other')"
          << "Case(2, a, 'x', 2, 'y', 'z')" << "Case('A', 'a', a, b)" << "Case(NullInteger, a, 1, NullInteger, 2, 3)"
          << "Case(a, NullInteger, 1, 2)" << "Case(2.5, 2.5, a, 0)" << "Case(1, 1.0, a, 0)"
          << "Case(\"2019-01-01\", \"2019-01-01 00:00\", a, 0)" << "Case(p, True, a, False, 2, 3)"
          << "Case(NullBoolean, p, 1, NullBoolean, 2, 3)" << "Case('', NullString, a, 0)"
          << "IsNull(a)" << "IsNull(IIF(p, a, NullInteger))" << "IsInvalid(a)" << "Coalesce(NullInteger, a, 3)"
          << "Coalesce(a, 1 + 1)" << "Integer(a) + 1" << "String(a)" << "CastInteger(a + 255, 1)"
          << "CastString('abc', a)" << "IIF(IsNull(NullInteger), a, b)" << "IIF(p, Coalesce(a, 0), Case(a, 1, 10, 20))"
          << "Dummy(a, 1)" << "IsSubStr('b', 'abc')" << "ContainText(String(a), '1')"
          << "IIF(True, 5, a) Is Not Null" << "Case(a, 1, NullInteger, a) Is Null";

    // A null pointer stands for a null value here and among the integers. Three values for p,
    // three for q and four for a make 36 assignments, so each text is compared 72 times over the
    // two modes.
    const char* booleans[] = {"True", "False", nullptr};
    // These values hit the constants 1 and 2 used as Case candidates, miss both with 0, and add
    // the null.
    const char* integers[] = {"0", "1", "2", nullptr};
    // The result of text with the current variables, simplified or not.
    auto outcome = [&](const QString& text, bool simplify, bool ansiNulls) {
        // A fresh parser for each outcome keeps the simplified and the unsimplified run from
        // sharing a tree or a result. The engine is shared, so both runs see the same ANSI-nulls
        // mode.
        KoComPtr<CZANParser> own(new CZANParser(engine, engine->dataTypeCenterObj(), engine->functionCenterObj()));
        try {
            own->setExpression(text, &variables, nullptr, nullptr, nullptr, nullptr);
            if (simplify)
                own->simplify();
            own->setOnQueryVarValue(&variables);
            own->evaluate(nullptr, nullptr, nullptr);
            KoComPtr<IZANData> result(own->result(), true);
            // Needed for texts such as "True And p" with p null: as written it gives False,
            // simplified to p it gives null. With ANSI nulls off these count as equal; with them
            // on, the difference would be reported.
            if (!ansiNulls && result->dataType() == dt::Boolean && result->isNull())
                return QStringLiteral("Boolean False");
            return describe(result);
        } catch (const KOLException& e) {
            // An error counts as an outcome too: if the tree as written raises, the simplified one
            // must raise the same message.
            return QStringLiteral("error: %1").arg(e.message);
        }
    };
    int compared = 0;
    for (bool ansiNulls : {false, true}) {
        engine->setAnsiNulls(ansiNulls);
        for (const char* p : booleans) {
            for (const char* q : booleans) {
                for (const char* a : integers) {
                    variables.set("p", dt::Boolean, p);
                    variables.set("q", dt::Boolean, q);
                    variables.set("a", dt::Integer, a);
                    for (const QString& text : texts) {
                        const QString original = outcome(text, false, ansiNulls);
                        EXPECT_EQ(outcome(text, true, ansiNulls), original)
                            << text.toStdString() << " p=" << (p ? p : "null") << " q=" << (q ? q : "null")
                            << " a=" << (a ? a : "null") << (ansiNulls ? " ANSI nulls on" : " ANSI nulls off");
                        ++compared;
                    }
                }
            }
        }
    }
    // Guards against a test that passes without comparing anything, for example with an empty list
    // of texts.
    EXPECT_GT(compared, 0);
}

// Chains of 200,000 nodes, left- and right-deep, are written, visited and folded without a
// deep call stack.
TEST_F(TextTest, LongChains)
{
    const int length = 200000;
    QString sum = QStringLiteral("1");
    for (int i = 1; i < length; ++i)
        sum += QStringLiteral(" + 1");
    parser->setExpression(sum, &variables, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(parser->expression(nullptr, nullptr), sum);
    Tokens tokens;
    parser->visitNode(toPostOrder, &tokens, nullptr);
    EXPECT_EQ(tokens.seen.size(), 2 * length - 1);
    EXPECT_EQ(tokens.seen.last(), QStringLiteral("+"));
    parser->simplify();
    EXPECT_EQ(parser->expression(nullptr, nullptr), QString::number(length));

    // Unbound, a chain of texts is bound and computed once, at its top.
    const QString texts = QStringLiteral("'ab'") + QString(sum.mid(1)).replace(QLatin1String("1"), QLatin1String("'ab'"));
    parser->setExpression(texts, nullptr, nullptr, nullptr, nullptr, nullptr);
    parser->simplify();
    EXPECT_EQ(parser->rootObj()->dataObj()->asString().size(), 2 * length);

    // A variable at the bottom: nothing folds, the chain stays whole.
    parser->setExpression(QStringLiteral("a") + sum.mid(1), &variables, nullptr, nullptr, nullptr, nullptr);
    parser->simplify();
    EXPECT_EQ(parser->expression(nullptr, nullptr).size(), sum.size());

    // Right-deep: every prefix operator holds the next one.
    QString negations;
    for (int i = 0; i < length; ++i)
        negations += QStringLiteral("- ");
    parser->setExpression(negations + QStringLiteral("a"), &variables, nullptr, nullptr, nullptr, nullptr);
    tokens.seen.clear();
    parser->visitNode(toInOrder, &tokens, nullptr);
    EXPECT_EQ(tokens.seen.size(), length + 1);
    parser->simplify();
    // "- - ... -a": a sign written against the next would read as another token.
    EXPECT_EQ(parser->expression(nullptr, nullptr).size(), 2 * length);
    parser->setExpression(negations + QStringLiteral("7"), &variables, nullptr, nullptr, nullptr, nullptr);
    parser->simplify();
    EXPECT_EQ(parser->expression(nullptr, nullptr), QStringLiteral("7"));

    // A right-deep binary chain built by hand: 1 + (1 + (1 + ...)).
    KoComPtr<IZANBinaryOperator> plus;
    {
        CZANCustomData* one = engine->dataTypeCenterObj()->createDataObj(dt::Integer);
        one->setAsInteger(1);
        KoComPtr<CZANCustomNode> chain(new CZANConstNode(one));
        KoComPtr<CZANCustomNode> left(new CZANConstNode(one));
        plus = KoComPtr<IZANBinaryOperator>(engine->functionCenterObj()->findBinaryOperator(QStringLiteral("+"), left.get(), chain.get()), true);
        for (int i = 1; i < length; ++i) {
            KoComPtr<CZANCustomNode> next(binary(CZANCustomBinaryOperator::fromInterface(plus), new CZANConstNode(one), chain));
            chain = next;
        }
        parser->setRoot(chain.get());
    }
    parser->simplify();
    EXPECT_EQ(parser->expression(nullptr, nullptr), QString::number(length));
}

// Needs no parser: values are created directly by type and turned into text by zanLiteralOf.
TEST(LiteralWriter, WritesEveryValueAsALiteral)
{
    KoComPtr<CZANEngine> engine(new CZANEngine());
    CZANDataTypeCenter* types = engine->dataTypeCenterObj();
    struct LiteralCase {
        unsigned char type;
        const char* text; // null: a null value
        bool ansiNulls;
        const char* literal;
    };
    // Null is written by type, and for a String it also depends on the mode: '' with ANSI nulls
    // off, NullString with them on. Other values are normalised: a quote inside a text is doubled,
    // a GUID loses its hyphens, and "true" becomes True.
    const LiteralCase cases[] = {
        {dt::Null, nullptr, false, "Null"},
        {dt::Integer, nullptr, false, "NullInteger"},
        {dt::String, nullptr, false, "''"},
        {dt::String, nullptr, true, "NullString"},
        {dt::GUID, nullptr, false, "'NullGUID'"},
        {dt::IntegerList, nullptr, false, "[]"},
        {dt::Interface, nullptr, false, "Null"},
        {dt::String, "it's", false, "'it''s'"},
        {dt::DateTime, "2019-01-01", false, "\"2019-01-01\""},
        {dt::IntegerList, "1, 2", false, "[1, 2]"},
        {dt::GUID, "{6F9619FF-8B86-D011-B42D-00C04FC964FF}", false, "'{6F9619FF8B86D011B42D00C04FC964FF}'"},
        {dt::Float, "2.5", false, "2.5"},
        {dt::Boolean, "true", false, "True"},
    };
    for (const LiteralCase& c : cases) {
        KoComPtr<CZANCustomData> value(types->createDataObj(c.type));
        // The mode is set on the value itself, not on the engine, so neighbouring rows can differ
        // in it.
        value->setAnsiNulls(c.ansiNulls);
        if (c.text)
            value->setAsString(QString::fromUtf8(c.text));
        else
            value->setIsNull(true);
        EXPECT_EQ(zanLiteralOf(value), QString::fromUtf8(c.literal)) << c.literal;
        // A constant node writes the same.
        EXPECT_EQ(KoComPtr<CZANCustomNode>(new CZANConstNode(value))->token(), QString::fromUtf8(c.literal));
    }
    // A missing value object gives an empty text, unlike an existing object that holds a null,
    // which is written as a null literal.
    EXPECT_EQ(zanLiteralOf(nullptr), QString());
}

} // namespace
