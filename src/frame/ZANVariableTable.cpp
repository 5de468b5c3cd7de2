#include "ZANHostFunction.h"

#include <zan/ZANVariableTable.h>

#include <zan/ZANDiagnostics.h>
#include "language/ZANParser.h"
#include "tree/ZANPlanVariables.h"
#include "tree/ZANTreeEdits.h"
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
        const ZANVariable* variable = m_table.variableOf(node, false);
        if (!variable || !variable->storage)
            return {};
        return {variable->source, variable->storage};
    }

private:
    ZANVariableTable& m_table;
};

// The view is made with the table: threads evaluating their parsers with one table ask for it
// at once, and an evaluation changes nothing in the table.
ZANVariableTable::ZANVariableTable() : m_planView(std::make_unique<ZANVariableTablePlanView>(*this)) {}

ZANVariableTable::~ZANVariableTable() = default;

KoResult ZANVariableTable::_QueryInterface(const GUID& iid, void** out)
{
    if (iid == IID_IZANQueryVarDataTypeEvent)
        return koAnswerInterface(static_cast<IZANQueryVarDataTypeEvent*>(this), out);
    if (iid == IID_IZANQueryVarValueEvent)
        return koAnswerInterface(static_cast<IZANQueryVarValueEvent*>(this), out);
    if (iid == IID_IZANNodeMapInfos)
        return koAnswerInterface(static_cast<IZANNodeMapInfos*>(this), out);
    if (iid == IID_IZANQueryFunctionEvent)
        return koAnswerInterface(static_cast<IZANQueryFunctionEvent*>(this), out);
    // A compiled evaluation reads the storage directly only where the value callback is the
    // table's own, not a derived class's.
    if (iid == zanPlanVariablesIID && out && typeid(*this) == typeid(ZANVariableTable)) {
        *out = static_cast<ZANPlanVariables*>(m_planView.get());
        return koSOk;
    }
    return KoNoRefInterfaceObject::_QueryInterface(iid, out);
}

void ZANVariableTable::store(const ZANVariable& variable)
{
    ++m_generation;
    zanNoteVariablesChange();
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
    zanNoteVariablesChange();
    m_nodeVariables.clear();
    return m_variables.remove(keyOf(name)) > 0;
}

void ZANVariableTable::removeAll()
{
    ++m_generation;
    zanNoteVariablesChange();
    m_nodeVariables.clear();
    m_variables.clear();
}

const ZANVariable* ZANVariableTable::find(const KoString& name) const
{
    auto it = m_variables.constFind(keyOf(name));
    return it == m_variables.constEnd() ? nullptr : it->get();
}

const ZANVariable* ZANVariableTable::variableOf(IZANVarNode* node, bool remember) const
{
    if (!node)
        return nullptr;
    const KoString varCode = node->varCode();
    auto known = m_nodeVariables.constFind(node);
    if (known != m_nodeVariables.constEnd() && known->varCode.isSharedWith(varCode))
        return known->variable.get();
    auto it = m_variables.constFind(keyOf(varCode));
    // A name in quotation marks that is no date-time reaches the variable of that name: the
    // way to a variable that a function without parameters hides ("count").
    if (it == m_variables.constEnd() && varCode.size() > 2 && varCode.startsWith(QLatin1Char('"'))
        && varCode.endsWith(QLatin1Char('"')))
        it = m_variables.constFind(keyOf(varCode.mid(1, varCode.size() - 2)));
    if (it == m_variables.constEnd())
        return nullptr;
    if (!remember)
        return it->get();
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

void ZANVariableTable::defineFunctionBody(const KoString& name, unsigned char resultType,
                                          const KOLVector<unsigned char>& paramTypes, ZANFunctionBody body)
{
    CZANDynamicCustomFunction::checkName(name);
    // A call must have a value to compute into.
    if (resultType == ZANDataTypes::Unknown)
        zanErrorFmt(getVUNi18nStr("Data type [%d] has not been registered"), int(resultType));
    m_functions.insert(keyOf(name), std::make_shared<const ZANHostFunctionDefinition>(
                                        ZANHostFunctionDefinition{trim(name), resultType, paramTypes, std::move(body)}));
}

bool ZANVariableTable::removeFunction(const KoString& name)
{
    return m_functions.remove(keyOf(name)) > 0;
}

void ZANVariableTable::onQueryFunction(const KoString& name, void*, IZANCustomFunction** function)
{
    auto it = m_functions.constFind(keyOf(name));
    if (it == m_functions.constEnd() || !function)
        return;
    auto* made = new CZANHostFunction(*it);
    *function = static_cast<IZANFunction*>(made);
    (*function)->AddRef();
    m_functionsHandedOut = true;
}

void ZANVariableTable::checkFunctionCalls(IZANParser* parser)
{
    // Binding keeps a host's function whatever its parameters; the table knows its own.
    struct Check : KoNoRefInterfaceObject, IZANVisitNodeEvent {
        KO_FORWARD_IUNKNOWN
        explicit Check(ZANVariableTable& t) : table(t) {}
        void onVisitNode(IZANNode* node, void*) override
        {
            KoComPtr<IZANFunctionNode> call = KoComPtr<IZANNode>(node).query<IZANFunctionNode>();
            KoComPtr<IZANFunction> function(call ? call->function() : nullptr, true);
            if (!dynamic_cast<CZANHostFunction*>(CZANCustomFunction::fromInterface(function)))
                return;
            KoComPtr<IZANNodeList> params(call->params(), true);
            if (function->matchParam(call->paramCount(), params) == dmtNoMatch)
                zanErrorFmt(getVUNi18nStr("Function [%s] parameter does not match"), function->name(),
                            table.offset(node));
        }
        ZANVariableTable& table;
    } check(*this);
    parser->visitNode(toPreOrder, &check, nullptr);
}

void ZANVariableTable::setExpression(IZANParser* parser, const KoString& text)
{
    if (!parser)
        zanObjectNotAssigned();
    m_positions.clear();
    m_nodeVariables.clear();
    m_functionsHandedOut = false;
    parser->setOnQueryVarValue(this);
    try {
        parser->setExpression(text, this, nullptr, nullptr, this, m_functions.isEmpty() ? nullptr : this);
    } catch (ZANDiagnosticException& e) {
        // The engine knows no variables: the names near an undefined one are the table's.
        if (e.kind == ZANDiagnosticKind::UndefinedVariable) {
            QStringList names = e.suggestions;
            for (const std::shared_ptr<ZANVariable>& variable : m_variables)
                names << variable->name;
            e.suggestions = zanNearestNames(e.name, names);
        }
        throw;
    }
    if (m_functionsHandedOut)
        checkFunctionCalls(parser);
}

ZANData ZANVariableTable::evaluate(const ZANParser& parser)
{
    try {
        parser.evaluate(ZANQueryVarDataTypeEvent(), nullptr, ZANNodeMapInfos());
    } catch (const KOLException& e) {
        // The exception says where: the node that raised, which the parser recorded.
        ZANException located(e.message, e.code);
        if (const auto* own = dynamic_cast<const ZANException*>(&e))
            located = *own;
        if (located.position < 0)
            located.position = zanErrorPosition(parser.get());
        throw located;
    }
    return parser.result();
}

namespace {

// What the reader of Data answers for the result-only evaluation of parser: the stored value
// of a plain value of the engine's class Data, else what read answers (its accessor). A
// parser of a host's own is evaluated as evaluate does. Out of the readers' frames, which take
// the commonest case without it.
template <class Data, class Read>
Q_NEVER_INLINE auto readResult(IZANParser* parser, Read read)
{
    CZANParser* own = zanOwnParser(parser);
    if (!own) {
        if (!parser)
            zanObjectNotAssigned();
        parser->evaluate(nullptr, nullptr, nullptr);
        const KoComPtr<IZANData> value(parser->result(), true);
        if (!value)
            zanObjectNotAssigned();
        return read(value.get());
    }
    CZANCustomData* value = own->evaluateResult();
    if (value && typeid(*value) == typeid(Data) && ZANPlanAccess::isPlain(*value))
        return ZANPlanAccess::stored(static_cast<Data&>(*value));
    if (!value)
        zanObjectNotAssigned();
    return read(static_cast<IZANData*>(value));
}

double readFloat(IZANData* value)
{
    return value->asFloat();
}

bool readBoolean(IZANData* value)
{
    return value->asBoolean();
}

KoString readString(IZANData* value)
{
    return value->asString();
}

} // namespace

double ZANVariableTable::evaluateFloat(IZANParser* parser)
{
    double number;
    if (CZANParser* own = zanOwnParser(parser); own && own->evaluateNumber(zrcFloat, number))
        return number;
    return readResult<CZANFloatData>(parser, &readFloat);
}

bool ZANVariableTable::evaluateBoolean(IZANParser* parser)
{
    double number;
    if (CZANParser* own = zanOwnParser(parser); own && own->evaluateNumber(zrcBoolean, number))
        return number != 0;
    return readResult<CZANBooleanData>(parser, &readBoolean);
}

KoString ZANVariableTable::evaluateString(IZANParser* parser)
{
    return readResult<CZANStringData>(parser, &readString);
}

void ZANVariableTable::onQueryVarDataType(IZANVarNode* node, unsigned char* dataType, void*)
{
    // An unknown name leaves 0: the engine reports the variable as not defined.
    if (const ZANVariable* variable = variableOf(node, true); variable && dataType)
        *dataType = variable->dataType;
}

void ZANVariableTable::onQueryVarValue(IZANVarNode* node, void*)
{
    const ZANVariable* variable = variableOf(node, false);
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
