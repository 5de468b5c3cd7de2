// The engine object: owns the data type center and the function center, creates parsers and
// loads plug-in libraries.
#pragma once

#include "common/KoPermanentObject.h"

#include <zan/ZANInterfaces.h>

class CZANDataTypeCenter;
class CZANFunctionCenter;

// Fills the process-wide tables every engine builds on (the data factory class table and the
// built-in function factory list) on the first call; later calls return at once. Several
// threads may make the first call.
void zanEnsureBuiltinTables();
// How many times the tables have been filled (0 or 1); for tests and diagnostics.
int zanBuiltinTablesFillCount();

class CZANEngine : public KoPermanentObject, public IZANEngine, public IZANEngineEx, public IZANEngineLimits {
public:
    // Fills the process-wide tables when no engine has yet, then creates the two centers.
    CZANEngine();
    CZANEngine(const CZANEngine&) = delete;
    CZANEngine& operator=(const CZANEngine&) = delete;
    // Releases the function center, then the data type center. Loaded plug-ins stay loaded.
    ~CZANEngine() override;

    KO_FORWARD_IUNKNOWN
    KoResult _QueryInterface(const GUID& iid, void** out) override;

    // The centers, no reference added.
    CZANDataTypeCenter* dataTypeCenterObj() const;
    CZANFunctionCenter* functionCenterObj() const;

    // IZANEngine
    IZANParser* createParser() override;
    IZANDataTypeCenter* dataTypeCenter() override;
    IZANFunctionCenter* functionCenter() override;
    bool ansiNulls() override;
    // Stores the flag, then sets it on the data type center and on the function center.
    void setAnsiNulls(bool value) override;
    IZANFunction* createCustomFunction(const KoString& name, const KoString& catalog,
                                       const KoString& paramDataTypes, int32_t resultDataType,
                                       bool repeatParams, const KoString& paramProposal) override;

    // IZANEngineEx. The handle is the plug-in's QLibrary. Missing or unloadable files and
    // missing entry points answer null or false; errors of the plug-in's own entry points
    // pass through.
    void* registerPlugin(const KoString& fileName) override;
    bool unRegisterPlugin(void* handle) override;

    // IZANEngineLimits. The limit is kept by the data type center, where the built-ins read it.
    int64_t maxListItems() override;
    void setMaxListItems(int64_t count) override;

private:
    KoComPtr<CZANDataTypeCenter> m_dataTypeCenter;
    KoComPtr<CZANFunctionCenter> m_functionCenter;
    bool m_ansiNulls = false;
};
