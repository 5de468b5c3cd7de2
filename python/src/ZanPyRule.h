// A compiled rule: an expression's text with its variables' types, bound once and evaluated
// at each call with the values given by keyword.
#pragma once

#include <zan/ZANClient.h>

#include <Python.h>

#include <memory>
#include <string>
#include <vector>

namespace zanpy {

// A variable of a rule: its name, the interned Python str of that name (what keyword calls
// pass) and its type, 0 while it waits for its first value.
struct RuleVariable {
    QString name;
    PyObject* key = nullptr; // owned
    unsigned char type = ZANDataTypes::Unknown;
};

// One parser bound to a rule's variables through a variable table, with storage of its own
// for their values. Used by one call at a time.
class Evaluator {
public:
    // Parses and binds text; raises the engine's errors.
    Evaluator(const QString& text, const std::vector<RuleVariable>& variables);
    Evaluator(const Evaluator&) = delete;
    Evaluator& operator=(const Evaluator&) = delete;

    // Gives variable index (of the list the evaluator was made with) a Python value, None for
    // null; raises ValueFault.
    void set(size_t index, PyObject* value);
    // Evaluates with the values set; answers the result value, held by the parser.
    IZANData* evaluate();

    IZANParser* parser() const { return m_parser.get(); }
    ZANVariableTable& table() { return m_table; }

private:
    // Where a variable's value lives: typed storage bound to the table (read by the compiled
    // evaluation directly), or a value the table keeps.
    enum class Storage { Double, Int32, Int64, Boolean, Utf8, Value };
    struct Slot {
        QString name;
        unsigned char type;
        Storage storage;
        bool bound = false; // the storage is bound now (a null value unbinds it)
        double number = 0;
        int64_t integer = 0;
        int32_t integer32 = 0;
        bool boolean = false;
        std::string text;
    };
    void bind(Slot& slot);

    ZANVariableTable m_table;
    ZANParser m_parser;
    std::unique_ptr<Slot[]> m_slots; // never moved: the table holds their addresses
    size_t m_count = 0;
};

class Rule {
public:
    // text with its declared variables (name, type; type 0 for one to infer). The text's
    // other variables are inferred at the first call; when every type is known the text is
    // bound at once. Raises the engine's errors.
    Rule(const QString& text, std::vector<RuleVariable> declared);
    ~Rule();
    Rule(const Rule&) = delete;
    Rule& operator=(const Rule&) = delete;

    const QString& text() const { return m_text; }
    const std::vector<RuleVariable>& variables() const { return m_variables; }
    // The result's data type; 0 while a variable's type is not known.
    unsigned char resultType() const { return m_resultType; }
    bool typesKnown() const { return m_primary != nullptr; }

    // The call rule(name=value, ...): a new reference, or null with the Python error set.
    PyObject* call(PyObject* const* args, size_t nargsf, PyObject* kwnames);

    // The primary evaluator, for reading the bound tree (tree(), simplify()); null while the
    // types are not all known.
    Evaluator* primary() { return m_primary.get(); }

    // The rule compiled for columns, with types the data type of each variable (in the order
    // of variables()). Made once for each list of types and kept; with the GIL. Raises the
    // engine's errors.
    ZANBatch batchFor(const std::vector<unsigned char>& types);

private:
    class Lease;
    // The index of the variable a keyword names, or -1; tries the index it would have in
    // declaration order first.
    int indexOf(PyObject* key, size_t expected) const;
    // Gives the variables without a type the types of values (one per variable).
    void inferTypes(const std::vector<PyObject*>& values);

    QString m_text;
    std::vector<RuleVariable> m_variables;
    unsigned char m_resultType = ZANDataTypes::Unknown;
    // The evaluator of calls that find it free; spare ones serve calls made while it is busy
    // (a Python function called by the engine calls the rule, or lets another thread in).
    // Both are guarded by the GIL.
    std::unique_ptr<Evaluator> m_primary;
    bool m_primaryBusy = false;
    std::vector<std::unique_ptr<Evaluator>> m_spares;
    // The batches made by batchFor, by their variables' types (a rule sees few lists of types).
    std::vector<std::pair<std::vector<unsigned char>, ZANBatch>> m_batches;
};

} // namespace zanpy
