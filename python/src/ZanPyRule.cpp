/*
 * Runs an expression as a Python callable: keyword arguments are matched to variables, converted
 * to their types, evaluated by the engine and turned back into a Python object. Construction
 * collects the variables the text names and binds the text at once if every type is known;
 * otherwise the first call infers the missing types from its values. A call then leases an
 * evaluator, sets every variable, evaluates and converts the result before the lease ends. The
 * evaluators, inferred types and cached batches are state shared between calls, and rely on the
 * caller holding the GIL. Column evaluation takes a separate path, which depends on the variable
 * list but not on the inferred types.
 */
#include "ZanPyRule.h"

#include "ZanPyErrors.h"
#include "ZanPyValues.h"

#include <QSet>

namespace T = ZANDataTypes;

namespace zanpy {

// Evaluator

Evaluator::Evaluator(const QString& text, const std::vector<RuleVariable>& variables)
    : m_parser(zanLibraryEngine().createParser()),
      m_slots(new Slot[variables.size()]),
      m_count(variables.size())
{
    // The slot array is allocated once at its final size, because bind hands the table pointers
    // into it; a container that reallocated would leave those pointers dangling.
    for (size_t i = 0; i < m_count; ++i) {
        Slot& slot = m_slots[i];
        slot.name = variables[i].name;
        slot.type = variables[i].type;
        switch (slot.type) {
        case T::Float:
        case T::DateTime:
            slot.storage = Storage::Double;
            break;
        case T::Integer:
            slot.storage = Storage::Int32;
            break;
        case T::Int64:
            slot.storage = Storage::Int64;
            break;
        case T::Boolean:
            slot.storage = Storage::Boolean;
            break;
        case T::String:
            slot.storage = Storage::Utf8;
            break;
        default:
            slot.storage = Storage::Value;
            break;
        }
        // Types without native storage, such as GUID, are only declared here, and set passes their
        // values through the table as variants.
        if (slot.storage == Storage::Value)
            m_table.define(slot.name, slot.type);
        else
            bind(slot);
    }
    // Parsing comes last, once the table holds every variable with its type.
    m_table.setExpression(m_parser, text);
}

// Registers the address of the slot member that matches its storage, so later values reach the
// engine by a plain write to that member. It serves both construction and the return from null in
// set.
void Evaluator::bind(Slot& slot)
{
    switch (slot.storage) {
    case Storage::Double:
        m_table.bindStorage(slot.name, slot.type, ZANVariableSource::Double, &slot.number);
        break;
    case Storage::Int32:
        m_table.bindStorage(slot.name, slot.type, ZANVariableSource::Int32, &slot.integer32);
        break;
    case Storage::Int64:
        m_table.bindStorage(slot.name, slot.type, ZANVariableSource::Int64, &slot.integer);
        break;
    case Storage::Boolean:
        m_table.bindStorage(slot.name, slot.type, ZANVariableSource::Boolean, &slot.boolean);
        break;
    case Storage::Utf8:
        m_table.bindStorage(slot.name, slot.type, ZANVariableSource::Utf8, &slot.text);
        break;
    case Storage::Value:
        return;
    }
    slot.bound = true;
}

void Evaluator::set(size_t index, PyObject* value)
{
    Slot& slot = m_slots[index];
    if (value == Py_None) {
        // Storage has no null: the variable becomes a null value of the table until the next
        // value binds it again (which makes the evaluation look its variables up again).
        if (slot.storage == Storage::Value)
            m_table.setValue(slot.name, KoVariant());
        else if (slot.bound) {
            // Redefining the name replaces the binding to the slot's storage; otherwise the
            // evaluation would still read the last number or text written there.
            m_table.define(slot.name, slot.type);
            slot.bound = false;
        }
        return;
    }
    switch (slot.storage) {
    case Storage::Double:
        // Both types share the double member, so the slot's type, not its storage, picks the
        // conversion.
        slot.number = slot.type == T::DateTime ? toDateTime(value) : toFloat(value);
        break;
    case Storage::Int32:
        slot.integer32 = int32_t(toInteger(value, slot.type));
        break;
    case Storage::Int64:
        slot.integer = toInteger(value, slot.type);
        break;
    case Storage::Boolean:
        slot.boolean = toBoolean(value);
        break;
    case Storage::Utf8:
        toUtf8(value, slot.text);
        break;
    case Storage::Value:
        m_table.setValue(slot.name, toVariant(value, slot.type));
        return;
    }
    // Binding follows the conversion, so a value that throws leaves a variable that was null still
    // null, and one that was bound still bound.
    if (!slot.bound)
        bind(slot);
}

IZANData* Evaluator::evaluate()
{
    IZANParser* parser = m_parser.get();
    parser->evaluate(nullptr, nullptr, nullptr);
    IZANData* result = parser->result();
    if (result)
        result->Release(); // the tree's root holds it as long as the parser keeps the tree
    return result;
}

// Rule

namespace {

// The variables of a tree, in the order the text names them first, each once (names match
// ignoring letter case).
class VariableCollector : public ZANEventAdapter<IZANVisitNodeEvent> {
public:
    void onVisitNode(IZANNode* node, void*) override
    {
        if (node->nodeType() != ntVar)
            return;
        const QString name = KoComPtr<IZANNode>(node).query<IZANVarNode>()->varCode().trimmed();
        // The folded form is only used for comparison, and the first spelling is the one kept: a
        // text naming Price and then PRICE yields the single name Price.
        if (!name.isEmpty() && !m_seen.contains(name.toCaseFolded())) {
            m_seen.insert(name.toCaseFolded());
            names.append(name);
        }
    }
    QStringList names;

private:
    QSet<QString> m_seen;
};

// Uses a throwaway parser without variable types, since the names must be known before a table can
// be filled for the real parse.
QStringList textVariables(const QString& text)
{
    ZANParser parser = zanLibraryEngine().createParser();
    parser.setExpression(text, ZANQueryVarDataTypeEvent(), ZANQueryConstValueEvent(), nullptr, ZANNodeMapInfos(),
                         ZANQueryFunctionEvent());
    VariableCollector collector;
    parser.visitNode(toPreOrder, ZANVisitNodeEvent(&collector), nullptr);
    return collector.names;
}

PyObject* internedName(const QString& name)
{
    PyObject* key = fromQString(name);
    if (!key)
        throw std::bad_alloc();
    // Interning may replace key with an equal str that already exists, so the pointer must be
    // returned after this step. Sharing that object is what lets indexOf match most keywords by
    // address.
    PyUnicode_InternInPlace(&key);
    return key;
}

} // namespace

// Takes an evaluator for one call and gives it back: the primary one when it is free, else a
// spare (made when there is none).
class Rule::Lease {
public:
    explicit Lease(Rule& rule) : m_rule(rule)
    {
        if (!rule.m_primaryBusy) {
            rule.m_primaryBusy = true;
            m_evaluator = rule.m_primary.get();
            return;
        }
        if (!rule.m_spares.empty()) {
            m_spare = std::move(rule.m_spares.back());
            rule.m_spares.pop_back();
        } else {
            // The spare is built from the rule's current types, so a lease may only be taken once
            // they are all known.
            m_spare = std::make_unique<Evaluator>(rule.m_text, rule.m_variables);
        }
        m_evaluator = m_spare.get();
    }
    ~Lease()
    {
        // An empty m_spare means the primary evaluator was leased. The destructor also runs when a
        // call throws, so a failed call does not leave the primary marked busy.
        if (!m_spare) {
            m_rule.m_primaryBusy = false;
            return;
        }
        try {
            m_rule.m_spares.push_back(std::move(m_spare));
        } catch (...) {
            // Without room to keep it the spare goes; the next busy call makes another.
        }
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;

    Evaluator* operator->() const { return m_evaluator; }

private:
    Rule& m_rule;
    Evaluator* m_evaluator = nullptr;
    std::unique_ptr<Evaluator> m_spare;
};

Rule::Rule(const QString& text, std::vector<RuleVariable> declared) : m_text(text), m_variables(std::move(declared))
{
    QSet<QString> names;
    for (const RuleVariable& variable : m_variables)
        names.insert(variable.name.toCaseFolded());
    if (text.trimmed().isEmpty())
        zanError(QStringLiteral("The expression is empty"));
    // Undeclared variables are appended after the declared ones, which keep their positions: with
    // b declared and a text naming a and then B, the list is b, a.
    for (const QString& name : textVariables(text)) {
        if (names.contains(name.toCaseFolded()))
            continue;
        names.insert(name.toCaseFolded());
        m_variables.push_back({name, internedName(name), T::Unknown});
    }
    for (RuleVariable& variable : m_variables) {
        if (!variable.key)
            variable.key = internedName(variable.name);
    }
    // A text without variables also counts as known, so a constant expression is bound here.
    bool known = true;
    for (const RuleVariable& variable : m_variables)
        known = known && variable.type != T::Unknown;
    if (known) {
        m_primary = std::make_unique<Evaluator>(m_text, m_variables);
        m_resultType = m_primary->parser()->resultDataType();
    }
}

Rule::~Rule()
{
    for (RuleVariable& variable : m_variables)
        Py_CLEAR(variable.key);
}

// Goes from the cheapest test to the dearest: the expected position, the same object anywhere,
// equal text, then trimmed and case-folded text. With variables a, b, c and the call rule(b=1,
// a=2), b is expected at 0, fails there and is found at 1 by the address scan.
int Rule::indexOf(PyObject* key, size_t expected) const
{
    const size_t count = m_variables.size();
    if (expected < count && m_variables[expected].key == key)
        return int(expected);
    for (size_t i = 0; i < count; ++i) {
        if (m_variables[i].key == key)
            return int(i);
    }
    // The same name in another str object, then in other letter case (as the language does).
    for (size_t i = 0; i < count; ++i) {
        if (PyUnicode_Compare(key, m_variables[i].key) == 0)
            return int(i);
    }
    const QString folded = toQString(key).trimmed().toCaseFolded();
    for (size_t i = 0; i < count; ++i) {
        if (m_variables[i].name.toCaseFolded() == folded)
            return int(i);
    }
    return -1;
}

// The values of the first successful call settle the types for the life of the rule; later calls
// convert to them.
void Rule::inferTypes(const std::vector<PyObject*>& values)
{
    // Work is done on a copy so that a failed inference or parse leaves the rule untouched and the
    // next call can try again. The copied key pointers carry no reference of their own, which is
    // why only the types are copied back.
    std::vector<RuleVariable> typed = m_variables;
    for (size_t i = 0; i < typed.size(); ++i) {
        if (typed[i].type != T::Unknown)
            continue;
        typed[i].type = inferType(values[i]);
        if (typed[i].type == T::Unknown)
            throw ValueFault{QStringLiteral("Variable [%1]: its type cannot be told from %2; declare it "
                                            "(compile(text, %1=zanengine.Float), say)")
                                 .arg(typed[i].name, values[i] == Py_None ? QStringLiteral("None")
                                                                          : QString::fromUtf8(Py_TYPE(values[i])->tp_name))};
    }
    auto evaluator = std::make_unique<Evaluator>(m_text, typed);
    if (m_primary)
        return; // another call gave the types meanwhile (the GIL was let go while inferring)
    for (size_t i = 0; i < typed.size(); ++i)
        m_variables[i].type = typed[i].type;
    m_resultType = evaluator->parser()->resultDataType();
    m_primary = std::move(evaluator);
}

ZANBatch Rule::batchFor(const std::vector<unsigned char>& types)
{
    // A linear search comes before the size check, since only lists of the right size are ever
    // stored.
    for (const auto& made : m_batches) {
        if (made.first == types)
            return made.second;
    }
    if (types.size() != m_variables.size())
        zanError(QStringLiteral("The rule has %1 variables, not %2").arg(m_variables.size()).arg(types.size()));
    QVector<QPair<KoString, unsigned char>> variables;
    for (size_t i = 0; i < types.size(); ++i)
        variables.append({m_variables[i].name, types[i]});
    // The types come from the argument, so this works even while the rule's own types are unknown.
    ZANBatch batch(zanLibraryEngine().get(), m_text, variables);
    m_batches.emplace_back(types, batch);
    return batch;
}

PyObject* Rule::call(PyObject* const* args, size_t nargsf, PyObject* kwnames)
{
    if (PyVectorcall_NARGS(nargsf) > 0) {
        PyErr_SetString(PyExc_TypeError, "a rule takes the values of its variables by keyword: rule(name=value, ...)");
        return nullptr;
    }
    const size_t count = m_variables.size();
    constexpr size_t inlineCount = 16;
    PyObject* inlineValues[inlineCount] = {};
    std::vector<PyObject*> manyValues;
    PyObject** values = inlineValues;
    // Up to 16 variables use the stack array; a rule with 17 moves to the vector.
    if (count > inlineCount) {
        manyValues.assign(count, nullptr);
        values = manyValues.data();
    }
    const Py_ssize_t given = kwnames ? PyTuple_GET_SIZE(kwnames) : 0;
    for (Py_ssize_t k = 0; k < given; ++k) {
        PyObject* key = PyTuple_GET_ITEM(kwnames, k);
        const int index = indexOf(key, size_t(k));
        if (index < 0) {
            PyErr_Format(PyExc_TypeError, "the rule has no variable '%U' (it has %U)", key,
                         fromQString([this] {
                             QStringList names;
                             for (const RuleVariable& variable : m_variables)
                                 names << variable.name;
                             return names.isEmpty() ? QStringLiteral("none") : names.join(QStringLiteral(", "));
                         }()));
            return nullptr;
        }
        // Different spellings can reach the same index, as in rule(a=1, A=2), so Python's own
        // check for repeated keywords is not enough.
        if (values[index]) {
            PyErr_Format(PyExc_TypeError, "the variable '%U' is given more than once", m_variables[size_t(index)].key);
            return nullptr;
        }
        // With positional arguments refused above, args[k] is the value of keyword k. The
        // references are borrowed from the caller.
        values[index] = args[k];
    }
    // Every variable must be given; a null has to be passed explicitly as None.
    for (size_t i = 0; i < count; ++i) {
        if (!values[i]) {
            PyErr_Format(PyExc_TypeError, "no value is given for the variable '%U'", m_variables[i].key);
            return nullptr;
        }
    }

    IZANParser* parser = nullptr; // the parser of the evaluation, for an error's position
    try {
        if (!m_primary)
            inferTypes(std::vector<PyObject*>(values, values + count));
        Lease evaluator(*this);
        parser = evaluator->parser();
        // Setting all variables on each call ensures that nothing remains from the evaluator's
        // previous use.
        for (size_t i = 0; i < count; ++i) {
            try {
                evaluator->set(i, values[i]);
            } catch (const ValueFault& fault) {
                throw ValueFault{QStringLiteral("Variable [%1]: %2").arg(m_variables[i].name, fault.detail)};
            }
        }
        IZANData* result = evaluator->evaluate();
        PyObject* answer = nullptr;
        if (result) {
            try {
                // The parser owns the result, so it is converted while the lease still keeps other
                // calls away from that parser.
                answer = toPython(result, m_resultType);
            } catch (const ValueFault& fault) {
                throw ValueFault{QStringLiteral("The result: %1").arg(fault.detail)};
            }
        } else {
            answer = Py_NewRef(Py_None);
        }
        dropHostError();
        return answer;
    } catch (const KOLException& error) {
        setEngineError(error, m_text, parser);
    } catch (const ValueFault& fault) {
        dropHostError();
        setZanError(fault.detail, -1, m_text);
    } catch (const std::bad_alloc&) {
        dropHostError();
        PyErr_NoMemory();
    }
    // Reached only from the handlers, each of which reports the failure as a Python exception.
    return nullptr;
}

} // namespace zanpy
