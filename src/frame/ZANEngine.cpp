/*
 * Builds an engine around a data type center and a function center, and passes settings on to
 * them. The process-wide tables are filled before the centers are made, because the function
 * center is created from the built-in factory list. Plug-ins take a path of their own: a file name
 * is resolved to a library, the library is loaded, and its entry point is called with the engine.
 * A plug-in that cannot be loaded gives null with the reason in the thread's error information,
 * while arguments out of range raise an exception.
 */
#include "ZANEngine.h"

#include "builtins/ZANBuiltinTable.h"
#include "functions/ZANDynamicCustomFunction.h"
#include "functions/ZANFunctionCenter.h"
#include "language/ZANParser.h"
#include "values/ZANDataFactories.h"
#include "values/ZANDataTypeCenter.h"

#include <zan/KoPlatform.h>
#include <zan/ZANEngineEntry.h>
#include <zan/ZANException.h>
#include <zan/common/KoFiles.h>
#include <zan/common/KoI18n.h>
#include <zan/common/KoXml.h>

#include <QDir>
#include <QLibrary>
#include <mutex>

#include <atomic>
#include <memory>

namespace {

std::atomic<bool> g_tablesFilled{false};
std::atomic<int> g_tablesFillCount{0};

// Why registerPlugin answers null: the thread's error information (see OleCheck), filled in
// with the file name and a second part.
void* refusePlugin(const KoString& message, const KoString& fileName, const KoString& reason = KoString())
{
    koSetErrorInfo(format(message, fileName, reason));
    return nullptr;
}

// The library a plug-in file name stands for: the file itself, or for a description (".xml")
// the first library its Extension elements name that exists. Empty when there is none, with
// the reason stored as the thread's error information.
KoString pluginLibraryFile(const KoString& fileName)
{
    if (!fileExists(fileName)) {
        refusePlugin(getVUNi18nStr("Plug-in file [%s] does not exist"), fileName);
        return KoString();
    }
    // The case is ignored, so "PLUGIN.XML" is read as a description too; any other extension is
    // taken for the library itself.
    if (extractFileExt(fileName).compare(QLatin1String(".xml"), Qt::CaseInsensitive) != 0)
        return fileName;
    const QDomElement root = loadXMLDocument(fileName).documentElement();
    if (root.isNull()) {
        refusePlugin(getVUNi18nStr("Plug-in description [%s] cannot be read"), fileName);
        return KoString();
    }
    // Only direct children of the root are looked at, in document order; an Extension whose file
    // is missing is passed over for the next one.
    for (QDomElement each = root.firstChildElement(); !each.isNull(); each = each.nextSiblingElement()) {
        if (each.tagName().compare(QLatin1String("Extension"), Qt::CaseInsensitive) != 0)
            continue;
        KoString library = readStrFromXMLAttr(each, QStringLiteral("FileName"));
        // A relative name is taken from exePath(), not from the description's own directory or the
        // current one.
        if (!QDir::isAbsolutePath(library))
            library = exePath() + library;
        if (fileExists(library))
            return library;
    }
    refusePlugin(getVUNi18nStr("Plug-in description [%s] names no existing library"), fileName);
    return KoString();
}

// Null when the library does not export the name, so callers test the result before calling it.
ZANPluginEntry pluginEntry(QLibrary& library, const char* name)
{
    return reinterpret_cast<ZANPluginEntry>(library.resolve(name));
}

} // namespace

void zanEnsureBuiltinTables()
{
    // Pairs with the release store below: a thread that reads true here also sees the filled
    // tables, without taking the lock.
    if (g_tablesFilled.load(std::memory_order_acquire))
        return;
    static std::mutex lock;
    std::lock_guard<std::mutex> locker(lock);
    // A thread that waited for the lock may find the work done by the one before it. The mutex
    // already orders this read, so relaxed is enough.
    if (g_tablesFilled.load(std::memory_order_relaxed))
        return;
    ZANFactoryClassRegistry::instance();
    zanBuiltinFactories();
    g_tablesFillCount.fetch_add(1, std::memory_order_relaxed);
    // Stored last: if a step above throws, the flag stays false and the next call tries again.
    g_tablesFilled.store(true, std::memory_order_release);
}

int zanBuiltinTablesFillCount()
{
    return g_tablesFillCount.load(std::memory_order_relaxed);
}

// CZANEngine

CZANEngine::CZANEngine()
{
    zanEnsureBuiltinTables();
    m_dataTypeCenter = new CZANDataTypeCenter();
    m_functionCenter = new CZANFunctionCenter(m_dataTypeCenter.get(), zanBuiltinFactories());
}

CZANEngine::~CZANEngine()
{
    // The function center was built with a pointer to the data type center, so it is let go first.
    m_functionCenter.Release();
    m_dataTypeCenter.Release();
}

KoResult CZANEngine::_QueryInterface(const GUID& iid, void** out)
{
    // Each interface is a separate base with its own address, so the cast must pick the one asked
    // for before the pointer is handed out untyped.
    if (iid == IID_IZANEngine)
        return koAnswerInterface(static_cast<IZANEngine*>(this), out);
    if (iid == IID_IZANEngineEx)
        return koAnswerInterface(static_cast<IZANEngineEx*>(this), out);
    if (iid == IID_IZANEngineLimits)
        return koAnswerInterface(static_cast<IZANEngineLimits*>(this), out);
    return KoInterfaceObject::_QueryInterface(iid, out);
}

CZANDataTypeCenter* CZANEngine::dataTypeCenterObj() const
{
    return m_dataTypeCenter.get();
}

CZANFunctionCenter* CZANEngine::functionCenterObj() const
{
    return m_functionCenter.get();
}

IZANParser* CZANEngine::createParser()
{
    return zanCreateParser(this, m_dataTypeCenter.get(), m_functionCenter.get());
}

IZANDataTypeCenter* CZANEngine::dataTypeCenter()
{
    // This reference belongs to the caller, who must release it; dataTypeCenterObj gives the same
    // object without one.
    m_dataTypeCenter->AddRef();
    return m_dataTypeCenter.get();
}

IZANFunctionCenter* CZANEngine::functionCenter()
{
    m_functionCenter->AddRef();
    return m_functionCenter.get();
}

bool CZANEngine::ansiNulls()
{
    return m_ansiNulls;
}

void CZANEngine::setAnsiNulls(bool value)
{
    // The engine's copy serves ansiNulls(); the centers are told as well so that all three agree.
    m_ansiNulls = value;
    m_dataTypeCenter->setAnsiNulls(value);
    m_functionCenter->setAnsiNulls(value);
}

int64_t CZANEngine::maxListItems()
{
    return m_dataTypeCenter->maxListItems();
}

void CZANEngine::setMaxListItems(int64_t count)
{
    // Both ends are allowed, 0 and zanLargestMaxListItems. A refused count throws here, before the
    // old limit is touched.
    if (count < 0 || count > zanLargestMaxListItems)
        zanErrorFmt(getVUNi18nStr("The list item limit %s is out of range"), KoString::number(count));
    m_dataTypeCenter->setMaxListItems(count);
}

IZANFunction* CZANEngine::createCustomFunction(const KoString& name, const KoString& catalog,
                                               const KoString& paramDataTypes, int32_t resultDataType,
                                               bool repeatParams, const KoString& paramProposal)
{
    // A result type without values would leave every call without a result; binding refuses an
    // unregistered one with this message.
    const auto resultType = static_cast<unsigned char>(resultDataType & 0xFF);
    // Only the low byte of resultDataType counts: 261 (0x105) is looked up, reported and used as
    // 5.
    if (resultType == ZANDataTypes::Unknown || !m_dataTypeCenter->exists(resultType))
        zanErrorFmt(getVUNi18nStr("Data type [%d] has not been registered"), int(resultType));
    KoComPtr<CZANDynamicCustomFunction> function(new CZANDynamicCustomFunction(
        name, catalog, paramProposal, CZANDynamicCustomFunction::parseDataTypes(paramDataTypes), resultType,
        repeatParams));
    // The caller gets the one reference; the function is not registered.
    return static_cast<IZANFunction*>(function.Detach());
}

void* CZANEngine::registerPlugin(const KoString& fileName)
{
    // Drops the reason left by an earlier call, so that what is found after a null answer belongs
    // to this one.
    koClearErrorInfo();
    const KoString libraryFile = pluginLibraryFile(fileName);
    // The reason has already been stored by pluginLibraryFile.
    if (libraryFile.isEmpty())
        return nullptr;
    auto library = std::make_unique<QLibrary>(libraryFile);
    if (!library->load())
        return refusePlugin(getVUNi18nStr("Failed to load the plug-in [%s]: %s"), libraryFile, library->errorString());
    const ZANPluginEntry registerEntry = pluginEntry(*library, "Register");
    if (!registerEntry) {
        // Not a plug-in: nothing of it can be in use yet.
        library->unload();
        return refusePlugin(getVUNi18nStr("Plug-in [%s] does not export Register"), libraryFile);
    }
    // When Register raises, the library stays loaded (it may have registered functions
    // already) and only the library object goes; the error passes on, its text also left as
    // the reason.
    try {
        registerEntry(static_cast<IZANEngine*>(this));
    } catch (const std::exception& e) {
        // The library's own exceptions carry their text as a KoString; for others only the bytes
        // of what() are there, read in the local encoding.
        const auto* own = dynamic_cast<const KOLException*>(&e);
        refusePlugin(getVUNi18nStr("Plug-in [%s] refused to register: %s"), libraryFile,
                     own ? own->message : KoString::fromLocal8Bit(e.what()));
        // A bare throw passes on the original object with its full type; throwing e would cut it
        // down to std::exception.
        throw;
    }
    // Ownership moves to the caller: the handle stays valid until unRegisterPlugin answers true
    // for it.
    return library.release();
}

bool CZANEngine::unRegisterPlugin(void* handle)
{
    auto* library = static_cast<QLibrary*>(handle);
    if (!library || !library->isLoaded())
        return false;
    ZANPluginEntry unRegisterEntry = pluginEntry(*library, "UnRegister");
    if (!unRegisterEntry)
        unRegisterEntry = pluginEntry(*library, "unRegister");
    // Nothing has been changed at this point: the library stays loaded and the handle can still be
    // used.
    if (!unRegisterEntry)
        return false;
    // Must run before the unload, while the plug-in's code is still mapped. If it throws, the
    // unload and the delete are skipped and the handle remains valid.
    unRegisterEntry(static_cast<IZANEngine*>(this));
    library->unload();
    delete library;
    return true;
}
