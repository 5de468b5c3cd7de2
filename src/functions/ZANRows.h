// The row framework every built-in operator and function is written in.
//
// An overload is one row of data: its name and keys, its result type, its declared parameter
// types with the rule that matches operands against them, and its body. A family is a table
// of rows plus the class tree that gives each overload its class name:
//
//     double absFloat(double x) { return std::fabs(x); }
//     constexpr ZANRow absF = ZANRow("Abs", zanTyped<absFloat>()).describedAs("Return absolute value");
//
// A typed body is a plain function: operand values (and, where asked for, null flags) in,
// the result out, no interface calls. zanTyped deduces the declared parameter and result types
// from its C++ signature (int32_t Integer, int64_t Int64, uint64_t UInt64, double Float,
// ZANDateTime DateTime, bool Boolean, KoString String, QByteArray Blob); a row may declare
// other types where reading and declaring differ. Bodies that need the operand nodes (lists,
// variable counts) are body functions over a ZANCall; bodies that evaluate their operands themselves
// (short-circuit, IIF) are "own" body functions.
#pragma once

#include <zan/ZANFunctionBase.h>
#include <zan/ZANNodeList.h>
#include <zan/common/KoI18n.h>

#include "ZANPlanReaders.h"
#include "ZANTypePolicies.h"
#include "values/ZANPlanAccess.h"

#include <QByteArray>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>


// The operands an overload works on: one or two nodes of an operator, or a function's
// parameter list. A missing operand (a foreign or null list entry) reads as null.
class ZANOperands {
public:
    explicit ZANOperands(IZANNode* only) : m_nodes{only, nullptr}, m_count(1) {}
    ZANOperands(IZANNode* left, IZANNode* right) : m_nodes{left, right}, m_count(2) {}
    ZANOperands(int32_t count, CZANNodeList* params) : m_list(params), m_count(count), m_isList(true) {}

    int count() const { return m_count; }
    IZANNode* at(int i) const
    {
        if (m_isList)
            return m_list ? static_cast<IZANNode*>(m_list->itemObjs(i)) : nullptr;
        return i >= 0 && i < 2 ? m_nodes[i] : nullptr;
    }
    // Whether every operand is there.
    bool complete() const
    {
        for (int i = 0; i < m_count; ++i) {
            if (!at(i))
                return false;
        }
        return true;
    }

private:
    IZANNode* m_nodes[2] = {nullptr, nullptr};
    CZANNodeList* m_list = nullptr;
    int m_count = 0;
    bool m_isList = false;
};

struct ZANRow;

// The standard evaluation shared by functions and operators: evaluates the count operands
// that operandAt yields, in order. The first invalid (or missing) one makes result invalid;
// then, with nullsStop, a null one makes it null. Answers whether the body may run.
template <class OperandAt>
bool zanEvaluateOperands(int count, OperandAt operandAt, bool nullsStop, IZANData* result)
{
    for (int i = 0; i < count; ++i) {
        IZANNode* operand = operandAt(i);
        if (operand)
            operand->evaluate();
        if (!operand || operand->isInvalid()) {
            if (result)
                result->setIsInvalid(true);
            return false;
        }
    }
    if (!nullsStop)
        return true;
    for (int i = 0; i < count; ++i) {
        if (operandAt(i)->isNull()) {
            if (result)
                result->setIsNull(true);
            return false;
        }
    }
    return true;
}

// What a matching rule sees: the overload, its row and the operands.
class ZANMatch {
public:
    ZANMatch(CZANFunctionBase& function, const ZANRow& row, const ZANOperands& operands)
        : m_function(function), m_row(row), m_operands(operands)
    {
    }

    int count() const { return m_operands.count(); }
    IZANNode* operand(int i) const { return m_operands.at(i); }
    // The operand's own data type; 0 for a missing operand.
    unsigned char ownType(int i) const;
    // The row's declared type at position i.
    unsigned char declared(int i) const;
    // The data type center's answer for operand i where type is declared (0 for a missing
    // operand); a narrowing conversion is reported to the caller's match record.
    ZANDataMatchType to(int i, unsigned char type) const;
    const ZANRow& row() const { return m_row; }
    CZANFunctionBase& function() const { return m_function; }

private:
    CZANFunctionBase& m_function;
    const ZANRow& m_row;
    const ZANOperands& m_operands;
};

using ZANRule = ZANDataMatchType (*)(const ZANMatch& match);

// The matching rules. "Through the center" is the data type center's compatibility answer
// (Null matches every type exactly); "own type" is the operand's data type as it stands.
//
// Between minCount and paramCount operands, each through the center against its declared
// type; exact when every one is exact.
ZANDataMatchType zanMatchDeclared(const ZANMatch& match);
// As zanMatchDeclared, but nothing matches when every operand's own type is the untyped Null
// (so that Null stays with an overload meant for it).
ZANDataMatchType zanMatchDeclaredNotNull(const ZANMatch& match);
// Between minCount and paramCount operands of any type: exact.
ZANDataMatchType zanMatchAny(const ZANMatch& match);
// Any number of operands of any type: exact.
ZANDataMatchType zanMatchAnything(const ZANMatch& match);
// By own types, never through the center: every operand of the declared type exact; each of
// the declared type or Integer (which widens) convertible.
ZANDataMatchType zanMatchWide(const ZANMatch& match);
// As zanMatchWide, and operands that are all Integers are exact too.
ZANDataMatchType zanMatchWideOrInteger(const ZANMatch& match);
// Through the center: exact when the first operand is exactly of its declared type and every
// other passes at all; else no match.
ZANDataMatchType zanMatchExactFirst(const ZANMatch& match);
// Through the center: exact when every operand is exactly of its declared type.
ZANDataMatchType zanMatchExact(const ZANMatch& match);
// Exact when some operand's own type is the untyped Null.
ZANDataMatchType zanMatchAnyNull(const ZANMatch& match);
// An item and a list by own types: the second operand exactly of the declared list type, the
// first of the declared item type (exact) or an Integer (convertible).
ZANDataMatchType zanMatchItemInOwnList(const ZANMatch& match);
// One or more operands, each through the center against the declared item type (position 0)
// or, failing that, the declared list type (position 1); exact when every one is exact.
ZANDataMatchType zanMatchItemsOrLists(const ZANMatch& match);

// What a body sees while it runs: the overload, its row, the operands and the result value.
class ZANCall {
public:
    ZANCall(CZANFunctionBase& function, const ZANRow& row, const ZANOperands& operands, IZANData* result)
        : m_function(function), m_row(row), m_operands(operands), m_result(result)
    {
    }

    int count() const { return m_operands.count(); }
    IZANNode* operand(int i) const { return m_operands.at(i); }
    const ZANOperands& operands() const { return m_operands; }
    IZANData* result() const { return m_result; }
    const ZANRow& row() const { return m_row; }
    CZANFunctionBase& function() const { return m_function; }
    // The overload's ANSI-nulls answer (false for rows that see their nulls).
    bool ansiNulls() const { return m_function.checkAnsiNulls(); }
    // The most items a list the body builds may hold: the limit of the overload's engine.
    int64_t maxListItems() const;

    // The standard evaluation: the operands evaluated in order; the first invalid (or
    // missing) one makes the result invalid and stops; then, with nullsStop, a null one makes
    // the result null. Answers whether the body may run.
    bool evaluateOperands(bool nullsStop) const;

private:
    CZANFunctionBase& m_function;
    const ZANRow& m_row;
    const ZANOperands& m_operands;
    IZANData* m_result;
};

using ZANBodyFunction = void (*)(const ZANCall& call);

// How a typed body's parameters are read from the operand nodes and its result written.
namespace zan_detail {

template <class T>
struct ParamOf {
    using Policy = ZANTypePolicy<T>;
    static constexpr unsigned char dataType = Policy::dataType;
    static T read(const ZANCall& call, int i) { return Policy::read(call.operand(i)); }
};

template <class T>
struct ParamOf<ZANArg<T>> {
    static constexpr unsigned char dataType = ZANTypePolicy<T>::dataType;
    static ZANArg<T> read(const ZANCall& call, int i)
    {
        IZANNode* node = call.operand(i);
        const bool isNull = node->isNull();
        return {ZANTypePolicy<T>::read(node), isNull};
    }
};

template <>
struct ParamOf<ZANAnsiNulls> {
    static constexpr unsigned char dataType = 0;
    static ZANAnsiNulls read(const ZANCall& call, int) { return {call.ansiNulls()}; }
};

template <class R>
struct ResultOf {
    static constexpr unsigned char dataType = ZANTypePolicy<R>::dataType;
    static void write(IZANData* result, const R& value) { ZANTypePolicy<R>::write(result, value); }
};

// No value: the result is made null.
template <class R>
struct ResultOf<std::optional<R>> {
    static constexpr unsigned char dataType = ZANTypePolicy<R>::dataType;
    static void write(IZANData* result, const std::optional<R>& value)
    {
        if (value)
            ZANTypePolicy<R>::write(result, *value);
        else
            result->setIsNull(true);
    }
};

// The declared types of the operand parameters, in order.
template <class Params, size_t... I>
constexpr void declareOperands(unsigned char* types, uint8_t& count, std::index_sequence<I...>)
{
    ((isOperand<std::tuple_element_t<I, Params>>
          ? void(types[count++] = ParamOf<std::tuple_element_t<I, Params>>::dataType)
          : void()),
     ...);
}

template <auto Body, size_t... I>
void callTyped(const ZANCall& call, std::index_sequence<I...>)
{
    using Traits = BodyTraits<decltype(Body)>;
    using Params = typename Traits::Params;
    // Braced initialisation reads the operands in order: the left operand's accessor error wins.
    Params args{ParamOf<std::tuple_element_t<I, Params>>::read(call, operandIndex<Params, I>())...};
    ResultOf<typename Traits::Result>::write(call.result(), std::apply(Body, std::move(args)));
}

} // namespace zan_detail

struct ZANBody;
struct ZANColumnCall;

// A body's column form: the same computation over the rows of a chunk (ZANColumns.h).
using ZANColumnBody = void (*)(const ZANColumnCall& call);

// Fills a body's column form when every parameter and the result of Body have a column lane
// (ZANColumns.h).
template <auto Body>
constexpr void zanDeclareColumn(ZANBody& body);

// How a batch evaluation takes an overload whose body function it does not call row by row
// (src/batch/): with its own row selection, or as a conversion of its operand.
enum class ZANBatchRole : uint8_t {
    none = 0,
    // IIF: conditions in order, only the value chosen evaluated (ZANConditionalFunctions.h).
    choice,
    // Case: the value, candidates in order up to the first that matches, the value chosen.
    caseChoice,
    // A type cast of one operand as zanCopyAs copies it, null when the operand is null.
    typeCast,
    // A cast of one non-null operand through the result type's accessors, null for null.
    nullSkippingCast,
    // IsNull and IsInvalid of one operand.
    isNull,
    isInvalid,
};

// What a text test is: the texts' equality (as sameStr), its negation, or another.
enum class ZANTextComparison : uint8_t { other, equal, notEqual };

// The Float arithmetic a compiled evaluation may do itself, for a body that is exactly it
// (divide: raising "Divide by Zero" for a divisor that isZero).
enum class ZANArithmetic : uint8_t { none, add, subtract, multiply, negate, divide };

// A row's body: a body function and, for a typed body, the parameter and result types it reads and
// writes, and the same body as a compiled evaluation calls it.
struct ZANBody {
    ZANBodyFunction run = nullptr;
    ZANPlanBody plan = nullptr;
    // plan for operands whose read codes are planReads, one per declared parameter.
    ZANPlanBody planDirect = nullptr;
    uint8_t planReads[zanMaxParams] = {};
    unsigned char params[zanMaxParams] = {};
    uint8_t paramCount = 0;
    unsigned char result = 0;
    // The body function evaluates the operands itself (nothing is evaluated before it runs).
    bool ownsEvaluation = false;
    // For a short-circuit And or Or (1 and 2), which a compiled evaluation takes as jumps:
    // the left operand, and the right one only when the left does not settle the result.
    uint8_t shortCircuit = 0;
    // A typed body that is a function of doubles alone, to a double or a Boolean (at most one
    // is set): a compiled evaluation may call it on doubles it holds itself. Such a body must
    // depend on its operands only and change nothing else; it may raise.
    double (*doubleUnary)(double) = nullptr;
    double (*doubleBinary)(double, double) = nullptr;
    bool (*doubleTest)(double, double) = nullptr;
    // The column form (ZANColumns.h): for a typed body whose parameter and result types have column
    // lanes, or given by the family. It computes what the body function computes, row by row, from
    // operands that are already evaluated; the lanes (ZANLane) say how it reads each operand and
    // writes its result.
    ZANColumnBody column = nullptr;
    uint8_t columnReads[zanMaxParams] = {};
    uint8_t columnWrites = 0;
    // The column form also reads text operands in the UTF-8 layout (ZANColumnCall::utf8).
    bool columnUtf8 = false;
    // The column form raises nothing: it may compute every row of a chunk, those whose result
    // nobody reads too (a typed body declared noexcept).
    bool columnPure = false;
    // The column form takes operands only of exactly the declared types (no conversion).
    bool columnOwnTypes = false;
    // The column form's results are never null: it writes no null flags when a call gives it
    // none (ZANColumnCall::resultNulls null) and every row is computed.
    bool columnNeverNull = false;
    ZANBatchRole batchRole = ZANBatchRole::none;
    // A test of two Floats that also reads their null flags (and maybe the ANSI-nulls
    // answer), as it answers for operands that are not null: one for each ANSI-nulls answer.
    bool (*plainTest[2])(double, double) = {nullptr, nullptr};
    // A typed body of Booleans alone.
    bool (*truthUnary)(bool) = nullptr;
    bool (*truthBinary)(bool, bool) = nullptr;
    // A test of two texts that are not null, one for each ANSI-nulls answer, and whether it is
    // their equality or its negation (set by the family: zanWithTextTest); whether the body
    // joins two texts (the concatenation).
    bool (*textTest[2])(const KoString&, const KoString&) = {nullptr, nullptr};
    ZANTextComparison textComparison = ZANTextComparison::other;
    bool joinsTexts = false;
    // The body of doubles is this arithmetic on its operands (set by the family: zanComputing).
    ZANArithmetic arithmetic = ZANArithmetic::none;
};

namespace zan_detail {

// A test that reads its operands' null flags, on operands that are not null.
template <auto Body, bool AnsiNulls>
bool plainTest(double a, double b)
{
    if constexpr (std::is_same_v<typename BodyTraits<decltype(Body)>::Plain, bool (*)(ZANArg<double>, ZANArg<double>)>)
        return Body({a, false}, {b, false});
    else
        return Body({AnsiNulls}, {a, false}, {b, false});
}

} // namespace zan_detail

// The body of a typed function: reads the operands as its parameters say, writes its result.
template <auto Body>
void zanTypedBody(const ZANCall& call)
{
    using Traits = zan_detail::BodyTraits<decltype(Body)>;
    if (call.operands().complete() && call.result())
        zan_detail::callTyped<Body>(call, std::make_index_sequence<Traits::arity>());
}

template <auto Body>
constexpr ZANBody zanTyped()
{
    using Traits = zan_detail::BodyTraits<decltype(Body)>;
    using Params = typename Traits::Params;
    ZANBody body;
    body.run = &zanTypedBody<Body>;
    body.plan = &zanTypedPlan<Body, false>;
    body.planDirect = &zanTypedPlan<Body, true>;
    zan_detail::naturalOperands<Params>(body.planReads, std::make_index_sequence<Traits::arity>());
    body.result = zan_detail::ResultOf<typename Traits::Result>::dataType;
    using Plain = typename Traits::Plain;
    if constexpr (std::is_same_v<Plain, double (*)(double)>)
        body.doubleUnary = Body;
    else if constexpr (std::is_same_v<Plain, double (*)(double, double)>)
        body.doubleBinary = Body;
    else if constexpr (std::is_same_v<Plain, bool (*)(double, double)>)
        body.doubleTest = Body;
    else if constexpr (std::is_same_v<Plain, bool (*)(ZANArg<double>, ZANArg<double>)>
                       || std::is_same_v<Plain, bool (*)(ZANAnsiNulls, ZANArg<double>, ZANArg<double>)>) {
        body.plainTest[0] = &zan_detail::plainTest<Body, false>;
        body.plainTest[1] = &zan_detail::plainTest<Body, true>;
    } else if constexpr (std::is_same_v<Plain, bool (*)(bool)>)
        body.truthUnary = Body;
    else if constexpr (std::is_same_v<Plain, bool (*)(bool, bool)>)
        body.truthBinary = Body;
    static_assert(zan_detail::countOperands<Params>(std::make_index_sequence<Traits::arity>()) <= zanMaxParams,
                  "too many typed parameters");
    zan_detail::declareOperands<Params>(body.params, body.paramCount, std::make_index_sequence<Traits::arity>());
    zanDeclareColumn<Body>(body);
    return body;
}

// A body function over the evaluated operands.
constexpr ZANBody zanBody(ZANBodyFunction function)
{
    ZANBody body;
    body.run = function;
    return body;
}

// A body function over the evaluated operands, with its own form for a compiled evaluation (which
// must leave what the body function leaves).
constexpr ZANBody zanBodyWithPlan(ZANBodyFunction function, ZANPlanBody plan)
{
    ZANBody body;
    body.run = function;
    body.plan = plan;
    return body;
}

// A typed body with its own form for a compiled evaluation (which must leave what the typed
// body's plan leaves), for both operand variants.
constexpr ZANBody zanTypedWithPlan(ZANBody typed, ZANPlanBody plan)
{
    typed.plan = plan;
    typed.planDirect = plan;
    return typed;
}

// A body with a column form of the family's own, which must compute what the body computes
// (a form that takes constant operands or text in the UTF-8 layout, say); reads gives each
// operand's lane (ZANLane), writes the result's.
constexpr ZANBody zanWithColumn(ZANBody body, ZANColumnBody column, std::initializer_list<uint8_t> reads, uint8_t writes,
                                bool utf8 = false, bool pure = false)
{
    body.column = column;
    body.columnPure = pure;
    // A form of the family's own writes its null flags.
    body.columnNeverNull = false;
    int i = 0;
    for (uint8_t lane : reads)
        body.columnReads[i++] = lane;
    for (; i < zanMaxParams; ++i)
        body.columnReads[i] = 0;
    body.columnWrites = writes;
    body.columnUtf8 = utf8;
    return body;
}

// A column form that takes operands only of exactly the declared types.
constexpr ZANBody zanColumnOfOwnTypes(ZANBody body)
{
    body.columnOwnTypes = true;
    return body;
}

// A body that a batch evaluation takes in a way of its own (ZANBatchRole).
constexpr ZANBody zanInBatchAs(ZANBody body, ZANBatchRole role)
{
    body.batchRole = role;
    return body;
}

// A typed body of two texts with its test for texts that are not null, for each ANSI-nulls
// answer (which must answer as the body does for such operands).
constexpr ZANBody zanWithTextTest(ZANBody typed, bool (*test)(const KoString&, const KoString&),
                                  bool (*testWithNulls)(const KoString&, const KoString&),
                                  ZANTextComparison comparison = ZANTextComparison::other)
{
    typed.textTest[0] = test;
    typed.textTest[1] = testWithNulls;
    typed.textComparison = comparison;
    return typed;
}

// A typed body of doubles that computes exactly as arithmetic does.
constexpr ZANBody zanComputing(ZANBody typed, ZANArithmetic arithmetic)
{
    typed.arithmetic = arithmetic;
    return typed;
}

// A body function that joins two texts (the concatenation), which a result-only evaluation may do
// itself for texts that are not null.
constexpr ZANBody zanJoiningTexts(ZANBody body)
{
    body.joinsTexts = true;
    return body;
}

// A body function that evaluates the operands itself.
constexpr ZANBody zanOwnBody(ZANBodyFunction function)
{
    ZANBody body;
    body.run = function;
    body.ownsEvaluation = true;
    return body;
}

// The body function of a short-circuit And (decisive false) or Or (decisive true): a chain of the
// same operator is the body function's; a single link is also the compiled evaluation's to take.
constexpr ZANBody zanShortCircuitBody(ZANBodyFunction function, bool decisive)
{
    ZANBody body = zanOwnBody(function);
    body.shortCircuit = decisive ? 2 : 1;
    return body;
}

// One overload. Names are fixed text; catalog and description keys are translated with
// getZANEnginei18nStr when answered; the proposal is a key too unless marked literal.
struct ZANRow {
    const char* name = "";
    const char* alias = nullptr;
    const char* catalogKey = nullptr; // null: the base's "Unclassified"
    const char* descriptionKey = "";
    const char* proposal = "";
    bool proposalIsKey = true;
    unsigned char priority = 255;
    unsigned char resultType = 0;
    unsigned char params[zanMaxParams] = {};
    uint8_t paramCount = 0;
    uint8_t minCount = 0;
    ZANRule rule = zanMatchDeclared;
    ZANBody body;
    // checkAnsiNulls() answers false: null operands always reach the body.
    bool seesNulls = false;
    // The parameters as listings and errors show them where the declared types do not tell
    // (a list that repeats): %R stands for the result type's word, %0 for the first declared
    // type's. Null: the declared types; "" for a row that never matches (a registered base).
    const char* shape = nullptr;

    constexpr ZANRow(const char* rowName, ZANBody rowBody) : name(rowName), body(rowBody)
    {
        resultType = rowBody.result;
        paramCount = rowBody.paramCount;
        minCount = rowBody.paramCount;
        for (int i = 0; i < rowBody.paramCount; ++i)
            params[i] = rowBody.params[i];
    }

    constexpr ZANRow aliased(const char* text) const { ZANRow r = *this; r.alias = text; return r; }
    constexpr ZANRow inCatalog(const char* key) const { ZANRow r = *this; r.catalogKey = key; return r; }
    constexpr ZANRow describedAs(const char* key) const { ZANRow r = *this; r.descriptionKey = key; return r; }
    constexpr ZANRow proposing(const char* key) const { ZANRow r = *this; r.proposal = key; r.proposalIsKey = true; return r; }
    constexpr ZANRow proposingLiteral(const char* text) const
    {
        ZANRow r = *this;
        r.proposal = text;
        r.proposalIsKey = false;
        return r;
    }
    constexpr ZANRow withPriority(unsigned char value) const { ZANRow r = *this; r.priority = value; return r; }
    constexpr ZANRow returning(unsigned char type) const { ZANRow r = *this; r.resultType = type; return r; }
    // Declares the parameter types (all required).
    template <class... Types>
    constexpr ZANRow taking(Types... types) const
    {
        static_assert(sizeof...(Types) <= zanMaxParams, "too many declared parameters");
        ZANRow r = *this;
        r.paramCount = 0;
        ((r.params[r.paramCount++] = static_cast<unsigned char>(types)), ...);
        r.minCount = r.paramCount;
        return r;
    }
    // The declared parameters from position count on may be left out.
    constexpr ZANRow optionalFrom(int count) const { ZANRow r = *this; r.minCount = static_cast<uint8_t>(count); return r; }
    constexpr ZANRow matching(ZANRule value) const { ZANRow r = *this; r.rule = value; return r; }
    constexpr ZANRow seeingNulls() const { ZANRow r = *this; r.seesNulls = true; return r; }
    constexpr ZANRow shownAs(const char* text) const { ZANRow r = *this; r.shape = text; return r; }
};

// What a compiled evaluation asks of an overload: its row. A class derived from the row
// adapters computes exactly as its row's body says (no family overrides the execute methods).
class ZANRowHolder {
public:
    virtual const ZANRow& planRow() const = 0;

protected:
    ~ZANRowHolder() = default;
};

// Asked of an object's _QueryInterface, a row adapter answers its ZANRowHolder (with a reference
// added to the object): the engine finds the row behind an object without a dynamic_cast across
// its bases. The engine's own identity, not an interface of the public headers.
inline constexpr GUID zanRowHolderIID = {0x5A1B7C3E, 0x2D48, 0x4F96, {0xA1, 0x0E, 0x63, 0xB5, 0xC8, 0x27, 0xD4, 0x9F}};

// The metadata of a row, answered by any of the framework's bases (or a family base below one).
template <class Base>
class CZANRowMetaT : public Base, public ZANRowHolder {
public:
    explicit CZANRowMetaT(const ZANRow& row) : m_row(row) {}

    KoResult _QueryInterface(const GUID& iid, void** out) override
    {
        if (iid == zanRowHolderIID && out) {
            this->_AddRef();
            *out = static_cast<ZANRowHolder*>(this);
            return koSOk;
        }
        return Base::_QueryInterface(iid, out);
    }
    // The row of an overload enumerator, through the family's zanRowOf(Which).
    template <class Which, std::enable_if_t<std::is_enum_v<Which>, int> = 0>
    explicit CZANRowMetaT(Which which) : m_row(zanRowOf(which))
    {
    }

    const ZANRow& row() const { return m_row; }
    const ZANRow& planRow() const final { return m_row; }

    KoString name() override { return KoString::fromUtf8(m_row.name); }
    KoString aliasName() override { return m_row.alias ? KoString::fromUtf8(m_row.alias) : KoString(); }
    KoString catalog() override { return m_row.catalogKey ? getZANEnginei18nStr(m_row.catalogKey) : Base::catalog(); }
    KoString description() override { return getZANEnginei18nStr(m_row.descriptionKey); }
    unsigned char priority() override { return m_row.priority; }
    unsigned char resultDataType() override { return m_row.resultType; }
    bool checkAnsiNulls() override { return !m_row.seesNulls && Base::checkAnsiNulls(); }

protected:
    const ZANRow& m_row;
};

// The row behind a function object, or null when it is not a row adapter's.
inline const ZANRow* zanRowBehind(CZANFunctionBase* function)
{
    void* holder = nullptr;
    if (!function || function->_QueryInterface(zanRowHolderIID, &holder) != koSOk)
        return nullptr;
    const ZANRow* row = &static_cast<ZANRowHolder*>(holder)->planRow();
    function->_Release(); // the caller holds the object
    return row;
}

// The framework base an adapter derives from: 3 function, 2 binary operator, 1 unary operator.
template <class Base>
constexpr int zanBaseKind = std::is_base_of_v<CZANCustomFunction, Base>         ? 3
                            : std::is_base_of_v<CZANCustomBinaryOperator, Base> ? 2
                                                                                : 1;

// A function, binary or unary operator that matches and computes as its row says.
template <class Base, int Kind = zanBaseKind<Base>>
class CZANRowT;

template <class Base>
class CZANRowT<Base, 3> : public CZANRowMetaT<Base> {
public:
    using CZANRowMetaT<Base>::CZANRowMetaT;

    ZANDataMatchType matchParamObj(int32_t count, CZANNodeList* params) override
    {
        const ZANOperands operands(count, params);
        return this->m_row.rule(ZANMatch(*this, this->m_row, operands));
    }
    void executeIncludeParamsObj(int32_t count, CZANNodeList* params, CZANCustomData* result) override
    {
        if (!this->m_row.body.ownsEvaluation) {
            Base::executeIncludeParamsObj(count, params, result);
            return;
        }
        const ZANOperands operands(count, params);
        this->m_row.body.run(ZANCall(*this, this->m_row, operands, result));
    }
    void executeExcludeParamsObj(int32_t count, CZANNodeList* params, CZANCustomData* result) override
    {
        if (this->m_row.body.ownsEvaluation)
            return;
        const ZANOperands operands(count, params);
        this->m_row.body.run(ZANCall(*this, this->m_row, operands, result));
    }
    KoString paramProposal() override
    {
        return this->m_row.proposalIsKey ? getZANEnginei18nStr(this->m_row.proposal)
                                         : KoString::fromUtf8(this->m_row.proposal);
    }
};

template <class Base>
class CZANRowT<Base, 2> : public CZANRowMetaT<Base> {
public:
    using CZANRowMetaT<Base>::CZANRowMetaT;

    ZANDataMatchType matchParamObj(IZANNode* left, IZANNode* right) override
    {
        if (!left || !right)
            return dmtNoMatch;
        const ZANOperands operands(left, right);
        return this->m_row.rule(ZANMatch(*this, this->m_row, operands));
    }
    bool customExecuteParams() override { return this->m_row.body.ownsEvaluation; }
    void executeIncludeParams(IZANNode* left, IZANNode* right, IZANData* result) override
    {
        if (!this->m_row.body.ownsEvaluation) {
            Base::executeIncludeParams(left, right, result);
            return;
        }
        const ZANOperands operands(left, right);
        this->m_row.body.run(ZANCall(*this, this->m_row, operands, result));
    }
    // Runs the row's body; operands are read as they stand (null ones read as zero).
    void executeExcludeParams(IZANNode* left, IZANNode* right, IZANData* result) override
    {
        if (this->m_row.body.ownsEvaluation || !left || !right || !result)
            return;
        const ZANOperands operands(left, right);
        this->m_row.body.run(ZANCall(*this, this->m_row, operands, result));
    }
};

template <class Base>
class CZANRowT<Base, 1> : public CZANRowMetaT<Base> {
public:
    using CZANRowMetaT<Base>::CZANRowMetaT;

    ZANDataMatchType matchParamObj(IZANNode* param) override
    {
        if (!param)
            return dmtNoMatch;
        const ZANOperands operands(param);
        return this->m_row.rule(ZANMatch(*this, this->m_row, operands));
    }
    // Runs the row's body; the operand is read as it stands (a null one reads as zero).
    void executeExcludeParams(IZANNode* param, IZANData* result) override
    {
        if (!param || !result)
            return;
        const ZANOperands operands(param);
        this->m_row.body.run(ZANCall(*this, this->m_row, operands, result));
    }
};

// One overload of a family: Family is built from Which (an enumerator of the family's
// overloads), which names the row. Every built-in overload class is one of these, given its
// class name by a `using` alias.
template <class Family, auto Which>
class CZANOverloadT : public Family {
public:
    static constexpr auto which = Which;
    CZANOverloadT() : Family(Which) {}
};

#include "ZANColumns.h"
