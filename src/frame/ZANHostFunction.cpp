/*
 * Runs a host's body for one function call and turns the failures it knows into engine errors,
 * which name the function unless memory ran out.
 */
#include "ZANHostFunction.h"

#include <zan/ZANNodeList.h>
#include <zan/common/KoI18n.h>

#include <QVarLengthArray>

#include <exception>
#include <new>

namespace {

[[noreturn]] void raiseFromBody(const KoString& name, const KoString& reason)
{
    zanError(format(getVUNi18nStr("Function [%s] raised: %s"), name, reason));
}

} // namespace

// The base is initialized first, so it reads definition before the move empties it.
CZANHostFunction::CZANHostFunction(std::shared_ptr<const ZANHostFunctionDefinition> definition)
    : CZANDynamicCustomFunction(definition->name, KoString(), KoString(), definition->paramTypes,
                                definition->resultType, false)
    , m_definition(std::move(definition))
{
}

void CZANHostFunction::executeExcludeParamsObj(int32_t count, CZANNodeList* params, CZANCustomData* result)
{
    QVarLengthArray<IZANData*, 8> values(count);
    for (int32_t i = 0; i < count; ++i) {
        CZANCustomNode* param = params ? params->itemObjs(i) : nullptr;
        // A missing parameter keeps its place as null, so later ones do not shift.
        values[i] = param ? param->dataObj() : nullptr;
    }
    const ZANArguments arguments(values.data(), count);
    const ZANData target(static_cast<IZANData*>(result));
    try {
        m_definition->body(arguments, target);
    } catch (const KOLException& e) {
        raiseFromBody(m_definition->name, e.message);
    } catch (const std::bad_alloc&) {
        // Must be caught before std::exception, its base, which would otherwise take it.
        zanOutOfMemory();
    } catch (const std::exception& e) {
        raiseFromBody(m_definition->name, KoString::fromLocal8Bit(e.what()));
    }
}
