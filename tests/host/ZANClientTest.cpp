// Client value classes and callback adapters, used as a host uses them.
#include <zan/ZANClient.h>
#include <zan/ZANFunctionBase.h>
#include <zan/ZANNodeList.h>

#include "../support/TestSupport.h"

#include <functional>

namespace {

namespace dt = ZANDataTypes;

// The object's reference count, read through AddRef and Release.
uint32_t refs(IUnknown* object)
{
    // AddRef answers the count after its own increment, so one is taken off to give the count as
    // it was before this call; the Release puts it back. The object must not be null, since it is
    // called straight away.
    const uint32_t count = object->AddRef();
    object->Release();
    return count - 1;
}

TEST(ClientTest, ValueObjectsKeepCountsBalanced)
{
    ZANEngine engine = zanLibraryEngine();
    ZANFunction twice = engine.createCustomFunction(QStringLiteral("Twice"), QString(), QStringLiteral("10"),
                                                    dt::Integer, false, QString());
    // The function center belongs to the engine that zanLibraryEngine() hands out, so this
    // registration outlasts the parser. It is taken back at the end of the test, before the
    // function's last count is checked.
    engine.functionCenter().Register(twice);
    ZANParser parser = engine.createParser();
    // The parser holds the engine; the value object holds the only reference to the parser.
    EXPECT_EQ(refs(parser.get()), 1u);
    parser.setExpression(QStringLiteral("Twice(-2) + 1"), ZANQueryVarDataTypeEvent(), ZANQueryConstValueEvent(), nullptr,
                         ZANNodeMapInfos(), ZANQueryFunctionEvent());
    ZANNode root = parser.root();
    // The baseline already includes the reference root holds, so the checks below measure only
    // what the value objects in the block add and give back.
    const uint32_t before = refs(root.get());
    {
        ZANNode copy = root;
        ZANNode another(copy);
        // Both assignments replace a reference to the same node. Each has to release the old one
        // as well as take the new one, or the count would creep up by one per assignment.
        another = root;
        another = copy;
        // Moving hands on the reference another held instead of adding one, which is why the block
        // counts before + 3 and not before + 4.
        ZANNode moved(std::move(another));
        // The root of "Twice(-2) + 1" is the plus operator. A query answers another interface of
        // the same node, so op counts on the same counter as root.
        ZANBinaryOperatorNode op = root.query<ZANBinaryOperatorNode>();
        ASSERT_FALSE(op.isNullObject());
        ZANNode left = op.leftParam();
        EXPECT_EQ(left.token(), QStringLiteral("Twice"));
        ZANFunctionNode call = left.query<ZANFunctionNode>();
        EXPECT_EQ(call.paramCount(), 1);
        EXPECT_EQ(call.params().items(0).token(), QStringLiteral("-2"));
        EXPECT_EQ(call.function().name(), QStringLiteral("Twice"));
        EXPECT_EQ(refs(root.get()), before + 3); // copy, moved, op
        // A derived value object passes where its base is asked for.
        ZANNode asNode = call;
        EXPECT_EQ(asNode.get(), static_cast<IZANNode*>(call.get()));
        // Asking a node for an interface it does not have gives an empty value object and raises
        // nothing; callers test it with isNullObject.
        EXPECT_TRUE(root.query<ZANVarNode>().isNullObject());
    }
    EXPECT_EQ(refs(root.get()), before);

    // root is not fetched again, so it still refers to the plus node of the first expression while
    // the parser goes on with the second.
    parser.setExpression(QStringLiteral("2 * 3 + 1"), ZANQueryVarDataTypeEvent(), ZANQueryConstValueEvent(), nullptr,
                         ZANNodeMapInfos(), ZANQueryFunctionEvent());
    parser.evaluate(ZANQueryVarDataTypeEvent(), nullptr, ZANNodeMapInfos());
    ZANData result = parser.result();
    EXPECT_EQ(result.dataType(), dt::Integer);
    EXPECT_EQ(result.asInteger(), 7);
    EXPECT_EQ(refs(result.get()), 2u); // the root node's and ours
    // Whatever may still hold the function is let go first: the old node, the parser, then the
    // center's registration. Only then can the count of 1 mean that twice is the sole owner left.
    root.reset();
    parser.reset();
    engine.functionCenter().unregister(twice);
    EXPECT_EQ(refs(twice.get()), 1u);
}

// The engine's list limit through its value class, as a host sets it.
TEST(ClientTest, EngineLimitsThroughTheValueClass)
{
    ZANEngineLimits limits = zanLibraryEngine().query<ZANEngineLimits>();
    ASSERT_FALSE(limits.isNullObject());
    const int64_t before = limits.maxListItems();
    EXPECT_EQ(before, int64_t(1) << 24);
    // Set through one zanLibraryEngine() call, the limit governs a parser made through another, as
    // both reach the same engine. "1 To 3" makes 3 items against a limit of 2. Parsing it still
    // passes; the evaluation raises.
    limits.setMaxListItems(2);
    ZANParser parser = zanLibraryEngine().createParser();
    parser.setExpression(QStringLiteral("1 To 3"), ZANQueryVarDataTypeEvent(), ZANQueryConstValueEvent(), nullptr,
                         ZANNodeMapInfos(), ZANQueryFunctionEvent());
    EXPECT_EQ(raisedMessage([&] { parser.evaluate(ZANQueryVarDataTypeEvent(), nullptr, ZANNodeMapInfos()); }),
              QStringLiteral("The range of 3 items is too large"));
    // Restored for the tests that share the engine, and for the next line: the same parser,
    // without parsing again, now evaluates the range, so the limit is read at evaluation and not
    // kept from parsing.
    limits.setMaxListItems(before);
    parser.evaluate(ZANQueryVarDataTypeEvent(), nullptr, ZANNodeMapInfos());
    EXPECT_EQ(parser.result().asString(), QStringLiteral("1, 2, 3"));
}

// A value object without an interface behind it raises an error that a host can catch instead of
// calling through a null pointer. The cases cover several classes, so that the check is not tied
// to one of them.
TEST(ClientTest, CallOnAnEmptyValueObjectRaises)
{
    const QString message = QStringLiteral("Object is not assigned");
    EXPECT_EQ(raisedMessage([] { ZANParser().root(); }), message);
    EXPECT_EQ(raisedMessage([] { ZANData().asString(); }), message);
    EXPECT_EQ(raisedMessage([] { ZANVarNode().varCode(); }), message);
    EXPECT_EQ(raisedMessage([] { ZANFunction().matchParam(0, ZANNodeList()); }), message);
    // Here the parser is real but has evaluated nothing: its result comes back as an empty value
    // object, and it is the asString call on that which raises.
    EXPECT_EQ(raisedMessage([] { zanLibraryEngine().createParser().result().asString(); }), message);
    try {
        ZANEngine().createParser();
        ADD_FAILURE() << "no error";
    } catch (const ZANException& e) {
        // The error does not come from any expression text, so its code carries -1, the value for
        // no position.
        EXPECT_EQ(e.code, -1);
    }
}

// A host object with its callbacks embedded as members.
struct Host {
    struct Types : ZANQueryVarDataTypeImpl {
        void queryVarDataType(ZANVarNode& node, unsigned char& dataType, void* info) override
        {
            // Names other than x leave dataType as the caller set it. The comparison ignores case,
            // so X is declared as well.
            if (node.varCode().compare(QLatin1String("x"), Qt::CaseInsensitive) == 0)
                dataType = dt::Integer;
            // info is cast back without a check, so the pointer given to setExpression must be the
            // Host itself. The count goes up for any name asked, known or not.
            static_cast<Host*>(info)->typeQueries++;
        }
    } types;
    struct Values : ZANQueryVarValueImpl {
        void queryVarValue(ZANVarNode& node, void* info) override { node.setAsInteger(static_cast<Host*>(info)->x); }
    } values;
    struct Tokens : ZANTransTokenImpl {
        void transToken(ZANNode& node, KoString* token, void*) override
        {
            // token arrives holding the node's own text and is changed in place. Operators and
            // constants are left alone, so only variable names turn to upper case.
            if (node.nodeType() == ntVar)
                *token = token->toUpper();
        }
    } tokens;
    struct Visits : ZANVisitNodeImpl {
        void visitNode(ZANNode& node, void*) override { order << node.token(); }
        QStringList order;
    } visits;
    int x = 0;
    int typeQueries = 0;
};

TEST(ClientTest, EmbeddedAdaptersServeManyCalls)
{
    Host host;
    ZANParser parser = zanLibraryEngine().createParser();
    parser.setOnQueryVarValue(ZANQueryVarValueEvent(&host.values));
    // The value callback has an info pointer of its own, apart from the one setExpression passes
    // to the type callback. Both are set once before the loop and stay in force through every new
    // expression.
    parser.setOnQueryVarValueInfo(&host);
    for (int i = 0; i < 50; ++i) {
        host.x = i;
        // Giving the type event here binds the variables while parsing, so the evaluate call below
        // can pass an empty one. With x = 49, the last round, the result is 49 * 2 + 49 = 147.
        parser.setExpression(QStringLiteral("x * 2 + x"), ZANQueryVarDataTypeEvent(&host.types), ZANQueryConstValueEvent(),
                             &host, ZANNodeMapInfos(), ZANQueryFunctionEvent());
        parser.evaluate(ZANQueryVarDataTypeEvent(), nullptr, ZANNodeMapInfos());
        ASSERT_EQ(parser.result().asInteger(), 3 * i);
    }
    // The type is asked once for each occurrence of a variable, not once per name: x stands twice
    // in the text, and 2 * 50 rounds make 100.
    EXPECT_EQ(host.typeQueries, 100);
    // The engine's AddRef and Release calls never count an adapter.
    EXPECT_EQ(host.types.AddRef(), 1u);
    // This Release has no AddRef to match that counts, and still answers 1: the adapters live as
    // members of the host, so their lifetime is the host's and not a counter's.
    EXPECT_EQ(host.values.Release(), 1u);
    EXPECT_EQ(ZANQueryVarValueEvent(&host.values).get(), parser.onQueryVarValue().get());

    EXPECT_EQ(parser.expression(ZANTransTokenEvent(&host.tokens), nullptr), QStringLiteral("X * 2 + X"));
    parser.visitNode(toPostOrder, ZANVisitNodeEvent(&host.visits), nullptr);
    // Post order visits both operands before their operator: x, 2 and * for the product, then the
    // second x, then +.
    EXPECT_EQ(host.visits.order.join(QLatin1Char(' ')), QStringLiteral("x 2 * x +"));
}

TEST(ClientTest, QueryFunctionAdapterHandsOverItsFunction)
{
    ZANEngine engine = zanLibraryEngine();
    struct Functions : ZANQueryFunctionImpl {
        void queryFunction(KoString name, void*, ZANCustomFunction& function) override
        {
            asked << name;
            if (name == QLatin1String("Later"))
                function = later;
        }
        ZANFunction later;
        QStringList asked;
    } functions;
    functions.later = engine.createCustomFunction(QStringLiteral("Later"), QString(), QStringLiteral("10"), dt::String,
                                                  false, QString());
    EXPECT_EQ(refs(functions.later.get()), 1u);

    // Starts as a non-null pointer that is never followed, to show that the adapter itself writes
    // null when the callback assigns no function.
    IZANCustomFunction* out = reinterpret_cast<IZANCustomFunction*>(&functions);
    functions.onQueryFunction(QStringLiteral("Other"), nullptr, &out);
    EXPECT_EQ(out, nullptr);
    functions.onQueryFunction(QStringLiteral("Later"), nullptr, &out);
    EXPECT_EQ(out, static_cast<IZANCustomFunction*>(functions.later.get()));
    // One reference is held by functions.later and one was added for the caller, who has to
    // release it, as the next line does.
    EXPECT_EQ(refs(out), 2u);
    out->Release();

    // Through the parser: the function binds where the center knows no such name. Not
    // registered, it needs the data type center to match its parameters.
    functions.later.setDataTypeCenter(engine.dataTypeCenter());
    ZANParser parser = engine.createParser();
    ZANParserDelegate noVariables;
    parser.setExpression(QStringLiteral("Later(1)"), ZANQueryVarDataTypeEvent(&noVariables), ZANQueryConstValueEvent(),
                         nullptr, ZANNodeMapInfos(), ZANQueryFunctionEvent(&functions));
    EXPECT_EQ(parser.resultDataType(), dt::String);
    // The first two entries come from the direct calls above; the parser adds a single "Later" for
    // its one function call.
    EXPECT_EQ(functions.asked, QStringList({QStringLiteral("Other"), QStringLiteral("Later"), QStringLiteral("Later")}));
    // The delegate's defaults declare no variables.
    EXPECT_EQ(raisedMessage([&] {
                  parser.setExpression(QStringLiteral("y + 1"), ZANQueryVarDataTypeEvent(&noVariables),
                                       ZANQueryConstValueEvent(), nullptr, ZANNodeMapInfos(), ZANQueryFunctionEvent());
              }),
              QStringLiteral("Variable [y] is not defined"));
    parser.reset();
    EXPECT_EQ(refs(functions.later.get()), 1u);
}

// Half(x) of a Float: a host's own function class, never registered.
class HalfFunction : public CZANCustomFunction {
public:
    KoString name() override { return QStringLiteral("Half"); }
    unsigned char resultDataType() override { return dt::Float; }
    ZANDataMatchType matchParamObj(int32_t count, CZANNodeList* params) override
    {
        // Half takes one Float. The integer 5 in the tests is accepted too and is read as a Float
        // when the function runs.
        return doMatchParams({dt::Float}, count, params);
    }
    void executeExcludeParamsObj(int32_t, CZANNodeList* params, CZANCustomData* result) override
    {
        // Item 0 is there because matchParamObj asks for exactly one parameter. For 5 the result
        // is 2.5.
        result->setAsFloat(params->itemObjs(0)->asFloat() / 2);
    }
};

TEST(ClientTest, FunctionsWithoutADataTypeCenterTakeTheParsers)
{
    ZANEngine engine = zanLibraryEngine();
    ZANParser parser = engine.createParser();
    ZANParserDelegate noVariables;
    ZANQueryVarDataTypeEvent types(&noVariables);
    struct Functions : ZANQueryFunctionImpl {
        void queryFunction(KoString name, void*, ZANCustomFunction& function) override
        {
            if (name == QLatin1String("Half"))
                function = half;
        }
        ZANFunction half{new HalfFunction()};
    } functions;

    // Handed out while parsing, bound then or at the first evaluation.
    for (bool bindWhileParsing : {true, false}) {
        // With types the call binds during parsing; with the empty event binding waits for
        // evaluate. Either way 5 / 2 + 1 gives 3.5.
        parser.setExpression(QStringLiteral("Half(5) + 1"), bindWhileParsing ? types : ZANQueryVarDataTypeEvent(),
                             ZANQueryConstValueEvent(), nullptr, ZANNodeMapInfos(), ZANQueryFunctionEvent(&functions));
        parser.evaluate(ZANQueryVarDataTypeEvent(), nullptr, ZANNodeMapInfos());
        EXPECT_EQ(parser.resultDataType(), dt::Float);
        EXPECT_EQ(parser.result().asFloat(), 3.5);
    }
    EXPECT_EQ(functions.half.dataTypeCenter().get(), engine.dataTypeCenter().get());

    // Put in a tree by the host: the next binding gives it the center and its node a value.
    ZANFunction placed(new HalfFunction());
    parser.setExpression(QStringLiteral("Abs(-3)"), types, ZANQueryConstValueEvent(), nullptr, ZANNodeMapInfos(),
                         ZANQueryFunctionEvent());
    // Swaps the function in a tree that was already parsed for Abs, keeping its parameter -3.
    // Setting it does not yet hand over a data type center, as the next check shows.
    parser.root().query<ZANFunctionNode>().setFunction(placed);
    EXPECT_TRUE(placed.dataTypeCenter().isNullObject());
    parser.evaluate(types, nullptr, ZANNodeMapInfos());
    EXPECT_EQ(parser.resultDataType(), dt::Float);
    // Abs would have given 3; -3 / 2 = -1.5 shows that the placed function ran.
    EXPECT_EQ(parser.result().asFloat(), -1.5);
    EXPECT_FALSE(placed.dataTypeCenter().isNullObject());
}

// The list's ids in order, as text: "10 11 12".
QString idsOf(const ZANDataTypeList& list)
{
    QStringList ids;
    for (int32_t i = 0; i < list.count(); ++i)
        ids << QString::number(list.items(i));
    return ids.join(QLatin1Char(' '));
}

TEST(ClientTest, DataTypeListOperations)
{
    using Edit = std::function<void(const ZANDataTypeList&)>;
    // Each edit starts from the list 10 11 12 (Integer, Float, String).
    const struct {
        const char* what;
        // The list is passed as const because the value class only points at it: the edits change
        // the object behind the pointer.
        Edit edit;
        const char* expected;
    } cases[] = {
        {"add appends", [](const ZANDataTypeList& l) { EXPECT_EQ(l.add(dt::Float), 3); }, "10 11 12 11"},
        {"clear", [](const ZANDataTypeList& l) { l.clear(); }, ""},
        {"Delete", [](const ZANDataTypeList& l) { l.Delete(1); }, "10 12"},
        {"Delete outside", [](const ZANDataTypeList& l) { l.Delete(-1); l.Delete(3); }, "10 11 12"},
        {"exchange", [](const ZANDataTypeList& l) { l.exchange(0, 2); }, "12 11 10"},
        {"exchange outside", [](const ZANDataTypeList& l) { l.exchange(0, 3); }, "10 11 12"},
        {"insert", [](const ZANDataTypeList& l) { l.insert(1, dt::Blob); }, "10 18 11 12"},
        {"insert at count appends", [](const ZANDataTypeList& l) { l.insert(3, dt::Blob); }, "10 11 12 18"},
        {"insert outside", [](const ZANDataTypeList& l) { l.insert(4, dt::Blob); l.insert(-1, dt::Blob); }, "10 11 12"},
        {"move forward", [](const ZANDataTypeList& l) { l.move(0, 2); }, "11 12 10"},
        {"move back", [](const ZANDataTypeList& l) { l.move(2, 0); }, "12 10 11"},
        {"move outside", [](const ZANDataTypeList& l) { l.move(0, 3); }, "10 11 12"},
        {"remove takes the first", [](const ZANDataTypeList& l) { l.add(dt::Integer); l.remove(dt::Integer); }, "11 12 10"},
        {"remove of an absent id", [](const ZANDataTypeList& l) { l.remove(dt::Blob); }, "10 11 12"},
    };
    // A fresh list per case keeps one edit from showing in the next. In the table, move's second
    // index is the place in the finished list: move(0, 2) turns 10 11 12 into 11 12 10. Edits with
    // an index outside the list change nothing and raise nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ZANDataTypeList list = zanNewDataTypeList();
        for (unsigned char id : {dt::Integer, dt::Float, dt::String})
            list.add(id);
        c.edit(list);
        EXPECT_EQ(idsOf(list), QString::fromLatin1(c.expected));
    }

    ZANDataTypeList list = zanNewDataTypeList();
    EXPECT_EQ(refs(list.get()), 1u);
    list.add(dt::Integer);
    list.add(dt::Float);
    list.add(dt::Integer);
    // With duplicates the first position is answered: Integer stands at 0 and at 2.
    EXPECT_EQ(list.indexOf(dt::Integer), 0);
    EXPECT_EQ(list.indexOf(dt::Float), 1);
    EXPECT_EQ(list.indexOf(dt::Blob), -1);
    // Unlike the edits, reading outside the list raises. Index 3 equals the count, the first one
    // past the end.
    EXPECT_EQ(raisedMessage([&] { list.items(3); }), QStringLiteral("Index [3] out of bound"));
    EXPECT_EQ(raisedMessage([&] { list.items(-1); }), QStringLiteral("Index [-1] out of bound"));
    // One object behind its interfaces.
    EXPECT_EQ(list.query<ZANInterface>().query<ZANDataTypeList>().get(), list.get());
    // The list object does not offer the node list's interface, so the query comes back empty.
    EXPECT_TRUE(list.query<ZANNodeList>().isNullObject());
}

TEST(ClientTest, PlatformHolders)
{
    VUNStringPtr text(QStringLiteral("abc"));
    VUNStringPtr copy = text;
    // Changing the copy must leave the first holder's text as it was: each holder has a value of
    // its own.
    copy.value() += QLatin1Char('d');
    EXPECT_EQ(text.toKoString(), QStringLiteral("abc"));
    EXPECT_EQ(VUNStringToKoString(copy.value()), QStringLiteral("abcd"));
    VUNVariantPtr number(KoVariant(7));
    EXPECT_EQ(VUNVariantToKoVariant(number.toKoVariant()).toInt(), 7);
}

} // namespace
