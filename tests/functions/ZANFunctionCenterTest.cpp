/*
 * Checks how a function center files functions and operators under names and aliases, ranks
 * overloads against operand types, and gives up kept answers when registrations change. Tests go
 * mainly through two fixture helpers: registered() files a new object and returns a handle, and
 * found() turns a find answer back into the object so that identity can be compared. Reference
 * counts are the measure of ownership, so an extra handle in a test changes the expected numbers.
 * Where earlier registrations would get in the way, a test builds a fresh center. Further tests
 * cover the function list and the built-in factory table.
 */
#include "FunctionTestSupport.h"

#include "builtins/ZANBuiltinTable.h"
#include "functions/ZANFunctionList.h"

#include <QSet>

#include <vector>

namespace {

// Names of the test objects carry a "t" or "~" so that they never meet a built-in.
class FunctionCenterTest : public FunctionTest {
protected:
    // The handle is taken before Register is called, so the object is owned even if Register
    // raises. A count of 2 afterwards is this handle plus the center's reference, and tests below
    // rely on that sum.
    template <class F>
    KoComPtr<F> registered(F* fn)
    {
        KoComPtr<F> held(fn);
        center->Register(custom(held.get()));
        return held;
    }
    // The object behind a find answer (null stays null); drops the answer's reference.
    template <class Interface>
    CZANFunctionBase* found(Interface* answer)
    {
        // The second argument adopts the reference that came with the answer instead of adding
        // one. The returned pointer carries no reference, so it is valid only while the center or
        // a test handle still owns the object.
        KoComPtr<Interface> held(answer, true);
        return held ? CZANFunctionBase::fromInterface(held.get()) : nullptr;
    }
};

// Ranking works on whole overloads. For the operands Int64, Integer, the overload {Integer,
// Integer} narrows in its first position and so loses to {Int64, Float}, which is exact in one
// position and widening in the other. Between equal ranks the earlier registration wins.
TEST_F(FunctionCenterTest, OverloadResolutionRanksExactThenWideningThenNarrowing)
{
    // An overload declared with the given types; a declaration {0} answers "convertible" by hand.
    using Declaration = KOLVector<unsigned char>;
    struct Case {
        const char* what;
        std::vector<Declaration> overloads;
        std::initializer_list<unsigned char> actual;
        int winner; // index into overloads, -1 for none
    };
    const Case cases[] = {
        {"exact beats an earlier convertible", {{dt::Float}, {dt::Integer}}, {dt::Integer}, 1},
        {"earliest of two exact", {{dt::Integer}, {dt::Integer}}, {dt::Integer}, 0},
        {"earliest of two widening", {{dt::Float}, {dt::DateTime}}, {dt::Integer}, 0},
        {"widening beats an earlier narrowing", {{dt::Integer}, {dt::Float}}, {dt::Int64}, 1},
        {"earliest of two narrowing", {{dt::Integer}, {dt::Integer}}, {dt::UInt64}, 0},
        {"a narrowing overload binds when alone", {{dt::Integer}}, {dt::Int64}, 0},
        {"exact beats widening and narrowing", {{dt::Integer}, {dt::Float}, {dt::Int64}}, {dt::Int64}, 2},
        {"one narrowing position ranks the whole overload",
         {{dt::Integer, dt::Integer}, {dt::Int64, dt::Float}}, {dt::Int64, dt::Integer}, 1},
        {"a host's own convertible answer counts as widening", {{dt::Integer}, {0}}, {dt::Int64}, 1},
        {"wrong count is skipped", {{dt::Integer, dt::Integer}, {dt::Float}}, {dt::Integer}, 1},
        {"nothing fits", {{dt::String}}, {dt::Integer}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows all file their overloads as tPick, so a shared center would let one row's
        // overloads compete in the next.
        KoComPtr<CZANFunctionCenter> fresh(new CZANFunctionCenter(types, zanBuiltinFactories()));
        std::vector<KoComPtr<CZANCustomFunction>> overloads;
        for (const Declaration& declared : c.overloads) {
            KoComPtr<CZANCustomFunction> fn;
            if (declared == Declaration{0})
                fn = new ConvertingFunction("tPick");
            else
                fn = new TestFunction("tPick", declared);
            // Registration follows the order in the row, which ties "earliest" to the lower winner
            // index.
            fresh->Register(custom(fn.get()));
            overloads.push_back(fn);
        }
        KoComPtr<CZANNodeList> list = params(c.actual);
        // Asked in upper case although filed as tPick, so the rows also depend on names being
        // matched without case.
        CZANFunctionBase* winner = found(fresh->findFunction("TPICK", static_cast<int32_t>(c.actual.size()), list));
        // Addresses are compared because overloads with equal types, as in the "earliest of two
        // exact" row, cannot be told apart otherwise.
        EXPECT_EQ(winner, c.winner < 0 ? nullptr : static_cast<CZANFunctionBase*>(overloads[c.winner].get()));
    }
}

// Five operators share the name t+. The kind asked for limits the candidates, and the operand
// types rank those that are left.
TEST_F(FunctionCenterTest, OperatorResolutionFiltersByKindAndRanksLikeFunctions)
{
    // "3000000000 + 1": the Integer addition narrows the left operand, the Int64 one widens the right.
    KoComPtr<TestBinaryOperator> addI = registered(new TestBinaryOperator("t+", dt::Integer, dt::Integer));
    KoComPtr<TestBinaryOperator> addInt64 = registered(new TestBinaryOperator("t+", dt::Int64, dt::Int64));
    KoComPtr<TestPrefixOperator> plusI = registered(new TestPrefixOperator("t+", dt::Integer));
    KoComPtr<TestPrefixOperator> plusInt64 = registered(new TestPrefixOperator("t+", dt::Int64));
    KoComPtr<TestPostfixOperator> postfix = registered(new TestPostfixOperator("t+", dt::Float));

    KoComPtr<TestNode> big = node(dt::Int64);
    KoComPtr<TestNode> small = node(dt::Integer);
    EXPECT_EQ(found(center->findBinaryOperator("t+", big, small)), addInt64.get());
    EXPECT_EQ(found(center->findBinaryOperator("t+", small, small)), addI.get());
    // The flag selects the side: false asks for prefix operators, true for postfix ones. The
    // Integer prefix would narrow an Int64 operand, so the exact overload wins.
    EXPECT_EQ(found(center->findUnaryOperator("t+", false, big)), plusInt64.get());
    EXPECT_EQ(found(center->findUnaryOperator("t+", false, small)), plusI.get());
    EXPECT_EQ(found(center->findUnaryOperator("t+", true, small)), postfix.get());
    // The one postfix overload takes Float, and a String operand does not fit it, so the answer is
    // null rather than a poor match.
    EXPECT_EQ(found(center->findUnaryOperator("t+", true, node(dt::String))), nullptr);
    // Two Integers would suit addI exactly, but a function search does not answer with operators.
    EXPECT_EQ(found(center->findFunction("t+", 2, params({dt::Integer, dt::Integer}))), nullptr);
}

// A name belongs either to common functions or to operators, and the first registration settles
// which. Binary and prefix operators count as one family, so that pair is not among the refusals.
TEST_F(FunctionCenterTest, RegisterRefusesMixingKindsAndRepeats)
{
    enum Kind { function, binary, prefix };
    struct Case {
        Kind first, second;
        // True registers the very same object again. Two distinct objects with equal name and
        // types are accepted as overloads.
        bool sameObject;
        const char* message;
    };
    const Case cases[] = {
        {binary, function, false, "Function[tMix] has been registered as operator, and cannot be overloaded as common function"},
        {prefix, function, false, "Function[tMix] has been registered as operator, and cannot be overloaded as common function"},
        {function, binary, false, "Function[tMix] has been registered as common function, and cannot be overloaded as operator"},
        {function, function, true, "Function [TMIX] already exists, and cannot be registered again"},
        {binary, binary, true, "Function [TMIX] already exists, and cannot be registered again"},
    };
    auto make = [](Kind kind, const char* name) -> KoComPtr<CZANFunctionBase> {
        if (kind == function)
            return KoComPtr<CZANFunctionBase>(new TestFunction(name, {}));
        if (kind == binary)
            return KoComPtr<CZANFunctionBase>(new TestBinaryOperator(name, dt::Integer, dt::Integer));
        return KoComPtr<CZANFunctionBase>(new TestPrefixOperator(name, dt::Integer));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        KoComPtr<CZANFunctionCenter> fresh(new CZANFunctionCenter(types, zanBuiltinFactories()));
        // The two spellings show whose name the message quotes: the newcomer's. In the repeat rows
        // the newcomer is the first object, hence TMIX there.
        KoComPtr<CZANFunctionBase> first = make(c.first, "TMIX");
        fresh->Register(first);
        KoComPtr<CZANFunctionBase> second = c.sameObject ? first : make(c.second, "tMix");
        // Taken after the first registration, so in the repeat rows it already includes the
        // center's reference.
        const uint32_t count = second->refCount();
        EXPECT_EQ(raisedMessage([&] { fresh->Register(second); }), QString::fromLatin1(c.message));
        // Nothing was filed, but the object has the data type center.
        EXPECT_EQ(second->refCount(), count);
        EXPECT_EQ(second->dataTypeCenterObj(), static_cast<IZANDataTypeCenter*>(types.get()));
        // Mask 0x0F lets operators and functions answer, and 0 leaves the result type open. The
        // first object must still be the one found.
        EXPECT_EQ(found(fresh->find("tmix", 0x0F, 0)), first.get());
    }
    EXPECT_EQ(raisedMessage([&] { center->Register(nullptr); }), QStringLiteral("Function must derive from CZANFunctionBase"));
}

TEST_F(FunctionCenterTest, KindsOfOneFamilyShareAName)
{
    KoComPtr<TestBinaryOperator> minus = registered(new TestBinaryOperator("t-", dt::Integer, dt::Integer));
    KoComPtr<TestPrefixOperator> negate = registered(new TestPrefixOperator("t-", dt::Integer));
    // tF and TF differ only in case and so become two overloads of one name, from which the String
    // operand picks f2.
    KoComPtr<TestFunction> f1 = registered(new TestFunction("tF", {dt::Integer}));
    KoComPtr<TestFunction> f2 = registered(new TestFunction("TF", {dt::String}));
    EXPECT_EQ(found(center->findFunction("tf", 1, params({dt::String}))), f2.get());
    EXPECT_EQ(found(center->findUnaryOperator("t-", false, node(dt::Integer))), negate.get());
    // Filing the prefix operator under the same name must not push the binary one out: the count
    // is still handle plus center.
    EXPECT_EQ(minus->refCount(), 2u);
}

// An alias reaches an object through exists() and find(), while the overload searches go by the
// registered name alone. So find() gets equal for ~==, yet findBinaryOperator() gives null for it
// even with operands that fit exactly.
TEST_F(FunctionCenterTest, AliasesAnswerExistsAndFindButNotOverloadSearch)
{
    KoComPtr<TestBinaryOperator> equal = registered(new TestBinaryOperator("t=", dt::Integer, dt::Integer, "~=="));
    // Gives find() a result type to filter on: asking for Boolean or 0 succeeds below, asking for
    // Integer fails.
    equal->resultType = dt::Boolean;
    equal->setClassName(QStringLiteral("CZANTestEqualOperator"));
    KoComPtr<TestPostfixOperator> percent = registered(new TestPostfixOperator("~%", dt::Float));
    KoComPtr<TestBinaryOperator> mod = registered(new TestBinaryOperator("tmod", dt::Integer, dt::Integer, "~%"));
    KoComPtr<TestNode> a = node(dt::Integer);

    EXPECT_TRUE(center->exists("~=="));
    EXPECT_TRUE(center->exists("T="));
    EXPECT_FALSE(center->exists("t=="));
    EXPECT_EQ(found(center->find("~==", 4, 0)), equal.get());
    EXPECT_EQ(found(center->find("~==", 4, dt::Boolean)), equal.get());
    EXPECT_EQ(found(center->find("~==", 4, dt::Integer)), nullptr);
    // Mask 4 admits binary operators and 8 does not, so a matching alias alone is not enough.
    EXPECT_EQ(found(center->find("~==", 8, 0)), nullptr);
    EXPECT_EQ(found(center->findBinaryOperator("~==", a, a)), nullptr);

    // The name table answers first; the alias table only when it has nothing that fits.
    EXPECT_EQ(found(center->find("~%", 0x0F, 0)), percent.get());
    // Mask 4 rules out the postfix percent, so the alias of mod gets its turn.
    EXPECT_EQ(found(center->find("~%", 4, 0)), mod.get());
    EXPECT_EQ(found(center->findUnaryOperator("~%", true, a)), percent.get());
    EXPECT_EQ(found(center->findBinaryOperator("~%", a, a)), nullptr);
    EXPECT_EQ(found(center->findBinaryOperator("TMOD", a, a)), mod.get());

    // Class names compare with case, through both tables.
    EXPECT_EQ(found(center->find("t=", QStringLiteral("CZANTestEqualOperator"))), equal.get());
    EXPECT_EQ(found(center->find("~==", QStringLiteral("CZANTestEqualOperator"))), equal.get());
    EXPECT_EQ(found(center->find("t=", QStringLiteral("czantestequaloperator"))), nullptr);

    // A find answer is the kind's own interface sub-object, with a reference.
    const uint32_t count = equal->refCount();
    // Kept as a raw pointer so that its address can be examined; the reference that find() added
    // is then released by hand.
    IZANCustomFunction* answer = center->find("t=", 4, 0);
    // Both sides go through void* so that plain addresses are compared, with no adjustment between
    // base classes.
    EXPECT_EQ(static_cast<void*>(answer), static_cast<void*>(static_cast<IZANBinaryOperator*>(equal.get())));
    EXPECT_EQ(equal->refCount(), count + 1);
    answer->Release();
}

// Removal goes by object, not by name. Both functions have the same name and types, so second can
// answer only once first is gone.
TEST_F(FunctionCenterTest, UnregisterRemovesFromBothTablesAndReleases)
{
    KoComPtr<TestFunction> first = registered(new TestFunction("tGone", {dt::Integer}, "tAway"));
    KoComPtr<TestFunction> second = registered(new TestFunction("tGone", {dt::Integer}));
    // One reference for the handle and one for the center, although the function is filed under
    // tGone and tAway: the alias adds none.
    EXPECT_EQ(first->refCount(), 2u);

    center->unregister(custom(first.get()));
    EXPECT_EQ(first->refCount(), 1u);
    EXPECT_FALSE(center->exists("tAway"));
    EXPECT_EQ(found(center->findFunction("tGone", 1, params({dt::Integer}))), second.get());

    // An object that is not registered (any more) changes nothing.
    center->unregister(custom(first.get()));
    center->unregister(nullptr);
    EXPECT_EQ(first->refCount(), 1u);
    EXPECT_EQ(second->refCount(), 2u);

    center->unregister(custom(second.get()));
    EXPECT_FALSE(center->exists("tGone"));
    // The handle kept the object alive, so it can be filed again, and its alias comes back with
    // it.
    center->Register(custom(first.get()));
    EXPECT_TRUE(center->exists("tAway"));
}

// Puts the same questions before, between and after registrations, so an answer kept from an
// earlier state would show up as a wrong object.
TEST_F(FunctionCenterTest, OneCharacterNamesFollowRegistrations)
{
    const unsigned char afterOperand = (1u << ftLeftParamUnaryOperator) | (1u << ftBinaryOperator);
    const unsigned char beforeGroup = (1u << ftRightParamUnaryOperator) | (1u << ftFunction);
    // findObj() gives the center's own record, not an interface with a reference, so there is
    // nothing to release here.
    auto objectOf = [this](const char* name, unsigned char mask) {
        const CZANFunctionCenter::Record* record = center->findObj(name, mask, 0);
        return record ? record->base : nullptr;
    };
    // Asked before anything is filed under the character: the answer must not stick.
    const unsigned char functionsOnly = 1u << ftFunction;
    EXPECT_EQ(objectOf("~", afterOperand), nullptr);
    EXPECT_EQ(objectOf("T", beforeGroup), nullptr);
    EXPECT_EQ(objectOf("t", functionsOnly), nullptr);

    KoComPtr<TestBinaryOperator> first = registered(new TestBinaryOperator("~", dt::Integer, dt::Integer));
    KoComPtr<TestBinaryOperator> second = registered(new TestBinaryOperator("~", dt::Int64, dt::Int64));
    KoComPtr<TestFunction> letter = registered(new TestFunction("t", {dt::Integer}));
    EXPECT_EQ(objectOf("~", afterOperand), first.get());
    EXPECT_EQ(objectOf("~", afterOperand), first.get());
    EXPECT_EQ(objectOf("~", beforeGroup), nullptr);
    // Names are matched ignoring case, whichever case was asked before.
    EXPECT_EQ(objectOf("T", beforeGroup), letter.get());
    EXPECT_EQ(objectOf("t", beforeGroup), letter.get());
    EXPECT_EQ(objectOf("T", functionsOnly), letter.get());

    // Binding ranks the overloads filed under the same name.
    const CZANFunctionCenter::Record* record = center->recordOf(first.get());
    ASSERT_NE(record, nullptr);
    // The first overload would narrow Int64 operands, so the exact second one wins although it was
    // filed later.
    EXPECT_EQ(center->resolveBinaryObj(record->overloads, node(dt::Int64), node(dt::Int64)), second.get());

    center->unregister(custom(first.get()));
    EXPECT_EQ(objectOf("~", afterOperand), second.get());
    // The set is fetched again through second, since first has left the center. Integer operands
    // now widen to Int64, because the exact overload is gone.
    EXPECT_EQ(center->resolveBinaryObj(center->recordOf(second.get())->overloads, node(dt::Integer), node(dt::Integer)),
              second.get());
    center->unregister(custom(second.get()));
    center->unregister(custom(letter.get()));
    EXPECT_EQ(objectOf("~", afterOperand), nullptr);
    EXPECT_EQ(objectOf("t", beforeGroup), nullptr);
    EXPECT_EQ(objectOf("t", functionsOnly), nullptr);
    EXPECT_EQ(center->recordOf(first.get()), nullptr);
}

// Longer names are answered from what the thread found lately: an answer must give way to
// registrations, follow the case it is asked in, and stay with its center.
TEST_F(FunctionCenterTest, LongerNamesFollowRegistrations)
{
    const unsigned char beforeGroup = (1u << ftRightParamUnaryOperator) | (1u << ftFunction);
    const unsigned char functionsOnly = 1u << ftFunction;
    auto objectOf = [](CZANFunctionCenter* in, const char* name, unsigned char mask) {
        const CZANFunctionCenter::Record* record = in->findObj(name, mask, 0);
        return record ? record->base : nullptr;
    };
    EXPECT_EQ(objectOf(center, "tLong", beforeGroup), nullptr);
    EXPECT_EQ(objectOf(center, "tLong", functionsOnly), nullptr);

    KoComPtr<TestFunction> function = registered(new TestFunction("tlong", {dt::Integer}, "t~alias"));
    // Each spelling is asked twice and then under a mask that must fail, so an answer kept for one
    // kind cannot pass for another.
    for (const char* name : {"tLong", "TLONG", "tlong", "t~ALIAS"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(objectOf(center, name, beforeGroup), function.get());
        EXPECT_EQ(objectOf(center, name, beforeGroup), function.get());
        EXPECT_EQ(objectOf(center, name, 1u << ftBinaryOperator), nullptr);
    }
    // Another center answers for itself.
    KoComPtr<CZANFunctionCenter> other(new CZANFunctionCenter(types, zanBuiltinFactories()));
    // The first center has just answered this name. The second must not pick that up, nor may its
    // null replace the first center's answer on the next line.
    EXPECT_EQ(objectOf(other, "tLong", beforeGroup), nullptr);
    EXPECT_EQ(objectOf(center, "tLong", beforeGroup), function.get());

    center->unregister(custom(function.get()));
    EXPECT_EQ(objectOf(center, "tLong", beforeGroup), nullptr);
    EXPECT_EQ(objectOf(center, "t~ALIAS", beforeGroup), nullptr);
    // A new object under the old name: both the earlier answer and the null just given must yield
    // to it.
    KoComPtr<TestFunction> again = registered(new TestFunction("tLong", {dt::Integer}));
    EXPECT_EQ(objectOf(center, "tLong", functionsOnly), again.get());
}

// Binding keeps the overload it chose for a set and operand types; what it kept must give way
// when the set changes, and a host's overload in the set is asked every time.
TEST_F(FunctionCenterTest, ResolutionsFollowRegistrationsOfBuiltInSets)
{
    // The set is fetched again after the registration changes below, so no pointer is used that
    // the center may have replaced.
    const QVector<const CZANFunctionCenter::Record*>* plus = center->overloadsUnder("+");
    ASSERT_NE(plus, nullptr);
    CZANCustomBinaryOperator* floats = center->resolveBinaryObj(plus, node(dt::Float), node(dt::Float));
    ASSERT_NE(floats, nullptr);
    EXPECT_EQ(floats->resultDataType(), dt::Float);
    EXPECT_EQ(center->resolveBinaryObj(plus, node(dt::Float), node(dt::Float)), floats);
    EXPECT_EQ(found(center->findBinaryOperator("+", node(dt::Float), node(dt::Float))), floats);
    // Other operand types are not answered from the Float one.
    CZANCustomBinaryOperator* integers = center->resolveBinaryObj(plus, node(dt::Integer), node(dt::Integer));
    ASSERT_NE(integers, nullptr);
    EXPECT_NE(integers, floats);
    EXPECT_EQ(integers->resultDataType(), dt::Integer);

    // Dropped: never answered again (it would be freed once the center lets go of it).
    KoComPtr<CZANCustomBinaryOperator> held(floats);
    center->unregister(custom(floats));
    plus = center->overloadsUnder("+");
    CZANCustomBinaryOperator* instead = center->resolveBinaryObj(plus, node(dt::Float), node(dt::Float));
    // Another overload may step in or none may fit; all that is demanded is that the dropped one
    // does not return.
    EXPECT_NE(instead, floats);

    // A host's overload joins the set: its own matching decides, each time it is asked.
    KoComPtr<TestBinaryOperator> own = registered(new TestBinaryOperator("+", dt::Float, dt::Float));
    plus = center->overloadsUnder("+");
    EXPECT_EQ(center->resolveBinaryObj(plus, node(dt::Float), node(dt::Float)), own.get());
    center->unregister(custom(own.get()));
    // The built-in is filed last now, yet must be chosen again once the host's overload has gone.
    center->Register(custom(held.get()));
    plus = center->overloadsUnder("+");
    EXPECT_EQ(center->resolveBinaryObj(plus, node(dt::Float), node(dt::Float)), floats);
}

// What binding asks for a node's operator is kept per held object while nothing is registered
// anywhere; an object the center does not hold is answered as such.
TEST_F(FunctionCenterTest, ChoicesForAHeldOperatorFollowRegistrations)
{
    const QVector<const CZANFunctionCenter::Record*>* plus = center->overloadsUnder("+");
    ASSERT_NE(plus, nullptr);
    // Held: an overload of "+" other than the Float one, as the parser's first pick would be.
    CZANCustomBinaryOperator* floats = center->resolveBinaryObj(plus, node(dt::Float), node(dt::Float));
    CZANCustomBinaryOperator* held = nullptr;
    for (const CZANFunctionCenter::Record* record : *plus) {
        if (!held && record->binary && record->binary != floats)
            held = record->binary;
    }
    ASSERT_NE(held, nullptr);
    // This flag hides the fixture's registered() for the rest of the test, which is why the helper
    // is called through this-> further down.
    bool registered = false;
    // Starts from held each time: the center swaps it for the overload that suits the operand
    // types and reports through the flag whether it holds held at all.
    auto choose = [&](CZANFunctionCenter* in, unsigned char type) {
        return in->chooseBinaryObj(held, node(type), node(type), &registered);
    };
    // The second round must repeat the first one's answers. Switching between Float and Integer
    // catches a kept choice that ignores the operand types.
    for (int twice = 0; twice < 2; ++twice) {
        EXPECT_EQ(choose(center.get(), dt::Float), floats);
        EXPECT_TRUE(registered);
        CZANCustomBinaryOperator* integers = choose(center.get(), dt::Integer);
        ASSERT_NE(integers, nullptr);
        EXPECT_EQ(integers->resultDataType(), dt::Integer);
    }
    KoComPtr<CZANFunctionCenter> other(new CZANFunctionCenter(types, zanBuiltinFactories()));
    // The false flag that comes with this null tells an unknown object from a set in which nothing
    // fits.
    EXPECT_EQ(choose(other.get(), dt::Float), nullptr);
    EXPECT_FALSE(registered) << "another center's object";
    EXPECT_EQ(choose(center.get(), dt::Float), floats);

    // Dropped: never answered again; a host's overload joins and decides; back again.
    KoComPtr<CZANCustomBinaryOperator> keptFloats(floats);
    center->unregister(custom(floats));
    EXPECT_NE(choose(center.get(), dt::Float), floats);
    KoComPtr<TestBinaryOperator> own = this->registered(new TestBinaryOperator("+", dt::Float, dt::Float));
    EXPECT_EQ(choose(center.get(), dt::Float), own.get());
    center->unregister(custom(own.get()));
    center->Register(custom(floats));
    EXPECT_EQ(choose(center.get(), dt::Float), floats);
    // choose() still passes held after it is unregistered, so a handle has to keep it alive.
    KoComPtr<CZANCustomBinaryOperator> keptHeld(held);
    center->unregister(custom(held));
    // The Float overload is filed and would fit, but the choice starts from the object handed in,
    // and the center no longer holds that one.
    EXPECT_EQ(choose(center.get(), dt::Float), nullptr);
    EXPECT_FALSE(registered) << "a dropped object is the center's no more";
}

TEST_F(FunctionCenterTest, FunctionsIsASnapshotOfFunctionsOnly)
{
    KoComPtr<TestFunction> f = registered(new TestFunction("tListed", {}));
    KoComPtr<TestBinaryOperator> op = registered(new TestBinaryOperator("tOp", dt::Integer, dt::Integer));
    KoComPtr<IZANFunctionList> list(center->functions(), true);
    // Registered after the list was taken, so it must be missing from it.
    KoComPtr<TestFunction> later = registered(new TestFunction("tLater", {}));

    QSet<KoString> names;
    for (int32_t i = 0; i < list->count(); ++i) {
        KoComPtr<IZANFunction> item(list->items(i), true);
        names.insert(item->name());
    }
    EXPECT_TRUE(names.contains("tListed"));
    EXPECT_FALSE(names.contains("tOp"));
    EXPECT_FALSE(names.contains("tLater"));
    // Handle, center and list make 3. The snapshot owns its entries until it goes, which brings
    // the count back to 2.
    EXPECT_EQ(f->refCount(), 3u);
    list.Release();
    EXPECT_EQ(f->refCount(), 2u);
}

// Follows one list through its edits, with the order read as a string. Positions out of range are
// ignored without raising, and null is refused with -1.
TEST_F(FunctionCenterTest, FunctionListHoldsEachEntryOnce)
{
    KoComPtr<TestFunction> a(new TestFunction("a", {}));
    KoComPtr<TestFunction> b(new TestFunction("b", {}));
    KoComPtr<TestFunction> c(new TestFunction("c", {}));
    KoComPtr<CZANFunctionList> list(new CZANFunctionList());
    auto names = [&list] {
        KoString text;
        for (int32_t i = 0; i < list->count(); ++i)
            text += KoComPtr<IZANFunction>(list->items(i), true)->name();
        return text;
    };

    EXPECT_EQ(list->add(a), 0);
    EXPECT_EQ(list->add(b), 1);
    EXPECT_EQ(list->add(nullptr), -1);
    list->insert(0, c);
    list->insert(4, c);  // beyond count(): ignored
    list->insert(-1, c); // ignored
    EXPECT_EQ(names(), QStringLiteral("cab"));
    list->exchange(0, 2);
    EXPECT_EQ(names(), QStringLiteral("bac"));
    // Takes b out and puts it in last place, so the others shift left: bac becomes acb.
    list->move(0, 2);
    EXPECT_EQ(names(), QStringLiteral("acb"));
    list->move(0, 3); // ignored
    EXPECT_EQ(list->indexOf(b), 2);
    list->remove(c);
    EXPECT_EQ(list->indexOf(c), -1);
    list->Delete(5); // ignored
    EXPECT_EQ(names(), QStringLiteral("ab"));
    EXPECT_EQ(list->items(2), nullptr);
    // The handle and the list hold a. Only its handle holds c, so the ignored inserts left no
    // reference behind.
    EXPECT_EQ(a->refCount(), 2u);
    EXPECT_EQ(c->refCount(), 1u);
    list->clear();
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(a->refCount(), 1u);
    // Refilled so that the list's destruction, not clear(), is what has to release b.
    list->add(b);
    list.Release();
    EXPECT_EQ(b->refCount(), 1u);
}

TEST_F(FunctionCenterTest, DestructionReleasesEveryRegistrationAndTheDataTypeCenter)
{
    const uint32_t typesCount = types->refCount();
    KoComPtr<CZANFunctionCenter> fresh(new CZANFunctionCenter(types, zanBuiltinFactories()));
    const uint32_t withBuiltins = types->refCount(); // the center and each built-in
    KoComPtr<TestFunction> f(new TestFunction("tF", {}, "tAlias"));
    fresh->Register(custom(f.get()));
    EXPECT_EQ(types->refCount(), withBuiltins + 1); // and the registered object
    // This was the only handle, so the center goes together with its built-ins and their
    // references to the type center.
    fresh.Release();
    EXPECT_EQ(f->refCount(), 1u);
    EXPECT_EQ(types->refCount(), typesCount + 1); // the object keeps its own
    f.Release();
    EXPECT_EQ(types->refCount(), typesCount);
}

// The flag is stored per function center, so switching it must not reach the type center it was
// built on.
TEST_F(FunctionCenterTest, AnsiNullsIsTheCentersOwnFlag)
{
    EXPECT_FALSE(center->ansiNulls());
    center->setAnsiNulls(true);
    EXPECT_TRUE(center->ansiNulls());
    EXPECT_FALSE(types->ansiNulls());
}

TEST(BuiltinFactoriesTest, OneNamedRowPerBuiltinClassInOrder)
{
    const ZANBuiltinFactoryTable& table = zanBuiltinFactories();
    EXPECT_EQ(&table, &zanBuiltinFactories());
    QSet<QString> names;
    for (const ZANBuiltinFactory& row : table) {
        const QString name = QString::fromLatin1(row.className);
        EXPECT_TRUE(name.startsWith("CZAN")) << row.className;
        names.insert(name);
    }
    // The set drops duplicates, so a class listed twice would leave it smaller than the count.
    EXPECT_EQ(names.size(), zanBuiltinFactoryCount);
    // These pin positions: a row added or removed ahead of one of the indexes shifts it and fails
    // the check.
    EXPECT_STREQ(table[0].className, "CZANPlusIOperator");
    EXPECT_STREQ(table[27].className, "CZANPercentOperator");
    EXPECT_STREQ(table[150].className, "CZANToOperator");
    EXPECT_STREQ(table[357].className, "CZANPowerOperator");
    EXPECT_STREQ(table[408].className, "CZANConcatOperator");
    EXPECT_STREQ(table[447].className, "CZANUInt64ToStrFunc");
}

TEST(BuiltinFactoriesTest, EachFactoryMakesAnObjectOfItsRow)
{
    for (const ZANBuiltinFactory& row : zanBuiltinFactories()) {
        // Asserted rather than expected because the next line calls through the factory; a null
        // one would crash instead of naming its row.
        ASSERT_TRUE(row.factory) << row.className;
        // No adopting flag here: as with a plain new, the handle takes the first reference and
        // frees the object at the end of the pass.
        KoComPtr<CZANFunctionBase> made(row.factory->createFunction());
        EXPECT_NE(made, nullptr) << row.className;
    }
}

} // namespace
