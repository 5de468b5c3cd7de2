// Expressions generated from the rows of the catalogue: each overload called with operands of
// its declared types (variables of the batch table, literals, or calls of other overloads that
// give those types), so that every overload is exercised.
#pragma once

#include "functions/ZANRows.h"
#include "tree/ZANOperatorNodes.h"

#include <zan/ZANEngine.h>

#include <QRegularExpression>
#include <QStringList>

#include <map>
#include <set>
#include <random>
#include <vector>

namespace batchdiff {

namespace dt = ZANDataTypes;

// One registered overload as the generator writes its calls.
struct Overload {
    // Borrowed: nothing in this struct keeps the function alive. collectOverloads gathers pointers
    // of the same type, so a caller can tell by pointer whether an overload was bound.
    CZANFunctionBase* function;
    const ZANRow* row;
    ZANFuncType kind;
};

// One random sequence drives all the texts: call() picks operand types, operand() writes a leaf or
// goes back to call() with a smaller depth. In one build, the same engine, seed and order of calls
// give the same texts.
class Generator {
public:
    Generator(IZANEngine* engine, uint32_t seed) : m_rng(seed)
    {
        KoComPtr<IZANFunctionCenter> center(engine->functionCenter(), true);
        for (const KoComPtr<IZANCustomFunction>& function : zanRegisteredFunctions(center.get())) {
            CZANFunctionBase* base = CZANFunctionBase::fromInterface(function.get());
            const ZANRow* row = zanRowBehind(base);
            if (!row || !usable(*row))
                continue;
            m_overloads.push_back({base, row, function->funcType()});
            // An index, not a pointer: m_overloads still grows here and may move its elements.
            m_byResult[row->resultType].push_back(m_overloads.size() - 1);
        }
    }

    const std::vector<Overload>& overloads() const { return m_overloads; }
    std::mt19937& rng() { return m_rng; }

    // A call of overload with operands of its declared types, nested depth levels at most.
    QString call(const Overload& overload, int depth)
    {
        const ZANRow& row = *overload.row;
        const QString name = QString::fromUtf8(row.name);
        QStringList args;
        for (unsigned char type : operandTypes(row))
            args << operand(type, depth);
        // The untyped Null's comparisons: what no typed comparison takes against Null.
        if (row.paramCount == 2 && row.params[0] == dt::Null && row.params[1] == dt::Null)
            args = m_rng() % 2 ? QStringList{leaf(dt::IntegerList), QStringLiteral("Null")}
                               : QStringList{QStringLiteral("Null"), leaf(dt::StringList)};
        switch (overload.kind) {
        case ftBinaryOperator:
            if (name == QLatin1String("Is"))
                return QStringLiteral("(%1 Is %2)").arg(args.value(0), m_rng() % 2 ? QStringLiteral("Null") : QStringLiteral("Not Null"));
            // Fresh Integer operands replace the ones drawn above. The mod keeps a leaf such as
            // 2147483647 from becoming a bound of the range itself: it gives 7 instead.
            if (name == QLatin1String("To"))
                return QStringLiteral("((%1 mod 20) To (%2 mod 20))").arg(operand(dt::Integer, depth), operand(dt::Integer, depth));
            // Parentheses round each operator call make a nested one a single operand, whatever
            // the precedence of the operators around it.
            return QStringLiteral("(%1 %2 %3)").arg(args.value(0), name, args.value(1));
        case ftRightParamUnaryOperator:
            // The space parts the operator from its operand: - before the leaf -7 gives (- -7).
            return QStringLiteral("(%1 %2)").arg(name, args.value(0));
        case ftLeftParamUnaryOperator:
            return QStringLiteral("(%1%2)").arg(args.value(0), name);
        case ftFunction:
            break;
        }
        if (args.isEmpty())
            return name;
        return QStringLiteral("%1(%2)").arg(name, args.join(QStringLiteral(", ")));
    }

    // An expression of type: mostly a variable or literal, else a call that gives the type.
    QString operand(unsigned char type, int depth)
    {
        // Resolved before the lookup below, so that a nested call and a leaf are both chosen for
        // the type drawn. Each Unknown operand draws its own: one call may get an Integer and a
        // String.
        if (type == dt::Unknown)
            type = scalarTypes()[m_rng() % scalarTypes().size()];
        const auto callers = m_byResult.find(type);
        // About one operand in three is a nested call, where depth allows and some overload gives
        // the type. depth shrinks by one each time, which ends the recursion; at 0 only leaves are
        // written.
        if (depth > 0 && callers != m_byResult.end() && m_rng() % 3 == 0) {
            const std::vector<size_t>& choices = callers->second;
            return call(m_overloads[choices[m_rng() % choices.size()]], depth - 1);
        }
        return leaf(type);
    }

    QString leaf(unsigned char type)
    {
        // leaves() gives at least one text for any type, so the modulo never divides by zero.
        const std::vector<const char*> choices = leaves(type);
        return QString::fromUtf8(choices[m_rng() % choices.size()]);
    }

    static const std::vector<unsigned char>& scalarTypes()
    {
        static const std::vector<unsigned char> types = {dt::Integer, dt::Int64,  dt::UInt64,   dt::Float,
                                                         dt::String,  dt::Boolean, dt::DateTime};
        return types;
    }

private:
    // Overloads whose operands the table and the literals can give; none that reads the clock
    // or the random generator.
    static bool usable(const ZANRow& row)
    {
        // Batch and row-by-row evaluation would read these at different moments and differ without
        // being wrong. The pattern is anchored: now and today are refused only as whole names,
        // random with any word characters after it.
        static const QRegularExpression nondeterministic(QStringLiteral("^(random\\w*|now|today)$"),
                                                         QRegularExpression::CaseInsensitiveOption);
        if (nondeterministic.match(QString::fromUtf8(row.name)).hasMatch())
            return false;
        // leaves() has no case for these types and would hand out the untyped Null for them.
        for (int i = 0; i < row.paramCount; ++i) {
            if (row.params[i] == dt::Blob || row.params[i] == dt::Interface || row.params[i] == dt::InterfaceList
                || row.params[i] == dt::GUIDList)
                return false;
        }
        return row.resultType != dt::Blob && row.resultType != dt::Interface && row.resultType != 28;
    }

    // The operand types of a call: the declared ones (as many as it may take, at least as many
    // as it must), or for the rules that take any number the result type's or declared item
    // type's.
    std::vector<unsigned char> operandTypes(const ZANRow& row)
    {
        const QString name = QString::fromUtf8(row.name);
        const unsigned char result = row.resultType;
        // Condition and value pairs, then the value for no match. An Integer result with two pairs
        // gives Boolean, Integer, Boolean, Integer, Integer.
        if (name == QLatin1String("IIF")) {
            std::vector<unsigned char> types;
            const int pairs = 1 + int(m_rng() % 2);
            for (int p = 0; p < pairs; ++p)
                types.insert(types.end(), {dt::Boolean, result});
            types.push_back(result);
            return types;
        }
        if (name == QLatin1String("Case")) {
            // The first declared parameter gives the type of the compared value, and each pair
            // repeats it. Integer compared and String returned with one pair make Integer,
            // Integer, String, String, as in Case(i1, 3, s1, 'ab').
            const unsigned char compare = row.params[0];
            std::vector<unsigned char> types{compare};
            const int pairs = 1 + int(m_rng() % 2);
            for (int p = 0; p < pairs; ++p)
                types.insert(types.end(), {compare, result});
            types.push_back(result);
            return types;
        }
        if (name == QLatin1String("Concat") || name == QLatin1String("ConcatEx")) {
            std::vector<unsigned char> types(row.params, row.params + row.paramCount);
            types.insert(types.end(), 1 + m_rng() % 3, dt::String);
            return types;
        }
        if (name == QLatin1String("Coalesce"))
            return std::vector<unsigned char>(1 + m_rng() % 3, result);
        if (name.startsWith(QLatin1String("NullOr")) && (name.endsWith(QLatin1String("InList"))
                                                          || name.endsWith(QLatin1String("Include")))) {
            static const std::pair<unsigned char, unsigned char> items[] = {
                {dt::Integer, dt::IntegerList}, {dt::Int64, dt::Int64List},     {dt::UInt64, dt::UInt64List},
                {dt::Float, dt::FloatList},     {dt::String, dt::StringList},   {dt::Boolean, dt::BooleanList},
                {dt::DateTime, dt::DateTimeList}};
            // Taken in turn rather than at random, so that seven successive draws meet every item
            // type. InList and Include overloads share the counter, and nested calls advance it as
            // well.
            const auto& item = items[m_listItem++ % std::size(items)];
            if (name.endsWith(QLatin1String("InList")))
                return {item.first, item.second};
            return {item.second, item.first};
        }
        if (row.paramCount > 0) {
            // Both ends are included: with minCount 1 and paramCount 3 the remainder is 0 to 2 and
            // the count 1 to 3. The row must not have a minCount above its paramCount.
            const int count = row.minCount + int(m_rng() % (row.paramCount - row.minCount + 1));
            return std::vector<unsigned char>(row.params, row.params + count);
        }
        if (row.rule == zanMatchDeclared)
            return {};
        // Any number: of the declared item type, the result's type, or any scalar type.
        const int count = 1 + int(m_rng() % 3);
        // A Boolean or String result tells nothing of the operands, so they are left Unknown for
        // operand() to settle one by one; an Int64 result gets one to three Int64 operands.
        std::vector<unsigned char> types;
        for (int i = 0; i < count; ++i)
            types.push_back(result == dt::Boolean || result == dt::String ? dt::Unknown : result);
        return types;
    }

    static std::vector<const char*> leaves(unsigned char type)
    {
        // A repeated name is drawn more often: i1 and i2 fill four of the nine Integer entries.
        // The names must be variables of the table the text is evaluated with.
        switch (type) {
        case dt::Integer:
            return {"i1", "i2", "i1", "i2", "0", "3", "-7", "2147483647", "NullInteger"};
        case dt::Int64:
            return {"w1", "w2", "w1", "9223372036854775807", "3000000000", "NullInt64"};
        case dt::UInt64:
            return {"u1", "u1", "18446744073709551615", "u1"};
        case dt::Float:
            return {"f1", "f2", "f1", "f2", "0.0", "2.5", "-1.5", "1e308", "NullFloat"};
        case dt::String:
            return {"s1", "s2", "s1", "s2", "''", "'ab'", "'%a_'", "'MOW'", "'12'", "NullString"};
        case dt::Boolean:
            return {"b1", "b2", "b1", "b2", "True", "False", "NullBoolean"};
        case dt::DateTime:
            return {"d1", "d2", "d1", "\"2019-01-01\"", "NullDateTime"};
        case dt::GUID:
            return {"g1", "g1", "'{6F9619FF8B86D011B42D00C04FC964FF}'"};
        case dt::Null:
            return {"Null"};
        case dt::IntegerList:
            return {"[1, 2, 3]", "[5, NullInteger]", "List(i1, i2)", "[7]"};
        case dt::Int64List:
            return {"List(w1, w2)", "[3000000000, 4000000000]"};
        case dt::UInt64List:
            return {"List(u1, u1)"};
        case dt::FloatList:
            return {"[1.5, 2.5]", "List(f1, f2)", "[0.1]"};
        case dt::StringList:
            return {"['a', 'b']", "List(s1, s2)", "['MOW', 'RU']"};
        case dt::BooleanList:
            return {"[True, False]", "List(b1, b2)"};
        case dt::DateTimeList:
            return {"List(d1, d2)", "[\"2019-01-01\", \"2020-02-29\"]"};
        default:
            return {"Null"};
        }
    }

    // Every draw moves it on, so one draw more or less in this class changes the texts that follow
    // for a given seed.
    std::mt19937 m_rng;
    size_t m_listItem = 0;
    std::vector<Overload> m_overloads;
    std::map<unsigned char, std::vector<size_t>> m_byResult;
};

// The overloads a bound tree holds.
inline void collectOverloads(CZANCustomNode* root, std::set<CZANFunctionBase*>& into)
{
    struct Stage : ZANWalkStage {
        std::set<CZANFunctionBase*>* into;
        void leave(const ZANWalkFrame& frame)
        {
            if (CZANOperatorNode* op = frame.node->operatorNodeObj())
                into->insert(op->functionBaseObj());
            else if (CZANFuncNode* function = frame.node->funcNodeObj())
                into->insert(function->functionObj());
        }
    } stage;
    // Added to, never cleared here: a caller can gather the overloads of many trees in one set.
    stage.into = &into;
    zanWalk(root, stage);
}

} // namespace batchdiff
