// Constant and variable nodes, and node lists.
#include "TreeTestSupport.h"

#include "values/ZANScalarData.h"

#include <zan/ZANNodeList.h>

namespace dt = ZANDataTypes;

namespace {

using NodeTest = TreeTest;

TEST_F(NodeTest, ConstantTokens)
{
    struct Case {
        unsigned char type;
        // Null means that no text is assigned, so the row tests the token of a null value.
        const char* text;
        // Matters in the two null String rows: the same null prints as '' without it and as
        // NullString with it.
        bool ansiNulls;
        const char* token;
    } cases[] = {
        {dt::Integer, nullptr, false, "NullInteger"},
        {dt::Int64, nullptr, false, "NullInt64"},
        {dt::UInt64, nullptr, false, "NullUInt64"},
        {dt::Float, nullptr, false, "NullFloat"},
        {dt::Boolean, nullptr, false, "NullBoolean"},
        {dt::DateTime, nullptr, false, "NullDateTime"},
        {dt::String, nullptr, false, "''"},
        {dt::String, nullptr, true, "NullString"},
        {dt::GUID, nullptr, false, "'NullGUID'"},
        {dt::Null, nullptr, false, "Null"},
        {dt::Interface, nullptr, false, "Null"},
        {dt::Integer, "-5", false, "-5"},
        {dt::Float, "0.5", false, "0.5"},
        {dt::Boolean, "true", false, "True"},
        {dt::String, "it's", false, "'it''s'"},
        {dt::DateTime, "2019-01-01 12:00:00", false, "\"2019-01-01 12:00:00\""},
        {dt::GUID, "{6F9619FF-8B86-D011-B42D-00C04FC964FF}", false, "'{6F9619FF8B86D011B42D00C04FC964FF}'"},
    };
    for (const Case& c : cases) {
        CZANCustomData* data = center->createDataObj(c.type);
        data->setAnsiNulls(c.ansiNulls);
        if (c.text)
            data->setAsString(QString::fromUtf8(c.text));
        KoComPtr<IZANNode> node(new CZANConstNode(data));
        // The type is cast to int because an unsigned char would be printed as a character in the
        // failure message.
        EXPECT_EQ(node->token(), QString::fromUtf8(c.token)) << int(c.type);
        // Without brackets or a translation callback, the expression is just the token.
        EXPECT_EQ(node->expression(nullptr, nullptr), QString::fromUtf8(c.token));
        EXPECT_EQ(node->nodeType(), ntConst);
    }
}

TEST_F(NodeTest, BracketsAndTranslation)
{
    // The raw pointer reaches addBracketCount, while the smart pointer below keeps the node alive.
    CZANConstNode* five = constant(dt::Integer, "5");
    KoComPtr<IZANNode> node(five);
    five->addBracketCount(2);
    EXPECT_EQ(node->expression(nullptr, nullptr), QStringLiteral("((5))"));

    struct Upper : KoNoRefInterfaceObject, IZANTransTokenEvent {
        KO_FORWARD_IUNKNOWN
        void onTransToken(IZANNode*, KoString* token, void* info) override
        {
            *token = QStringLiteral("<%1:%2>").arg(*token, *static_cast<const char* const*>(info));
        }
    } upper;
    // The callback gets the address of this pointer, not the text itself, and so dereferences info
    // once to reach "t".
    const char* tag = "t";
    // The token is translated first and the brackets are put around the outcome: 5 becomes <5:t>,
    // then ((<5:t>)).
    EXPECT_EQ(node->expression(&upper, &tag), QStringLiteral("((<5:t>))"));
}

TEST_F(NodeTest, ValueForwardingAndFixedChildren)
{
    CZANConstNode* raw = constant(dt::Integer, "7");
    KoComPtr<IZANNode> node(raw);
    EXPECT_EQ(node->asInteger(), 7);
    // Text written through the node lands in its value object and is converted there, so the type
    // stays Integer.
    node->setAsString(QStringLiteral("8"));
    EXPECT_EQ(raw->dataObj()->asInteger(), 8);
    EXPECT_EQ(node->dataType(), dt::Integer);
    KoComPtr<IZANData> data(node->data(), true);
    // Compares addresses: data() hands out the node's own value object, not a copy.
    EXPECT_EQ(data.get(), static_cast<IZANData*>(raw->dataObj()));

    // A leaf has no children: the interface ignores the request, the internal one refuses it.
    node->setLeftChild(node);
    EXPECT_TRUE(KoComPtr<IZANNode>(node->leftChild(), true).isNull());
    EXPECT_EQ(raisedMessage([&] { raw->setLeftChildObj(raw); }),
              QStringLiteral("Left sub-node of current node cannot be assigned a value"));
    EXPECT_EQ(raisedMessage([&] { raw->setRightChildObj(raw); }),
              QStringLiteral("Right sub-node of current node cannot be assigned a value"));
    // Set before cloning to show that the clone carries the tag along with the value.
    node->setTag(42);
    KoComPtr<IZANNode> copy(raw->clone());
    EXPECT_EQ(copy->tag(), 42);
    EXPECT_EQ(copy->asInteger(), 8) << "a constant's clone shares its value";
}

// A value callback that assigns a queue of texts, or nothing when it is empty.
struct HostValues : KoNoRefInterfaceObject, IZANQueryVarValueEvent, ZANVarValueSource {
    KO_FORWARD_IUNKNOWN
    void onQueryVarValue(IZANVarNode* node, void* info) override
    {
        // Counted even when no text is left, so the test can tell a host that gave nothing from
        // one that was not asked.
        ++calls;
        EXPECT_EQ(info, this);
        EXPECT_EQ(node->varCode(), QStringLiteral("a"));
        // With an empty queue the node is left untouched, which evaluate then reports as a
        // variable without a value.
        if (!texts.isEmpty())
            node->setAsString(texts.takeFirst());
    }
    HostValues()
    {
        // The node is handed this object as its value source and finds both the callback and its
        // info argument here.
        m_valueEvent = this;
        m_valueInfo = this;
    }
    QStringList texts;
    int calls = 0;
};

TEST_F(NodeTest, VariableEvaluationAsksTheHost)
{
    // Declared before the node so that it is destroyed after it, as the node is given its address.
    HostValues host;
    auto* raw = new CZANVarNode(QStringLiteral(" a "), &host);
    KoComPtr<IZANVarNode> node(raw);
    EXPECT_EQ(node->varCode(), QStringLiteral("a"));
    EXPECT_EQ(node->nodeType(), ntVar);
    EXPECT_EQ(node->dataType(), dt::Unknown) << "unbound";
    // A variable without a value object fails before the host is asked; the final call count
    // confirms this.
    EXPECT_EQ(raisedMessage([&] { node->evaluate(); }), QStringLiteral("Variable [a] is not defined"));

    raw->setData(value(dt::Integer));
    host.texts = QStringList{QStringLiteral("5")};
    node->evaluate();
    EXPECT_EQ(node->asInteger(), 5);
    // The queue is empty by now, so the host is called but assigns nothing.
    EXPECT_EQ(raisedMessage([&] { node->evaluate(); }), QStringLiteral("Variable [a] is not assigned a value"));
    EXPECT_EQ(static_cast<CZANIntegerData*>(raw->dataObj())->storedValue(), 0)
        << "the previous value is cleared before the host is asked";
    EXPECT_FALSE(raw->dataObj()->isAssigned());
    // A failed evaluation does not spoil the node: the next answer is taken as usual.
    host.texts = QStringList{QStringLiteral("6")};
    node->evaluate();
    EXPECT_EQ(node->asInteger(), 6);
    // One call each for the answer 5, the empty queue and the answer 6.
    EXPECT_EQ(host.calls, 3);

    node->setVarCode(QStringLiteral(" b "));
    // The constructor trimmed " a " to "a", but setVarCode keeps the blanks.
    EXPECT_EQ(node->token(), QStringLiteral(" b "));
    KoComPtr<IZANVarNode> asked = KoComPtr<IZANNode>(static_cast<IZANNode*>(static_cast<CZANCustomNode*>(raw))).query<IZANVarNode>();
    EXPECT_EQ(asked.get(), node.get());
}

TEST_F(NodeTest, NodeListOperations)
{
    KoComPtr<CZANNodeList> list(new CZANNodeList());
    CZANConstNode* nodes[3] = {constant(dt::Integer, "0"), constant(dt::Integer, "1"), constant(dt::Integer, "2")};
    // These references keep the nodes alive when the list drops its own, so the counts can still
    // be read at the end.
    KoComPtr<IZANNode> hold[3] = {nodes[0], nodes[1], nodes[2]};
    auto order = [&] {
        QString text;
        for (int32_t i = 0; i < list->count(); ++i) {
            CZANCustomNode* n = list->itemObjs(i);
            // A null entry shows as "-".
            text += n ? n->token() : QStringLiteral("-");
        }
        return text;
    };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list->add(hold[i]), i);
    // One reference from hold and one from the list.
    EXPECT_EQ(nodes[0]->refCount(), 2u);
    // The target is the index after removal: taking 0 out of 012 leaves 12, and index 2 of that is
    // the end.
    list->move(0, 2);
    EXPECT_EQ(order(), QStringLiteral("120"));
    list->move(2, 0);
    EXPECT_EQ(order(), QStringLiteral("012"));
    // An index equal to the count appends. The next two, 5 and -1, lie outside the list of four
    // and are ignored.
    list->insert(3, hold[1]);
    list->insert(5, hold[1]);
    list->insert(-1, hold[1]);
    EXPECT_EQ(order(), QStringLiteral("0121"));
    // An entry listed twice is counted twice: hold plus two places in the list.
    EXPECT_EQ(nodes[1]->refCount(), 3u);
    EXPECT_EQ(list->indexOf(hold[1]), 1);
    // Removes just the first occurrence, so 0121 becomes 021 and the later 1 stays.
    list->remove(hold[1]);
    EXPECT_EQ(order(), QStringLiteral("021"));
    // Both indexes are out of range for three entries and change nothing, as the index 3 returned
    // by the next add shows.
    list->Delete(-1);
    list->Delete(3);
    // Null is stored as an entry of its own and takes up an index.
    EXPECT_EQ(list->add(nullptr), 3);
    EXPECT_TRUE(KoComPtr<IZANNode>(list->items(3), true).isNull());
    list->exchange(0, 1);
    EXPECT_EQ(order(), QStringLiteral("201-"));
    list->clear();
    EXPECT_EQ(list->count(), 0);
    // Back to the reference from hold alone, so the list has released each one it took.
    for (CZANConstNode* n : nodes)
        EXPECT_EQ(n->refCount(), 1u);
}

} // namespace
