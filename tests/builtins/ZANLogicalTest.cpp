// The logical operators through the parser: short-circuit evaluation, two- and three-valued
// logic, invalid operands, the aliases, and chains long enough that evaluating them by nested
// calls would exhaust the stack.
#include "builtins/operators/ZANLogicalOperators.h"

#include "../language/ParserTestSupport.h"

namespace {

namespace dt = ZANDataTypes;

// In most tests expected is the described outcome of text; in AliasesBuildTheSameTree it is a
// second expression whose tree must match.
struct Case {
    const char* text;
    const char* expected;
};

// The variables t, f and n are Booleans bound by name, so the tests can set operands read from
// variables beside literal ones. The null n is typed, unlike the literal Null.
class LogicalTest : public ParserTest {
protected:
    LogicalTest()
    {
        variables.set("t", dt::Boolean, "True");
        variables.set("f", dt::Boolean, "False");
        variables.set("n", dt::Boolean, nullptr);
    }

    void expectAll(std::initializer_list<Case> cases)
    {
        for (const Case& c : cases)
            EXPECT_EQ(run(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
    }

    // Parses and binds text; the tree is the parser's root.
    CZANCustomNode* parse(const QString& text)
    {
        // The variables object is handed over twice: here to bind the names, then as the source of
        // their values at evaluation. Nothing is evaluated yet, so a test can still alter the
        // nodes.
        parser->setExpression(text, &variables, nullptr, nullptr, nullptr, nullptr);
        parser->setOnQueryVarValue(&variables);
        return parser->rootObj();
    }

    // Evaluates the parsed tree again, as it stands.
    QString evaluateAgain()
    {
        // Evaluating without parsing again keeps the marks a test has put on the nodes. An error
        // comes back as its bare message, without the "error: " prefix and position that run adds.
        const QString raised = raisedMessage([this] { parser->evaluate(nullptr, nullptr, nullptr); });
        KoComPtr<IZANData> result(parser->result(), true);
        return raised == "<no exception>" ? describe(result) : raised;
    }

    // t, f or n joined by op.
    static QString chain(const QString& terms, const char* op)
    {
        // chain("tfn", "And") gives "t And f And n"; a single term comes back without an operator.
        QStringList words;
        for (QChar c : terms)
            words << QString(c);
        return words.join(QStringLiteral(" %1 ").arg(QLatin1String(op)));
    }
};

TEST_F(LogicalTest, RightOperandIsEvaluatedOnlyWhenNeeded)
{
    // The operand (1 div 0 = 0) is a probe: it raises when evaluated, so a plain value proves it
    // was skipped and the error proves it was reached.
    expectAll({
        {"False And (1 div 0 = 0)", "Boolean False"},
        {"True Or (1 div 0 = 0)", "Boolean True"},
        {"True And (1 div 0 = 0)", "error: Divide by Zero @-1"},
        {"False Or (1 div 0 = 0)", "error: Divide by Zero @-1"},
        // A null reads as false, which settles And.
        {"n And (1 div 0 = 0)", "Boolean False"},
        {"n Or (1 div 0 = 0)", "error: Divide by Zero @-1"},
        // Xor and Not have no short-circuit.
        {"True Xor (1 div 0 = 0)", "error: Divide by Zero @-1"},
        {"(1 div 0 = 0) And False", "error: Divide by Zero @-1"},
    });
}

TEST_F(LogicalTest, NullsReadAsFalseWithAnsiNullsOff)
{
    // Reading null as false keeps each result here non-null: n And True becomes False And True, so
    // False, and n Xor True becomes False Xor True, so True.
    expectAll({
        {"True And True", "Boolean True"},
        {"True And f", "Boolean False"},
        {"f Or t", "Boolean True"},
        {"False Or False", "Boolean False"},
        {"n And True", "Boolean False"},
        {"True And n", "Boolean False"},
        {"n Or True", "Boolean True"},
        {"n Or n", "Boolean False"},
        {"True Xor False", "Boolean True"},
        {"t Xor t", "Boolean False"},
        {"n Xor True", "Boolean True"},
        {"Not f", "Boolean True"},
        {"Not n", "Boolean True"},
        {"Null And Null", "Boolean False"},
        {"Not Null", "Boolean True"},
    });
}

TEST_F(LogicalTest, AnsiNullsGiveThreeValuedAndOr)
{
    // False still settles And and True still settles Or; otherwise a null operand makes the result
    // null. Chains group to the right: in t And n And f the inner n And f is False, so the whole
    // is False, while n And t is null and leaves t And n And t null.
    engine->setAnsiNulls(true);
    expectAll({
        {"n And False", "Boolean False"},
        {"n And True", "Boolean null"},
        {"n And n", "Boolean null"},
        {"True And n", "Boolean null"},
        {"False And n", "Boolean False"},
        {"n Or True", "Boolean True"},
        {"n Or False", "Boolean null"},
        {"False Or n", "Boolean null"},
        {"True Or n", "Boolean True"},
        // A null left operand needs the right one.
        {"n And (1 div 0 = 0)", "error: Divide by Zero @-1"},
        {"False And (1 div 0 = 0)", "Boolean False"},
        // Xor and Not still read nulls as false.
        {"n Xor True", "Boolean True"},
        {"Not n", "Boolean True"},
        {"t And n And f", "Boolean False"},
        {"n Or f Or t", "Boolean True"},
        {"t And n And t", "Boolean null"},
    });
}

TEST_F(LogicalTest, InvalidOperandMakesTheResultInvalidWithoutRaising)
{
    struct InvalidCase {
        const char* text;
        bool leftInvalid; // else the right operand
        const char* expected;
    };
    // An invalid right operand does no harm when the left one settles the result: False And and
    // True Or keep their values. An invalid left operand always spoils the result here.
    const InvalidCase cases[] = {
        {"True And True", true, "Boolean invalid"},
        {"True And True", false, "Boolean invalid"},
        {"False And True", false, "Boolean False"},
        {"False Or False", true, "Boolean invalid"},
        {"False Or False", false, "Boolean invalid"},
        {"True Or False", false, "Boolean True"},
    };
    for (bool ansiNulls : {false, true}) {
        engine->setAnsiNulls(ansiNulls);
        for (const InvalidCase& c : cases) {
            // Each case parses afresh, so a mark from the previous case cannot carry over. The
            // mark has to go on after parsing and before evaluateAgain.
            CZANCustomNode* root = parse(c.text);
            CZANCustomNode* operand = c.leftInvalid ? root->leftChildObj() : root->rightChildObj();
            operand->dataObj()->setIsInvalid(true);
            EXPECT_EQ(evaluateAgain(), c.expected) << c.text << " ansiNulls " << ansiNulls;
        }
    }
}

TEST_F(LogicalTest, AliasesBuildTheSameTree)
{
    const Case pairs[] = {
        {"t && f && n", "t And f And n"},
        {"t || f", "t Or f"},
        {"!t && !f", "Not t And Not f"},
    };
    for (const Case& c : pairs) {
        // The shape is taken as text before the second parse, because both expressions go through
        // the same parser.
        const QString aliased = shape(parse(c.text));
        EXPECT_EQ(aliased, shape(parse(c.expected))) << c.text;
    }
    // Chains nest to the right, which is why the tests below walk them through rightChildObj.
    EXPECT_EQ(shape(parse("t && f && n")), "(t And (f And n))");
    auto* root = dynamic_cast<CZANBinaryOperatorNode*>(parse("t && f"));
    ASSERT_NE(root, nullptr);
    EXPECT_NE(dynamic_cast<CZANAndOperator*>(root->operatorObj()), nullptr);
    EXPECT_TRUE(root->isLogicalAndOp());
    // Not binds tighter than Or: (Not t) Or (Not f) is True, whereas Not over the whole rest would
    // give False.
    EXPECT_EQ(run("Not t || !f"), "Boolean True");
}

// Every node of an And or Or chain that the evaluation reaches holds the value its own
// sub-chain has when evaluated alone; the links past a settling term keep what they held (here
// marked invalid beforehand).
TEST_F(LogicalTest, EachLinkOfAChainHoldsItsOwnValue)
{
    const QString words = QStringLiteral("tfn");
    for (bool ansiNulls : {false, true}) {
        engine->setAnsiNulls(ansiNulls);
        for (const char* op : {"And", "Or"}) {
            const bool isAnd = op == QLatin1String("And");
            // The 81 codes are the 3^4 chains of four terms, read as base-3 digits with the lowest
            // first: code 5 has the digits 2, 1, 0, 0 and gives "nftt".
            for (int code = 0; code < 81; ++code) {
                QString terms;
                for (int i = 0, rest = code; i < 4; ++i, rest /= 3)
                    terms += words.at(rest % 3);
                const QString text = chain(terms, op);
                QStringList expected;
                bool reached = true;
                for (int start = 0; start < 3; ++start) {
                    // run sets a new expression on the shared parser, so the expected values must
                    // be complete before the chain itself is parsed below.
                    expected << (reached ? run(chain(terms.mid(start), op)) : QStringLiteral("Boolean invalid"));
                    const QChar term = terms.at(start);
                    // f settles And and t settles Or. A null settles And only while ANSI nulls are
                    // off, and it does not settle Or in either mode.
                    const bool settles = term == QLatin1Char(isAnd ? 'f' : 't')
                                         || (isAnd && !ansiNulls && term == QLatin1Char('n'));
                    reached = reached && !settles;
                }
                CZANCustomNode* const root = parse(text);
                CZANCustomNode* node = root;
                // The marks tell reached links from skipped ones, since evaluation overwrites
                // those it reaches. For t And f And n And t the links hold False, False and the
                // untouched invalid mark, because f settles the second link.
                for (int level = 0; level < 3; ++level, node = node->rightChildObj())
                    node->dataObj()->setIsInvalid(true);
                EXPECT_EQ(evaluateAgain(), expected.at(0)) << text.toStdString();
                QStringList linked;
                node = root;
                for (int level = 0; level < 3; ++level, node = node->rightChildObj())
                    linked << describe(node->dataObj());
                EXPECT_EQ(linked, expected) << text.toStdString() << " ansiNulls " << ansiNulls;
            }
        }
    }
}

TEST_F(LogicalTest, ErrorInsideAChainLeavesTheLinksReachedInvalid)
{
    CZANCustomNode* node = parse("t And t And (1 div 0 = 0) And f And f");
    EXPECT_EQ(evaluateAgain(), "Divide by Zero");
    QList<bool> invalid;
    // The walk ends at the last term, which has no operator. Five terms make four links, and the
    // failing term is the left operand of the third.
    for (; node->operatorNodeObj(); node = node->rightChildObj())
        invalid << node->dataObj()->isInvalid();
    // The last link was never reached.
    EXPECT_EQ(invalid, QList<bool>({true, true, true, false}));
}

TEST_F(LogicalTest, LongChainsEvaluateWithoutDeepRecursion)
{
    constexpr int terms = 100000;
    // Writes terms - 1 copies of term and op, then last, giving 100000 terms and 99999 links. The
    // repeated term used with each operator does not settle it, so evaluation has to go down to
    // the last one.
    auto longChain = [](const char* term, const char* op, const char* last) {
        QString text;
        for (int i = 0; i < terms - 1; ++i)
            text += QLatin1String(term) + QLatin1Char(' ') + QLatin1String(op) + QLatin1Char(' ');
        return text + QLatin1String(last);
    };
    EXPECT_EQ(run(longChain("t", "And", "t")), "Boolean True");
    EXPECT_EQ(run(longChain("t", "And", "f")), "Boolean False");
    // The innermost value reaches every link.
    CZANCustomNode* node = parse(longChain("f", "Or", "t"));
    EXPECT_EQ(evaluateAgain(), "Boolean True");
    int links = 0;
    // The assertion stops at the first wrong link instead of reporting up to 99999 of them.
    for (; node->operatorNodeObj(); node = node->rightChildObj(), ++links)
        ASSERT_TRUE(node->dataObj()->asBoolean()) << links;
    EXPECT_EQ(links, terms - 1);
    engine->setAnsiNulls(true);
    EXPECT_EQ(run(QStringLiteral("n And ") + longChain("t", "And", "t")), "Boolean null");
}

} // namespace
