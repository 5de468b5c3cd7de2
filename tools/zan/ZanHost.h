// The tool's host: the variables given on the command line (or by the REPL, or by the columns
// of a CSV file) and the callbacks through which the engine asks for them.
#pragma once

#include <zan/ZANEngine.h>

#include <QHash>
#include <QStringList>
#include <QString>
#include <QVector>

// A variable given as NAME:TYPE=TEXT, or NAME:TYPE for a null one.
struct ZanVariable {
    QString name;
    unsigned char dataType = 0;
    QString text; // null for a variable whose value is null
};

// Reads NAME:TYPE=TEXT or NAME:TYPE, split at the first ':' and the first '=' after it. A
// list's TEXT may stand in brackets, [1, 2]. On a bad form answers false and describes the
// fault in *error. The value itself is checked by ZanHost::declare.
bool zanParseVariable(const QString& declaration, ZanVariable* variable, QString* error);

// Declares NAME:RESULT(TYPES) with the process's engine and registers it for the rest of the
// run: a function without a body whose calls bind to RESULT. TYPES are data type words
// separated by commas (Any for a parameter of any type); a final "..." lets the list repeat.
// On a bad form, or a name the engine refuses, answers false and describes the fault in *error.
bool zanDeclareFunction(const QString& declaration, QString* error);

// The process's engine, held.
KoComPtr<IZANEngine> zanEngine();

// An error the engine raised while evaluating a tree that parsed and bound: the exit status
// tells it from an error in the expression itself.
class ZanRuntimeError : public KOLException {
public:
    using KOLException::KOLException;
};

// The plug-ins loaded into the process's engine for one run of the tool, unregistered when it
// ends (a plug-in without UnRegister stays loaded; only its handle goes).
class ZanPlugins {
public:
    ZanPlugins() = default;
    ZanPlugins(const ZanPlugins&) = delete;
    ZanPlugins& operator=(const ZanPlugins&) = delete;
    ~ZanPlugins();

    // Loads the plug-in library file (or the one a plug-in description names). Answers the
    // empty text, or why it could not be loaded.
    QString load(const QString& file);

private:
    QVector<void*> m_handles;
};

// Answers the variables' data types while the engine binds a tree and their values while it
// evaluates, and records where in the text each node starts so that errors point at it.
// Every variable's value is read from its text when it is declared, so that a bad value is
// reported before anything is evaluated. Uncounted: the host outlives every parser it serves.
class ZanHost : public KoNoRefInterfaceObject,
                public IZANQueryVarDataTypeEvent,
                public IZANQueryVarValueEvent,
                public IZANNodeMapInfos {
public:
    ZanHost();

    KO_FORWARD_IUNKNOWN
    KoResult _QueryInterface(const GUID& iid, void** out) override;

    // Sets the engine's ANSI-nulls flag; values declared later are stamped with it.
    void setAnsiNulls(bool on);
    bool ansiNulls() const { return m_ansiNulls; }
    // Sets the engine's limit of the lists built while evaluating; false for a limit the engine
    // does not take.
    bool setMaxListItems(int64_t count);

    // Declares variable (a later one of the same name replaces an earlier one; names are
    // matched ignoring letter case) and reads its value. A value that does not read answers
    // false with "--var NAME: MESSAGE" in *error.
    bool declare(const ZanVariable& variable, QString* error);

    // Declares name (as declare does) with a copy of value's type and value; false for a value
    // no variable can hold (an invalid one).
    bool declareValue(const QString& name, IZANData* value);

    // With lenient, a name no variable declares binds as the untyped Null instead of being
    // reported: a tree that is only written back and folded needs no types for its variables.
    void setLenient(bool lenient) { m_lenient = lenient; }

    // The slot of a declared name, or -1; slots stay valid while no variable is declared. A
    // name in quotation marks ("count") finds the variable of the name inside them.
    int slotOf(const QString& name) const;
    // Reads text as the value of slot (blank text: null for all but String); raises the
    // value's error.
    void setText(int slot, const QString& text);
    // The declared variables, in the order they were first declared, and their names.
    QVector<ZanVariable> variables() const;
    QStringList names() const;

    // Parses text, binding the tree to the declared variables when bind. Every failure
    // arrives as a KOLException.
    KoComPtr<IZANParser> parse(const QString& text, bool bind);

    // Parses and binds text, folds it when simplify, evaluates it and answers the result.
    KoComPtr<IZANData> evaluate(const QString& text, bool simplify);

    // Evaluates a parsed and bound tree again with the variables' current values. Its errors
    // are ZanRuntimeErrors; one raised by a node of the tree carries the node's position.
    static KoComPtr<IZANData> evaluate(IZANParser* parser);

    // Where the node starts in the text last parsed, or -1.
    int32_t positionOf(IZANNode* node) const { return m_positions.value(node, -1); }

    void onQueryVarDataType(IZANVarNode* node, unsigned char* dataType, void* info) override;
    void onQueryVarValue(IZANVarNode* node, void* info) override;

    void add(IZANNode* node, int32_t position) override;
    void clear() override;
    int32_t offset(IZANNode* node) override;

private:
    struct Slot {
        ZanVariable variable;
        KoComPtr<IZANData> value;
    };
    int find(IZANVarNode* node);
    // Puts slot in place of the variable of its name, or appends it.
    void store(const Slot& slot);

    KoComPtr<IZANEngine> m_engine;
    bool m_ansiNulls = false;
    bool m_lenient = false;
    QVector<Slot> m_slots;
    QHash<QString, int> m_byName;      // case-folded name -> slot
    QHash<IZANNode*, int> m_nodeSlots; // var node -> slot, filled while binding
    QHash<IZANNode*, int32_t> m_positions;
};
