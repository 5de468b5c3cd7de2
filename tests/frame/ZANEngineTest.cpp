// The engine object and the library's entry point, reached from inside the library.
#include "frame/ZANEngine.h"
#include "functions/ZANFunctionCenter.h"
#include "values/ZANDataTypeCenter.h"

#include <zan/ZANEngineEntry.h>

#include "../support/TestSupport.h"

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace {

// Every call hands out the one engine of the process. It lives as long as the library, and so
// do its centers: their counts are not kept, so that threads making parsers of it share no
// writes to them (another engine is counted as ever).
TEST(ZANEngineEntry, EveryCallSharesOneEngineNotCounted)
{
    IZANEngine* first = nullptr;
    IZANEngine* second = nullptr;
    ASSERT_EQ(_GetZANEngine(&first), koSOk);
    ASSERT_NE(first, nullptr);
    auto* engine = static_cast<CZANEngine*>(first);
    const uint32_t held = engine->refCount();
    ASSERT_EQ(_GetZANEngine(&second), koSOk);
    EXPECT_EQ(second, first);
    for (KoInterfaceObject* object : {static_cast<KoInterfaceObject*>(engine),
                                      static_cast<KoInterfaceObject*>(engine->dataTypeCenterObj()),
                                      static_cast<KoInterfaceObject*>(engine->functionCenterObj())}) {
        const uint32_t before = object->refCount();
        object->AddRef();
        EXPECT_EQ(object->refCount(), before);
        object->Release();
    }
    EXPECT_EQ(engine->refCount(), held);
    second->Release();
    first->Release();
    EXPECT_EQ(engine->refCount(), held);
    EXPECT_EQ(_GetZANEngine(nullptr), koEPointer);

    KoComPtr<CZANEngine> other(new CZANEngine());
    const uint32_t counted = other->refCount();
    other->AddRef();
    EXPECT_EQ(other->refCount(), counted + 1);
    other->Release();
}

// The process's engine lives as long as the library, and so do its built-in objects: their
// counts are not kept, so that nodes on many threads share no writes to them. An object
// registered later (a host's, a plug-in's) is counted as ever; another engine's built-ins too.
TEST(ZANEngineEntry, TheProcessEnginesBuiltInsAreNotCounted)
{
    IZANEngine* raw = nullptr;
    ASSERT_EQ(_GetZANEngine(&raw), koSOk);
    KoComPtr<IZANEngine> engine(raw, true);
    // Answers by how much one AddRef raises the count: 1 for a counted object, 0 for one whose
    // count is not kept. The matching Release leaves the object as it was found.
    auto countChange = [](CZANFunctionCenter* functions, const char* name) {
        KoComPtr<IZANCustomFunction> found(functions->find(QString::fromLatin1(name), 0xFF, 0), true);
        CZANFunctionBase* function = CZANFunctionBase::fromInterface(found.get());
        const uint32_t before = function->refCount();
        function->AddRef();
        const uint32_t held = function->refCount();
        function->Release();
        EXPECT_EQ(function->refCount(), before);
        return int(held) - int(before);
    };
    CZANFunctionCenter* processFunctions = static_cast<CZANEngine*>(engine.get())->functionCenterObj();
    EXPECT_EQ(countChange(processFunctions, "+"), 0);
    EXPECT_EQ(countChange(processFunctions, "Sqrt"), 0);

    KoComPtr<CZANEngine> other(new CZANEngine());
    EXPECT_EQ(countChange(other->functionCenterObj(), "+"), 1);
}

TEST(ZANEngine, SetAnsiNullsReachesBothCenters)
{
    KoComPtr<CZANEngine> engine(new CZANEngine());
    EXPECT_FALSE(engine->ansiNulls());
    // Setting true first and then false shows that switching off reaches both centers as well.
    for (bool value : {true, false}) {
        SCOPED_TRACE(value);
        engine->setAnsiNulls(value);
        EXPECT_EQ(engine->ansiNulls(), value);
        EXPECT_EQ(engine->dataTypeCenterObj()->ansiNulls(), value);
        EXPECT_EQ(engine->functionCenterObj()->ansiNulls(), value);
    }
}

// The list limit is the engine's, answered through its extension interface and kept by its data
// type center, where the built-ins read it; the limits it refuses leave it as it was.
TEST(ZANEngine, ListLimitIsASettingOfTheEngine)
{
    KoComPtr<CZANEngine> engine(new CZANEngine());
    const KoComPtr<IZANEngineLimits> limits = KoComPtr<IZANEngine>(engine.get()).query<IZANEngineLimits>();
    ASSERT_TRUE(limits);
    EXPECT_EQ(limits->maxListItems(), zanDefaultMaxListItems);
    EXPECT_EQ(zanDefaultMaxListItems, int64_t(1) << 24);
    for (int64_t count : {int64_t(0), int64_t(7), zanLargestMaxListItems}) {
        limits->setMaxListItems(count);
        EXPECT_EQ(limits->maxListItems(), count);
        EXPECT_EQ(engine->dataTypeCenterObj()->maxListItems(), count);
    }
    limits->setMaxListItems(7);
    for (int64_t refused : {int64_t(-1), zanLargestMaxListItems + 1, INT64_MIN}) {
        EXPECT_EQ(raisedMessage([&] { limits->setMaxListItems(refused); }),
                  QStringLiteral("The list item limit %1 is out of range").arg(refused));
        EXPECT_EQ(limits->maxListItems(), 7);
    }
    KoComPtr<CZANEngine> other(new CZANEngine());
    EXPECT_EQ(other->maxListItems(), zanDefaultMaxListItems) << "each engine has its own";
}

TEST(ZANEngine, HandsOutItsCentersAndInterfacesWithAReference)
{
    KoComPtr<CZANEngine> engine(new CZANEngine());
    // These plain pointers hold nothing. They may be used after the engine is gone only because
    // typesAnswer and functionsAnswer below each keep a reference.
    CZANDataTypeCenter* types = engine->dataTypeCenterObj();
    CZANFunctionCenter* functions = engine->functionCenterObj();
    const uint32_t typesHeld = types->refCount();
    const uint32_t functionsHeld = functions->refCount();

    KoComPtr<IZANDataTypeCenter> typesAnswer(engine->dataTypeCenter(), true);
    KoComPtr<IZANFunctionCenter> functionsAnswer(engine->functionCenter(), true);
    EXPECT_EQ(typesAnswer.get(), static_cast<IZANDataTypeCenter*>(types));
    EXPECT_EQ(functionsAnswer.get(), static_cast<IZANFunctionCenter*>(functions));
    EXPECT_EQ(types->refCount(), typesHeld + 1);
    EXPECT_EQ(functions->refCount(), functionsHeld + 1);

    KoComPtr<IZANEngine> asEngine(engine.get());
    KoComPtr<IZANEngineEx> asEngineEx = asEngine.query<IZANEngineEx>();
    ASSERT_FALSE(asEngineEx.isNull());
    EXPECT_EQ(asEngineEx.get(), static_cast<IZANEngineEx*>(engine.get()));
    EXPECT_EQ(asEngineEx.query<IZANEngine>().get(), asEngine.get());
    EXPECT_TRUE(asEngine.query<IZANParser>().isNull());
    // The three are engine, asEngine and asEngineEx; the temporary query results above gave theirs
    // back at the end of their statements.
    EXPECT_EQ(engine->refCount(), 3u);
    // Both interface pointers must go first, or engine.Release() would not drop the last reference
    // and the centers would stay held.
    asEngineEx.Release();
    asEngine.Release();

    // The last engine reference releases the function center, which then releases everything
    // it held of the data type center: only our references are left.
    engine.Release();
    EXPECT_EQ(functions->refCount(), 1u);
    functionsAnswer.Release();
    EXPECT_EQ(types->refCount(), 1u);
}

TEST(ZANEngine, EnginesBuiltInSeveralThreadsFillTheTablesOnce)
{
    constexpr int threadCount = 8;
    std::vector<KoComPtr<CZANEngine>> engines(threadCount);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&engines, &go, t] {
            // Holds every thread back until all have been started, so that the constructors
            // overlap as much as possible.
            while (!go.load())
                std::this_thread::yield();
            // Each thread writes only its own element of a vector that is never resized, so no
            // lock is needed; the main thread reads the elements after the joins.
            engines[t] = new CZANEngine();
        });
    }
    go = true;
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(zanBuiltinTablesFillCount(), 1);
    std::set<CZANDataTypeCenter*> centers;
    for (const KoComPtr<CZANEngine>& engine : engines) {
        ASSERT_FALSE(engine.isNull());
        centers.insert(engine->dataTypeCenterObj());
        EXPECT_TRUE(engine->dataTypeCenterObj()->exists(ZANDataTypes::Integer));
        EXPECT_TRUE(engine->dataTypeCenterObj()->exists(ZANDataTypes::InterfaceList));
    }
    // All engines are still alive here, so no address can have been reused: eight distinct
    // pointers mean that no two engines share a data type center.
    EXPECT_EQ(centers.size(), size_t(threadCount));
}

} // namespace
