// A plug-in library for the plug-in tests, built in several variants from this one source:
// ZAN_TEST_PLUGIN_FUNCTION names the function its Register adds to the engine,
// ZAN_TEST_PLUGIN_UNREGISTER the entry point (if any) that removes it again, and
// ZAN_TEST_PLUGIN_WITHOUT_REGISTER leaves Register out.
#include <zan/ZANEngine.h>
#include <zan/ZANFunctionBase.h>

namespace {

// A function without parameters that answers 42.
class PluginFunction : public CZANCustomFunction {
public:
    KoString name() override { return QStringLiteral(ZAN_TEST_PLUGIN_FUNCTION); }
    unsigned char resultDataType() override { return ZANDataTypes::Integer; }
    ZANDataMatchType matchParamObj(int32_t count, CZANNodeList* params) override
    {
        return doMatchParams({}, count, params);
    }
    void executeExcludeParamsObj(int32_t, CZANNodeList*, CZANCustomData* result) override { result->setAsInteger(42); }
};

// The function this plug-in has registered, until it unregisters it.
KoComPtr<CZANFunctionBase> g_registered;

KoComPtr<IZANFunctionCenter> functionCenterOf(IZANEngine* engine)
{
    return KoComPtr<IZANFunctionCenter>(engine->functionCenter(), true);
}

} // namespace

#if !defined(ZAN_TEST_PLUGIN_WITHOUT_REGISTER)
ZAN_PLUGIN_EXPORT void Register(IZANEngine* engine)
{
    KoComPtr<CZANFunctionBase> function(new PluginFunction());
    functionCenterOf(engine)->Register(function.get());
    g_registered = function;
}
#endif

#if defined(ZAN_TEST_PLUGIN_UNREGISTER)
ZAN_PLUGIN_EXPORT void ZAN_TEST_PLUGIN_UNREGISTER(IZANEngine* engine)
{
    if (g_registered)
        functionCenterOf(engine)->unregister(g_registered.get());
    g_registered.Release();
}
#endif
