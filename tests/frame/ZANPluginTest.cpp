// Plug-in libraries, loaded by the engine that a host gets from the shared library.
#include <zan/KoPlatform.h>
#include <zan/ZANEngine.h>
#include <zan/ZANFunctionBase.h>
#include <zan/common/KoFiles.h>

#include "../support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>

#include <thread>

namespace {

// Loads real plug-in libraries through the engine and looks in its function center to see whether
// their functions came and went. registerPlugin takes a library or an XML description naming one,
// and answers a handle that unRegisterPlugin takes back. When nothing can be loaded it answers
// null and leaves a reason for the calling thread. The tests share the process's one engine, so
// each must remove what it registered, or its functions would still be there for the next test.
const QString pluginA = QStringLiteral(ZAN_TEST_PLUGIN_A); // Register, UnRegister: PluginAnswer
const QString pluginB = QStringLiteral(ZAN_TEST_PLUGIN_B); // Register, unRegister: PluginLower
const QString pluginC = QStringLiteral(ZAN_TEST_PLUGIN_C); // no Register
const QString pluginD = QStringLiteral(ZAN_TEST_PLUGIN_D); // Register only: PluginKept

// Description files are written into a temporary directory, which is also the working
// directory meanwhile, so that a relative name found there instead of under the program's
// directory would show.
class PluginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        IZANEngine* raw = nullptr;
        ASSERT_EQ(_GetZANEngine(&raw), koSOk);
        // The entry point hands out a reference with the pointer, so Attach takes it over without
        // adding another; functionCenter below works the same way.
        engine.Attach(raw);
        plugins = engine.query<IZANEngineEx>();
        ASSERT_FALSE(plugins.isNull());
        functions.Attach(engine->functionCenter());
        // Read before the change below, or TearDown would go back to the temporary directory.
        m_previousDir = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
    }
    // The working directory belongs to the whole process. It is put back before m_dir is
    // destroyed, as Windows does not delete a directory that is in use as the current one.
    void TearDown() override { QDir::setCurrent(m_previousDir); }

    // Only builds the name and creates nothing, which the cases with absent files rely on.
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString write(const QString& name, const QString& content) const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content.toUtf8());
        // The file object closes on return, so the content is written out before the caller uses
        // the name.
        return file.fileName();
    }
    // A description file whose root holds elements.
    QString description(const QString& name, const QString& elements) const
    {
        return write(name, QStringLiteral("<?xml version=\"1.0\"?>\n<Plugins>%1</Plugins>\n").arg(elements));
    }
    static QString element(const char* tag, const QString& fileName)
    {
        // Escaping keeps a path with & or a quote well-formed as an attribute. One arg call fills
        // both places, so a %1 inside the path is not taken for a placeholder.
        return QStringLiteral("<%1 FileName=\"%2\"/>").arg(QLatin1String(tag), fileName.toHtmlEscaped());
    }
    static QString extension(const QString& fileName) { return element("Extension", fileName); }

    KoComPtr<IZANEngine> engine;
    KoComPtr<IZANEngineEx> plugins;
    KoComPtr<IZANFunctionCenter> functions;

private:
    QTemporaryDir m_dir;
    QString m_previousDir;
};

TEST_F(PluginTest, LoadsTheLibraryAFileOrItsDescriptionNames)
{
    const QString relativeA = QDir(exePath()).relativeFilePath(pluginA);
    // relativeFilePath answers an absolute path when the two lie on different Windows drives, and
    // the relative case would then prove nothing.
    ASSERT_FALSE(QDir::isAbsolutePath(relativeA));
    struct Case {
        const char* what;
        QString file;
    };
    const Case cases[] = {
        {"the library itself", pluginA},
        {"the first Extension that exists", description("first.xml", extension("missing.so") + extension(pluginA))},
        {"a relative FileName, under the program's directory", description("relative.xml", extension(relativeA))},
        {"a description whose extension is in capitals", description("CAPITALS.XML", extension(pluginA))},
        {"Extension named in any case, other elements skipped",
         description("names.xml", element("Library", pluginB) + element("EXTENSION", pluginA))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        void* handle = plugins->registerPlugin(c.file);
        ASSERT_NE(handle, nullptr);
        EXPECT_TRUE(functions->exists("PluginAnswer"));
        // PluginLower belongs to the library that names.xml puts in a Library element; finding it
        // would mean that element was not skipped.
        EXPECT_FALSE(functions->exists("PluginLower"));
        // Each case must clean up, or a PluginAnswer left from the one before would pass the check
        // without any load.
        EXPECT_TRUE(plugins->unRegisterPlugin(handle));
        EXPECT_FALSE(functions->exists("PluginAnswer"));
    }
}

// The reason registerPlugin left as the thread's error information, or "<none>".
QString takenReason()
{
    KoString reason;
    // The marker tells a thread without error information from one whose reason is empty.
    return koTakeErrorInfo(&reason) ? reason : QStringLiteral("<none>");
}

TEST_F(PluginTest, AnswersNullWhenNothingCanBeLoadedAndSaysWhy)
{
    struct Case {
        const char* what;
        QString file;
        QString reason; // %1 is the file
    };
    const QString missing = QStringLiteral("Plug-in file [%1] does not exist");
    const QString unreadable = QStringLiteral("Plug-in description [%1] cannot be read");
    const QString noRegister = QStringLiteral("Plug-in [%1] does not export Register");
    // A directory gets the same reason as a missing file, though it exists. In none.xml a missing
    // file, an empty FileName and an absent one are all passed over before the description is
    // given up.
    const Case cases[] = {
        {"an empty name", QString(), missing},
        {"a missing file", path("absent.so"), missing},
        {"a missing description", path("absent.xml"), missing},
        {"a directory", path("."), missing},
        {"a file that is no library", write("notes.txt", "not a library"),
         QStringLiteral("Failed to load the plug-in [%1]: ")},
        {"a description naming no existing file",
         description("none.xml", extension("missing.so") + extension(QString()) + "<Extension/>"),
         QStringLiteral("Plug-in description [%1] names no existing library")},
        {"a description that is not well-formed", write("broken.xml", "<Plugins><Extension"), unreadable},
        {"an empty description", write("empty.xml", QString()), unreadable},
        {"a library without Register", pluginC, noRegister},
        {"a description naming a library without Register", description("c.xml", extension(pluginC)),
         noRegister.arg(pluginC)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(plugins->registerPlugin(c.file), nullptr);
        const QString reason = takenReason();
        // The last case comes already filled in, because there the reason names the library and
        // not the description that led to it.
        const QString expected = c.reason.contains(QLatin1String("%1")) ? c.reason.arg(c.file) : c.reason;
        // A library that cannot be loaded: the loader's own text follows.
        EXPECT_TRUE(reason.startsWith(expected)) << qPrintable(reason);
    }
    // A plug-in that loads leaves no reason behind.
    plugins->registerPlugin(path("absent.so"));
    void* handle = plugins->registerPlugin(pluginA);
    ASSERT_NE(handle, nullptr);
    // The failed call just before left its reason untaken, so finding none shows that the
    // successful load cleared it.
    EXPECT_EQ(takenReason(), QStringLiteral("<none>"));
    EXPECT_TRUE(plugins->unRegisterPlugin(handle));
}

TEST_F(PluginTest, UnRegisterFallsBackToTheLowerCaseEntryPoint)
{
    void* handle = plugins->registerPlugin(pluginB);
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(functions->exists("PluginLower"));
    // True means an entry point was found and called, although this library spells it with a small
    // u.
    EXPECT_TRUE(plugins->unRegisterPlugin(handle));
    EXPECT_FALSE(functions->exists("PluginLower"));
}

TEST_F(PluginTest, ALibraryWithoutUnRegisterStaysLoaded)
{
    EXPECT_FALSE(plugins->unRegisterPlugin(nullptr));
    void* handle = plugins->registerPlugin(pluginD);
    ASSERT_NE(handle, nullptr);
    // False leaves the handle valid and the library loaded, so both are now the test's to clean
    // up.
    EXPECT_FALSE(plugins->unRegisterPlugin(handle));
    // The handle is a QLibrary behind a void pointer; the cast checks nothing and holds only for
    // handles from registerPlugin.
    auto* library = static_cast<QLibrary*>(handle);
    EXPECT_TRUE(library->isLoaded());
    EXPECT_TRUE(functions->exists("PluginKept"));

    // What the plug-in cannot do, the test does: remove its function and unload it.
    KoComPtr<IZANCustomFunction> kept(functions->find("PluginKept", 1u << ftFunction, 0), true);
    ASSERT_FALSE(kept.isNull());
    functions->unregister(kept);
    // Our reference must go before the library does, since the function's destructor is code
    // inside it.
    kept.Release();
    // Deleting a QLibrary does not unload it, so unload comes first.
    library->unload();
    delete library;
}

// An operator holding the name the plug-in's function wants.
class ClashingOperator : public CZANCustomBinaryOperator {
public:
    KoString name() override { return QStringLiteral("PluginAnswer"); }
};

TEST_F(PluginTest, ErrorsOfTheRegisterEntryPointPassThrough)
{
    KoComPtr<CZANFunctionBase> clash(new ClashingOperator());
    // The operator has to hold the name before the plug-in asks for it, so that the refusal comes
    // from inside the plug-in's Register.
    functions->Register(clash.get());
    const QString refusal =
        QStringLiteral("Function[PluginAnswer] has been registered as operator, and cannot be overloaded as common function");
    // Unlike the failures above, this one reaches the caller as an exception and not as null. The
    // thread's reason is set as well, with the plug-in's path in front of the message.
    EXPECT_EQ(raisedMessage([this] { plugins->registerPlugin(pluginA); }), refusal);
    EXPECT_EQ(takenReason(), QStringLiteral("Plug-in [%1] refused to register: %2").arg(pluginA, refusal));
    functions->unregister(clash.get());
    // With the operator gone the name is free, which shows that the refused function was not
    // added.
    EXPECT_FALSE(functions->exists("PluginAnswer"));
}

// Plug-ins loaded from several threads at once register one after the other.
TEST_F(PluginTest, PluginsRegisteredFromSeveralThreadsAtOnce)
{
    // Each thread writes its own element, and both are read only after the joins, so no lock is
    // needed.
    void* handles[2] = {nullptr, nullptr};
    std::thread first([&] { handles[0] = plugins->registerPlugin(pluginA); });
    std::thread second([&] { handles[1] = plugins->registerPlugin(pluginB); });
    first.join();
    second.join();
    ASSERT_TRUE(handles[0] && handles[1]);
    EXPECT_TRUE(functions->exists(QStringLiteral("PluginAnswer")));
    EXPECT_TRUE(functions->exists(QStringLiteral("PluginLower")));
    // A handle is not tied to the thread that got it: this one came from the first thread and is
    // given back on a third.
    std::thread third([&] { EXPECT_TRUE(plugins->unRegisterPlugin(handles[0])); });
    EXPECT_TRUE(plugins->unRegisterPlugin(handles[1]));
    third.join();
    EXPECT_FALSE(functions->exists(QStringLiteral("PluginAnswer")));
    EXPECT_FALSE(functions->exists(QStringLiteral("PluginLower")));
}

} // namespace
