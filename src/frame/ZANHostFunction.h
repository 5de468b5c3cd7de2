// The functions a ZANVariableTable defines: a declaration like createCustomFunction's, and the
// host's body that computes each call.
#pragma once

#include "functions/ZANDynamicCustomFunction.h"

#include <zan/ZANVariableTable.h>

#include <memory>

struct ZANHostFunctionDefinition {
    KoString name;
    unsigned char resultType;
    KOLVector<unsigned char> paramTypes;
    ZANFunctionBody body;
};

// One object per call node, made when the table is asked for the name while parsing; it
// shares the table's definition, which stays as it was for that tree.
class CZANHostFunction : public CZANDynamicCustomFunction {
public:
    explicit CZANHostFunction(std::shared_ptr<const ZANHostFunctionDefinition> definition);

    // Runs the body on the evaluated parameters; its exceptions leave as "Function [%s]
    // raised: %s".
    void executeExcludeParamsObj(int32_t count, CZANNodeList* params, CZANCustomData* result) override;

private:
    std::shared_ptr<const ZANHostFunctionDefinition> m_definition;
};
