// Object bases, interface answers and the rules of KoComPtr.
#include <zan/KoObject.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// This interface and the next each derive from IUnknown separately, so a class implementing both
// contains two IUnknown bases at different addresses. That lets the tests check that the count and
// the answers are shared between them.
class ITestFirst : public IUnknown {
public:
    virtual int first() = 0;
};
class ITestSecond : public IUnknown {
public:
    virtual int second() = 0;
};

} // namespace

// The two identifiers differ only in their last byte, so a comparison that stopped early would
// confuse the interfaces.
KO_DECLARE_IID(ITestFirst, 0x11111111, 0x2222, 0x3333, 0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x01)
KO_DECLARE_IID(ITestSecond, 0x11111111, 0x2222, 0x3333, 0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x02)

namespace {

// Counts its own destruction so tests can see when the last reference went.
class Probe : public KoInterfaceObject, public ITestFirst, public ITestSecond {
public:
    // The counter may be null. Otherwise it must outlive the object, because the destructor writes
    // to it.
    explicit Probe(int* destroyed = nullptr) : m_destroyed(destroyed) {}
    ~Probe() override
    {
        if (m_destroyed)
            ++*m_destroyed;
    }
    // Calls to the IUnknown methods through either interface base end in the one shared count, and
    // QueryInterface ends in the override below.
    KO_FORWARD_IUNKNOWN
    KoResult _QueryInterface(const GUID& iid, void** out) override
    {
        // The cast to the exact base matters: the result travels as void*, so the caller can no
        // longer adjust it, and a plain this would have the wrong address for at least one
        // interface.
        if (iid == IID_ITestFirst)
            return koAnswerInterface(static_cast<ITestFirst*>(this), out);
        if (iid == IID_ITestSecond)
            return koAnswerInterface(static_cast<ITestSecond*>(this), out);
        // Other identifiers go to the base, which answers IUnknown and refuses what it does not
        // know.
        return KoInterfaceObject::_QueryInterface(iid, out);
    }
    int first() override { return 1; }
    int second() override { return 2; }

private:
    int* m_destroyed;
};

class Uncounted : public KoNoRefInterfaceObject, public ITestFirst {
public:
    // This class is meant for objects whose owner decides their lifetime, such as one on the
    // stack; its references are not counted.
    KO_FORWARD_IUNKNOWN
    KoResult _QueryInterface(const GUID& iid, void** out) override
    {
        if (iid == IID_ITestFirst)
            return koAnswerInterface(static_cast<ITestFirst*>(this), out);
        return KoNoRefInterfaceObject::_QueryInterface(iid, out);
    }
    int first() override { return 7; }
};

TEST(KoInterfaceObject, EveryInterfaceSharesOneCount)
{
    int destroyed = 0;
    // A new object has a count of zero, so the AddRef below gives 1 and nothing is released
    // automatically if the test stops early.
    auto* probe = new Probe(&destroyed);
    ITestFirst* first = probe;
    EXPECT_EQ(first->AddRef(), 1u);

    void* out = nullptr;
    ASSERT_EQ(first->QueryInterface(IID_ITestSecond, &out), koSOk);
    auto* second = static_cast<ITestSecond*>(out);
    EXPECT_EQ(second->second(), 2);
    // The addresses differ although it is one object, which is why the identity checks use the
    // count and not the pointers.
    EXPECT_NE(static_cast<void*>(second), static_cast<void*>(first));
    EXPECT_EQ(probe->refCount(), 2u);

    ASSERT_EQ(second->QueryInterface(IID_IUnknown, &out), koSOk);
    EXPECT_EQ(probe->refCount(), 3u);
    // This gives back the reference that the IUnknown query added, returning the count to 2.
    static_cast<IUnknown*>(out)->Release();

    // The reference gained through one interface and the one gained through the other come off the
    // same count; only the last release destroys the object, and neither pointer may be used
    // afterwards.
    EXPECT_EQ(second->Release(), 1u);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(first->Release(), 0u);
    EXPECT_EQ(destroyed, 1);
}

TEST(KoInterfaceObject, UnknownInterfaceIsRefusedWithoutCounting)
{
    KoComPtr<ITestFirst> probe(new Probe());
    const GUID other = {0xDEADBEEF, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    // The value starts non-null, so the null found afterwards must come from the refused query.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(probe->QueryInterface(other, &out), koENoInterface);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(probe->QueryInterface(IID_ITestSecond, nullptr), koEPointer);
    EXPECT_EQ(static_cast<Probe*>(probe.get())->refCount(), 1u);
}

TEST(KoInterfaceObject, CountIsAtomicAcrossThreads)
{
    // This pointer keeps one reference throughout, so the threads' releases cannot bring the count
    // to zero and destroy the object.
    KoComPtr<ITestFirst> probe(new Probe());
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&probe] {
            for (int i = 0; i < 20000; ++i) {
                // With a plain increment, some of the 160000 pairs would overwrite one another and
                // the final count would drift from 1.
                probe->AddRef();
                probe->Release();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(static_cast<Probe*>(probe.get())->refCount(), 1u);
}

TEST(KoNoRefInterfaceObject, CountDoesNotGovernLifetime)
{
    // The object lives on the stack, so a Release that deleted it would be fatal. AddRef and
    // Release both answer a constant 1, even when releases outnumber additions.
    Uncounted object;
    ITestFirst* first = &object;
    EXPECT_EQ(first->AddRef(), 1u);
    EXPECT_EQ(first->Release(), 1u);
    EXPECT_EQ(first->Release(), 1u);
    KoComPtr<ITestFirst> held(first);
    held.Release();
    EXPECT_EQ(object.first(), 7);
}

// KoComPtr: each case checks the count after the operation and whether the object died.
class KoComPtrTest : public ::testing::Test {
protected:
    Probe* make() { return new Probe(&destroyed); }
    // The downcast holds only because the tests pass pointers that came from make().
    static uint32_t count(ITestFirst* p) { return static_cast<Probe*>(p)->refCount(); }
    // Each test gets a fresh fixture, so this starts at 0.
    int destroyed = 0;
};

TEST_F(KoComPtrTest, ConstructionAddsAndAdoptionDoesNot)
{
    KoComPtr<ITestFirst> empty;
    EXPECT_TRUE(empty.isNull());
    EXPECT_TRUE(!empty);

    ITestFirst* raw = make();
    {
        KoComPtr<ITestFirst> held(raw);
        EXPECT_EQ(count(raw), 1u);
        KoComPtr<ITestFirst> copy(held);
        EXPECT_EQ(count(raw), 2u);
        // The extra reference is the one the next pointer adopts. Passing false skips the
        // addition, so the count is 3 and not 4, and the three pointers leaving scope bring it to
        // zero.
        raw->AddRef();
        KoComPtr<ITestFirst> adopted(raw, false);
        EXPECT_EQ(count(raw), 3u);
        EXPECT_TRUE(adopted == raw);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST_F(KoComPtrTest, AssignmentToSelfOrSamePointerChangesNothing)
{
    ITestFirst* raw = make();
    KoComPtr<ITestFirst> held(raw);
    KoComPtr<ITestFirst>& alias = held;
    // Assigning through the alias is a self-assignment. With a count of 1, releasing the old
    // pointer before adding to the new one would destroy the object.
    held = alias;
    EXPECT_EQ(count(raw), 1u);
    held = raw;
    EXPECT_EQ(count(raw), 1u);
    KoComPtr<ITestFirst> other(raw);
    held = other;
    EXPECT_EQ(count(raw), 2u);
}

TEST_F(KoComPtrTest, AssignmentReleasesTheOldPointer)
{
    ITestFirst* a = make();
    ITestFirst* b = make();
    KoComPtr<ITestFirst> held(a);
    KoComPtr<ITestFirst> other(b);
    // The object a loses its only reference and dies, while b gains a second one.
    held = other;
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(count(b), 2u);
    held = static_cast<ITestFirst*>(nullptr);
    EXPECT_EQ(count(b), 1u);
    // This drops the last reference to b. The third object lives until the pointer goes out of
    // scope.
    other = make();
    EXPECT_EQ(destroyed, 2);
}

TEST_F(KoComPtrTest, ReleaseAttachDetachAddRef)
{
    ITestFirst* raw = make();
    KoComPtr<ITestFirst> held(raw);
    // This adds a reference that the pointer will not release by itself; the raw Release further
    // down pays it back.
    held.AddRef();
    EXPECT_EQ(count(raw), 2u);
    // Detach hands the reference over without releasing it, and Attach takes it back without
    // adding one, so the count stays at 2 through both.
    ITestFirst* detached = held.Detach();
    EXPECT_TRUE(held.isNull());
    EXPECT_EQ(count(raw), 2u);
    held.Attach(detached);
    EXPECT_EQ(count(raw), 2u);
    raw->Release();
    held.Release();
    EXPECT_TRUE(held.isNull());
    EXPECT_EQ(destroyed, 1);
}

TEST_F(KoComPtrTest, AddressOfServesOutParameters)
{
    KoComPtr<ITestFirst> source(make());
    KoComPtr<ITestSecond> second;
    // Taking the address exposes the raw pointer inside. The reference added by QueryInterface
    // then belongs to second, which releases it at the end.
    ASSERT_EQ(source->QueryInterface(IID_ITestSecond, reinterpret_cast<void**>(&second)), koSOk);
    EXPECT_EQ(second->second(), 2);
    EXPECT_EQ(count(source), 2u);
    KoComPtr<ITestSecond> queried = source.query<ITestSecond>();
    EXPECT_EQ(count(source), 3u);
    EXPECT_TRUE(queried == second.get());
}

} // namespace
