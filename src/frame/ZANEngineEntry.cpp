// The exported entry point that hands out the process's engine.
#include "ZANEngine.h"
#include "functions/ZANFunctionCenter.h"
#include "values/ZANDataTypeCenter.h"

#include <zan/ZANEngineEntry.h>
#include <zan/ZANException.h>

#include <exception>

namespace {

// The process's engine, created on first use and holding one reference of its own for the
// life of the library. The pointer stays reachable until exit, so the engine is never
// destroyed while plug-ins or hosts may still hold parts of it.
CZANEngine* processEngine()
{
    static CZANEngine* const engine = [] {
        auto* created = new CZANEngine();
        created->AddRef();
        // It, its centers and its built-in objects live as long as the library: the parsers
        // and nodes that hold them, on any thread, need not count their references.
        created->makePermanent();
        created->dataTypeCenterObj()->makePermanent();
        created->functionCenterObj()->makePermanent();
        created->functionCenterObj()->makeBuiltinsPermanent();
        return created;
    }();
    return engine;
}

} // namespace

extern "C" KoResult _GetZANEngine(IZANEngine** out)
{
    if (!out)
        return koEPointer;
    *out = nullptr;
    try {
        IZANEngine* engine = processEngine();
        engine->AddRef();
        *out = engine;
        return koSOk;
    } catch (const KOLException& e) {
        koSetErrorInfo(e.message);
    } catch (const std::exception& e) {
        koSetErrorInfo(QString::fromLocal8Bit(e.what()));
    }
    return koEFail;
}
