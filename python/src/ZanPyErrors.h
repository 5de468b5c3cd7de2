// How the engine's errors reach Python: as zanengine.ZanError (a ValueError) with the message,
// the position in the expression's text and, once tables are evaluated, the row.
#pragma once

#include <zan/ZANBatch.h>
#include <zan/ZANEngine.h>

#include <Python.h>

#include <vector>

namespace zanpy {

// The classes that zanengine/__init__.py defines, handed to the extension when it imports it.
struct PackageClasses {
    PyObject* zanError = nullptr; // ZanError(message, position=None, row=None, text=None)
    PyObject* node = nullptr;     // Node(kind, token, type, position, children)
    PyObject* function = nullptr; // Function(name, kind, result_type, parameters, ...)
    PyObject* dataType = nullptr; // the DataType enumeration
};
PackageClasses& packageClasses();

// A position in text counted in UTF-16 code units (the engine's) as a Python index (code
// points), and back.
int pythonIndex(const QString& text, int utf16Index);
int utf16Index(const QString& text, int pythonIndex);

// pythonIndex for many positions of one text, each in constant time.
class PythonIndexes {
public:
    explicit PythonIndexes(const QString& text);
    int operator()(int utf16Index) const;

private:
    std::vector<int> m_indexes; // by UTF-16 index; empty when the two counts agree
    int m_size;
};

// Sets ZanError as the pending Python exception: message, the position (a UTF-16 index into
// text, -1 for none), the text it points into and the row of a table (-1 for none).
void setZanError(const QString& message, int position, const QString& text, int64_t row = -1);

// Sets the pending Python exception for an error of the engine: ZanError at the error's
// position (for an error raised while evaluating, the position of the node that raised it,
// asked of parser when it is given). When a Python function called by the engine caused it,
// that function's exception is the ZanError's __cause__; one that is no Exception (a
// KeyboardInterrupt, a SystemExit) is raised itself instead.
void setEngineError(const KOLException& error, const QString& text, IZANParser* parser);
// The same for the row of a table that raised: ZanError with its row and the position of the
// node that raised.
void setRowError(const ZANBatchException& error, const QString& text);

// Called with the GIL by a Python function of the engine whose callable raised: keeps the
// pending Python exception on this thread for setEngineError and answers the message the
// engine's error carries, "Function [NAME] raised TYPE: TEXT". An evaluation may go on past a
// raising call (a table's rows are evaluated a chunk at a time) before it raises the error of
// one of them, which is found by its message: the first exception of each message is kept,
// for up to keptHostErrors messages.
QString keepHostError(const QString& functionName);
constexpr size_t keptHostErrors = 64;
// Drops what keepHostError kept on this thread (at the end of every call into the engine).
void dropHostError();

// What keepHostError kept on a thread, carried to another: a table's rows are evaluated on
// threads of their own, and the error reaches Python on the thread that called.
struct HostError {
    std::vector<std::pair<QString, PyObject*>> kept; // message, exception (owned; dropped with the GIL)
};
// Takes what this thread kept (needs no GIL).
HostError takeHostError();
// Makes error what this thread kept, for the next setEngineError or setRowError; with the GIL.
void restoreHostError(HostError&& error);
// With the GIL.
void dropHostError(HostError& error);
// An exception kept that is no Exception (a KeyboardInterrupt, a SystemExit), which ends the
// evaluation whatever became of its row: raised as the pending exception, and dropped from
// error. With the GIL; answers whether there was one.
bool raiseInterrupt(HostError& error);
// Whether error keeps such an exception; with the GIL.
bool hasInterrupt(const HostError& error);

} // namespace zanpy
