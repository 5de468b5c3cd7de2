// The short way for a host to give an expression its variables: a table of named, typed
// variables that answers the engine's two variable callbacks and records node positions.
#pragma once

#include "ZANClientClasses.h"

#include <QHash>

#include <memory>
#include <string>
#include <type_traits>

class ZANVariableTablePlanView;

// Where a variable's value comes from at each evaluation.
enum class ZANVariableSource : int32_t {
    Value = 0,   // ZANVariable::value, kept by the table (a null variant is a null value)
    Double = 1,  // *static_cast<double*>(storage)
    Int64 = 2,   // *static_cast<int64_t*>(storage)
    Int32 = 3,   // *static_cast<int32_t*>(storage)
    String = 4,  // *static_cast<QString*>(storage)
    Boolean = 5, // *static_cast<bool*>(storage)
    Utf8 = 6,    // *static_cast<std::string*>(storage), UTF-8 text
};

// One variable of a table. For a bound variable, source says what storage points to: the
// host's own variable, read each time the engine asks for the value (a compiled evaluation
// may read it directly).
struct ZANVariable {
    KoString name;
    unsigned char dataType = ZANDataTypes::Unknown;
    ZANVariableSource source = ZANVariableSource::Value;
    void* storage = nullptr;
    KoVariant value;
};

// Names are matched ignoring letter case and surrounding blanks, as the language does. A later
// definition of a name replaces the earlier one. The table is not reference counted: the host
// owns it and keeps it (and the storage bound to it) alive while parsers use it.
//
//   double price = 12.5;
//   ZANVariableTable vars;
//   vars.bind("price", price);                          // read at each evaluation
//   vars.define("rate", ZANDataTypes::Float, 0.2);      // a value kept by the table
//   ZANParser parser = zanLibraryEngine().createParser();
//   vars.setExpression(parser, "price * (1 + rate)");
//   double total = vars.evaluate(parser).asFloat();
class ZAN_API ZANVariableTable : public KoNoRefInterfaceObject,
                                 public IZANQueryVarDataTypeEvent,
                                 public IZANQueryVarValueEvent,
                                 public IZANNodeMapInfos {
public:
    ZANVariableTable();
    ZANVariableTable(const ZANVariableTable&) = delete;
    ZANVariableTable& operator=(const ZANVariableTable&) = delete;
    ~ZANVariableTable() override;

    KO_FORWARD_IUNKNOWN
    // Answers the two variable callbacks and IZANNodeMapInfos.
    KoResult _QueryInterface(const GUID& iid, void** out) override;

    // A variable of dataType whose value is value: a null variant makes it null, a text is
    // read as the type reads text (so a DateTime may be given as "2019-01-01"), anything
    // else is converted as IZANData::setAsVariant converts it.
    void define(const KoString& name, unsigned char dataType, const KoVariant& value = KoVariant());
    // Replaces the value of a variable defined with a value; raises "Variable [%s] is not
    // defined" for an unknown name and "Variable [%s] is bound to the host" for a bound one.
    void setValue(const KoString& name, const KoVariant& value);

    // A variable bound to the host's storage, read at each evaluation. The data type defaults
    // to the storage's own (double Float, 64-bit integers Int64, 32-bit integers Integer,
    // QString and std::string (UTF-8) String, bool Boolean); another type converts the stored value as the value's
    // setter does (a double as DateTime, a QString as Integer text).
    template <class T>
    void bind(const KoString& name, T& storage, unsigned char dataType = ZANDataTypes::Unknown)
    {
        constexpr ZANVariableSource source = sourceOf<T>();
        static_assert(source != ZANVariableSource::Value,
                      "bind takes double, a 32- or 64-bit signed integer, QString, std::string or bool");
        bindStorage(name, dataType ? dataType : defaultType(source), source, &storage);
    }
    // The same with an explicit source (for storage that the template does not know).
    void bindStorage(const KoString& name, unsigned char dataType, ZANVariableSource source, void* storage);

    // Removes the variable; answers whether there was one.
    bool remove(const KoString& name);
    void removeAll();
    // The variable of that name, or null; valid until the table changes.
    const ZANVariable* find(const KoString& name) const;
    int32_t count() const;
    // Every variable, in no particular order.
    QList<ZANVariable> variables() const;

    // Parses and binds text with this table: its variable types, its values (set as the
    // parser's value callback) and node positions, so that errors point into the text.
    void setExpression(IZANParser* parser, const KoString& text);
    void setExpression(const ZANParser& parser, const KoString& text) { setExpression(parser.get(), text); }
    // Evaluates the parser's tree with the current values and answers its result.
    ZANData evaluate(const ZANParser& parser);
    // The same for a host that reads nothing but the result, which it answers as the result's
    // asFloat, asBoolean or asString reads it: the values of the tree's other nodes are not kept
    // (they may be left as an earlier evaluation left them), so the result is computed without
    // them. Raises what evaluate raises.
    double evaluateFloat(IZANParser* parser);
    bool evaluateBoolean(IZANParser* parser);
    KoString evaluateString(IZANParser* parser);
    double evaluateFloat(const ZANParser& parser) { return evaluateFloat(parser.get()); }
    bool evaluateBoolean(const ZANParser& parser) { return evaluateBoolean(parser.get()); }
    KoString evaluateString(const ZANParser& parser) { return evaluateString(parser.get()); }

    // IZANQueryVarDataTypeEvent, IZANQueryVarValueEvent
    void onQueryVarDataType(IZANVarNode* node, unsigned char* dataType, void* info) override;
    void onQueryVarValue(IZANVarNode* node, void* info) override;
    // IZANNodeMapInfos: the position of each node of the last expression set with this table.
    void add(IZANNode* node, int32_t position) override;
    void clear() override;
    int32_t offset(IZANNode* node) override;

    // Counts the changes to the table's variables: what was found before a change may be gone.
    uint64_t generation() const { return m_generation; }

    // Sets target (a node or a value object) from host storage of the given source, through its
    // typed setter; false for ZANVariableSource::Value, which names no storage.
    template <class Target>
    static bool storeFrom(Target* target, ZANVariableSource source, const void* storage)
    {
        switch (source) {
        case ZANVariableSource::Double:
            target->setAsFloat(*static_cast<const double*>(storage));
            return true;
        case ZANVariableSource::Int64:
            target->setAsInt64(*static_cast<const int64_t*>(storage));
            return true;
        case ZANVariableSource::Int32:
            target->setAsInteger(*static_cast<const int32_t*>(storage));
            return true;
        case ZANVariableSource::String:
            target->setAsString(*static_cast<const QString*>(storage));
            return true;
        case ZANVariableSource::Boolean:
            target->setAsBoolean(*static_cast<const bool*>(storage));
            return true;
        case ZANVariableSource::Utf8:
            target->setAsString(QString::fromStdString(*static_cast<const std::string*>(storage)));
            return true;
        default:
            return false;
        }
    }

    static constexpr unsigned char defaultType(ZANVariableSource source)
    {
        switch (source) {
        case ZANVariableSource::Double:
            return ZANDataTypes::Float;
        case ZANVariableSource::Int64:
            return ZANDataTypes::Int64;
        case ZANVariableSource::Int32:
            return ZANDataTypes::Integer;
        case ZANVariableSource::String:
        case ZANVariableSource::Utf8:
            return ZANDataTypes::String;
        case ZANVariableSource::Boolean:
            return ZANDataTypes::Boolean;
        default:
            return ZANDataTypes::Unknown;
        }
    }

private:
    template <class T>
    static constexpr ZANVariableSource sourceOf()
    {
        if constexpr (std::is_same_v<T, double>)
            return ZANVariableSource::Double;
        else if constexpr (std::is_same_v<T, bool>)
            return ZANVariableSource::Boolean;
        else if constexpr (std::is_same_v<T, QString>)
            return ZANVariableSource::String;
        else if constexpr (std::is_same_v<T, std::string>)
            return ZANVariableSource::Utf8;
        else if constexpr (std::is_integral_v<T> && std::is_signed_v<T> && sizeof(T) == 8)
            return ZANVariableSource::Int64;
        else if constexpr (std::is_integral_v<T> && std::is_signed_v<T> && sizeof(T) == 4)
            return ZANVariableSource::Int32;
        else
            return ZANVariableSource::Value;
    }

    // The variable a node names, found by name once and then by the node. The node's name is
    // kept to tell a node from a later one at the same address: while it is held, its text
    // cannot be the text of another node.
    struct NodeVariable {
        KoString varCode;
        std::shared_ptr<ZANVariable> variable;
    };
    const ZANVariable* variableOf(IZANVarNode* node);
    void store(const ZANVariable& variable);

    // By case-folded, trimmed name. A variable defined again is updated in place, so nodes
    // that found it see the new definition.
    QHash<KoString, std::shared_ptr<ZANVariable>> m_variables;
    QHash<IZANVarNode*, NodeVariable> m_nodeVariables;
    QHash<IZANNode*, int32_t> m_positions;
    uint64_t m_generation = 0;
    // What a compiled evaluation reads of the table (made when first asked).
    friend class ZANVariableTablePlanView;
    std::unique_ptr<ZANVariableTablePlanView> m_planView;
};
