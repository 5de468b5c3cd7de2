#include <zan/ZANVariableTable.h>

#include "language/ZANParser.h"
#include "tree/ZANPlanVariables.h"
#include "values/ZANPlanAccess.h"

#include <zan/common/KoI18n.h>
#include <zan/common/KoText.h>

namespace {

KoString keyOf(const KoString& name)
{
    return trim(name).toCaseFolded();
}

// Nodes remembered at most; more are forgotten at once (and found by name again).
constexpr int maxNodeVariables = 4096;

} // namespace

// The table's storage as a compiled evaluation reads it.
class ZANVariableTablePlanView final : public ZANPlanVariables {
public:
    explicit ZANVariableTablePlanView(ZANVariableTable& table) : m_table(table) {}
    ZANBoundStorage storageOf(IZANVarNode* node) override
    {
        const ZANVariable* variable = m_table.variableOf(node);
        if (!variable || !variable->storage)
            return {};
        return {variable->source, variable->storage};
    }
    const uint64_t* generation() override { return &m_table.m_generation; }

private:
    ZANVariableTable& m_table;
};

ZANVariableTable::ZANVariableTable() = default;

ZANVariableTable::~ZANVariableTable() = default;

KoResult ZANVariableTable::_QueryInterface(const GUID& iid, void** out)
{
    if (iid == IID_IZANQueryVarDataTypeEvent)
        return koAnswerInterface(static_cast<IZANQueryVarDataTypeEvent*>(this), out);
    if (iid == IID_IZANQueryVarValueEvent)
        return koAnswerInterface(static_cast<IZANQueryVarValueEvent*>(this), out);
    if (iid == IID_IZANNodeMapInfos)
        return koAnswerInterface(static_cast<IZANNodeMapInfos*>(this), out);
    // A compiled evaluation reads the storage directly only where the value callback is the
    // table's own, not a derived class's.
    if (iid == zanPlanVariablesIID && out && typeid(*this) == typeid(ZANVariableTable)) {
        if (!m_planView)
            m_planView = std::make_unique<ZANVariableTablePlanView>(*this);
        *out = static_cast<ZANPlanVariables*>(m_planView.get());
        return koSOk;
    }
    return KoNoRefInterfaceObject::_QueryInterface(iid, out);
}

void ZANVariableTable::store(const ZANVariable& variable)
{
    ++m_generation;
    std::shared_ptr<ZANVariable>& held = m_variables[keyOf(variable.name)];
    if (held)
        *held = variable;
    else
        held = std::make_shared<ZANVariable>(variable);
}

void ZANVariableTable::define(const KoString& name, unsigned char dataType, const KoVariant& value)
{
    ZANVariable variable;
    variable.name = trim(name);
    variable.dataType = dataType;
    variable.value = value;
    store(variable);
}

void ZANVariableTable::setValue(const KoString& name, const KoVariant& value)
{
    auto it = m_variables.find(keyOf(name));
    if (it == m_variables.end())
        zanErrorFmt(getVUNi18nStr("Variable [%s] is not defined"), trim(name));
    if ((*it)->source != ZANVariableSource::Value)
        zanErrorFmt(getVUNi18nStr("Variable [%s] is bound to the host"), (*it)->name);
    (*it)->value = value;
}

void ZANVariableTable::bindStorage(const KoString& name, unsigned char dataType, ZANVariableSource source,
                                   void* storage)
{
    ZANVariable variable;
    variable.name = trim(name);
    variable.dataType = dataType;
    variable.source = storage ? source : ZANVariableSource::Value;
    variable.storage = storage;
    store(variable);
}

bool ZANVariableTable::remove(const KoString& name)
{
    ++m_generation;
    m_nodeVariables.clear();
    return m_variables.remove(keyOf(name)) > 0;
}

void ZANVariableTable::removeAll()
{
    ++m_generation;
    m_nodeVariables.clear();
    m_variables.clear();
}

const ZANVariable* ZANVariableTable::find(const KoString& name) const
{
    auto it = m_variables.constFind(keyOf(name));
    return it == m_variables.constEnd() ? nullptr : it->get();
}

const ZANVariable* ZANVariableTable::variableOf(IZANVarNode* node)
{
    if (!node)
        return nullptr;
    const KoString varCode = node->varCode();
    auto known = m_nodeVariables.constFind(node);
    if (known != m_nodeVariables.constEnd() && known->varCode.isSharedWith(varCode))
        return known->variable.get();
    auto it = m_variables.constFind(keyOf(varCode));
    if (it == m_variables.constEnd())
        return nullptr;
    if (m_nodeVariables.size() >= maxNodeVariables)
        m_nodeVariables.clear();
    m_nodeVariables.insert(node, NodeVariable{varCode, *it});
    return it->get();
}

int32_t ZANVariableTable::count() const
{
    return m_variables.size();
}

QList<ZANVariable> ZANVariableTable::variables() const
{
    QList<ZANVariable> answer;
    for (const std::shared_ptr<ZANVariable>& variable : m_variables)
        answer.append(*variable);
    return answer;
}

void ZANVariableTable::setExpression(IZANParser* parser, const KoString& text)
{
    if (!parser)
        zanObjectNotAssigned();
    m_positions.clear();
    m_nodeVariables.clear();
    parser->setOnQueryVarValue(this);
    parser->setExpression(text, this, nullptr, nullptr, this, nullptr);
}

ZANData ZANVariableTable::evaluate(const ZANParser& parser)
{
    parser.evaluate(ZANQueryVarDataTypeEvent(), nullptr, ZANNodeMapInfos());
    return parser.result();
}

namespace {

// The result of a result-only evaluation of parser: the root's value (no reference added), or
// held by keep for a parser of a host's own, evaluated as evaluate does.
IZANData* resultOnly(IZANParser* parser, KoComPtr<IZANData>& keep)
{
    if (!parser)
        zanObjectNotAssigned();
    IZANData* value = nullptr;
    if (CZANParser* own = zanOwnParser(parser)) {
        value = own->evaluateResult();
    } else {
        parser->evaluate(nullptr, nullptr, nullptr);
        keep = KoComPtr<IZANData>(parser->result(), true);
        value = keep.get();
    }
    if (!value)
        zanObjectNotAssigned();
    return value;
}

// The stored value of a plain value of the engine's class Data, or null to read it through
// its accessor.
template <class Data>
const auto* plainStored(IZANData* value)
{
    using Stored = std::remove_reference_t<decltype(ZANPlanAccess::stored(std::declval<Data&>()))>;
    if (typeid(*value) != typeid(Data))
        return static_cast<const Stored*>(nullptr);
    auto& own = static_cast<Data&>(*value);
    return ZANPlanAccess::isPlain(own) ? &ZANPlanAccess::stored(own) : nullptr;
}

} // namespace

double ZANVariableTable::evaluateFloat(IZANParser* parser)
{
    KoComPtr<IZANData> keep;
    IZANData* value = resultOnly(parser, keep);
    if (const double* stored = plainStored<CZANFloatData>(value))
        return *stored;
    return value->asFloat();
}

bool ZANVariableTable::evaluateBoolean(IZANParser* parser)
{
    KoComPtr<IZANData> keep;
    IZANData* value = resultOnly(parser, keep);
    if (const bool* stored = plainStored<CZANBooleanData>(value))
        return *stored;
    return value->asBoolean();
}

KoString ZANVariableTable::evaluateString(IZANParser* parser)
{
    KoComPtr<IZANData> keep;
    IZANData* value = resultOnly(parser, keep);
    if (const KoString* stored = plainStored<CZANStringData>(value))
        return *stored;
    return value->asString();
}

void ZANVariableTable::onQueryVarDataType(IZANVarNode* node, unsigned char* dataType, void*)
{
    // An unknown name leaves 0: the engine reports the variable as not defined.
    if (const ZANVariable* variable = variableOf(node); variable && dataType)
        *dataType = variable->dataType;
}

void ZANVariableTable::onQueryVarValue(IZANVarNode* node, void*)
{
    const ZANVariable* variable = variableOf(node);
    if (!variable) {
        node->setIsNull(true);
        return;
    }
    if (storeFrom(node, variable->source, variable->storage))
        return;
    // Text is read by the variable's type (a date, a number); other values convert.
    if (variable->value.userType() == QMetaType::QString && !variable->value.isNull())
        node->setAsString(variable->value.toString());
    else
        node->setAsVariant(variable->value);
}

void ZANVariableTable::add(IZANNode* node, int32_t position)
{
    m_positions.insert(node, position);
}

void ZANVariableTable::clear()
{
    m_positions.clear();
}

int32_t ZANVariableTable::offset(IZANNode* node)
{
    return m_positions.value(node, -1);
}
