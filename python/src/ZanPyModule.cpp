// The extension module zanengine._zanengine. zanengine/__init__.py is the package's face: it
// defines the Python classes (ZanError, DataType, Node, Function), hands them over with
// _set_classes and wraps compile, evaluate and function with their documentation.
#include "ZanPyErrors.h"
#include "ZanPyFunctions.h"
#include "ZanPyRule.h"
#include "ZanPyTable.h"
#include "ZanPyValues.h"

#include <zan/ZANErrorText.h>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <QHash>
#include <QVector>

namespace py = pybind11;
namespace T = ZANDataTypes;

namespace zanpy {

namespace {

py::object pyText(const QString& text)
{
    // fromQString gives a new reference or null with the Python error set; the reference is stolen
    // below, so it is not counted twice.
    PyObject* answer = fromQString(text);
    if (!answer)
        throw py::error_already_set();
    return py::reinterpret_steal<py::object>(answer);
}

QString qText(const py::handle& text)
{
    if (!PyUnicode_Check(text.ptr()))
        throw py::type_error("a str is expected");
    return toQString(text.ptr());
}

py::object dataTypeOrNone(unsigned char type)
{
    if (type == T::Unknown)
        return py::none();
    // Calls the enumeration with the id. One that it lacks raises, whereas dataTypeObject falls
    // back to the plain number.
    return py::reinterpret_borrow<py::object>(packageClasses().dataType)(int(type));
}

// Runs work, turning the engine's and the type table's errors into ZanError (the engine's at
// their position in text).
template <class Work>
auto guarded(const QString& text, Work&& work)
{
    try {
        return work();
    } catch (const KOLException& error) {
        // Without a parser, an error whose code is negative is reported with no position.
        setEngineError(error, text, nullptr);
    } catch (const ValueFault& fault) {
        setZanError(fault.detail, -1, text);
    }
    // Both handlers leave a Python exception pending, and this throw picks it up. Exceptions of
    // other types, such as py::error_already_set from work, pass through untouched.
    throw py::error_already_set();
}

// rule(name=value, ...), called by Python without a tuple or dict of arguments. The rule's
// object is the instance's only C++ value (the class is final, so its layout is the simple one).
PyObject* ruleVectorcall(PyObject* self, PyObject* const* args, size_t nargsf, PyObject* kwnames)
{
    auto* instance = reinterpret_cast<py::detail::instance*>(self);
    // The pointer is null for an instance made without a rule, as Rule.__new__(Rule) does, so it
    // is tested before the call.
    Rule* rule = instance->simple_layout ? static_cast<Rule*>(instance->simple_value_holder[0]) : nullptr;
    if (!rule) {
        PyErr_SetString(PyExc_TypeError, "the rule is not made: use zanengine.compile");
        return nullptr;
    }
    return rule->call(args, nargsf, kwnames);
}

// Rule instances carry the vectorcall entry after pybind11's own fields.
PyObject* allocateRule(PyTypeObject* type, Py_ssize_t items)
{
    PyObject* self = PyType_GenericAlloc(type, items);
    // CPython reads the entry from each object at tp_vectorcall_offset, so it has to be written
    // into every new instance. pybind11 makes instances through tp_alloc, which makes this the
    // place for it.
    if (self)
        *reinterpret_cast<vectorcallfunc*>(reinterpret_cast<char*>(self) + type->tp_vectorcall_offset) = ruleVectorcall;
    return self;
}

// pybind11 runs this before it readies the type, while the size and slots can still be changed.
void setUpRuleType(PyHeapTypeObject* heapType)
{
    PyTypeObject* type = &heapType->ht_type;
    // The old size becomes the offset, so it must be read before the size grows. With 48 bytes
    // before, the entry would lie at 48 and a 64-bit instance would take 56.
    type->tp_vectorcall_offset = type->tp_basicsize;
    type->tp_basicsize += Py_ssize_t(sizeof(vectorcallfunc));
    type->tp_flags |= Py_TPFLAGS_HAVE_VECTORCALL;
    // Needed beside the flag: calls that arrive with a tuple and a dict are passed on to the same
    // vectorcall entry.
    type->tp_call = PyVectorcall_Call;
    type->tp_alloc = allocateRule;
}

std::vector<RuleVariable> declarationsOf(const py::iterable& declarations)
{
    std::vector<RuleVariable> variables;
    // Maps the folded name to the spelling first used, so that after Price a second declaration as
    // price can name both in its message.
    QHash<QString, QString> seen;
    for (const py::handle& entry : declarations) {
        // The cast converts, so a list of two items is taken as a pair too.
        auto pair = entry.cast<py::tuple>();
        if (pair.size() != 2)
            throw py::type_error("a declaration is a pair (name, type)");
        RuleVariable variable;
        variable.name = qText(pair[0]).trimmed();
        if (variable.name.isEmpty())
            throw py::value_error("a variable's name is empty");
        const QString folded = variable.name.toCaseFolded();
        if (seen.contains(folded))
            throw py::type_error(QStringLiteral("the variable '%1' is declared twice (as '%2' too): names match "
                                                "ignoring letter case")
                                     .arg(variable.name, seen.value(folded))
                                     .toStdString());
        seen.insert(folded, variable.name);
        // None is accepted and leaves the type open until the first call tells it.
        if (!pair[1].is_none()) {
            const int type = pair[1].cast<int>();
            // The range is tested before narrowing, since 256 would otherwise wrap to 0 and be
            // judged as another type.
            if (type < 0 || type > 255 || !isDeclarableType(static_cast<unsigned char>(type)))
                throw py::value_error(QStringLiteral("the variable '%1' cannot be declared %2")
                                          .arg(variable.name, zanDataTypeName(static_cast<unsigned char>(type & 0xFF)))
                                          .toStdString());
            variable.type = static_cast<unsigned char>(type);
        }
        variables.push_back(variable);
    }
    return variables;
}

std::unique_ptr<Rule> compileRule(const py::str& text, const py::iterable& declarations)
{
    const QString source = qText(text);
    // Read before the text is compiled, so a bad declaration is reported ahead of a syntax error.
    std::vector<RuleVariable> variables = declarationsOf(declarations);
    return guarded(source, [&] { return std::make_unique<Rule>(source, std::move(variables)); });
}

// The declarations of a rule as compile takes them: (name, type id or None).
py::list declarationList(const Rule& rule)
{
    // Types go out as plain ints, not DataType members: this is the form declarationsOf reads back
    // after pickling.
    py::list answer;
    for (const RuleVariable& variable : rule.variables())
        answer.append(py::make_tuple(pyText(variable.name),
                                     variable.type ? py::object(py::int_(int(variable.type))) : py::none()));
    return answer;
}

// Gives the evaluator bound to the variables' types, or raises a ZanError naming the untyped ones.
// With x and y open, the message starts "tree() needs the types of every variable; x, y will be
// told".
Evaluator& primaryOf(Rule& rule, const char* what)
{
    if (Evaluator* evaluator = rule.primary())
        return *evaluator;
    QStringList pending;
    for (const RuleVariable& variable : rule.variables()) {
        if (!variable.type)
            pending << variable.name;
    }
    setZanError(QStringLiteral("%1 needs the types of every variable; %2 will be told by the first call, or "
                               "declare them")
                    .arg(QString::fromLatin1(what), pending.join(QStringLiteral(", "))),
                -1, rule.text());
    throw py::error_already_set();
}

std::unique_ptr<Rule> simplifiedRule(Rule& rule)
{
    // Called only for its error: a rule with open types has no bound tree to fold.
    primaryOf(rule, "simplify()");
    return guarded(rule.text(), [&] {
        // simplify() changes the parser's tree in place, so it works on a scratch evaluator and
        // the given rule keeps its tree.
        Evaluator scratch(rule.text(), rule.variables());
        scratch.parser()->simplify();
        std::vector<RuleVariable> variables;
        // Every variable is declared again, even one that folding has removed from the text. Only
        // name and type are carried over; the member between them starts out null.
        for (const RuleVariable& variable : rule.variables())
            variables.push_back({variable.name, nullptr, variable.type});
        // The folded tree is written out and compiled afresh, so the new rule's positions refer to
        // its own text and not to the old one.
        return std::make_unique<Rule>(scratch.parser()->expression(nullptr, nullptr), std::move(variables));
    });
}

// The bound tree as zanengine.Node objects, built children first from a post-order visit
// (no recursion, whatever the depth of the tree).
class TreeBuilder : public ZANEventAdapter<IZANVisitNodeEvent> {
public:
    TreeBuilder(IZANNodeMapInfos* positions, const QString& text) : m_positions(positions), m_indexes(text) {}

    void onVisitNode(IZANNode* node, void*) override
    {
        // After a failure the remaining visits do nothing, so no further Python call runs while an
        // exception is pending.
        if (m_failed)
            return;
        // In post-order a node's children are the last entries of the stack. For a + b * 2 it
        // holds a, then a and b, then a, b and 2; the product replaces the last two, and the sum
        // replaces both that are left. Constants and variables take none.
        int children = 0;
        QString kind;
        switch (node->nodeType()) {
        case ntConst:
            kind = QStringLiteral("const");
            break;
        case ntVar:
            kind = QStringLiteral("var");
            break;
        case ntLeftParamUnaryOperator:
            kind = QStringLiteral("postfix");
            children = 1;
            break;
        case ntRightParamUnaryOperator:
            kind = QStringLiteral("prefix");
            children = 1;
            break;
        case ntBinaryOperator:
            kind = QStringLiteral("binary");
            children = 2;
            break;
        case ntFunction:
            kind = QStringLiteral("function");
            children = KoComPtr<IZANNode>(node).query<IZANFunctionNode>()->paramCount();
            break;
        }
        // Keeps the unsigned subtractions below from wrapping if the stack holds fewer entries
        // than the node asks for.
        children = qMin(children, int(m_stack.size()));
        PyObject* list = PyTuple_New(children);
        if (!list) {
            m_failed = true;
            return;
        }
        // Takes the children oldest first, which keeps their order: with 3 entries and 2 children,
        // those at 1 and 2. release() gives up the reference, which the tuple steals.
        for (int i = 0; i < children; ++i)
            PyTuple_SET_ITEM(list, i, m_stack[m_stack.size() - size_t(children) + size_t(i)].release().ptr());
        // The entries removed are empty by now, so no reference is dropped.
        m_stack.resize(m_stack.size() - size_t(children));
        const int position = m_positions->offset(node);
        try {
            // Passed by position in the order of the Python class: kind, token, type, position,
            // children. A node without an offset gets None as its position.
            py::object made = py::reinterpret_borrow<py::object>(packageClasses().node)(
                pyText(kind), pyText(node->token()), dataTypeOrNone(node->dataType()),
                position >= 0 ? py::object(py::int_(m_indexes(position))) : py::none(),
                py::reinterpret_steal<py::object>(list));
            m_stack.push_back(std::move(made));
        } catch (py::error_already_set& error) {
            // Stored instead of thrown, so that no C++ exception has to cross the engine's visit;
            // ruleTree raises it afterwards.
            error.restore(); // pending until the visit is over
            m_failed = true;
        }
    }

    std::vector<py::object> m_stack;
    bool m_failed = false; // a Python error is pending

private:
    IZANNodeMapInfos* m_positions;
    PythonIndexes m_indexes;
};

py::object ruleTree(Rule& rule)
{
    Evaluator& evaluator = primaryOf(rule, "tree()");
    TreeBuilder builder(&evaluator.table(), rule.text());
    guarded(rule.text(), [&] {
        evaluator.parser()->visitNode(toPostOrder, &builder, nullptr);
        return 0;
    });
    // The visit returns normally even when a node could not be made, so the flag has to be asked.
    if (builder.m_failed)
        throw py::error_already_set();
    // The root is visited last and is the entry left on top.
    return builder.m_stack.empty() ? py::none() : builder.m_stack.back();
}

py::str ruleRepr(const Rule& rule)
{
    QStringList parts;
    // Python's own repr quotes and escapes the text, so a rule with an open x reads Rule('x + 1',
    // x=?).
    parts << toQString(py::repr(pyText(rule.text())).ptr());
    for (const RuleVariable& variable : rule.variables())
        parts << variable.name + QLatin1Char('=') + (variable.type ? zanDataTypeName(variable.type) : QStringLiteral("?"));
    return pyText(QStringLiteral("Rule(%1)").arg(parts.join(QStringLiteral(", "))));
}

py::list typeNames()
{
    // Spelled out by hand, so a type added to ZANDataTypes is reported here only once its id is
    // added too.
    static const unsigned char ids[] = {T::Unknown,     T::Null,      T::NullList,     T::Integer,   T::Float,
                                        T::String,      T::Boolean,   T::DateTime,     T::Interface, T::Int64,
                                        T::Blob,        T::GUID,      T::UInt64,       T::IntegerList, T::FloatList,
                                        T::StringList,  T::BooleanList, T::DateTimeList, T::InterfaceList,
                                        T::Int64List,   T::GUIDList,  T::UInt64List};
    py::list answer;
    for (unsigned char id : ids)
        answer.append(py::make_tuple(pyText(zanDataTypeName(id)), int(id)));
    return answer;
}

void setClasses(py::object zanError, py::object node, py::object function, py::object dataType)
{
    PackageClasses& classes = packageClasses();
    // release() gives the reference up without dropping it, so the raw pointers keep the classes
    // alive after the arguments are gone.
    classes.zanError = zanError.release().ptr();
    classes.node = node.release().ptr();
    classes.function = function.release().ptr();
    classes.dataType = dataType.release().ptr();
}

void defineFunctionFromPython(const py::str& name, int result, const std::vector<int>& params, bool repeat,
                              const py::function& callable, const py::object& description)
{
    const QString functionName = qText(name);
    std::vector<unsigned char> ids;
    for (int type : params) {
        // Only the range is checked here, to keep the cast from wrapping; defineFunction decides
        // whether the type has a Python form.
        if (type < 0 || type > 255)
            throw py::value_error("a data type id is from 0 to 255");
        ids.push_back(static_cast<unsigned char>(type));
    }
    if (result < 0 || result > 255)
        throw py::value_error("a data type id is from 0 to 255");
    const QString text = description.is_none() ? QString() : qText(description);
    guarded(QString(), [&] {
        // The pointer is borrowed for the call; PythonFunction takes a reference of its own.
        defineFunction(functionName, static_cast<unsigned char>(result), ids, repeat, callable.ptr(), text);
        return 0;
    });
}

} // namespace

} // namespace zanpy

PYBIND11_MODULE(_zanengine, m)
{
    using namespace zanpy;
    m.doc() = "The engine behind the zanengine package (import zanengine instead).";
    try {
        // Comes first, so a failure ends the import as an ImportError before anything is added to
        // the module.
        initValues();
    } catch (const ValueFault& fault) {
        throw py::import_error(fault.detail.toStdString());
    }

    defineTables(m);
    m.def("_set_classes", &setClasses, "Hands the package's Python classes to the extension.");
    m.def("type_names", &typeNames, "The data types as (name, id) pairs.");
    m.def("caret_lines", [](const py::str& text, int position) {
        const QString source = qText(text);
        // position is a Python index and the engine counts UTF-16 units: in "a😀b" position 2
        // becomes 3.
        return pyText(zanCaretLines(source, utf16Index(source, position)));
    }, py::arg("text"), py::arg("position"),
        "The line of text that holds position and a caret under it, placed by display width.");

    // No constructor is bound, so calling Rule() from Python fails. Being final keeps subclasses
    // out, and with them the other instance layout that ruleVectorcall could not read.
    py::class_<Rule>(m, "Rule", py::is_final(), py::custom_type_setup(&setUpRuleType),
                     R"doc(A compiled rule: an expression bound to its variables' types.

Call it with a value for every variable, by keyword: ``rule(price=12.5, rate=0.2)``.
None gives a variable a null value. Make rules with zanengine.compile; they pickle as their
text and declarations.)doc")
        .def_property_readonly("text", [](const Rule& rule) { return pyText(rule.text()); },
                               "The expression's text as given.")
        .def_property_readonly("result_type", [](const Rule& rule) { return dataTypeOrNone(rule.resultType()); },
                               "The DataType of the result; None until every variable's type is known.")
        .def_property_readonly("variables", [](const Rule& rule) {
            py::dict answer;
            for (const RuleVariable& variable : rule.variables())
                answer[pyText(variable.name)] = dataTypeOrNone(variable.type);
            return answer;
        }, "The variables and their DataType (None for one whose type the first call will tell), declared ones first.")
        .def("simplify", &simplifiedRule,
             "A new rule with the constant parts of this one folded (its text is the folded tree written back).")
        .def("tree", &ruleTree, "The bound syntax tree as a zanengine.Node.")
        .def("_batch", [](Rule& rule, const std::vector<int>& types) {
            std::vector<unsigned char> ids;
            for (int type : types) {
                if (type < 0 || type > 255)
                    throw py::value_error("a data type id is from 0 to 255");
                ids.push_back(static_cast<unsigned char>(type));
            }
            // An error of the engine is placed in the rule's text, as when the rule was compiled.
            return guarded(rule.text(), [&] { return rule.batchFor(ids); });
        }, py::arg("types"), "The rule compiled for columns of these types (one a variable, in the order of variables).")
        .def("__repr__", &ruleRepr)
        .def("__reduce__", [](const Rule& rule) {
            // Looked up when a rule is pickled, not when this module loads, because zanengine is
            // itself still being imported then.
            return py::make_tuple(py::module_::import("zanengine").attr("_restore_rule"),
                                  py::make_tuple(pyText(rule.text()), declarationList(rule)));
        });

    m.def("compile", &compileRule, py::arg("text"), py::arg("declarations"),
          "compile(text, declarations): a Rule; declarations are (name, type id or None) pairs.");
    m.def("define_function", &defineFunctionFromPython, py::arg("name"), py::arg("result"), py::arg("params"),
          py::arg("repeat"), py::arg("callable"), py::arg("description"),
          "Registers a Python callable as a function of the engine.");
    m.def("functions", [] {
        PyObject* list = registeredFunctions();
        if (!list)
            throw py::error_already_set();
        // registeredFunctions gives a new reference, which the list object takes over.
        return py::reinterpret_steal<py::list>(list);
    }, "Every registered operator and function overload as zanengine.Function.");

    // Python functions held by the engine are let go before the interpreter ends.
    py::module_::import("atexit").attr("register")(py::cpp_function(&releaseFunctions));
}
