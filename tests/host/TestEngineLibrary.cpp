// A stand-in engine library for the loader tests. Its _GetZANEngine hands out one engine
// object per load of the library and counts its calls; ZAN_TEST_ENGINE_WITHOUT_ENTRY leaves
// the entry point out.
#include <zan/ZANInterfaces.h>

#include <atomic>

namespace {

class TestEngine : public IZANEngine {
public:
    KoResult QueryInterface(const GUID& iid, void** out) override
    {
        if (!out)
            return koEPointer;
        if (iid != IID_IUnknown && iid != IID_IZANEngine) {
            *out = nullptr;
            return koENoInterface;
        }
        AddRef();
        *out = static_cast<IZANEngine*>(this);
        return koSOk;
    }
    uint32_t AddRef() override { return ++m_count; }
    uint32_t Release() override { return --m_count; } // lives as long as the library
    IZANParser* createParser() override { return nullptr; }
    IZANDataTypeCenter* dataTypeCenter() override { return nullptr; }
    IZANFunctionCenter* functionCenter() override { return nullptr; }
    bool ansiNulls() override { return m_ansiNulls; }
    void setAnsiNulls(bool value) override { m_ansiNulls = value; }
    IZANFunction* createCustomFunction(const KoString&, const KoString&, const KoString&, int32_t, bool,
                                       const KoString&) override
    {
        return nullptr;
    }

private:
    std::atomic<uint32_t> m_count{0};
    bool m_ansiNulls = false;
};

[[maybe_unused]] TestEngine g_engine;

} // namespace

// How many times _GetZANEngine was called since the library was loaded.
extern "C" {
__attribute__((visibility("default"))) std::atomic<int> zanTestEngineCalls{0};
}

#if !defined(ZAN_TEST_ENGINE_WITHOUT_ENTRY)
extern "C" __attribute__((visibility("default"))) KoResult _GetZANEngine(IZANEngine** out)
{
    ++zanTestEngineCalls;
    if (!out)
        return koEPointer;
    g_engine.AddRef();
    *out = &g_engine;
    return koSOk;
}
#endif
