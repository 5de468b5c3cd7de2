// The compiled evaluation: when a parser compiles its tree, and that a plan is never run over
// a tree or a variable table that changed since it was compiled.
#include "frame/ZANEngine.h"
#include "language/ZANParser.h"
#include "tree/ZANPlan.h"

#include <zan/ZANEngine.h>
#include <zan/ZANException.h>
#include <zan/ZANVariableTable.h>

#include "../support/TestSupport.h"

#include <functional>
#include <utility>

namespace {

// Float variables a, b, c answered by callback; onValue runs after each answer.
struct Host : KoNoRefInterfaceObject, IZANQueryVarDataTypeEvent, IZANQueryVarValueEvent {
    KO_FORWARD_IUNKNOWN
    void onQueryVarDataType(IZANVarNode* node, unsigned char* dataType, void*) override
    {
        const int slot = QStringLiteral("abc").indexOf(node->varCode());
        node->setTag(slot);
        if (slot >= 0)
            *dataType = ZANDataTypes::Float;
    }
    void onQueryVarValue(IZANVarNode* node, void*) override
    {
        node->setAsFloat(values[node->tag()]);
        ++asked;
        if (onValue)
            onValue();
    }
    double values[3] = {1, 2, 3};
    int asked = 0;
    std::function<void()> onValue;
};

class PlanTest : public ::testing::Test {
protected:
    KoComPtr<CZANParser> newParser(ZANPlanUse use)
    {
        KoComPtr<CZANParser> parser(new CZANParser(engine, engine->dataTypeCenterObj(), engine->functionCenterObj()));
        parser->setPlanUse(use);
        parser->setOnQueryVarValue(&host);
        return parser;
    }
    double evaluate(CZANParser* parser)
    {
        parser->evaluate(nullptr, nullptr, nullptr);
        KoComPtr<IZANData> result(parser->result(), true);
        return result->asFloat();
    }

    KoComPtr<CZANEngine> engine{new CZANEngine()};
    Host host;
};

TEST_F(PlanTest, TieredCompilesAtTheSecondEvaluation)
{
    for (const ZANPlanUse use : {ZANPlanUse::Tiered, ZANPlanUse::Always, ZANPlanUse::Never}) {
        KoComPtr<CZANParser> parser = newParser(use);
        parser->setExpression(QStringLiteral("a*b + c"), &host, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(evaluate(parser.get()), 5.0);
        EXPECT_EQ(parser->plan() != nullptr, use == ZANPlanUse::Always) << int(use);
        host.values[0] = 10;
        EXPECT_EQ(evaluate(parser.get()), 23.0);
        EXPECT_EQ(parser->plan() != nullptr, use != ZANPlanUse::Never) << int(use);
        host.values[0] = 1;
        // A new expression starts over.
        parser->setExpression(QStringLiteral("a - b"), &host, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(parser->plan(), nullptr);
        EXPECT_EQ(evaluate(parser.get()), -1.0);
    }
}

// A chain of And or Or as the language groups it (to the right) is compiled like the same
// operators nested: with its variables bound, nothing in its plan is left to the walk.
TEST_F(PlanTest, LogicalChainsAreCompiled)
{
    double values[3] = {3, 2, 1};
    ZANVariableTable table;
    table.bind(QStringLiteral("a"), values[0]);
    table.bind(QStringLiteral("b"), values[1]);
    table.bind(QStringLiteral("c"), values[2]);
    for (const char* text : {"(a > b) And (b > c) And (c < 3)", "(a > b) Or (b > c) Or (c < 3) Or (a < 0)",
                             "(a > b) And (b > c) Or (c < 3) And (a < 0) And (b = 2)"}) {
        KoComPtr<CZANParser> parser = newParser(ZANPlanUse::Always);
        table.setExpression(parser.get(), QString::fromLatin1(text));
        parser->evaluate(nullptr, nullptr, nullptr);
        ASSERT_NE(parser->plan(), nullptr);
        EXPECT_TRUE(parser->plan()->hostFree()) << text;
    }
}

TEST_F(PlanTest, AnEditedTreeIsCompiledAgain)
{
    KoComPtr<CZANParser> parser = newParser(ZANPlanUse::Always);
    parser->setExpression(QStringLiteral("a - b"), &host, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(evaluate(parser.get()), -1.0);
    // c - b: the root's left operand replaced through the node interface.
    KoComPtr<IZANNode> root(parser->root(), true);
    KoComPtr<CZANParser> source = newParser(ZANPlanUse::Never);
    source->setExpression(QStringLiteral("c"), &host, nullptr, nullptr, nullptr, nullptr);
    KoComPtr<IZANNode> c(source->root(), true);
    root->setLeftChild(c.get());
    EXPECT_EQ(evaluate(parser.get()), 1.0);
    host.values[2] = 7;
    EXPECT_EQ(evaluate(parser.get()), 5.0);
}

TEST_F(PlanTest, AnEditDuringEvaluationFinishesOnTheWalk)
{
    KoComPtr<CZANParser> parser = newParser(ZANPlanUse::Always);
    parser->setExpression(QStringLiteral("(a + b) * (c - a)"), &host, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(evaluate(parser.get()), 6.0);
    KoComPtr<CZANParser> source = newParser(ZANPlanUse::Never);
    source->setExpression(QStringLiteral("c"), &host, nullptr, nullptr, nullptr, nullptr);
    KoComPtr<IZANNode> c(source->root(), true);
    KoComPtr<IZANNode> root(parser->root(), true);
    KoComPtr<IZANNode> sum(root->leftChild(), true);
    // The first answer replaces (a + b) by c and frees it: the rest of the plan would reach
    // freed nodes, so the evaluation starts again on the tree.
    bool edited = false;
    host.onValue = [&] {
        if (!edited)
            root->setLeftChild(c.get());
        edited = true;
    };
    sum.Release();
    host.asked = 0;
    EXPECT_EQ(evaluate(parser.get()), 6.0); // c * (c - a) = 3 * 2
    EXPECT_EQ(host.asked, 4);               // a, then c, c and a on the walk
    EXPECT_EQ(evaluate(parser.get()), 6.0);
}

TEST_F(PlanTest, AnEditThenAnErrorInOneAnswerPassesTheError)
{
    KoComPtr<CZANParser> parser = newParser(ZANPlanUse::Always);
    parser->setExpression(QStringLiteral("Abs(a + b) * (c - a)"), &host, nullptr, nullptr, nullptr, nullptr);
    KoComPtr<CZANParser> source = newParser(ZANPlanUse::Never);
    source->setExpression(QStringLiteral("c"), &host, nullptr, nullptr, nullptr, nullptr);
    KoComPtr<IZANNode> c(source->root(), true);
    KoComPtr<IZANNode> root(parser->root(), true);
    bool edited = false;
    // The first answer takes Abs(a + b), the call and sum enclosing the variable being
    // evaluated, out of the tree and raises: the error reaches the host as it was raised.
    host.onValue = [&] {
        if (edited)
            return;
        edited = true;
        root->setLeftChild(c.get());
        throw ZANException(QStringLiteral("host failed"), 7);
    };
    try {
        parser->evaluate(nullptr, nullptr, nullptr);
        ADD_FAILURE() << "no error";
    } catch (const KOLException& e) {
        EXPECT_EQ(e.message, QStringLiteral("host failed"));
    }
    EXPECT_EQ(evaluate(parser.get()), 6.0);
}

TEST_F(PlanTest, AnEditOfAnotherTreeLeavesThePlanRunning)
{
    KoComPtr<CZANParser> parser = newParser(ZANPlanUse::Always);
    parser->setExpression(QStringLiteral("(a + b) * (c - a)"), &host, nullptr, nullptr, nullptr, nullptr);
    KoComPtr<CZANParser> other = newParser(ZANPlanUse::Never);
    other->setExpression(QStringLiteral("a - b"), &host, nullptr, nullptr, nullptr, nullptr);
    KoComPtr<IZANNode> root(other->root(), true);
    KoComPtr<IZANNode> left(root->leftChild(), true);
    KoComPtr<IZANNode> right(root->rightChild(), true);
    // Each answer swaps the other tree's operands.
    host.onValue = [&] {
        KoComPtr<IZANNode> l(root->leftChild(), true);
        KoComPtr<IZANNode> r(root->rightChild(), true);
        root->setLeftChild(r.get());
        root->setRightChild(l.get());
    };
    for (int round = 0; round < 3; ++round) {
        host.asked = 0;
        EXPECT_EQ(evaluate(parser.get()), 6.0);
        EXPECT_EQ(host.asked, 4) << round;
    }
    EXPECT_NE(parser->plan(), nullptr);
}

// The edits host calls make while a plan runs are listed for the run: an edit of the plan's own
// tree is found among many of another's (more than the list first has room for), at each look.
TEST_F(PlanTest, AnEditOfItsOwnTreeAmongManyOthersIsFound)
{
    KoComPtr<CZANParser> parser = newParser(ZANPlanUse::Always);
    parser->setExpression(QStringLiteral("(a + b) * (c - a)"), &host, nullptr, nullptr, nullptr, nullptr);
    host.values[1] = 5;
    EXPECT_EQ(evaluate(parser.get()), 12.0);
    KoComPtr<CZANParser> other = newParser(ZANPlanUse::Never);
    other->setExpression(QStringLiteral("a - b"), &host, nullptr, nullptr, nullptr, nullptr);
    KoComPtr<IZANNode> otherRoot(other->root(), true);
    KoComPtr<CZANParser> source = newParser(ZANPlanUse::Never);
    source->setExpression(QStringLiteral("c"), &host, nullptr, nullptr, nullptr, nullptr);
    KoComPtr<IZANNode> c(source->root(), true);
    KoComPtr<IZANNode> root(parser->root(), true);
    KoComPtr<IZANNode> sum(root->leftChild(), true);
    int answers = 0;
    host.onValue = [&] {
        for (int i = 0; i < 40; ++i) {
            KoComPtr<IZANNode> l(otherRoot->leftChild(), true);
            KoComPtr<IZANNode> r(otherRoot->rightChild(), true);
            otherRoot->setLeftChild(r.get());
            otherRoot->setRightChild(l.get());
        }
        // The second answer (b) replaces (a + b) by c, among the edits of the other tree.
        if (++answers == 2)
            root->setLeftChild(c.get());
    };
    sum.Release();
    host.asked = 0;
    EXPECT_EQ(evaluate(parser.get()), 6.0); // c * (c - a)
    EXPECT_EQ(host.asked, 5);               // a and b, then c, c and a on the walk
    EXPECT_EQ(evaluate(parser.get()), 6.0);
}

// A host answer that sets another expression on the parser drops the running plan and the
// tree under it: the evaluation goes on with the new tree. One that evaluates the parser again
// runs the plan inside its own run. Either way the plans are freed once, after the outer run.
TEST_F(PlanTest, AnAnswerThatSetsAnotherExpressionOrEvaluatesAgain)
{
    KoComPtr<CZANParser> parser = newParser(ZANPlanUse::Always);
    parser->setExpression(QStringLiteral("(a + b) * (c - a)"), &host, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(evaluate(parser.get()), 6.0);
    bool done = false;
    host.onValue = [&] {
        if (!std::exchange(done, true))
            parser->setExpression(QStringLiteral("c - b"), &host, nullptr, nullptr, nullptr, nullptr);
    };
    EXPECT_EQ(evaluate(parser.get()), 1.0);
    host.onValue = nullptr;
    EXPECT_EQ(evaluate(parser.get()), 1.0);
    EXPECT_NE(parser->plan(), nullptr);

    double inner = 0;
    done = false;
    host.onValue = [&] {
        if (!std::exchange(done, true))
            inner = evaluate(parser.get());
    };
    host.values[2] = 7;
    host.asked = 0;
    EXPECT_EQ(evaluate(parser.get()), 5.0);
    EXPECT_EQ(inner, 5.0);
    EXPECT_EQ(host.asked, 4); // c, then c and b inside, then b
    // An error raised inside the inner run reaches the host there; the outer run goes on.
    done = false;
    host.onValue = [&] {
        if (std::exchange(done, true))
            return;
        parser->setExpression(QStringLiteral("c / (b - 2)"), &host, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(raisedMessage([&] { parser->evaluate(nullptr, nullptr, nullptr); }), QStringLiteral("Divide by Zero"));
    };
    EXPECT_EQ(raisedMessage([&] { parser->evaluate(nullptr, nullptr, nullptr); }), QStringLiteral("Divide by Zero"));
    host.onValue = nullptr;
    host.values[1] = 4;
    EXPECT_EQ(evaluate(parser.get()), 3.5);
}

TEST_F(PlanTest, BoundStorageFollowsTheTable)
{
    double x = 2;
    double y = 5;
    ZANVariableTable table;
    table.bind(QStringLiteral("a"), x);
    KoComPtr<CZANParser> parser = newParser(ZANPlanUse::Always);
    table.setExpression(parser.get(), QStringLiteral("a * 10"));
    EXPECT_EQ(evaluate(parser.get()), 20.0);
    x = 3;
    EXPECT_EQ(evaluate(parser.get()), 30.0);
    table.bind(QStringLiteral("a"), y);
    EXPECT_EQ(evaluate(parser.get()), 50.0);
    table.define(QStringLiteral("a"), ZANDataTypes::Float, 4.0);
    EXPECT_EQ(evaluate(parser.get()), 40.0);
    // Gone from the table: the table's callback makes an unknown variable null, which the
    // product reads as zero.
    table.remove(QStringLiteral("a"));
    EXPECT_EQ(evaluate(parser.get()), 0.0);
    KoComPtr<IZANNode> root(parser->root(), true);
    KoComPtr<IZANNode> a(root->leftChild(), true);
    EXPECT_TRUE(a->isNull());
}

// Text bound as UTF-8 reads the same through the plan (which reuses the value's storage) as
// through the table's callback: longer and shorter texts, non-ASCII, empty, embedded NULs.
TEST_F(PlanTest, BoundUtf8TextReadsAsTheCallbackReadsIt)
{
    std::string left = "hello";
    std::string right;
    ZANVariableTable table;
    table.bind(QStringLiteral("s1"), left);
    table.bind(QStringLiteral("s2"), right);
    KoComPtr<CZANParser> plan = newParser(ZANPlanUse::Always);
    KoComPtr<CZANParser> walk = newParser(ZANPlanUse::Never);
    const QString text = QStringLiteral("Length(s1) * 1000 + Length(s2) * 10 + IIF(s1 + s2 = 'helloworld', 1, 0)");
    table.setExpression(plan.get(), text);
    table.setExpression(walk.get(), text);
    const std::string values[] = {"world", "there", "", "world, longer than before", "w",
                                  "\xc3\xa9t\xc3\xa9", std::string("a\0b", 3), "world"};
    for (const std::string& value : values) {
        right = value;
        const double expected = evaluate(walk.get());
        EXPECT_EQ(evaluate(plan.get()), expected) << value;
        KoComPtr<IZANNode> root(plan->root(), true);
        KoComPtr<IZANNode> walked(walk->root(), true);
        EXPECT_EQ(root->expression(nullptr, nullptr), walked->expression(nullptr, nullptr));
    }
    // The variable alone: its text and nullness as the callback leaves them.
    table.setExpression(plan.get(), QStringLiteral("s2"));
    table.setExpression(walk.get(), QStringLiteral("s2"));
    for (const std::string& value : values) {
        right = value;
        for (int round = 0; round < 2; ++round) {
            plan->evaluate(nullptr, nullptr, nullptr);
            walk->evaluate(nullptr, nullptr, nullptr);
        }
        KoComPtr<IZANData> seen(plan->result(), true);
        KoComPtr<IZANData> expected(walk->result(), true);
        EXPECT_EQ(seen->isNull(), expected->isNull()) << value;
        EXPECT_EQ(seen->asString(), expected->asString()) << value;
    }
    table.setExpression(plan.get(), text);
    right = "world";
    EXPECT_EQ(evaluate(plan.get()), 5051.0);
    right = "\xc3\xa9";
    EXPECT_EQ(evaluate(plan.get()), 5010.0);
    EXPECT_NE(plan->plan(), nullptr);
}

} // namespace

namespace {

// Result-only evaluations of a table's parser: the result read by the table's typed readers.
class ResultOnlyTest : public ::testing::Test {
protected:
    ResultOnlyTest()
    {
        table.bind(QStringLiteral("x"), number);
        table.bind(QStringLiteral("t"), text);
        table.bind(QStringLiteral("u"), utf8);
    }
    KoComPtr<CZANParser> parse(const char* text)
    {
        KoComPtr<CZANParser> parser(new CZANParser(engine, engine->dataTypeCenterObj(), engine->functionCenterObj()));
        table.setExpression(parser.get(), QString::fromUtf8(text));
        return parser;
    }

    KoComPtr<CZANEngine> engine{new CZANEngine()};
    ZANVariableTable table;
    double number = 2;
    QString text = QStringLiteral("ab");
    std::string utf8 = "ab";
};

} // namespace

// The host's values are read at every evaluation, a UTF-8 text again whenever it changed (to
// another of the same length too); values the form does not take (an empty text, which is
// null, a divisor of zero) give what the default evaluation gives.
TEST_F(ResultOnlyTest, ReadsTheHostsValuesEachTime)
{
    KoComPtr<CZANParser> sum = parse("x * 3 + 1");
    KoComPtr<CZANParser> same = parse("(u + t = 'abab') Or (u = 'xy')");
    KoComPtr<CZANParser> joined = parse("u + t");
    KoComPtr<CZANParser> quotient = parse("1 / (x - 2)");
    for (int round = 0; round < 3; ++round) {
        number = 2 + round;
        EXPECT_EQ(table.evaluateFloat(sum.get()), number * 3 + 1);
        utf8 = "ab";
        EXPECT_TRUE(table.evaluateBoolean(same.get()));
        EXPECT_EQ(table.evaluateString(joined.get()), QStringLiteral("abab"));
        utf8 = "xy";
        EXPECT_TRUE(table.evaluateBoolean(same.get()));
        EXPECT_EQ(table.evaluateString(joined.get()), QStringLiteral("xyab"));
        utf8 = "ba";
        EXPECT_FALSE(table.evaluateBoolean(same.get()));
        utf8.clear();
        EXPECT_EQ(table.evaluateString(joined.get()), QStringLiteral("ab")) << "a null text joins as empty";
    }
    number = 2;
    EXPECT_EQ(raisedMessage([&] { table.evaluateFloat(quotient.get()); }), QStringLiteral("Divide by Zero"));
    KoComPtr<IZANNode> error(zanErrorNode(quotient.get()), true);
    EXPECT_NE(error, nullptr);
    number = 3;
    EXPECT_EQ(table.evaluateFloat(quotient.get()), 1.0);
}
