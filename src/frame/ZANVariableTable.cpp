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
    // The common name, trimmed already and of ASCII characters none of them upper-case, is its
    // own key: no copy.
    const QChar* const data = name.constData();
    const int size = name.size();
    bool plain = size > 0 && data[0].unicode() > 32 && data[size - 1].unicode() > 32;
    for (int i = 0; plain && i < size; ++i) {
        const char16_t c = data[i].unicode();
        plain = c < 128 && !(c >= u'A' && c <= u'Z');
    }
    return plain ? name : trim(name).toCaseFolded();
}

// A change to a table's variables, counted for the compiled evaluations that may read the
// table's storage. Only a compiled evaluation reads the storage without asking, and only after
// asking the table for it (zanPlanVariablesIID, which sets shown): one counted change a binding
// would move the count that every compiled evaluation of the process checks.
void countChange(uint64_t& generation, const std::atomic<bool>& shown)
{
    ++generation;
    if (shown.load(std::memory_order_relaxed))
        zanNoteVariablesChange();
}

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
ZANVariableTable::ZANVariableTable() : m_planView(std::make_unique<ZANVariableTablePlanView>(*this))
{
    // Room for a few variables and the nodes of a short expression at once, rather than
    // growing step by step as a table made for one expression is filled.
    m_variables.reserve(8);
    m_positions.reserve(16);
    // What a compiled evaluation read of a table that stood at this address before is gone.
    zanNoteVariablesChange();
}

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
    // The table keeps no reference to the nodes it is given, but only a derived class would
    // not (it may keep them in add).
    if (iid == zanNodeMapKeepsNoNodesIID && typeid(*this) == typeid(ZANVariableTable))
        return koSOk;
    // A compiled evaluation reads the storage directly only where the value callback is the
    // table's own, not a derived class's.
    if (iid == zanPlanVariablesIID && out && typeid(*this) == typeid(ZANVariableTable)) {
        if (!m_storageShown.load(std::memory_order_relaxed))
            m_storageShown.store(true, std::memory_order_relaxed);
        *out = static_cast<ZANPlanVariables*>(m_planView.get());
        return koSOk;
    }
    return KoNoRefInterfaceObject::_QueryInterface(iid, out);
}

void ZANVariableTable::store(const ZANVariable& variable)
{
    countChange(m_generation, m_storageShown);
    m_variables[keyOf(variable.name)] = variable;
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
    if (it->source != ZANVariableSource::Value)
        zanErrorFmt(getVUNi18nStr("Variable [%s] is bound to the host"), it->name);
    it->value = value;
}

void ZANVariableTable::bindStorage(const KoString& name, unsigned char dataType, ZANVariableSource source,
                                   void* storage)
{
    ZANVariable variable;
    variable.name = trim(name);
    variable.dataType = dataType;
    // Without storage there is nothing to read from, so the variable becomes a plain one that
    // setValue accepts.
    variable.source = storage ? source : ZANVariableSource::Value;
    variable.storage = storage;
    store(variable);
}

bool ZANVariableTable::remove(const KoString& name)
{
    countChange(m_generation, m_storageShown);
    return m_variables.remove(keyOf(name)) > 0;
}

void ZANVariableTable::removeAll()
{
    countChange(m_generation, m_storageShown);
    m_variables.clear();
}

const ZANVariable* ZANVariableTable::find(const KoString& name) const
{
    auto it = m_variables.constFind(keyOf(name));
    return it == m_variables.constEnd() ? nullptr : &*it;
}

const ZANVariable* ZANVariableTable::variableOf(IZANVarNode* node, bool) const
{
    if (!node)
        return nullptr;
    // The engine's own node lends its name; another is asked for a copy.
    KoString copied;
    const KoString* varCode = &copied;
    if (typeid(*node) == typeid(CZANVarNode))
        varCode = &static_cast<CZANVarNode*>(node)->varCodeRef();
    else
        copied = node->varCode();
    auto it = m_variables.constFind(keyOf(*varCode));
    // A name in quotation marks that is no date-time reaches the variable of that name: the
    // way to a variable that a function without parameters hides ("count").
    if (it == m_variables.constEnd() && varCode->size() > 2 && varCode->startsWith(QLatin1Char('"'))
        && varCode->endsWith(QLatin1Char('"')))
        it = m_variables.constFind(keyOf(varCode->mid(1, varCode->size() - 2)));
    return it == m_variables.constEnd() ? nullptr : &*it;
}

int32_t ZANVariableTable::count() const
{
    return m_variables.size();
}

QList<ZANVariable> ZANVariableTable::variables() const
{
    QList<ZANVariable> answer;
    for (const ZANVariable& variable : m_variables)
        answer.append(variable);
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
    clear();
    m_functionsHandedOut = false;
    parser->setOnQueryVarValue(this);
    try {
        parser->setExpression(text, this, nullptr, nullptr, this, m_functions.isEmpty() ? nullptr : this);
    } catch (ZANDiagnosticException& e) {
        // The engine knows no variables: the names near an undefined one are the table's.
        if (e.kind == ZANDiagnosticKind::UndefinedVariable) {
            QStringList names = e.suggestions;
            for (const ZANVariable& variable : m_variables)
                names << variable.name;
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
    // Looked up only for errors: kept in the order reported, sorted when first asked.
    m_positions.emplace_back(node, position);
}

void ZANVariableTable::clear()
{
    m_positions.clear();
    m_positionsSorted = 0;
}

int32_t ZANVariableTable::offset(IZANNode* node)
{
    using Entry = std::pair<IZANNode*, int32_t>;
    const auto byNode = [](const Entry& a, const Entry& b) { return a.first < b.first; };
    if (m_positionsSorted != m_positions.size()) {
        // The last report of a node stands, as a later add replaces an earlier one.
        std::stable_sort(m_positions.begin(), m_positions.end(), byNode);
        size_t kept = 0;
        for (const Entry& entry : m_positions) {
            if (kept > 0 && m_positions[kept - 1].first == entry.first)
                m_positions[kept - 1] = entry;
            else
                m_positions[kept++] = entry;
        }
        m_positions.resize(kept);
        m_positionsSorted = kept;
    }
    const auto it = std::lower_bound(m_positions.begin(), m_positions.end(), Entry{node, 0}, byNode);
    return it != m_positions.end() && it->first == node ? it->second : -1;
}
