// The engine loader: engine libraries loaded by file name, one library and engine per
// resolved path, all under one recursive mutex.
#include <zan/ZANClient.h>
#include <zan/common/KoFiles.h>
#include <zan/common/KoI18n.h>

#include <QFileInfo>
#include <QLibrary>

#include <map>
#include <memory>
#include <mutex>

namespace zan {

namespace {

const char* const engineVariable = "ZANEngine";

#if defined(_WIN32)
const char* const defaultEngineFile = "ZANEngine.dll";
#else
const char* const defaultEngineFile = "libZANEngine.so";
#endif

// A relative path is taken from the current directory; the empty text stays empty.
KoString expandFileName(const KoString& fileName)
{
    return fileName.isEmpty() ? fileName : QFileInfo(fileName).absoluteFilePath();
}

KoString environmentEngineFile()
{
    return qEnvironmentVariable(engineVariable);
}

[[noreturn]] void raisePath(const char* key, const KoString& path, const KoString& reason = KoString())
{
    zanError(format(getVUNi18nStr(key), path, reason));
}

// One loaded engine library: its resolved path, the library and the engine it gave.
class _ZANEngine {
public:
    explicit _ZANEngine(const KoString& path) : m_path(path)
    {
        m_library.setFileName(path);
        if (!m_library.load())
            raisePath("Failed to initialize the platform engine file %s, error message: %s", path,
                      m_library.errorString());
        using Entry = KoResult (*)(IZANEngine**);
        KoString reason = getVUNi18nStr("The library does not export _GetZANEngine");
        if (auto entry = reinterpret_cast<Entry>(m_library.resolve("_GetZANEngine"))) {
            reason = getVUNi18nStr("_GetZANEngine answered no engine");
            IZANEngine* engine = nullptr;
            const KoResult result = entry(&engine);
            m_engine = ZANEngine(engine, true);
            if (result < 0) {
                unload();
                OleError(result);
            }
        }
        if (m_engine.isNullObject()) {
            unload();
            raisePath("Failed to Create Engine object %s. Reason: %s", path, reason);
        }
    }
    _ZANEngine(const _ZANEngine&) = delete;
    _ZANEngine& operator=(const _ZANEngine&) = delete;
    // Releases the engine, then unloads the library (once, for this object's load).
    ~_ZANEngine() { unload(); }

    const ZANEngine& engine() const { return m_engine; }

private:
    void unload()
    {
        m_engine.reset();
        if (m_library.isLoaded())
            m_library.unload();
    }

    KoString m_path;
    QLibrary m_library;
    ZANEngine m_engine;
};

class CZANEngineUtils {
public:
    CZANEngineUtils() = default;
    CZANEngineUtils(const CZANEngineUtils&) = delete;
    CZANEngineUtils& operator=(const CZANEngineUtils&) = delete;
    // Releases the default engine, then frees every loaded file from the last to the first.
    ~CZANEngineUtils()
    {
        std::lock_guard<std::recursive_mutex> locker(m_mutex);
        releaseDefaultEngine();
        while (!m_registry.empty())
            m_registry.erase(std::prev(m_registry.end()));
    }

    KoString initEngine(const KoString& fileName)
    {
        std::lock_guard<std::recursive_mutex> locker(m_mutex);
        m_engineFile = fileName;
        if (!fileName.isEmpty())
            qputenv(engineVariable, fileName.toLocal8Bit());
        return environmentEngineFile();
    }

    ZANEngine engine(const KoString& fileName)
    {
        std::lock_guard<std::recursive_mutex> locker(m_mutex);
        if (!fileName.isNull())
            return loaded(resolve(fileName));
        if (m_defaultEngine.isNullObject()) {
            const KoString path = resolve(fileName);
            ZANEngine engine = loaded(path);
            // The default engine keeps a load of its own, so that freeing its file does not
            // unload the code it runs while it is still held.
            m_defaultLibrary.setFileName(path);
            m_defaultLibrary.load();
            m_defaultEngine = engine;
        }
        return m_defaultEngine;
    }

    KoString freeEngine(const KoString& fileName)
    {
        std::lock_guard<std::recursive_mutex> locker(m_mutex);
        const KoString path = resolve(fileName.isNull() ? environmentEngineFile() : fileName);
        auto it = m_registry.find(path);
        if (it == m_registry.end())
            raisePath("Platform engine file %1 is not registered", path);
        m_registry.erase(it);
        return path;
    }

private:
    // The absolute path of an existing engine file for fileName: a null name stands for the
    // remembered file, else the default file next to the program; a file that does not exist
    // is replaced by the environment variable's.
    KoString resolve(const KoString& fileName) const
    {
        KoString path;
        if (fileName.isNull())
            path = m_engineFile.isNull() ? exePath() + QLatin1String(defaultEngineFile) : m_engineFile;
        else
            path = fileName;
        path = expandFileName(path);
        // An empty name leaves the environment variable as the only source: messages name it.
        const bool onlyTheVariable = path.isEmpty();
        if (!fileExists(path)) {
            const KoString fromEnvironment = environmentEngineFile();
            if (!fromEnvironment.isEmpty())
                path = expandFileName(fromEnvironment);
            else if (onlyTheVariable)
                raisePath("Platform engine file name is empty and the environment variable %s is not set",
                          QLatin1String(engineVariable));
        }
        if (!fileExists(path)) {
            if (onlyTheVariable)
                raisePath("Platform engine file %1 named by the environment variable %2 does not exist", path,
                          QLatin1String(engineVariable));
            raisePath("Platform engine file %1 does not exist", path);
        }
        return path;
    }

    void releaseDefaultEngine()
    {
        m_defaultEngine.reset();
        if (m_defaultLibrary.isLoaded())
            m_defaultLibrary.unload();
    }

    ZANEngine loaded(const KoString& path)
    {
        auto it = m_registry.find(path);
        if (it == m_registry.end())
            it = m_registry.emplace(path, std::make_unique<_ZANEngine>(path)).first;
        return it->second->engine();
    }

    // A standard mutex rather than Qt's: ThreadSanitizer sees its ordering.
    std::recursive_mutex m_mutex;
    KoString m_engineFile;
    ZANEngine m_defaultEngine;
    QLibrary m_defaultLibrary;
    std::map<KoString, std::unique_ptr<_ZANEngine>> m_registry; // sorted by path
};

CZANEngineUtils g_engineUtils;

} // namespace

KoString initEngine(const KoString& fileName)
{
    return g_engineUtils.initEngine(fileName);
}

KoString freeEngine(const KoString& fileName)
{
    return g_engineUtils.freeEngine(fileName);
}

} // namespace zan

ZANEngine zanEngine(const KoString& fileName)
{
    return zan::g_engineUtils.engine(fileName);
}
