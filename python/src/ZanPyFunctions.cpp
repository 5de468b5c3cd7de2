/*
 * Wraps Python callables as functions of the engine, registers them with its function center and
 * lists what the center holds. defineFunction has the engine make a declaration, puts a
 * PythonFunction around it and records it in definedFunctions, where a later definition or
 * releaseFunctions finds it. A call from an expression takes the GIL, converts the arguments, runs
 * the callable and stores its answer; an exception goes to keepHostError, whose message becomes
 * the engine's error. Trees may hold a function after its callable was released, so calls must
 * expect a null callable.
 */
#include "ZanPyFunctions.h"

#include "ZanPyErrors.h"
#include "ZanPyValues.h"

#include <zan/ZANClient.h>
#include <zan/ZANFunctionBase.h>
#include <zan/ZANNodeList.h>

namespace T = ZANDataTypes;

namespace zanpy {

namespace {

// Whether Python still runs: a function object may outlive the interpreter, or be called while
// it ends.
bool pythonRuns()
{
#if PY_VERSION_HEX >= 0x030D0000
    return Py_IsInitialized() && !Py_IsFinalizing();
#else
    return Py_IsInitialized() && !_Py_IsFinalizing();
#endif
}

// The GIL for the life of the object, from whichever thread the engine calls on.
class GilHold {
public:
    // PyGILState_Ensure also works on a thread that already holds the GIL, as long as nested holds
    // end in reverse order, which scopes see to.
    GilHold() : m_state(PyGILState_Ensure()) {}
    ~GilHold() { PyGILState_Release(m_state); }
    // A copy would release the same state twice.
    GilHold(const GilHold&) = delete;
    GilHold& operator=(const GilHold&) = delete;

private:
    PyGILState_STATE m_state;
};

// One owned reference, dropped at the end of the scope (with the GIL held).
struct PyRef {
    PyObject* object = nullptr;
    ~PyRef() { Py_XDECREF(object); }
};

// A function whose body is a Python callable. Its declaration, a dynamic custom function of
// the engine, checks the name and types when it is made and does the matching, so calls bind
// exactly as calls of a declared function do.
class PythonFunction : public CZANCustomFunction {
public:
    PythonFunction(KoComPtr<IZANFunction> declaration, std::vector<unsigned char> params, PyObject* callable,
                   const QString& description)
        : m_declaration(std::move(declaration)),
          m_name(m_declaration->name()),
          m_result(m_declaration->resultDataType()),
          m_params(std::move(params)),
          m_description(description),
          m_callable(Py_NewRef(callable))
    {
    }

    ~PythonFunction() override
    {
        // The last tree holding the function may go on any thread, or after Python has ended
        // (then the callable is left as it is).
        if (m_callable && pythonRuns()) {
            GilHold gil;
            Py_CLEAR(m_callable);
        }
    }

    // With the GIL.
    void releaseCallable() { Py_CLEAR(m_callable); }

    KoString name() override { return m_name; }
    KoString catalog() override { return m_declaration->catalog(); }
    KoString description() override { return m_description; }
    KoString paramProposal() override { return m_declaration->paramProposal(); }
    unsigned char resultDataType() override { return m_result; }
    // A Python function may read what changes between calls: simplification never folds it.
    bool isAbstract() override { return true; }

    ZANDataMatchType matchParamObj(int32_t count, CZANNodeList* params) override
    {
        return m_declaration->matchParam(count, params);
    }

    void executeExcludeParamsObj(int32_t count, CZANNodeList* params, CZANCustomData* result) override
    {
        // Has to come before GilHold, because the GIL cannot be taken once the interpreter has
        // ended.
        if (!pythonRuns())
            zanError(QStringLiteral("Function [%1] cannot be called: Python has ended").arg(m_name));
        GilHold gil;
        // Looked at only under the GIL, since releaseFunctions may have cleared the callable while
        // this thread waited for it.
        if (!m_callable)
            zanError(QStringLiteral("Function [%1] cannot be called: Python has ended").arg(m_name));
        // Declared after gil, so it is destroyed first and its reference is dropped while the GIL
        // is still held, however the function is left.
        PyRef args{PyTuple_New(count)};
        if (!args.object)
            zanError(keepHostError(m_name));
        for (int32_t i = 0; i < count; ++i) {
            KoComPtr<IZANData> value(params->itemObjs(i)->data(), true);
            // A repeating list wraps around: with two declared types, the third argument (i = 2)
            // takes the first type again. Without a declared type the value's own decides, and the
            // test for empty also avoids a division by zero.
            const unsigned char declared = m_params.empty() ? T::Unknown : m_params[size_t(i) % m_params.size()];
            PyObject* item = nullptr;
            try {
                item = toPython(value.get(), declared ? declared : value->dataType());
            } catch (const ValueFault& fault) {
                // Becomes an error of the engine like a raising callable's, but no exception is
                // kept, so the ZanError has no cause. Parameters are counted from 1.
                zanError(QStringLiteral("Function [%1] parameter %2: %3").arg(m_name).arg(i + 1).arg(fault.detail));
            }
            if (!item)
                zanError(keepHostError(m_name));
            // The tuple steals item, so it is not dropped here. When a later argument fails, the
            // slots still null do no harm as the tuple is freed.
            PyTuple_SET_ITEM(args.object, i, item);
        }
        PyRef answer{PyObject_Call(m_callable, args.object, nullptr)};
        if (!answer.object)
            zanError(keepHostError(m_name));
        try {
            store(result, answer.object, m_result);
        } catch (const ValueFault& fault) {
            zanError(QStringLiteral("Function [%1] result: %2").arg(m_name, fault.detail));
        }
    }

private:
    // Must stay ahead of m_name and m_result: members are initialized in this order, and those two
    // are read from it.
    KoComPtr<IZANFunction> m_declaration;
    QString m_name;
    unsigned char m_result;
    std::vector<unsigned char> m_params;
    QString m_description;
    PyObject* m_callable; // owned
};

// The Python functions registered, guarded by the GIL.
struct Defined {
    QString key; // the name, trimmed and case-folded
    std::vector<unsigned char> params;
    bool repeat;
    KoComPtr<PythonFunction> function;
};
std::vector<Defined>& definedFunctions()
{
    static std::vector<Defined> defined;
    return defined;
}

// The interface the function center files a function under.
IZANCustomFunction* asRegistered(PythonFunction* function)
{
    // Registering and unregistering both go through here, so the center is given the same pointer
    // each time.
    return static_cast<CZANFunctionBase*>(function);
}

QString kindWord(ZANFuncType type)
{
    switch (type) {
    // The operand stands on the left, so the operator is written after it.
    case ftLeftParamUnaryOperator:
        return QStringLiteral("postfix");
    case ftRightParamUnaryOperator:
        return QStringLiteral("prefix");
    case ftBinaryOperator:
        return QStringLiteral("binary");
    default:
        return QStringLiteral("function");
    }
}

PyObject* dataTypeObject(unsigned char type)
{
    PyObject* answer = PyObject_CallFunction(packageClasses().dataType, "i", int(type));
    if (!answer) { // an id the package does not name
        PyErr_Clear();
        answer = PyLong_FromLong(type);
    }
    return answer;
}

} // namespace

void defineFunction(const QString& name, unsigned char result, const std::vector<unsigned char>& params, bool repeat,
                    PyObject* callable, const QString& description)
{
    // Types are checked before the engine is touched, and the old function goes only after the new
    // declaration is made, so a rejected definition leaves the old one registered.
    if (!isDeclarableType(result))
        throw ValueFault{QStringLiteral("Function [%1]: %2 results have no Python form").arg(name, zanDataTypeName(result))};
    QStringList ids;
    QStringList words;
    for (unsigned char type : params) {
        if (!isDeclarableType(type))
            throw ValueFault{QStringLiteral("Function [%1]: %2 parameters have no Python form").arg(name, zanDataTypeName(type))};
        ids << QString::number(type);
        words << zanDataTypeName(type);
    }
    ZANEngine engine = zanLibraryEngine();
    QString proposal = words.join(QStringLiteral(", "));
    if (repeat)
        proposal += QStringLiteral(", ...");
    KoComPtr<IZANFunction> declaration(engine.get()->createCustomFunction(name, QStringLiteral("Python Functions"),
                                                                          ids.join(QLatin1Char(',')), result, repeat,
                                                                          proposal),
                                       true);
    KoComPtr<IZANFunctionCenter> center(engine.get()->functionCenter(), true);
    KoComPtr<IZANDataTypeCenter> types(engine.get()->dataTypeCenter(), true);
    declaration->setDataTypeCenter(types.get());
    KoComPtr<PythonFunction> function(new PythonFunction(declaration, params, callable, description));

    const QString key = name.trimmed().toCaseFolded();
    std::vector<Defined>& defined = definedFunctions();
    for (auto it = defined.begin(); it != defined.end(); ++it) {
        // The result type is not compared: a definition that differs only there replaces the old
        // one, while another parameter list adds an overload.
        if (it->key == key && it->params == params && it->repeat == repeat) {
            // Comes before the erase, which may drop the last reference to the function. The break
            // is needed as well, since erase invalidates it.
            center->unregister(asRegistered(it->function.get()));
            defined.erase(it);
            break;
        }
    }
    center->Register(asRegistered(function.get()));
    defined.push_back({key, params, repeat, function});
}

void releaseFunctions()
{
    std::vector<Defined> defined;
    // Clearing a callable can run Python code, which might define functions; with the list swapped
    // out, the vector walked below cannot change.
    std::swap(defined, definedFunctions());
    KoComPtr<IZANFunctionCenter> center(zanLibraryEngine().get()->functionCenter(), true);
    for (Defined& entry : defined) {
        // Unregistered first, so that no new expression binds to a function without a callable.
        // Trees that already hold it get the "Python has ended" error.
        center->unregister(asRegistered(entry.function.get()));
        entry.function->releaseCallable();
    }
}

PyObject* registeredFunctions()
{
    KoComPtr<IZANFunctionCenter> center(zanLibraryEngine().get()->functionCenter(), true);
    const KOLVector<KoComPtr<IZANCustomFunction>> functions = zanRegisteredFunctions(center.get());
    PyRef list{PyList_New(0)};
    if (!list.object)
        return nullptr;
    for (const KoComPtr<IZANCustomFunction>& function : functions) {
        KoComPtr<IZANFunction> asFunction = KoComPtr<IZANCustomFunction>(function).query<IZANFunction>();
        PyRef type{dataTypeObject(function->resultDataType())};
        PyRef name{fromQString(function->name())};
        PyRef kind{fromQString(kindWord(function->funcType()))};
        // A function without the IZANFunction interface is listed with empty parameters.
        PyRef parameters{fromQString(asFunction ? asFunction->paramProposal() : QString())};
        PyRef description{fromQString(function->description())};
        PyRef catalog{fromQString(function->catalog())};
        PyRef alias{fromQString(function->aliasName())};
        if (!type.object || !name.object || !kind.object || !parameters.object || !description.object || !catalog.object
            || !alias.object)
            return nullptr;
        // Passed by position, so the order must match the parameters of the Python class.
        PyRef entry{PyObject_CallFunctionObjArgs(packageClasses().function, name.object, kind.object, type.object,
                                                 parameters.object, description.object, catalog.object, alias.object,
                                                 nullptr)};
        if (!entry.object || PyList_Append(list.object, entry.object) < 0)
            return nullptr;
    }
    // The list's own reference goes with the scope, so the caller needs one of its own.
    return Py_NewRef(list.object);
}

} // namespace zanpy
