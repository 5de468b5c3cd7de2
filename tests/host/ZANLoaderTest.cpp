// The engine loader, with stand-in engine libraries built for the tests.
#include <zan/ZANClient.h>

#include "../support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <dlfcn.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

const QString engineA = QStringLiteral(ZAN_TEST_ENGINE_A);
const QString engineB = QStringLiteral(ZAN_TEST_ENGINE_B);
const QString engineNone = QStringLiteral(ZAN_TEST_ENGINE_NONE);

// Whether the library is loaded in the process, without loading it.
bool isLoaded(const QString& path)
{
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

// How often the loaded library's _GetZANEngine was called since it was loaded; -1 when it is
// not loaded.
int entryCalls(const QString& path)
{
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return -1;
    auto* calls = static_cast<std::atomic<int>*>(dlsym(handle, "zanTestEngineCalls"));
    const int answer = calls ? calls->load() : -1;
    dlclose(handle);
    return answer;
}

// The file of the engine library this program is linked with.
QString linkedLibrary()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&_GetZANEngine), &info) == 0)
        return QString();
    return QFile::decodeName(info.dli_fname);
}

// What a parser of engine answers for a text that takes a built-in function and Qt's strings.
int32_t answerOf(const ZANEngine& engine)
{
    ZANParser parser = engine.createParser();
    parser.setExpression(QStringLiteral("Length('copy') * 10 + 2"), ZANQueryVarDataTypeEvent(),
                         ZANQueryConstValueEvent(), nullptr, ZANNodeMapInfos(), ZANQueryFunctionEvent());
    parser.evaluate(ZANQueryVarDataTypeEvent(), nullptr, ZANNodeMapInfos());
    return parser.result().asInteger();
}

// Every test leaves the environment variable unset and frees what it loaded.
class LoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qunsetenv("ZANEngine");
        m_previousDir = QDir::currentPath();
    }
    void TearDown() override
    {
        QDir::setCurrent(m_previousDir);
        qunsetenv("ZANEngine");
    }

private:
    QString m_previousDir;
};

TEST_F(LoaderTest, RelativeAndAbsolutePathsLoadOnceUntilFreed)
{
    ASSERT_FALSE(isLoaded(engineA));
    const QFileInfo file(engineA);
    ZANEngine absolute = zanEngine(engineA);
    ASSERT_FALSE(absolute.isNullObject());
    QDir::setCurrent(file.absolutePath());
    ZANEngine relative = zanEngine(file.fileName());
    ZANEngine dotted = zanEngine(QStringLiteral("./") + file.fileName());
    EXPECT_EQ(relative.get(), absolute.get());
    EXPECT_EQ(dotted.get(), absolute.get());
    EXPECT_EQ(entryCalls(engineA), 1);

    // The engine works through its value class; copies share it.
    relative.setAnsiNulls(true);
    EXPECT_TRUE(absolute.ansiNulls());

    absolute.reset();
    relative.reset();
    dotted.reset();
    EXPECT_EQ(zan::freeEngine(file.fileName()), file.absoluteFilePath());
    EXPECT_FALSE(isLoaded(engineA));
    EXPECT_EQ(raisedMessage([&] { zan::freeEngine(engineA); }),
              QStringLiteral("Platform engine file %1 is not registered").arg(engineA));

    // Loaded again after it was freed: a new load of the library, a new engine.
    ZANEngine again = zanEngine(engineA);
    EXPECT_EQ(entryCalls(engineA), 1);
    EXPECT_FALSE(again.ansiNulls());
    again.reset();
    zan::freeEngine(engineA);
}

TEST_F(LoaderTest, MissingFileFallsBackToTheEnvironment)
{
    const QString missing = QDir::current().absoluteFilePath(QStringLiteral("no-such-engine.so"));
    EXPECT_EQ(raisedMessage([&] { zanEngine(QStringLiteral("no-such-engine.so")); }),
              QStringLiteral("Platform engine file %1 does not exist").arg(missing));

    qputenv("ZANEngine", QFile::encodeName(engineB));
    ZANEngine engine = zanEngine(QStringLiteral("no-such-engine.so"));
    EXPECT_FALSE(engine.isNullObject());
    EXPECT_EQ(entryCalls(engineB), 1);
    EXPECT_EQ(engine.get(), zanEngine(engineB).get());
    engine.reset();
    // A null name frees the file the environment variable names.
    EXPECT_EQ(zan::freeEngine(), engineB);
    EXPECT_FALSE(isLoaded(engineB));

    // The environment's path is resolved too, and shown when it does not exist.
    qputenv("ZANEngine", "also-missing.so");
    const QString alsoMissing = QDir::current().absoluteFilePath(QStringLiteral("also-missing.so"));
    EXPECT_EQ(raisedMessage([&] { zanEngine(QStringLiteral("no-such-engine.so")); }),
              QStringLiteral("Platform engine file %1 does not exist").arg(alsoMissing));

    // An empty name leaves only the variable, which the message names.
    EXPECT_EQ(raisedMessage([&] { zanEngine(QStringLiteral("")); }),
              QStringLiteral("Platform engine file %1 named by the environment variable ZANEngine does not exist")
                  .arg(alsoMissing));
    qunsetenv("ZANEngine");
    EXPECT_EQ(raisedMessage([&] { zanEngine(QStringLiteral("")); }),
              QStringLiteral("Platform engine file name is empty and the environment variable ZANEngine is not set"));
}

TEST_F(LoaderTest, LibrariesThatGiveNoEngine)
{
    const QString withoutEntry = raisedMessage([&] { zanEngine(engineNone); });
    EXPECT_TRUE(withoutEntry.startsWith(
        QStringLiteral("Failed to Create Engine object %1. Reason: ").arg(engineNone)))
        << qPrintable(withoutEntry);
    EXPECT_TRUE(withoutEntry.contains(QStringLiteral("_GetZANEngine"))) << qPrintable(withoutEntry);
    // Nothing was registered and the library is unloaded again.
    EXPECT_EQ(raisedMessage([&] { zan::freeEngine(engineNone); }),
              QStringLiteral("Platform engine file %1 is not registered").arg(engineNone));
    EXPECT_FALSE(isLoaded(engineNone));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString notALibrary = dir.filePath(QStringLiteral("libtext.so"));
    QFile file(notALibrary);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a library\n");
    file.close();
    const QString message = raisedMessage([&] { zanEngine(notALibrary); });
    EXPECT_TRUE(message.startsWith(
        QStringLiteral("Failed to initialize the platform engine file %1, error message: ").arg(notALibrary)))
        << qPrintable(message);
}

TEST_F(LoaderTest, TheLinkedLibraryGivesItsOwnEngine)
{
    const QString linked = linkedLibrary();
    ASSERT_FALSE(linked.isEmpty());
    ZANEngine loaded = zanEngine(linked);
    EXPECT_EQ(loaded.get(), zanLibraryEngine().get());
    loaded.reset();
    zan::freeEngine(linked);
    // Freed by the loader, the library stays: the program is linked with it.
    EXPECT_TRUE(isLoaded(linked));
    EXPECT_EQ(zanLibraryEngine().createParser().engine().get(), zanLibraryEngine().get());
}

// Copies of the real library, not links: to the dynamic loader each is a library of its own,
// with its own thread-local block, beside the one the program is linked with.
TEST_F(LoaderTest, CopiesOfTheLibraryLoadBesideTheLinkedOneAndAgain)
{
    const QString linked = linkedLibrary();
    ASSERT_FALSE(linked.isEmpty());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString copies[] = {dir.filePath(QStringLiteral("libZANEngineFirst.so")),
                              dir.filePath(QStringLiteral("libZANEngineSecond.so"))};
    for (const QString& copy : copies)
        ASSERT_TRUE(QFile::copy(linked, copy));
    const ZANEngine own = zanLibraryEngine();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ZANEngine first = zanEngine(copies[0]);
        ZANEngine second = zanEngine(copies[1]);
        ASSERT_FALSE(first.isNullObject());
        ASSERT_FALSE(second.isNullObject());
        // Three libraries, three engines, each of them working.
        EXPECT_NE(first.get(), own.get());
        EXPECT_NE(second.get(), own.get());
        EXPECT_NE(first.get(), second.get());
        EXPECT_EQ(answerOf(first), 42);
        EXPECT_EQ(answerOf(second), 42);
        EXPECT_EQ(answerOf(own), 42);
        first.reset();
        second.reset();
        for (const QString& copy : copies) {
            EXPECT_EQ(zan::freeEngine(copy), copy);
            EXPECT_FALSE(isLoaded(copy));
        }
    }
    EXPECT_EQ(answerOf(own), 42);
}

TEST_F(LoaderTest, EightThreadsGetTheOneEngine)
{
    std::vector<IZANEngine*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&seen, i] { seen[i] = zanEngine(engineA).get(); });
    for (std::thread& thread : threads)
        thread.join();
    for (IZANEngine* engine : seen) {
        EXPECT_NE(engine, nullptr);
        EXPECT_EQ(engine, seen.front());
    }
    EXPECT_EQ(entryCalls(engineA), 1);
    zan::freeEngine(engineA);
}

// Last, because the default engine stays held until the library goes.
TEST_F(LoaderTest, InitEngineAndTheDefaultEngine)
{
    EXPECT_EQ(zan::initEngine(engineB), engineB);
    EXPECT_EQ(qEnvironmentVariable("ZANEngine"), engineB);
    // The empty text is remembered but leaves the variable as it is.
    EXPECT_EQ(zan::initEngine(QStringLiteral("")), engineB);
    EXPECT_EQ(qEnvironmentVariable("ZANEngine"), engineB);
    // A null name: the remembered empty name names no file, so the variable's file is used.
    ZANEngine byDefault = zanEngine();
    EXPECT_EQ(byDefault.get(), zanEngine(engineB).get());
    // freeEngine does not touch the default engine.
    zan::freeEngine(engineB);
    EXPECT_TRUE(isLoaded(engineB));
    EXPECT_EQ(zanEngine().get(), byDefault.get());
    EXPECT_EQ(entryCalls(engineB), 1);
}

} // namespace
