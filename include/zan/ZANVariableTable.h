// The short way for a host to give an expression its variables: a table of named, typed
// variables that answers the engine's two variable callbacks and records node positions.
#pragma once

#include "ZANClientClasses.h"
#include "ZANVariableSource.h"

#include <QHash>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

class ZANVariableTablePlanView;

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

// The arguments of one call of a function defined with ZANVariableTable::defineFunction: the
// parameters' values, evaluated, in order. Each has the data type of what the call passed; read
// it through the accessor of the type declared (a[0].asFloat() for a Float parameter), which
// converts what matched with a conversion (an Integer passed as a Float).
class ZANArguments {
public:
    ZANArguments(IZANData* const* values, int32_t count) : m_values(values), m_count(count) {}

    int32_t count() const { return m_count; }
    // Raises "Index [%s] out of bound" outside 0 .. count() - 1.
    ZANData operator[](int32_t index) const
    {
        if (index < 0 || index >= m_count)
            zanErrorFmt(getVUNi18nStr("Index [%s] out of bound"), int(index));
        return ZANData(m_values[index]);
    }

private:
    IZANData* const* m_values;
    int32_t m_count;
};

// The body of a defined function: gives result (a value of the declared result type) its value.
using ZANFunctionBody = std::function<void(const ZANArguments& arguments, const ZANData& result)>;

// Stores value in result as ZANVariableTable::define stores a value: a text is read as the
// result's type reads text, a ZANData is assigned, a null KoVariant makes the result null,
// anything else converts as IZANData::setAsVariant converts it.
template <class T>
void zanStoreResult(const ZANData& result, const T& value)
{
    using V = std::decay_t<T>;
    if constexpr (std::is_base_of_v<ZANData, V>) {
        result.assign(value);
    } else if constexpr (std::is_same_v<V, KoVariant>) {
        if (value.userType() == QMetaType::QString && !value.isNull())
            result.setAsString(value.toString());
        else
            result.setAsVariant(value);
    } else if constexpr (std::is_same_v<V, QString>) {
        result.setAsString(value);
    } else if constexpr (std::is_same_v<V, std::string>) {
        result.setAsString(QString::fromStdString(value));
    } else if constexpr (std::is_same_v<V, const char*> || std::is_same_v<V, char*>) {
        result.setAsString(QString::fromUtf8(value));
    } else if constexpr (std::is_same_v<V, bool>) {
        result.setAsVariant(KoVariant(value));
    } else if constexpr (std::is_floating_point_v<V>) {
        result.setAsVariant(KoVariant(double(value)));
    } else if constexpr (std::is_integral_v<V> && std::is_signed_v<V>) {
        result.setAsVariant(KoVariant(qlonglong(value)));
    } else if constexpr (std::is_integral_v<V>) {
        result.setAsVariant(KoVariant(qulonglong(value)));
    } else {
        static_assert(std::is_same_v<V, void>, "a defined function answers a number, bool, text, KoVariant or ZANData");
    }
}

struct ZANHostFunctionDefinition;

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
                                 public IZANNodeMapInfos,
                                 public IZANQueryFunctionEvent {
public:
    ZANVariableTable();
    ZANVariableTable(const ZANVariableTable&) = delete;
    ZANVariableTable& operator=(const ZANVariableTable&) = delete;
    ~ZANVariableTable() override;

    KO_FORWARD_IUNKNOWN
    // Answers the two variable callbacks, IZANNodeMapInfos and IZANQueryFunctionEvent.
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

    // A function for this table's expressions: calls of name with parameters of paramTypes (0
    // takes any type) bind to resultType (not 0) and are computed by body. body takes the
    // arguments and answers the result (a number, bool, text, KoVariant or ZANData, stored as
    // zanStoreResult stores it), or takes (arguments, result) and sets result itself:
    //
    //   vars.defineFunction("Tax", ZANDataTypes::Float, {ZANDataTypes::Float, ZANDataTypes::Integer},
    //                       [](const ZANArguments& a) { return a[0].asFloat() * (1 + a[1].asInteger() / 100.0); });
    //
    // An exception of body reaches the caller of evaluate as a ZANException "Function [%s]
    // raised: %s" with the name and body's message. The name is checked as
    // IZANEngine::createCustomFunction checks it; a name the engine knows (a built-in, a
    // registered function) stays the engine's. A later definition of a name replaces the
    // earlier one for expressions set afterwards.
    template <class Body>
    void defineFunction(const KoString& name, unsigned char resultType, const KOLVector<unsigned char>& paramTypes,
                        Body body)
    {
        if constexpr (std::is_invocable_v<Body&, const ZANArguments&, const ZANData&>) {
            defineFunctionBody(name, resultType, paramTypes, ZANFunctionBody(std::move(body)));
        } else {
            defineFunctionBody(name, resultType, paramTypes,
                               [body = std::move(body)](const ZANArguments& arguments, const ZANData& result) mutable {
                                   zanStoreResult(result, body(arguments));
                               });
        }
    }
    void defineFunctionBody(const KoString& name, unsigned char resultType, const KOLVector<unsigned char>& paramTypes,
                            ZANFunctionBody body);
    // Removes the function; answers whether there was one. Expressions set before keep it.
    bool removeFunction(const KoString& name);

    // Parses and binds text with this table: its variable types, its values (set as the
    // parser's value callback), its functions and node positions, so that errors point into
    // the text. Calls of its functions are matched to their parameter types here, raising
    // "Function [%s] parameter does not match" with the call's position.
    void setExpression(IZANParser* parser, const KoString& text);
    void setExpression(const ZANParser& parser, const KoString& text) { setExpression(parser.get(), text); }
    // Evaluates the parser's tree with the current values and answers its result. An error of
    // the evaluation leaves as a ZANException whose position is where the node whose
    // evaluation raised starts (parser.errorPosition(); parser.errorNode() is the node).
    ZANData evaluate(const ZANParser& parser);
    // The same for a host that reads nothing but the result, which it answers as the result's
    // asFloat, asBoolean or asString reads it: the values of the tree's nodes are not kept (they
    // may be left as an earlier evaluation left them; evaluateString keeps the root's), so the
    // result is computed without them. Raises what evaluate raises.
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
    // IZANQueryFunctionEvent: a new object for each call of a defined function.
    void onQueryFunction(const KoString& name, void* info, IZANCustomFunction** function) override;

    // Counts the changes to the table's variables: what was found before a change may be gone.
    uint64_t generation() const { return m_generation; }

    // Sets target (a node or a value object) from host storage of the given source (zanStoreFrom).
    template <class Target>
    static bool storeFrom(Target* target, ZANVariableSource source, const void* storage)
    {
        return zanStoreFrom(target, source, storage);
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

    // The variable a node names, found by its name (remember is not used: evaluations only
    // read, so that threads may share the table).
    const ZANVariable* variableOf(IZANVarNode* node, bool remember) const;
    void store(const ZANVariable& variable);
    // Raises for a call of a defined function whose parameters do not match its declaration.
    void checkFunctionCalls(IZANParser* parser);

    // By case-folded, trimmed name. A variable defined again is updated in place.
    QHash<KoString, ZANVariable> m_variables;
    // The nodes of the last expression set with this table and their positions, as the parser
    // reported them; from m_positionsSorted on not yet sorted by node (offset sorts them, the
    // last report of a node standing).
    std::vector<std::pair<IZANNode*, int32_t>> m_positions;
    size_t m_positionsSorted = 0;
    QHash<KoString, std::shared_ptr<const ZANHostFunctionDefinition>> m_functions;
    bool m_functionsHandedOut = false; // while an expression is set
    // Whether a compiled evaluation may have read where the variables are stored: from then on
    // every change is counted for such evaluations (zanNoteVariablesChange), before then none
    // needs to be.
    mutable std::atomic<bool> m_storageShown{false};
    uint64_t m_generation = 0;
    // What a compiled evaluation reads of the table.
    friend class ZANVariableTablePlanView;
    std::unique_ptr<ZANVariableTablePlanView> m_planView;
};
