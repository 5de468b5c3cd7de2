/*
 * Checks the behaviour that functions, binary operators and unary operators share: their metadata,
 * their interface identity, how they hold the data type center, how they rate parameters and how
 * they evaluate them. A test typically builds one of the support overloads, gives it the fixture's
 * data type center and passes it operand nodes that count their evaluations. An evaluation goes
 * through the operands first, stops at an invalid one, gives null for a null one while ANSI nulls
 * apply, and otherwise runs the body, which counts the run and stores 42. The ANSI null setting
 * lives in the center and not in the function, so a test can change it after attaching.
 */
#include "FunctionTestSupport.h"

#include "values/ZANDataFactories.h"

namespace {

// Adds only the attaching step to the common fixture. attached keeps the concrete class in its
// result, so a test can still reach members such as runs, resultType and ignoreAnsiNulls.
class FunctionBaseTest : public FunctionTest {
protected:
    // fn given the data type center, as registration does.
    template <class F>
    KoComPtr<F> attached(F* fn)
    {
        KoComPtr<F> held(fn);
        held->setDataTypeCenterObj(types);
        return held;
    }
};

// The objects are deliberately left without a data type center, so these are the answers a
// function gives before registration: no center, and no ANSI null check.
TEST_F(FunctionBaseTest, MetadataDefaultsOfTheBases)
{
    KoComPtr<CZANCustomFunction> function(new TestFunction("f", {}));
    KoComPtr<CZANCustomBinaryOperator> binary(new TestBinaryOperator("b", dt::Integer, dt::Integer));
    KoComPtr<CZANCustomUnaryOperator> postfix(new TestPostfixOperator("p", dt::Integer));
    KoComPtr<CZANCustomUnaryOperator> prefix(new TestPrefixOperator("q", dt::Integer));

    EXPECT_EQ(function->funcType(), ftFunction);
    EXPECT_EQ(function->priority(), 255);
    EXPECT_EQ(binary->funcType(), ftBinaryOperator);
    EXPECT_EQ(binary->priority(), 0);
    EXPECT_EQ(postfix->funcType(), ftLeftParamUnaryOperator);
    EXPECT_EQ(postfix->priority(), 70);
    EXPECT_EQ(prefix->funcType(), ftRightParamUnaryOperator);
    EXPECT_EQ(prefix->priority(), 80);

    EXPECT_EQ(function->catalog(), QStringLiteral("Unclassified"));
    EXPECT_TRUE(function->description().isEmpty());
    EXPECT_TRUE(function->paramProposal().isEmpty());
    EXPECT_TRUE(function->className().isEmpty());
    EXPECT_FALSE(function->isAbstract());
    EXPECT_FALSE(binary->customExecuteParams());
    EXPECT_FALSE(prefix->customExecuteParams());
    EXPECT_EQ(function->dataTypeCenter(), nullptr);
    EXPECT_FALSE(function->checkAnsiNulls());

    // The interface operations reach the class's own metadata.
    IZANFunction* asFunction = function.get();
    EXPECT_EQ(asFunction->name(), QStringLiteral("f"));
    // An IZANCustomFunction can be reached both through IZANFunction and through CZANFunctionBase.
    // The cast selects the one in the base, and both routes must end at the same metadata.
    IZANCustomFunction* asBase = static_cast<CZANFunctionBase*>(function.get());
    EXPECT_EQ(asBase->name(), QStringLiteral("f"));
    EXPECT_EQ(asBase->funcType(), ftFunction);
}

// The structs override nothing. Their match refuses even an empty parameter list, so a class that
// forgets to supply its own match is never chosen for a call.
TEST_F(FunctionBaseTest, BaseMatchNeverBindsAndBaseBodyDoesNothing)
{
    struct Bare : CZANCustomFunction {};
    struct BareBinary : CZANCustomBinaryOperator {};
    struct BarePrefix : CZANCustomRightParamUnaryOperator {};
    KoComPtr<Bare> function(new Bare());
    KoComPtr<BareBinary> binary(new BareBinary());
    KoComPtr<BarePrefix> prefix(new BarePrefix());
    KoComPtr<TestNode> operand = node(dt::Integer, TestNode::becomesSet);
    KoComPtr<CZANNodeList> none = params({});

    EXPECT_EQ(function->matchParam(0, none), dmtNoMatch);
    EXPECT_EQ(binary->matchParam(operand, operand), dmtNoMatch);
    EXPECT_EQ(prefix->matchParam(operand), dmtNoMatch);

    KoComPtr<CZANCustomData> result = value(dt::Integer);
    // The 5 is a marker: it survives only if the inherited bodies leave the result alone.
    result->setAsInteger(5);
    function->executeIncludeParams(0, none, result);
    binary->executeIncludeParams(operand, operand, result);
    prefix->executeIncludeParams(operand, result);
    EXPECT_EQ(result->asInteger(), 5);
    // The same node serves every operand position. The binary operator evaluates it twice, the
    // prefix operator once and the function has no parameters, which makes 3: the operands are
    // evaluated even when the body does nothing.
    EXPECT_EQ(operand->evaluations, 3);
}

// Each kind must answer both its own interface id and IID_IZANCustomFunction with the same
// address, that of its kind interface. A request for another kind's interface is refused, with the
// output pointer cleared and the reference count unchanged.
TEST_F(FunctionBaseTest, QueryInterfaceAnswersTheKindsOwnSubObject)
{
    KoComPtr<CZANCustomFunction> function(new TestFunction("f", {}));
    KoComPtr<CZANCustomBinaryOperator> binary(new TestBinaryOperator("b", dt::Integer, dt::Integer));
    KoComPtr<CZANCustomUnaryOperator> prefix(new TestPrefixOperator("q", dt::Integer));

    struct Case {
        CZANFunctionBase* object;
        void* kindInterface; // the sub-object of the kind's own interface
        GUID kindIid;
        GUID foreignIid;
    };
    // The casts matter because kindInterface is an untyped pointer: each object pointer has to be
    // moved to the right sub-object before its type is lost, or the address comparison below would
    // be meaningless.
    const Case cases[] = {
        {function.get(), static_cast<IZANFunction*>(function.get()), IID_IZANFunction, IID_IZANBinaryOperator},
        {binary.get(), static_cast<IZANBinaryOperator*>(binary.get()), IID_IZANBinaryOperator, IID_IZANFunction},
        {prefix.get(), static_cast<IZANUnaryOperator*>(prefix.get()), IID_IZANUnaryOperator, IID_IZANBinaryOperator},
    };
    for (const Case& c : cases) {
        const uint32_t before = c.object->refCount();
        for (const GUID& iid : {c.kindIid, IID_IZANCustomFunction}) {
            void* out = nullptr;
            ASSERT_EQ(c.object->QueryInterface(iid, &out), koSOk);
            EXPECT_EQ(out, c.kindInterface);
            EXPECT_EQ(CZANFunctionBase::fromInterface(static_cast<IZANCustomFunction*>(out)), c.object);
            // A successful query adds a reference. Releasing it here lets the count be compared
            // with its starting value at the end of the loop.
            static_cast<IUnknown*>(out)->Release();
        }
        // Starts from a non-null value, so the expectation below shows that the failed query
        // itself cleared the pointer.
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(c.object->QueryInterface(c.foreignIid, &out), koENoInterface);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(c.object->refCount(), before);
        // The base's own IZANCustomFunction leads to the same object.
        EXPECT_EQ(CZANFunctionBase::fromInterface(static_cast<IZANCustomFunction*>(c.object)), c.object);
    }
    EXPECT_EQ(CZANCustomFunction::fromInterface(static_cast<IZANFunction*>(function.get())), function.get());
    EXPECT_EQ(CZANCustomBinaryOperator::fromInterface(static_cast<IZANBinaryOperator*>(binary.get())), binary.get());
    EXPECT_EQ(CZANCustomUnaryOperator::fromInterface(static_cast<IZANUnaryOperator*>(prefix.get())), prefix.get());
}

// Counts references through the life of the link: setting, setting again, asking, replacing and
// destroying.
TEST_F(FunctionBaseTest, DataTypeCenterIsOneCountedReference)
{
    KoComPtr<CZANCustomFunction> function(new TestFunction("f", {}));
    const uint32_t base = types->refCount();

    // Both setters fill the same slot. Setting the center it already holds must leave one
    // reference, hence base + 1 and not base + 2.
    function->setDataTypeCenter(types);
    function->setDataTypeCenterObj(types);
    EXPECT_EQ(types->refCount(), base + 1);
    {
        // The getter returns a reference of its own, which the pointer takes over and gives back
        // at the end of the block.
        KoComPtr<IZANDataTypeCenter> answered(function->dataTypeCenter(), true);
        EXPECT_EQ(answered.get(), static_cast<IZANDataTypeCenter*>(types.get()));
        EXPECT_EQ(types->refCount(), base + 2);
    }
    KoComPtr<CZANDataTypeCenter> other(new CZANDataTypeCenter());
    // Replacing the center releases the old one, so types returns to its starting count. The 2 on
    // the new center are the local pointer and the function.
    function->setDataTypeCenter(other);
    EXPECT_EQ(types->refCount(), base);
    EXPECT_EQ(other->refCount(), 2u);
    // Drops the last reference to the function, whose destruction must release its center.
    function.Release();
    EXPECT_EQ(other->refCount(), 1u);
}

// The setting is looked up at each call and not copied when the center is attached, so changing it
// afterwards takes effect at once. Without a center the answer is false.
TEST_F(FunctionBaseTest, CheckAnsiNullsFollowsTheDataTypeCenter)
{
    KoComPtr<TestFunction> function = attached(new TestFunction("f", {}));
    EXPECT_FALSE(function->checkAnsiNulls());
    types->setAnsiNulls(true);
    EXPECT_TRUE(function->checkAnsiNulls());
    function->setDataTypeCenterObj(nullptr);
    EXPECT_FALSE(function->checkAnsiNulls());
}

// A center of a host: forwards to the engine's, so values come through the interface.
class ForwardingCenter : public KoInterfaceObject, public IZANDataTypeCenter {
public:
    // The inner center is held by a counted reference for as long as this object lives, so the
    // forwarding calls have a target.
    explicit ForwardingCenter(IZANDataTypeCenter* inner) : m_inner(inner) {}
    KO_FORWARD_IUNKNOWN
    void Register(IZANDataFactory* factory) override { m_inner->Register(factory); }
    void unregister(unsigned char type) override { m_inner->unregister(type); }
    bool exists(unsigned char type) override { return m_inner->exists(type); }
    IZANData* createData(unsigned char type) override { return m_inner->createData(type); }
    ZANDataMatchType matchDataType(unsigned char from, unsigned char to) override { return m_inner->matchDataType(from, to); }
    // No setting is stored here. Both centers in the test below therefore report the value set on
    // the inner one.
    bool ansiNulls() override { return m_inner->ansiNulls(); }
    void setAnsiNulls(bool v) override { m_inner->setAnsiNulls(v); }

private:
    KoComPtr<IZANDataTypeCenter> m_inner;
};

TEST_F(FunctionBaseTest, CreateResultDataMakesAValueOfTheResultType)
{
    // Not attached on purpose: with no center there is nothing to make a value from, and the
    // answer is null instead of an error.
    KoComPtr<TestFunction> function(new TestFunction("f", {}));
    function->resultType = dt::String;
    EXPECT_EQ(function->createResultData(), nullptr);

    types->setAnsiNulls(true);
    // The second center is not a CZANDataTypeCenter, so createResultData must also manage with one
    // it knows only by its interface.
    KoComPtr<ForwardingCenter> host(new ForwardingCenter(types));
    for (IZANDataTypeCenter* center : {static_cast<IZANDataTypeCenter*>(types.get()), static_cast<IZANDataTypeCenter*>(host.get())}) {
        function->setDataTypeCenterObj(center);
        function->resultType = dt::String;
        KoComPtr<CZANCustomData> result = function->createResultData();
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->dataType(), dt::String);
        // The value takes over the ANSI null setting of the center that made it.
        EXPECT_TRUE(result->ansiNulls());
        // A count of 1 for both centers shows that the way through the interface leaves no extra
        // reference behind.
        EXPECT_EQ(result->refCount(), 1u);
        // A type the center makes no value for also gives null. resultType is set back to String
        // at the start of the next round.
        function->resultType = dt::Unknown;
        EXPECT_EQ(function->createResultData(), nullptr);
    }
}

// A different count refuses the list, and otherwise the weakest parameter decides: one that does
// not fit refuses the whole list, even if the others convert. Narrowing is noted separately and
// does not change the rating, so Integer, Int64 given for Float, Integer is convertible and also
// marked as narrowed.
TEST_F(FunctionBaseTest, FunctionDoMatchParams)
{
    struct Case {
        const char* what;
        KOLVector<unsigned char> declared;
        // The list does not own its elements. Their storage lasts as long as the cases array
        // because it is initialized in place, and the loop below therefore takes each case by
        // reference.
        std::initializer_list<unsigned char> actual;
        ZANDataMatchType expected;
        bool narrowed;
    };
    const Case cases[] = {
        {"count differs", {dt::Integer, dt::Integer}, {dt::Integer, dt::Integer, dt::Integer}, dmtNoMatch, false},
        {"no parameters declared or given", {}, {}, dmtExact, false},
        {"all exact", {dt::Integer, dt::String}, {dt::Integer, dt::String}, dmtExact, false},
        {"second converts", {dt::Integer, dt::Float}, {dt::Integer, dt::Integer}, dmtConvertible, false},
        {"first does not match", {dt::Integer, dt::Float}, {dt::String, dt::Integer}, dmtNoMatch, false},
        {"64-bit to 32-bit narrows", {dt::Float, dt::Integer}, {dt::Integer, dt::Int64}, dmtConvertible, true},
        {"unsigned 64-bit to 32-bit narrows", {dt::Integer}, {dt::UInt64}, dmtConvertible, true},
        {"32-bit to 64-bit widens", {dt::Int64}, {dt::Integer}, dmtConvertible, false},
        {"null matches any", {dt::DateTime}, {dt::Null}, dmtExact, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KoComPtr<TestFunction> function = attached(new TestFunction("f", c.declared));
        KoComPtr<CZANNodeList> list = params(c.actual);
        // The record is not passed to the match; it picks up narrowing while it exists. It must be
        // created before matchParam is called, and a new one per case keeps an earlier result from
        // carrying over.
        ZANMatchRecord record;
        EXPECT_EQ(function->matchParam(static_cast<int32_t>(c.actual.size()), list), c.expected);
        EXPECT_EQ(record.narrowed(), c.narrowed);
    }
}

// The operands are rated separately and the weaker one decides, so mismatches and conversions
// appear once on each side to show that neither is skipped.
TEST_F(FunctionBaseTest, BinaryDoMatchParams)
{
    struct Case {
        unsigned char leftDeclared, rightDeclared, left, right;
        ZANDataMatchType expected;
        bool narrowed;
    };
    const Case cases[] = {
        {dt::Integer, dt::Integer, dt::Integer, dt::Integer, dmtExact, false},
        {dt::Integer, dt::Integer, dt::Integer, dt::String, dmtNoMatch, false},
        {dt::Integer, dt::Integer, dt::String, dt::Integer, dmtNoMatch, false},
        {dt::Float, dt::Integer, dt::Integer, dt::Integer, dmtConvertible, false},
        {dt::Integer, dt::Float, dt::Integer, dt::Integer, dmtConvertible, false},
        {dt::Integer, dt::Integer, dt::Int64, dt::Integer, dmtConvertible, true},
        {dt::Int64, dt::Int64, dt::Int64, dt::Integer, dmtConvertible, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.left) << " " << int(c.right));
        KoComPtr<TestBinaryOperator> op = attached(new TestBinaryOperator("b", c.leftDeclared, c.rightDeclared));
        ZANMatchRecord record;
        // The nodes are temporaries that live until the end of this statement, which is long
        // enough because only the rating is kept.
        EXPECT_EQ(op->matchParam(node(c.left), node(c.right)), c.expected);
        EXPECT_EQ(record.narrowed(), c.narrowed);
    }
}

// Going from 64 to 32 bits is narrowing, for single values and lists alike. Widening, keeping the
// type and going from Int64 to Float are not counted.
TEST_F(FunctionBaseTest, NarrowingConversions)
{
    struct Case {
        unsigned char from, to;
        bool narrowing;
    };
    const Case cases[] = {
        {dt::Int64, dt::Integer, true},          {dt::UInt64, dt::Integer, true},
        {dt::Int64List, dt::IntegerList, true},  {dt::UInt64List, dt::IntegerList, true},
        {dt::Integer, dt::Int64, false},         {dt::Int64, dt::Float, false},
        {dt::IntegerList, dt::Int64List, false}, {dt::Int64, dt::Int64, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zanIsNarrowing(c.from, c.to), c.narrowing) << int(c.from) << " -> " << int(c.to);
}

// evaluateIncluding of the three kinds over operands that end up as told.
class EvaluationProtocolTest : public FunctionBaseTest {
protected:
    // What one evaluation left behind: the result value, how often the body ran and how often each
    // node was evaluated. The counts are copied out because the nodes and the function are gone
    // when run returns.
    struct Run {
        KoComPtr<CZANCustomData> result;
        int runs;
        int firstEvaluations;
        int secondEvaluations;
    };

    // Kind 0 is a function of two parameters, 1 a binary operator and 2 a prefix operator. The
    // prefix operator gets only the second node, so the first stays at zero evaluations.
    Run run(int kind, TestNode::Outcome first, TestNode::Outcome second)
    {
        KoComPtr<TestNode> a = node(dt::Integer, first);
        KoComPtr<TestNode> b = node(dt::Integer, second);
        Run r{value(dt::Integer), 0, 0, 0};
        // The result starts as a valid, non-null 1, so a null or invalid result afterwards can
        // only come from the evaluation.
        r.result->setAsInteger(1);
        if (kind == 0) {
            KoComPtr<TestFunction> f = attached(new TestFunction("f", {dt::Integer, dt::Integer}));
            KoComPtr<CZANNodeList> list(new CZANNodeList());
            list->addObj(a);
            list->addObj(b);
            static_cast<IZANFunction*>(f.get())->executeIncludeParams(2, list, r.result);
            r.runs = f->runs;
        } else if (kind == 1) {
            KoComPtr<TestBinaryOperator> op = attached(new TestBinaryOperator("b", dt::Integer, dt::Integer));
            op->executeIncludeParams(a, b, r.result);
            r.runs = op->runs;
        } else {
            KoComPtr<TestPrefixOperator> op = attached(new TestPrefixOperator("q", dt::Integer));
            op->executeIncludeParams(b, r.result);
            r.runs = op->runs;
        }
        r.firstEvaluations = a->evaluations;
        r.secondEvaluations = b->evaluations;
        return r;
    }
};

// An invalid operand stops the evaluation at once, so a later operand is not evaluated. With ANSI
// nulls on, an invalid first operand and a null second one therefore give invalid and not null,
// with 0 evaluations of the second. A null operand skips the body only while ANSI nulls are on;
// with them off the body runs and its 42 replaces the null.
TEST_F(EvaluationProtocolTest, InvalidStopsAndAnsiNullsShortCircuit)
{
    enum Expect { ranBody, invalid, null };
    struct Case {
        const char* what;
        bool ansiNulls;
        TestNode::Outcome first, second;
        Expect expect;
        int secondEvaluations; // binary and function; the unary operand is the second node
    };
    const Case cases[] = {
        {"invalid first, ANSI nulls off", false, TestNode::becomesInvalid, TestNode::becomesSet, invalid, 0},
        {"invalid first, ANSI nulls on", true, TestNode::becomesInvalid, TestNode::becomesNull, invalid, 0},
        {"invalid second", false, TestNode::becomesSet, TestNode::becomesInvalid, invalid, 1},
        {"null with ANSI nulls on", true, TestNode::becomesSet, TestNode::becomesNull, null, 1},
        {"null with ANSI nulls off", false, TestNode::becomesSet, TestNode::becomesNull, ranBody, 1},
        {"values with ANSI nulls on", true, TestNode::becomesSet, TestNode::becomesSet, ranBody, 1},
    };
    const char* kinds[] = {"function", "binary", "unary"};
    for (const Case& c : cases) {
        // Set on the shared center before the round, because each function that run creates reads
        // the setting from it while evaluating.
        types->setAnsiNulls(c.ansiNulls);
        for (int kind = 0; kind < 3; ++kind) {
            // The unary operator sees only the second node.
            if (kind == 2 && c.first == TestNode::becomesInvalid)
                continue;
            SCOPED_TRACE(testing::Message() << c.what << ", " << kinds[kind]);
            Run r = run(kind, c.first, c.second);
            EXPECT_EQ(r.runs, c.expect == ranBody ? 1 : 0);
            EXPECT_EQ(r.result->isInvalid(), c.expect == invalid);
            EXPECT_EQ(r.result->isNull(), c.expect == null);
            // The value is compared only when the body ran; in the other cases the result holds no
            // usable number.
            if (c.expect == ranBody) {
                EXPECT_EQ(r.result->asInteger(), 42);
            }
            EXPECT_EQ(r.firstEvaluations, kind == 2 ? 0 : 1);
            EXPECT_EQ(r.secondEvaluations, kind == 2 ? 1 : c.secondEvaluations);
        }
    }
}

// With ANSI nulls on, a null operand would normally keep the body from running. An overload that
// answers false from checkAnsiNulls is run all the same and can decide about the null itself.
TEST_F(EvaluationProtocolTest, FamilyThatIgnoresAnsiNullsSeesNullOperands)
{
    types->setAnsiNulls(true);
    KoComPtr<TestFunction> f = attached(new TestFunction("NullOrSame", {dt::Integer}));
    f->ignoreAnsiNulls = true;
    KoComPtr<CZANNodeList> list(new CZANNodeList());
    // The list keeps the node alive after the temporary pointer is gone.
    list->addObj(node(dt::Integer, TestNode::becomesNull));
    KoComPtr<CZANCustomData> result = value(dt::Integer);
    f->executeIncludeParamsObj(1, list, result);
    EXPECT_EQ(f->runs, 1);
    EXPECT_EQ(result->asInteger(), 42);
}

// With no operand there is nothing that could be null or invalid, so the body runs even with ANSI
// nulls on.
TEST_F(EvaluationProtocolTest, NoParametersRunTheBodyWhateverTheSetting)
{
    types->setAnsiNulls(true);
    KoComPtr<TestFunction> f = attached(new TestFunction("Now", {}));
    KoComPtr<CZANNodeList> none(new CZANNodeList());
    KoComPtr<CZANCustomData> result = value(dt::Integer);
    static_cast<IZANFunction*>(f.get())->executeIncludeParams(0, none, result);
    EXPECT_EQ(f->runs, 1);
    // evaluateExcluding runs the body alone, on a null result as well.
    static_cast<IZANFunction*>(f.get())->executeExcludeParams(0, none, nullptr);
    // The count goes from 1 to 2 although there was no result to write to: the test body counts
    // first and stores 42 only if it was given a result.
    EXPECT_EQ(f->runs, 2);
}

} // namespace
