/*
 * Turns errors of the engine into pending Python exceptions and carries the exceptions of Python
 * callables across it. keepHostError files an exception under the message it returns; once the
 * engine raises an error with that message, setCausedError finds the exception again by comparing
 * the two. The store belongs to one thread, so work done on another moves it over with
 * takeHostError and restoreHostError. Positions come in as UTF-16 indexes and go out as code point
 * indexes.
 */
#include "ZanPyErrors.h"

#include "ZanPyValues.h"

#include <algorithm>

namespace zanpy {

namespace {

// The exception of a Python function that made the engine's evaluation fail on this thread,
// with the message it became, until the error reaches the package's boundary.
thread_local HostError t_hostError;

} // namespace

PackageClasses& packageClasses()
{
    // The members are null until setClasses fills them, so making a ZanError needs that call
    // first.
    static PackageClasses classes;
    return classes;
}

int pythonIndex(const QString& text, int utf16Index)
{
    utf16Index = qBound(0, utf16Index, int(text.size()));
    int index = 0;
    for (int i = 0; i < utf16Index; ++i) {
        // The low half of a pair adds nothing: in "a😀b" the b, at UTF-16 index 3, gives 2. A lone
        // surrogate counts as one.
        if (!(text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate()))
            ++index;
    }
    return index;
}

PythonIndexes::PythonIndexes(const QString& text) : m_size(int(text.size()))
{
    bool surrogates = false;
    for (QChar c : text)
        surrogates = surrogates || c.isSurrogate();
    if (!surrogates)
        return;
    m_indexes.resize(size_t(m_size) + 1);
    int index = 0;
    for (int i = 0; i <= m_size; ++i) {
        m_indexes[size_t(i)] = index;
        // Counts a pair after its second half, so "a😀b" fills the table with 0, 1, 1, 2, 3; the
        // last entry serves the end of the text.
        if (i < m_size && !(text.at(i).isHighSurrogate() && i + 1 < m_size && text.at(i + 1).isLowSurrogate()))
            ++index;
    }
}

int PythonIndexes::operator()(int utf16Index) const
{
    utf16Index = qBound(0, utf16Index, m_size);
    return m_indexes.empty() ? utf16Index : m_indexes[size_t(utf16Index)];
}

int utf16Index(const QString& text, int pythonIndex)
{
    int i = 0;
    // Steps over a pair whole, so the result never falls inside one. A negative index gives 0, one
    // beyond the text gives its length.
    for (int index = 0; index < pythonIndex && i < text.size(); ++index)
        i += (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
    return i;
}

void setZanError(const QString& message, int position, const QString& text, int64_t row)
{
    PyObject* pyMessage = fromQString(message);
    PyObject* pyPosition = position >= 0 ? PyLong_FromLong(pythonIndex(text, position)) : Py_NewRef(Py_None);
    PyObject* pyRow = row >= 0 ? PyLong_FromLongLong(row) : Py_NewRef(Py_None);
    PyObject* pyText = fromQString(text);
    PyObject* error = nullptr;
    if (pyMessage && pyPosition && pyRow && pyText)
        error = PyObject_CallFunctionObjArgs(packageClasses().zanError, pyMessage, pyPosition, pyRow, pyText, nullptr);
    Py_XDECREF(pyMessage);
    Py_XDECREF(pyPosition);
    Py_XDECREF(pyRow);
    Py_XDECREF(pyText);
    if (!error)
        return; // the failure to make it is the pending exception
    PyErr_SetObject(packageClasses().zanError, error);
    Py_DECREF(error);
}

namespace {

// ZanError for an error of the engine at position (and row), with the exception of the Python
// function that caused it, kept on this thread, as its cause.
void setCausedError(const QString& message, int position, const QString& text, int64_t row)
{
    // The store is emptied whatever follows, so an exception kept for this error cannot become the
    // cause of a later one.
    HostError host;
    std::swap(host, t_hostError);
    PyObject* cause = nullptr;
    for (auto& kept : host.kept) {
        if (kept.first == message) {
            // Takes over the reference and leaves null in the entry, which dropHostError then
            // passes over.
            std::swap(cause, kept.second);
            break;
        }
    }
    dropHostError(host);
    // ZanError is a ValueError, so wrapping an interruption in one would let "except Exception"
    // swallow it.
    if (cause && !PyObject_IsInstance(cause, PyExc_Exception)) {
        PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(cause)), cause);
        Py_DECREF(cause);
        return;
    }
    setZanError(message, position, text, row);
    if (cause) {
        PyObject *type, *value, *traceback;
        // The error just set is taken out again to reach its instance, because a cause can only be
        // put on an instance, not on a type.
        PyErr_Fetch(&type, &value, &traceback);
        PyErr_NormalizeException(&type, &value, &traceback);
        // PyException_SetCause steals a reference, hence the new one; the reference held here is
        // dropped below.
        if (value)
            PyException_SetCause(value, Py_NewRef(cause));
        PyErr_Restore(type, value, traceback);
        Py_DECREF(cause);
    }
}

} // namespace

void setEngineError(const KOLException& error, const QString& text, IZANParser* parser)
{
    int position = error.code;
    if (position < 0 && parser)
        position = zanErrorPosition(parser);
    setCausedError(error.message, position, text, -1);
}

void setRowError(const ZANBatchException& error, const QString& text)
{
    setCausedError(error.message, error.position, text, error.row);
}

QString keepHostError(const QString& functionName)
{
    PyObject *type, *value, *traceback;
    // Also clears the pending exception, which must not stay set while the engine goes on.
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    // Only value is kept, so the traceback has to be attached to it or it would be lost.
    if (value && traceback)
        PyException_SetTraceback(value, traceback);
    QString detail;
    if (PyObject* text = value ? PyObject_Str(value) : nullptr) {
        detail = toQString(text);
        Py_DECREF(text);
    } else {
        PyErr_Clear();
    }
    const QString typeName = QString::fromUtf8(type ? reinterpret_cast<PyTypeObject*>(type)->tp_name : "error");
    // Both forms fill their places in one arg() call, so a "%1" within the exception's text is not
    // replaced in turn.
    const QString message = detail.isEmpty() ? QStringLiteral("Function [%1] raised %2").arg(functionName, typeName)
                                             : QStringLiteral("Function [%1] raised %2: %3").arg(functionName, typeName, detail);
    Py_XDECREF(type);
    Py_XDECREF(traceback);
    auto& kept = t_hostError.kept;
    const bool known = std::any_of(kept.begin(), kept.end(), [&](const auto& entry) { return entry.first == message; });
    // An interruption is kept beyond the limit: it must reach Python whatever else was kept.
    const bool interrupt = value && !PyObject_IsInstance(value, PyExc_Exception);
    if (value && !known && (kept.size() < keptHostErrors || interrupt)) {
        try {
            kept.emplace_back(message, value);
            value = nullptr;
        } catch (...) {
            // Without room the exception goes; the error has no cause then.
        }
    }
    Py_XDECREF(value);
    return message;
}

void dropHostError()
{
    dropHostError(t_hostError);
}

HostError takeHostError()
{
    HostError taken;
    std::swap(taken, t_hostError);
    return taken;
}

void restoreHostError(HostError&& error)
{
    // Drops the old entries before the swap, or their references would end up in error and outlive
    // this call.
    dropHostError();
    std::swap(t_hostError, error);
}

void dropHostError(HostError& error)
{
    for (auto& kept : error.kept)
        Py_XDECREF(kept.second);
    error.kept.clear();
}

namespace {

// The first exception error keeps that is no Exception, or null.
PyObject* interruptOf(const HostError& error)
{
    for (const auto& kept : error.kept) {
        if (!PyObject_IsInstance(kept.second, PyExc_Exception))
            return kept.second;
    }
    return nullptr;
}

} // namespace

bool hasInterrupt(const HostError& error)
{
    return interruptOf(error) != nullptr;
}

bool raiseInterrupt(HostError& error)
{
    PyObject* interrupt = interruptOf(error);
    if (!interrupt)
        return false;
    // interrupt is borrowed from error, so it has to become the pending exception, which takes a
    // reference, before error is dropped.
    PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(interrupt)), interrupt);
    dropHostError(error);
    return true;
}

} // namespace zanpy
