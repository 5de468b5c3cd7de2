// Operator and function nodes: evaluation order, writing back, cloning, parameters, release,
// and chains long enough to overflow any recursive walk.
#include "TestOperators.h"
#include "TreeTestSupport.h"
#include "values/ZANEvaluationChanges.h"

namespace dt = ZANDataTypes;

namespace {

// Variables whose host records the order in which they are asked and answers their name's
// position in "abcdefgh" plus one; a name starting with 'f' or 't' is a Boolean false/true.
struct OrderHost : KoNoRefInterfaceObject, IZANQueryVarValueEvent, ZANVarValueSource {
    KO_FORWARD_IUNKNOWN
    void onQueryVarValue(IZANVarNode* node, void*) override
    {
        // Codes are matched by their first letter before the index is consulted, so "f" is a
        // Boolean false although it also occurs in "abcdefgh". A code not found there, such as
        // "x", gives -1 + 1 = 0.
        const KoString name = node->varCode();
        // Names are joined without a separator, so asking for "t" and then "tt" leaves "ttt".
        asked += name;
        if (name.startsWith(QLatin1Char('t')) || name.startsWith(QLatin1Char('f')))
            node->setAsBoolean(name.startsWith(QLatin1Char('t')));
        else
            node->setAsInteger(QStringLiteral("abcdefgh").indexOf(name) + 1);
    }
    // The host is both the value source given to the variables and the event that source calls, so
    // passing &host to a node is enough to get its answers.
    OrderHost() { m_valueEvent = this; }
    QString asked;
};

class OperatorNodeTest : public TreeTest {
protected:
    // Builds a variable bound to the host and gives it a value of the wanted type up front. A
    // variable made without setData evaluates as undefined, which the failure test relies on.
    CZANVarNode* var(const char* name, unsigned char type = dt::Integer)
    {
        auto* node = new CZANVarNode(QString::fromLatin1(name), &host);
        node->setData(value(type));
        return node;
    }
    // Goes through the interface with no token event, so the tokens are written as the nodes
    // themselves supply them.
    static KoString text(CZANCustomNode* node) { return static_cast<IZANNode*>(node)->expression(nullptr, nullptr); }

    OrderHost host;
    TestOperators ops{center};
};

// With a = 1, b = 2 and c = 3 the result is 7. The log reads "abc" although the product is
// computed before the sum, because a, the left operand of the root, is asked before the right
// subtree is entered.
TEST_F(OperatorNodeTest, OperandsBeforeOperatorsLeftBeforeRight)
{
    // a + b * c
    KoComPtr<IZANNode> root(binary(ops.add, var("a"), binary(ops.mul, var("b"), var("c"))));
    root->evaluate();
    EXPECT_EQ(root->asInteger(), 1 + 2 * 3);
    EXPECT_EQ(host.asked, QStringLiteral("abc"));
    EXPECT_EQ(root->dataType(), dt::Integer);
}

TEST_F(OperatorNodeTest, SelfEvaluatingOperatorIsNotWalkedInto)
{
    // A false left operand settles the And, so the variable "t" must never reach the host's log.
    KoComPtr<IZANNode> skipped(binary(ops.logicalAnd, var("f", dt::Boolean), var("t", dt::Boolean)));
    skipped->evaluate();
    EXPECT_FALSE(skipped->asBoolean());
    EXPECT_EQ(host.asked, QStringLiteral("f")) << "the right operand is the operator's to evaluate";

    // The log accumulates over evaluations, so it is emptied before the second case.
    host.asked.clear();
    KoComPtr<IZANNode> both(binary(ops.logicalAnd, var("t", dt::Boolean), var("tt", dt::Boolean)));
    both->evaluate();
    EXPECT_TRUE(both->asBoolean());
    EXPECT_EQ(host.asked, QStringLiteral("ttt"));
}

TEST_F(OperatorNodeTest, FailureMarksTheStartInvalidAndPropagates)
{
    // Built directly instead of through var(), so it has no value object and raises when
    // evaluated.
    auto* unbound = new CZANVarNode(QStringLiteral("z"), &host);
    auto* inner = binary(ops.mul, constant(dt::Integer, "2"), unbound);
    // The failing variable sits two levels below the root, in the right operand of the product.
    // The error has to pass through both operators, and the node on which evaluate was called must
    // end up invalid.
    KoComPtr<IZANNode> root(binary(ops.add, constant(dt::Integer, "1"), inner));
    EXPECT_EQ(raisedMessage([&] { root->evaluate(); }), QStringLiteral("Variable [z] is not defined"));
    EXPECT_TRUE(root->isInvalid());
}

TEST_F(OperatorNodeTest, MissingOperandRaises)
{
    KoComPtr<IZANNode> root(static_cast<CZANCustomNode*>(new CZANBinaryOperatorNode(ops.add)));
    // Just the left side is filled. Evaluation raises, yet writing back still works and leaves the
    // place of the right operand empty after "+ ".
    root->setLeftChild(KoComPtr<IZANNode>(constant(dt::Integer, "1")));
    EXPECT_EQ(raisedMessage([&] { root->evaluate(); }), QStringLiteral("Operator [+] is missing an operand"));
    EXPECT_TRUE(root->isInvalid());
    EXPECT_EQ(root->expression(nullptr, nullptr), QStringLiteral("1 + "));
}

TEST_F(OperatorNodeTest, UnregisteredResultTypeRaisesWithoutLeaking)
{
    struct Odd : TestIntOperator {
        Odd() : TestIntOperator("odd", 30, [](int64_t a, int64_t) { return a; }) {}
        unsigned char resultDataType() override { return 99; }
    };
    KoComPtr<Odd> odd(new Odd());
    // The center is set before the node is built, since the node's construction is where the
    // result type 99 is looked up and refused.
    odd->setDataTypeCenterObj(center);
    // The delete is reached only if construction succeeds. When a constructor throws, its own
    // destructor does not run, so the reference to the operator has to be given up by other means;
    // the count of 1 below is the one held by odd.
    EXPECT_EQ(raisedMessage([&] { delete new CZANBinaryOperatorNode(odd); }),
              QStringLiteral("Data type [99] has not been registered"));
    EXPECT_EQ(odd->refCount(), 1u) << "the failed node let go of its operator";
    struct OddFunction : TestMaxFunction {
        unsigned char resultDataType() override { return 99; }
    };
    KoComPtr<OddFunction> function(new OddFunction());
    function->setDataTypeCenterObj(center);
    EXPECT_EQ(raisedMessage([&] { delete new CZANFuncNode(function); }),
              QStringLiteral("Data type [99] has not been registered"));
    EXPECT_EQ(function->refCount(), 1u);
}

TEST_F(OperatorNodeTest, WritingBack)
{
    CZANCustomNode* minus = binary(ops.sub, constant(dt::Integer, "5"), constant(dt::Integer, "3"));
    // Keeps the subtraction alive for the whole test, as it later becomes a parameter of max as
    // well.
    KoComPtr<IZANNode> hold(static_cast<CZANCustomNode*>(minus));
    EXPECT_EQ(text(minus), QStringLiteral("5 - 3"));
    // The bracket count stays on the node, which is why the subtraction is still bracketed when
    // written inside Max below.
    minus->addBracketCount(1);
    EXPECT_EQ(text(minus), QStringLiteral("(5 - 3)"));

    // Attaches the operand on the side the operator expects: a prefix operator such as Not has it
    // as right child, a postfix one such as % as left child.
    auto unary = [&](auto* node, CZANCustomNode* operand, bool prefix) {
        IZANNode* asNode = static_cast<CZANCustomNode*>(node);
        if (prefix)
            asNode->setRightChild(operand);
        else
            asNode->setLeftChild(operand);
        return KoComPtr<IZANNode>(asNode);
    };
    EXPECT_EQ(unary(new CZANRightParamUnaryOperatorNode(ops.logicalNot), var("x"), true)->expression(nullptr, nullptr),
              QStringLiteral("Not x"));
    EXPECT_EQ(unary(new CZANRightParamUnaryOperatorNode(ops.neg), var("x"), true)->expression(nullptr, nullptr),
              QStringLiteral("-x"));
    EXPECT_EQ(unary(new CZANLeftParamUnaryOperatorNode(ops.percent), constant(dt::Integer, "50"), false)
                  ->expression(nullptr, nullptr),
              QStringLiteral("50%"));

    auto* max = new CZANFuncNode(ops.max);
    KoComPtr<IZANNode> holdMax(static_cast<CZANCustomNode*>(max));
    max->addParamObj(constant(dt::Integer, "1"));
    max->addParamObj(minus);
    EXPECT_EQ(text(max), QStringLiteral("Max(1, (5 - 3))"));
    max->addBracketCount(1);
    EXPECT_EQ(text(max), QStringLiteral("Max(1, (5 - 3))")) << "a call is not wrapped in its brackets";

    struct Upper : KoNoRefInterfaceObject, IZANTransTokenEvent {
        KO_FORWARD_IUNKNOWN
        void onTransToken(IZANNode*, KoString* token, void*) override { *token = token->toUpper(); }
    } upper;
    // Showing the result only drops the parameter list, so just the function's name goes through
    // the token event and comes out in upper case.
    max->setShowResultOnly(true);
    EXPECT_EQ(static_cast<IZANNode*>(static_cast<CZANCustomNode*>(max))->expression(&upper, nullptr), QStringLiteral("MAX"));
    KoComPtr<IZANNode> now(static_cast<CZANCustomNode*>(new CZANFuncNode(ops.now)));
    EXPECT_EQ(now->expression(nullptr, nullptr), QStringLiteral("Now"));
}

TEST_F(OperatorNodeTest, FunctionParameters)
{
    auto* raw = new CZANFuncNode(ops.max);
    KoComPtr<IZANFunctionNode> node(raw);
    raw->addParamObj(constant(dt::Integer, "4"));
    raw->addParamObj(constant(dt::Integer, "9"));
    node->evaluate();
    EXPECT_EQ(node->asInteger(), 9);
    EXPECT_EQ(node->paramCount(), 2);

    KoComPtr<IZANNode> seven(constant(dt::Integer, "7"));
    // With two parameters the valid indexes are 0 and 1; setParams replaces an existing one and
    // does not append.
    EXPECT_EQ(raisedMessage([&] { node->setParams(2, seven); }), QStringLiteral("Index [2] out of bound"));
    node->setParams(1, seven);
    EXPECT_EQ(CZANCustomNode::fromInterface(KoComPtr<IZANNode>(seven->parent(), true)), raw);
    EXPECT_EQ(text(raw), QStringLiteral("Max(4, 7)"));

    raw->addParamObj(constant(dt::Integer, "1"));
    // The second argument is a count: three items from index 1 would need four parameters and
    // there are three. The refused call must remove nothing, as the next deletion of two leaves
    // exactly one.
    EXPECT_EQ(raisedMessage([&] { raw->deleteParamObjs(1, 3); }), QStringLiteral("Index [1] out of bound"));
    raw->deleteParamObjs(0, 2);
    EXPECT_EQ(node->paramCount(), 1);
    EXPECT_EQ(text(raw), QStringLiteral("Max(1)"));
    EXPECT_EQ(static_cast<CZANCustomNode*>(seven.get())->refCount(), 1u) << "the removed parameter was released";
}

TEST_F(OperatorNodeTest, RebindingRenewsTheValue)
{
    CZANBinaryOperatorNode* raw = binaryNode(ops.add, constant(dt::Integer, "2"), constant(dt::Integer, "3"));
    KoComPtr<IZANBinaryOperatorNode> node(raw);
    node->evaluate();
    CZANCustomData* before = raw->dataObj();
    EXPECT_EQ(node->asInteger(), 5);
    // Going from an Integer to a Boolean result replaces the value object, so the 5 computed
    // before is gone and the node is null until evaluated again.
    node->setOperator(ops.logicalAnd);
    EXPECT_EQ(node->dataType(), dt::Boolean);
    EXPECT_NE(raw->dataObj(), before);
    EXPECT_TRUE(node->isNull());
    EXPECT_TRUE(raw->isLogicalAndOp());

    TestIntOperator bitwiseAnd("And", 40, [](int64_t a, int64_t b) { return a & b; });
    // The operator lives on the stack, so the test takes a reference of its own; when the node
    // lets go, the count falls to 1 and not to 0.
    bitwiseAnd.AddRef();
    bitwiseAnd.setDataTypeCenterObj(center);
    raw->setOperatorObj(&bitwiseAnd);
    EXPECT_FALSE(raw->isLogicalAndOp()) << "an And with an Integer result is the bitwise one";
    // Must come before the end of the test: bitwiseAnd is declared after node and so destroyed
    // first, and the node would otherwise still point to it.
    raw->setOperatorObj(ops.add);
    EXPECT_EQ(bitwiseAnd.refCount(), 1u);
}

TEST_F(OperatorNodeTest, CloneCopiesTheWholeTree)
{
    auto* max = new CZANFuncNode(ops.max);
    max->addParamObj(var("b"));
    max->addParamObj(binary(ops.mul, var("c"), constant(dt::Integer, "10")));
    auto* negated = new CZANRightParamUnaryOperatorNode(ops.neg);
    static_cast<IZANNode*>(static_cast<CZANCustomNode*>(negated))->setRightChild(static_cast<CZANCustomNode*>(max));
    KoComPtr<IZANNode> root(binary(ops.add, var("a"), static_cast<CZANCustomNode*>(negated)));
    root->setTag(9);

    // A new tree is no edit of one: compiled forms of other trees stay valid.
    const uint64_t edits = zanTreeEdits();
    KoComPtr<IZANNode> copy(static_cast<CZANCustomNode*>(root.get())->clone());
    EXPECT_EQ(zanTreeEdits(), edits);
    EXPECT_EQ(copy->expression(nullptr, nullptr), QStringLiteral("a + -Max(b, c * 10)"));
    EXPECT_EQ(copy->tag(), 9);
    EXPECT_NE(KoComPtr<IZANNode>(copy->leftChild(), true).get(), KoComPtr<IZANNode>(root->leftChild(), true).get());

    // The copy's variables have no host yet: point them at ours and both trees agree.
    std::vector<CZANCustomNode*> pending{static_cast<CZANCustomNode*>(copy.get())};
    // Walks the copy with an explicit stack. Function parameters are not left or right children,
    // so they are pushed separately; without that, b and c inside Max would stay without a host.
    while (!pending.empty()) {
        CZANCustomNode* node = pending.back();
        pending.pop_back();
        if (auto* v = dynamic_cast<CZANVarNode*>(node))
            v->setValueSource(&host);
        for (CZANCustomNode* child : {node->leftChildObj(), node->rightChildObj()})
            if (child)
                pending.push_back(child);
        if (CZANFuncNode* f = node->funcNodeObj())
            for (int32_t i = 0; i < f->paramCount(); ++i)
                pending.push_back(f->paramsObj()->itemObjs(i));
    }
    root->evaluate();
    copy->evaluate();
    // a is 1 and Max(b, c * 10) is Max(2, 30) = 30, so the negated call gives 1 - 30 = -29.
    EXPECT_EQ(root->asInteger(), 1 - 30);
    EXPECT_EQ(copy->asInteger(), root->asInteger());
}

TEST_F(OperatorNodeTest, ReleasedParentLeavesASharedSubtreeWhole)
{
    CZANCustomNode* shared = binary(ops.mul, constant(dt::Integer, "2"), constant(dt::Integer, "3"));
    KoComPtr<IZANNode> keep(static_cast<CZANCustomNode*>(shared));
    {
        KoComPtr<IZANNode> root(binary(ops.add, constant(dt::Integer, "1"), shared));
        EXPECT_EQ(shared->parentObj(), static_cast<CZANCustomNode*>(root.get()));
    }
    // The subtree outlives its parent through keep, so its back pointer has to be cleared when the
    // root goes, or it would dangle.
    EXPECT_EQ(shared->parentObj(), nullptr);
    EXPECT_EQ(text(shared), QStringLiteral("2 * 3"));
    keep->evaluate();
    EXPECT_EQ(keep->asInteger(), 6);
}

// Chains far deeper than a recursive walk could take: each operation must be iterative.
class LongChainTest : public OperatorNodeTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LongChainTest, BuildEvaluateCloneWriteRelease)
{
    const bool rightDeep = GetParam();
    const int count = 200000;
    CZANCustomNode* chain = constant(dt::Integer, "1");
    for (int i = 0; i < count; ++i) {
        CZANCustomNode* one = constant(dt::Integer, "1");
        // Either the right or the left operand carries the chain so far, so the depth grows by one
        // per step on that side alone. The 200000 operators join 200001 ones, hence the sum of
        // count + 1.
        chain = rightDeep ? binary(ops.add, one, chain) : binary(ops.add, chain, one);
    }
    KoComPtr<IZANNode> root(chain);
    root->evaluate();
    EXPECT_EQ(root->asInteger(), count + 1);

    KoComPtr<IZANNode> copy(chain->clone());
    copy->evaluate();
    EXPECT_EQ(copy->asInteger(), count + 1);

    const KoString written = copy->expression(nullptr, nullptr);
    // The first "1" is one character and each operator adds four, " + 1", giving 800001. The
    // length also shows that neither shape is written with brackets.
    EXPECT_EQ(written.size(), count * 4 + 1);
    EXPECT_TRUE(written.startsWith(QStringLiteral("1 + 1 + ")));
}

// Runs the test once per shape, since a walk that is iterative down one side could still recurse
// down the other.
INSTANTIATE_TEST_SUITE_P(Shapes, LongChainTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "RightDeep" : "LeftDeep"; });

} // namespace
