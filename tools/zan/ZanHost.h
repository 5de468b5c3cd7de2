// The tool's host: the variables given on the command line and the callbacks through which
// the engine asks for them.
#pragma once

#include <zan/ZANEngine.h>

#include <QHash>
#include <QString>

// A variable given as NAME:TYPE=TEXT, or NAME:TYPE for a null one.
struct ZanVariable {
    QString name;
    unsigned char dataType = 0;
    QString text; // null for a variable whose value is null
};

// Reads NAME:TYPE=TEXT or NAME:TYPE, split at the first ':' and the first '=' after it. On a
// bad form answers false and describes the fault in *error.
bool zanParseVariable(const QString& declaration, ZanVariable* variable, QString* error);

// Declares NAME:RESULT(TYPES) with the process's engine and registers it for the rest of the
// run: a function without a body whose calls bind to RESULT. TYPES are data type words
// separated by commas (Any for a parameter of any type); a final "..." lets the list repeat.
// On a bad form, or a name the engine refuses, answers false and describes the fault in *error.
bool zanDeclareFunction(const QString& declaration, QString* error);

// Answers the variables' data types while the engine binds a tree and their values while it
// evaluates, and records where in the text each node starts so that errors point at it.
// Uncounted: the host outlives every parser it serves.
class ZanHost : public KoNoRefInterfaceObject,
                public IZANQueryVarDataTypeEvent,
                public IZANQueryVarValueEvent,
                public IZANNodeMapInfos {
public:
    KO_FORWARD_IUNKNOWN
    KoResult _QueryInterface(const GUID& iid, void** out) override;

    // A later variable of the same name replaces an earlier one. Names are matched ignoring
    // letter case, as the expression language matches its own words.
    void addVariable(const ZanVariable& variable);

    // Parses text with the process's engine, its ANSI-nulls flag set first when ansiNulls;
    // binds the tree to the declared variables when bind. Every failure arrives as a
    // KOLException.
    KoComPtr<IZANParser> parse(const QString& text, bool ansiNulls, bool bind);

    // Parses and binds text, folds it when simplify, evaluates it and answers the result.
    KoComPtr<IZANData> evaluate(const QString& text, bool ansiNulls, bool simplify);

    void onQueryVarDataType(IZANVarNode* node, unsigned char* dataType, void* info) override;
    void onQueryVarValue(IZANVarNode* node, void* info) override;

    void add(IZANNode* node, int32_t position) override;
    void clear() override;
    int32_t offset(IZANNode* node) override;

private:
    const ZanVariable* find(IZANVarNode* node) const;

    QHash<QString, ZanVariable> m_variables; // by case-folded name
    QHash<IZANNode*, int32_t> m_positions;
};
