// The compiled plan against the tree walk: random expressions of every family and a table of
// tricky ones, over variables of every type whose values change between evaluations (null,
// invalid, left unassigned, raising, zero, extremes), answered by callback and read from bound
// storage, in both ANSI-nulls modes. Every observable must be the same (PlanDiffSupport.h).
// The parser tests compare every text they run as well (ParserTest::run).
#include "PlanDiffSupport.h"

#include "frame/ZANEngine.h"

#include <zan/ZANVariableTable.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cmath>
#include <limits>
#include <random>

namespace {

namespace dt = ZANDataTypes;

// Variable states a host may leave a value in, besides a text it sets.
const char* const unset = "<unset>";     // the host sets nothing
const char* const invalid = "<invalid>"; // the host marks the value invalid
const char* const raise = "<raise>";     // the host's callback raises
const char* const inf = "<inf>";         // a Float set to infinity
const char* const nan = "<nan>";         // a Float set to NaN

// The values each type's variables take, one drawn per variable and evaluation; null stands
// for a null value, and a text the type does not read makes the host's setter raise.
struct Pool {
    char letter;
    unsigned char type;
    std::vector<const char*> states;
};
const std::vector<Pool>& pools()
{
    static const std::vector<Pool> all = {
        {'I', dt::Integer, {"0", "1", "-1", "7", "2147483647", "-2147483648", "x7", nullptr, invalid, unset}},
        {'W', dt::Int64, {"0", "-1", "9007199254740993", "9223372036854775807", "-9223372036854775808", nullptr, invalid, unset}},
        {'U', dt::UInt64, {"0", "1", "18446744073709551615", nullptr, invalid}},
        {'F', dt::Float, {"0", "-0", "2.5", "-1.5", "0.1", "1e308", "abc", inf, nan, nullptr, invalid, unset}},
        {'S', dt::String, {"", "abc", "A%b_", "12", " x ", "\xe4\xb8\xad\xe6\x96\x87", "[", nullptr, invalid, unset}},
        {'B', dt::Boolean, {"True", "False", "maybe", nullptr, invalid, unset}},
        {'D', dt::DateTime, {"2019-01-01", "2020-02-29 12:30:00", "1899-12-30", "9999-12-31", "notadate", nullptr, invalid}},
        {'G', dt::GUID, {"{6F9619FF-8B86-D011-B42D-00C04FC964FF}", nullptr}},
        {'L', dt::IntegerList, {"1, 2", "3, 1, 2, 2", "", nullptr, invalid}},
        {'T', dt::StringList, {"'a', 'b'", "'x'", nullptr}},
        {'X', dt::Blob, {"abc", "", "\x01\xff", nullptr, invalid}},
    };
    return all;
}

const Pool& poolOf(char letter)
{
    for (const Pool& p : pools()) {
        if (p.letter == letter)
            return p;
    }
    return pools().front();
}

// The variables of the expressions: name, type letter. i3's callback may also raise.
struct VarName {
    const char* name;
    char letter;
};
const VarName varNames[] = {
    {"i1", 'I'}, {"i2", 'I'}, {"i3", 'I'}, {"w1", 'W'}, {"w2", 'W'}, {"u1", 'U'}, {"f1", 'F'}, {"f2", 'F'},
    {"s1", 'S'}, {"s2", 'S'}, {"b1", 'B'}, {"b2", 'B'}, {"d1", 'D'}, {"d2", 'D'}, {"g1", 'G'}, {"l1", 'L'},
    {"t1", 'T'}, {"x1", 'X'}, {"x2", 'X'},
};

// A host answering by callback from the current state of each variable.
struct CallbackHost : KoNoRefInterfaceObject, IZANQueryVarDataTypeEvent, IZANQueryVarValueEvent {
    KO_FORWARD_IUNKNOWN
    CallbackHost()
    {
        for (const VarName& v : varNames)
            types[QString::fromLatin1(v.name)] = poolOf(v.letter).type;
    }
    // Each variable takes a state drawn by rng.
    void draw(std::mt19937& rng)
    {
        for (const VarName& v : varNames) {
            const std::vector<const char*>& states = poolOf(v.letter).states;
            const size_t count = states.size() + (QLatin1String(v.name) == QLatin1String("i3") ? 1 : 0);
            const size_t pick = rng() % count;
            current[QString::fromLatin1(v.name)] = pick < states.size() ? states[pick] : raise;
        }
    }
    void onQueryVarDataType(IZANVarNode* node, unsigned char* dataType, void*) override
    {
        const QString name = node->varCode().toLower();
        if (widened && (name == QLatin1String("i1") || name == QLatin1String("i2")))
            *dataType = dt::Float;
        else
            *dataType = name.startsWith(QLatin1Char('e')) ? dt::Integer : types.value(name, 0);
    }
    void onQueryVarValue(IZANVarNode* node, void*) override
    {
        if (node->varCode().toLower() == QLatin1String("e1")) {
            // A host that touches a tree while it answers: here the node itself, named again
            // as it was.
            node->setVarCode(node->varCode());
            node->setAsInteger(5);
            return;
        }
        if (node->varCode().toLower() == QLatin1String("e2")) {
            // The same with a tree of its own, which it rearranges as it was.
            KoComPtr<IZANNode> root(other->root(), true);
            KoComPtr<IZANNode> left(root->leftChild(), true);
            root->setLeftChild(left.get());
            node->setAsInteger(6);
            return;
        }
        const char* state = current.value(node->varCode().toLower(), nullptr);
        if (!state) {
            node->setIsNull(true);
        } else if (state == unset) {
        } else if (state == invalid) {
            node->setIsInvalid(true);
        } else if (state == raise) {
            zanError(QStringLiteral("The host refuses %1").arg(node->varCode()));
        } else if (state == inf) {
            node->setAsFloat(std::numeric_limits<double>::infinity());
        } else if (state == nan) {
            node->setAsFloat(std::numeric_limits<double>::quiet_NaN());
        } else if (node->dataType() == dt::Blob) {
            node->setAsVariant(KoVariant(QByteArray(state)));
        } else {
            node->setAsString(QString::fromUtf8(state));
        }
    }
    QHash<QString, unsigned char> types;
    QHash<QString, const char*> current;
    // Whether i1 and i2 are Floats (from the next binding on).
    bool widened = false;
    // The host's own expression, for e2.
    KoComPtr<IZANParser> other;
};

// A host whose numbers, texts (s1 a QString, s2 UTF-8 text) and truth values are the host's
// own storage bound by reference; the other types are values kept by the table, set again at
// each evaluation.
struct BoundHost {
    // A table that writes down each value it is asked for: not the table's own callback, so
    // a compiled evaluation asks it as it asks any host.
    struct LoggingTable : ZANVariableTable {
        void onQueryVarValue(IZANVarNode* node, void* info) override
        {
            log << node->varCode();
            ZANVariableTable::onQueryVarValue(node, info);
        }
        QStringList log;
    };

    BoundHost()
    {
        for (ZANVariableTable* t : {static_cast<ZANVariableTable*>(&table), static_cast<ZANVariableTable*>(&logged)}) {
            t->bind(QStringLiteral("i1"), i[0]);
            t->bind(QStringLiteral("i2"), i[1]);
            t->bind(QStringLiteral("i3"), i[2]);
            t->bind(QStringLiteral("w1"), w[0]);
            t->bind(QStringLiteral("w2"), w[1]);
            t->bind(QStringLiteral("f1"), f[0]);
            t->bind(QStringLiteral("f2"), f[1]);
            t->bind(QStringLiteral("s1"), s);
            t->bind(QStringLiteral("s2"), utf8);
            t->bind(QStringLiteral("b1"), b[0]);
            t->bind(QStringLiteral("b2"), b[1]);
            t->bind(QStringLiteral("d1"), date, dt::DateTime);
            for (const char* name : {"u1", "d2", "g1", "l1", "t1", "x1", "x2"})
                t->define(QString::fromLatin1(name), poolOf(letterOf(name)).type);
        }
    }
    static char letterOf(const char* name)
    {
        for (const VarName& v : varNames) {
            if (qstrcmp(v.name, name) == 0)
                return v.letter;
        }
        return 'I';
    }
    template <class T>
    static T pick(std::mt19937& rng, std::initializer_list<T> values)
    {
        return values.begin()[rng() % values.size()];
    }
    void draw(std::mt19937& rng)
    {
        constexpr double infinity = std::numeric_limits<double>::infinity();
        for (int32_t& v : i)
            v = pick<int32_t>(rng, {0, 1, -1, 7, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()});
        for (int64_t& v : w)
            v = pick<int64_t>(rng, {0, -1, 9007199254740993, std::numeric_limits<int64_t>::max(),
                                    std::numeric_limits<int64_t>::min()});
        for (double& v : f)
            v = pick<double>(rng, {0.0, -0.0, 2.5, -1.5, 0.1, 1e308, infinity, std::nan("")});
        s = pick<QString>(rng, {QString(), QStringLiteral(""), QStringLiteral("abc"), QStringLiteral("A%b_"),
                                QStringLiteral("12"), QStringLiteral("[")});
        utf8 = pick<std::string>(rng, {"", "abc", "ab", "xy", "A%b_", "\xe4\xb8\xad\xe6\x96\x87", "\xff"});
        for (bool& v : b)
            v = rng() % 2;
        date = pick<double>(rng, {43466.0, 43890.5, 0.0, -700000.0});
        for (const char* name : {"u1", "d2", "g1", "l1", "t1", "x1", "x2"}) {
            const std::vector<const char*>& states = poolOf(letterOf(name)).states;
            const char* state = states[rng() % states.size()];
            // The table has no invalid values: those become null.
            const bool text = state && state != invalid;
            const KoVariant value = !text ? KoVariant()
                                    : name[0] == 'x' ? KoVariant(QByteArray(state))
                                                     : KoVariant(QString::fromUtf8(state));
            table.setValue(QString::fromLatin1(name), value);
            logged.setValue(QString::fromLatin1(name), value);
        }
        // Now and then i3 moves: to other storage, back, or to a value the table keeps.
        const QString moved = QStringLiteral("i3");
        switch (rng() % 8) {
        case 0:
            table.bind(moved, i[0]);
            logged.bind(moved, i[0]);
            break;
        case 1:
            table.bind(moved, i[2]);
            logged.bind(moved, i[2]);
            break;
        case 2:
            table.define(moved, dt::Integer, KoVariant(QStringLiteral("-3")));
            logged.define(moved, dt::Integer, KoVariant(QStringLiteral("-3")));
            break;
        default:
            break;
        }
    }
    ZANVariableTable table;
    LoggingTable logged;
    int32_t i[3] = {};
    int64_t w[2] = {};
    double f[2] = {};
    QString s;
    std::string utf8;
    bool b[2] = {};
    double date = 0;
};

// The forms an expression of each type (by letter) may take; $X stands for an expression of
// type X. Every family has forms here: operators, math, string, date-time, list, statistics,
// conditional, cast, null tests and null-tolerant comparisons.
struct Form {
    char letter;
    const char* text;
};
const Form forms[] = {
    // Integer
    {'I', "$I + $I"}, {'I', "$I - $I"}, {'I', "$I * $I"}, {'I', "$I div $I"}, {'I', "$I mod $I"}, {'I', "-$I"},
    {'I', "$I And $I"}, {'I', "$I Or $I"}, {'I', "$I Xor $I"}, {'I', "Not $I"}, {'I', "$I Shl $I"},
    {'I', "$I Shr $I"}, {'I', "Abs($I)"}, {'I', "Round($F)"}, {'I', "Trunc($F)"}, {'I', "Ceil($F)"},
    {'I', "Length($S)"}, {'I', "Pos($S, $S)"}, {'I', "Ord($S)"}, {'I', "StrToInt($S)"}, {'I', "DaysBetween($D, $D)"},
    {'I', "YearOf($D)"}, {'I', "DayOfWeek($D)"}, {'I', "IIF($B, $I, $I)"}, {'I', "Coalesce($I, $I, $I)"},
    {'I', "Max($I, $I)"}, {'I', "Min($I, $I, $I)"}, {'I', "Sum($I, $I)"}, {'I', "Count($I, $S, $F)"},
    {'I', "GetListItem($L, $I)"}, {'I', "CastInteger($S)"}, {'I', "Integer($F)"}, {'I', "Case($I, 1, $I, 2, $I, $I)"},
    // Int64
    {'W', "$W + $W"}, {'W', "$W - $I"}, {'W', "$W * $W"}, {'W', "$W div $W"}, {'W', "-$W"}, {'W', "$W 64And $W"},
    {'W', "$W 64Or $W"}, {'W', "$W 64Xor $W"}, {'W', "$W 64Shl $I"}, {'W', "$W 64Shr $I"}, {'W', "64Not $W"},
    {'W', "Abs($W)"}, {'W', "Int64Round($F)"}, {'W', "CeilInt64($F)"}, {'W', "StrToInt64($S)"}, {'W', "CastInt64($S)"},
    {'W', "IIF($B, $W, $W)"}, {'W', "Coalesce($W, $W)"}, {'W', "Max($W, $I)"}, {'W', "Sum($W, $W)"},
    // UInt64
    {'U', "$U + $U"}, {'U', "$U - $U"}, {'U', "$U * $U"}, {'U', "$U div $U"}, {'U', "UInt64Round($F)"},
    {'U', "StrToUInt64($S)"}, {'U', "CastUInt64($I)"}, {'U', "IIF($B, $U, $U)"}, {'U', "Coalesce($U, $U)"},
    {'U', "Max($U, $U)"},
    // Float
    {'F', "$F + $F"}, {'F', "$F - $F"}, {'F', "$F * $F"}, {'F', "$F / $F"}, {'F', "$I / $I"}, {'F', "$F ^ $F"},
    {'F', "$F%"}, {'F', "-$F"}, {'F', "Sqrt($F)"}, {'F', "Ln($F)"}, {'F', "Exp($F)"}, {'F', "Sin($F)"},
    {'F', "ArcCos($F)"}, {'F', "Frac($F)"}, {'F', "fRound($F)"}, {'F', "Abs($F)"}, {'F', "Average($F, $F)"},
    {'F', "Max($F, $F, $I)"}, {'F', "Sum($F, $I)"}, {'F', "StrToFloat($S)"}, {'F', "ExtractNumeric($S)"},
    {'F', "CastFloat($S)"}, {'F', "IIF($B, $F, $F)"}, {'F', "Coalesce($F, $F)"}, {'F', "$D - $D"}, {'F', "$W / $U"},
    // String
    {'S', "$S + $S"}, {'S', "$S + $S + $S"}, {'S', "UpperCase($S)"}, {'S', "LowerCase($S)"}, {'S', "Trim($S)"},
    {'S', "Copy($S, $I, $I)"}, {'S', "Replace($S, $S, $S)"}, {'S', "Reverse($S)"}, {'S', "IntToStr($I)"},
    {'S', "FloatToStr($F)"}, {'S', "Int64ToStr($W)"}, {'S', "Chr($I)"}, {'S', "Concat($S, $S, $S)"},
    {'S', "ConcatEx($S, $B, $S, $S)"}, {'S', "IIF($B, $S, $S)"}, {'S', "Coalesce($S, $S)"}, {'S', "CastString($F)"},
    {'S', "DateTimeToStr($D)"}, {'S', "GetListItem($T, $I)"}, {'S', "String($G)"},
    // Boolean
    {'B', "$I < $I"}, {'B', "$F <= $F"}, {'B', "$S = $S"}, {'B', "$D > $D"}, {'B', "$W <> $W"}, {'B', "$U >= $I"},
    {'B', "$G = $G"}, {'B', "$B And $B"}, {'B', "$B Or $B"}, {'B', "$B Xor $B"}, {'B', "Not $B"},
    {'B', "$S Like $S"}, {'B', "$I In $L"}, {'B', "$S In $T"}, {'B', "$I Is Null"}, {'B', "$S Is Not Null"},
    {'B', "IsNull($F)"}, {'B', "IsInvalid($I)"}, {'B', "IsNumeric($S)"}, {'B', "SameText($S, $S)"},
    {'B', "IsSubStr($S, $S)"}, {'B', "ContainText($S, $S)"}, {'B', "NullOrEqual($I, $I)"},
    {'B', "NullOrLessThan($F, $F)"}, {'B', "NullOrInList($I, $L)"}, {'B', "NullOrContainText($S, $S)"},
    {'B', "NullOrNotEqual($S, $S)"}, {'B', "IsUnique($L)"}, {'B', "IIF($B, $B, $B)"}, {'B', "Coalesce($B, $B)"},
    {'B', "CastBoolean($I)"},
    // DateTime
    {'D', "$D + $F"}, {'D', "$D - $F"}, {'D', "IncDay($D, $I)"}, {'D', "IncMonth($D, $I)"}, {'D', "DateOf($D)"},
    {'D', "EncodeDate($I, $I, $I)"}, {'D', "StartOfAMonth($I, $I)"}, {'D', "StrToDateTime($S)"},
    {'D', "IIF($B, $D, $D)"}, {'D', "Coalesce($D, $D)"}, {'D', "CastDateTime($F)"},
    // IntegerList (ranges kept small: a range's size is bounded, but a large one costs time)
    {'L', "1 To ($I mod 20)"}, {'L', "SortList($L, $B)"}, {'L', "Distinct($L)"}, {'L', "SubList($L, $I, $I)"},
    {'L', "AbsList($L)"}, {'L', "RemoveListItem($L, $I)"}, {'L', "List($I, $I)"}, {'L', "IIF($B, $L, $L)"},
    // StringList
    {'T', "List($S, $S)"}, {'T', "SortList($T, $B)"}, {'T', "Distinct($T)"}, {'T', "IIF($B, $T, $T)"},
    // Blob
    {'X', "$X + $X"}, {'X', "IIF($B, $X, $X)"}, {'B', "$X = $X"}, {'B', "$X <> $X"}, {'B', "$X Is Null"},
    // Operators over mixed types, whose operands convert ($N: a number of any type)
    {'F', "$N + $N"}, {'F', "$N - $N"}, {'F', "$N * $N"}, {'F', "$N / $N"}, {'F', "$N div $N"}, {'F', "$N ^ $N"},
    {'F', "+$N"}, {'F', "-$N"}, {'F', "$N%"}, {'I', "$W mod $I"}, {'D', "$D + $I"}, {'D', "$I + $D"},
    {'D', "$D - $W"}, {'S', "$S + $I"}, {'B', "$N = $N"}, {'B', "$N <> $N"}, {'B', "$N < $N"}, {'B', "$N >= $N"},
    {'B', "$S < $S"}, {'B', "$S >= $S"}, {'B', "$B = $B"}, {'B', "$B < $B"}, {'B', "$D <= $D"}, {'B', "$D = $D"},
    {'B', "$N In List($N, $N)"}, {'B', "$D In List($D, $D)"}, {'B', "$B In List($B, $B)"}, {'B', "$W In [1, 5]"},
    {'L', "$W To ($I mod 20)"},
};

// Leaves of each type besides its variables: literals, edge values among them.
const Form literals[] = {
    {'I', "0"},     {'I', "3"},     {'I', "2147483647"}, {'I', "NullInteger"}, {'W', "9223372036854775807"},
    {'W', "3000000000"}, {'W', "NullInt64"}, {'U', "18446744073709551615"}, {'F', "0.0"}, {'F', "2.5"},
    {'F', "1e308"}, {'F', "NullFloat"}, {'S', "''"}, {'S', "'ab'"}, {'S', "'%a_'"}, {'S', "NullString"},
    {'B', "True"},  {'B', "False"}, {'B', "NullBoolean"}, {'D', "\"2019-01-01\""}, {'D', "NullDateTime"},
    {'G', "'{6F9619FF8B86D011B42D00C04FC964FF}'"}, {'L', "[1, 2, 3]"}, {'L', "[5, NullInteger]"},
    {'T', "['a', 'b']"}, {'I', "Null"},  {'S', "Null"}, {'F', "Null"}, {'B', "Null"},
};

// Random expressions of a type, written with every operation in parentheses.
class Generator {
public:
    explicit Generator(uint32_t seed) : m_rng(seed) {}

    QString expression(char letter, int depth)
    {
        if (letter == 'N')
            letter = "IWUFD"[m_rng() % 5];
        if (depth == 0 || m_rng() % 4 == 0)
            return leaf(letter);
        std::vector<const Form*> choices;
        for (const Form& f : forms) {
            if (f.letter == letter)
                choices.push_back(&f);
        }
        if (choices.empty())
            return leaf(letter);
        const char* form = choices[m_rng() % choices.size()]->text;
        QString text;
        for (const char* c = form; *c; ++c) {
            if (*c == '$' && c[1]) {
                text += expression(*++c, depth - 1);
            } else {
                text += QLatin1Char(*c);
            }
        }
        return QLatin1Char('(') + text + QLatin1Char(')');
    }

    char anyType() { return "IWUFSBDLTX"[m_rng() % 10]; }
    std::mt19937& rng() { return m_rng; }

private:
    QString leaf(char letter)
    {
        std::vector<const char*> choices;
        for (const VarName& v : varNames) {
            if (v.letter == letter) {
                // Variables twice as likely as literals.
                choices.push_back(v.name);
                choices.push_back(v.name);
            }
        }
        for (const Form& f : literals) {
            if (f.letter == letter)
                choices.push_back(f.text);
        }
        return QString::fromUtf8(choices[m_rng() % choices.size()]);
    }

    std::mt19937 m_rng;
};

// The expressions of the documentation: every code span outside code blocks (most are
// expressions or their parts; the others do not parse, the same way on every path), and the
// expression of each "zan eval" command that has no options. The function list is names only.
QStringList documentedExpressions()
{
    const QDir root(QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../..")));
    QStringList pages{root.filePath(QStringLiteral("README.md"))};
    const QDir docs(root.filePath(QStringLiteral("docs")));
    for (const QString& page : docs.entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name)) {
        if (page != QLatin1String("functions-list.md"))
            pages << docs.filePath(page);
    }
    static const QRegularExpression span(QStringLiteral("`([^`]+)`"));
    static const QRegularExpression command(
        QStringLiteral("^\\$ (?:\\./run )?zan eval (?:'([^']*)'|\"((?:[^\"\\\\]|\\\\.)*)\")$"));
    QStringList texts;
    for (const QString& page : pages) {
        QFile file(page);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << page.toStdString();
        bool inBlock = false;
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("```"))) {
                inBlock = !inBlock;
                continue;
            }
            if (!inBlock) {
                for (QRegularExpressionMatchIterator it = span.globalMatch(line); it.hasNext();)
                    texts << it.next().captured(1);
                continue;
            }
            const QRegularExpressionMatch run = command.match(line.trimmed());
            if (run.hasMatch()) {
                QString text = run.captured(1).isEmpty() ? run.captured(2) : run.captured(1);
                text.replace(QStringLiteral("\\\""), QStringLiteral("\""));
                texts << text;
            }
        }
    }
    texts.removeDuplicates();
    return texts;
}

class PlanDiffTest : public ::testing::Test {
protected:
    // Evaluates text count times on the callback host (and every other text on the bound
    // host), drawing new values and an ANSI-nulls setting before each evaluation, and from the
    // second evaluation on now and then what the host does to the parser (see Round): binding
    // again before the third, with i1 and i2 answered as Floats; a bound host answering by
    // callback from the fourth on, now and then; simplifying before the last when asked.
    void compare(const QString& text, std::mt19937& rng, int count, bool simplify)
    {
        std::vector<plandiff::Round> rounds(count);
        for (int k = 1; k < count; ++k) {
            plandiff::Round& round = rounds[k];
            round.rebind = k == 2;
            round.reroot = rng() % 10 == 0;
            round.touch = rng() % 5 == 0;
            round.editConstants = rng() % 5 == 0;
            round.info = int(rng() % 3);
            round.wrapHost = k == 3 && rng() % 2;
        }
        if (simplify)
            rounds.back().simplify = true;
        ++expressions;
        KoComPtr<IZANDataTypeCenter> center(engine->dataTypeCenter(), true);
        const int done = plandiff::compareEvaluations(engine, text, {&callbacks, &callbacks, true}, rounds, [&](int k) {
            callbacks.draw(rng);
            callbacks.widened = rounds[k].rebind;
            center->setAnsiNulls(rng() % 2);
        });
        callbacks.widened = false;
        evaluations += done;
        if (done > 0)
            ++parsed;
        // The bound hosts: the table itself (read directly) or one that overrides its callback.
        for (const bool logged : {false, true}) {
            if (!(everyHost || (logged ? expressions % 4 == 1 : expressions % 2 == 0)))
                continue;
            const plandiff::Host host = logged ? plandiff::Host{&bound.logged, &bound.logged, false, &bound.logged.log}
                                               : plandiff::Host{&bound.table, &bound.table, false};
            evaluations += plandiff::compareEvaluations(engine, text, host, rounds, [&](int) {
                bound.draw(rng);
                center->setAnsiNulls(rng() % 2);
            });
        }
        center->setAnsiNulls(false);
    }

    PlanDiffTest()
    {
        callbacks.other = KoComPtr<IZANParser>(engine->createParser(), true);
        callbacks.other->setExpression(QStringLiteral("1 + 2"), nullptr, nullptr, nullptr, nullptr, nullptr);
    }

    KoComPtr<CZANEngine> engine{new CZANEngine()};
    CallbackHost callbacks;
    BoundHost bound;
    // Whether every expression is also evaluated on both bound hosts (else they take turns).
    bool everyHost = false;
    int expressions = 0;
    int parsed = 0;
    int evaluations = 0;
};

TEST_F(PlanDiffTest, RandomExpressionsOfEveryFamily)
{
    // ZAN_PLANDIFF_SEED and ZAN_PLANDIFF_COUNT run other or more expressions, for a longer
    // search by hand.
    const QByteArray seed = qgetenv("ZAN_PLANDIFF_SEED");
    const QByteArray count = qgetenv("ZAN_PLANDIFF_COUNT");
    Generator generator(seed.isEmpty() ? 20261223u : seed.toUInt());
    const int total = count.isEmpty() ? 3000 : count.toInt();
    for (int n = 0; n < total; ++n) {
        const QString text = generator.expression(generator.anyType(), 1 + n % 4);
        compare(text, generator.rng(), 4, n % 5 == 0);
        if (HasFailure())
            break;
    }
    // Most of the generated texts must bind, or the comparison says little.
    if (!HasFailure()) {
        EXPECT_GT(parsed, total * 9 / 10);
    }
    std::printf("compared %d expressions (%d of them bound), %d evaluations\n", expressions, parsed, evaluations);
}

TEST_F(PlanDiffTest, TrickyCases)
{
    const char* const cases[] = {
        // Errors inside function parameters, chosen or not.
        "IIF(b1, i1 div i2, i2 div i1)",
        "Abs(i1 div i2) + Length(s1 + IntToStr(i3))",
        "Max(i1, i2 div i3, GetListItem(l1, i1))",
        "Coalesce(i1, i2 div i3, i3)",
        "Coalesce(s1, s2, 'none') + Coalesce(s2, s1)",
        // Short circuits with nulls, invalid values and raising operands.
        "b1 And (i1 div i2 > 0)",
        "b1 Or (i3 div i2 > 0)",
        "(i1 > 0) And b2 And b1 Or Not b2",
        "Not (b1 Or b2) And (i3 = 1)",
        "IIF(b1 And b2, s1 + s2, s2 + s1 + s1)",
        "IIF(IsNull(s1), 'none', s1 + '!')",
        "IIF(i3 > 0, i3, -i3) + IIF(b1, 1, i1 div 0)",
        "Case(i1, 1, s1, 2, s2, s1 + s2)",
        // String chains whose inner links are left null.
        "s1 + s2 + s1 + s2 + 'x'",
        "s1 + IntToStr(i1) + s2 + UpperCase(s1 + s2 + s1)",
        "Length(s1 + s2 + s1) + Length(s2 + s2)",
        // Null-tolerant comparisons and null tests.
        "NullOrEqual(i1, i2) And NullOrInList(s1, t1)",
        "i1 Is Null Or i2 Is Not Null Or IsInvalid(f1)",
        "ConcatEx(',', b1, s1, s2, s1 + s2)",
        // Patterns, membership, lists, overflow, special Floats.
        "s1 Like s2",
        "s1 Like '%b%' And i1 In [1, 2, 3]",
        "GetListItem(SortList(l1, b1), i1) + Count(l1, s1)",
        "w1 * w2 + u1",
        "f1 / f2 * 0 + f1 ^ f2",
        // Runs of Float arithmetic fused into one instruction: raising bodies, integer and null
        // operands from outside the run.
        "(f1 + f2) * (f1 - f2) / 2 + f1 * f1 > f2 - 1.5",
        "-(f1 * 3) + i1 / i2 * f2 + Sqrt(f1) * f2",
        "Sqrt(f1 - f2) * f1 + Sin(Sqrt(f2 / f1)) - Cos(f1 ^ 2)",
        // And and Or over Float tests in one kernel: settled by the left operand or not,
        // nested, with a raising or null operand inside.
        "(f1 > f2) And (f2 < 2.5)",
        "(f1 > f2) And (f2 < 2.5)",
        "(f1 < 1) Or (f2 > f1) And (f1 > -1)",
        "(f1 < 1) Or (f2 > f1) And (f1 > -1)",
        "(f1 > 0) And (1 / f1 > f2) Or (Sqrt(f2) < f1)",
        "(f1 > 0) And (1 / f1 > f2) Or (Sqrt(f2) < f1)",
        // Chains of one logical operator (grouped to the right, each link taken by the first
        // operator's evaluation) with null, invalid and raising terms in the middle, and mixed.
        "b1 And (i1 div i2 > 0) And b2",
        "b1 Or IsNull(s1) Or (i3 > 0) Or b2",
        "b1 And b2 And (i3 <> 0) And Not b1 Or b2 Or (i1 < i3)",
        "(f1 > f2) And (f2 < 2.5) And (f1 < 3) And (f2 > -1) And (f1 <> 0)",
        "(f1 > 0) Or (1 / f1 > f2) Or (Sqrt(f2) < f1) Or (f2 = 0)",
        "IIF(b1 And b2 And (i1 > 0), s1, s2) + s1",
        // Float tests that read null flags (or the ANSI-nulls answer) in one kernel.
        "(f1 >= f2) And (f2 <= 2.5) And (f1 = f2) Or (f1 <> 1) Or (f2 >= i1)",
        // Numbers, truths and texts in one result-only form; texts as the host has them or
        // joined, compared with constants and with each other.
        "((f1 + f2 > 1) And (s1 = 'abc')) Or (s2 + s1 = 'ababc') Or (-f1 * 2 / f2 < w1) Or Not b1",
        "(s2 = 'ab') Or (s1 <> s2) And (i1 / 3 >= f1 - i2)",
        "s2 + s1",
        "s1 + 'x' + s2 + s2",
        "(s1 = 'abc') Or (f1 / (f2 - 2.5) > 0)",
        "i1 * i2 + i1 * i1",
        "DaysBetween(d1, d2) + YearOf(IncMonth(d1, i1))",
        "(1 To i1) = (1 To i2)",
    };
    std::mt19937 rng(17);
    everyHost = true;
    for (const char* text : cases)
        compare(QString::fromUtf8(text), rng, 8, false);
    // Long chains and deep nesting, a few evaluations each.
    for (const char* link : {" + i1", " And b1", " Or b2", " + s1", " * f1", " - w1", " + f2 / 2"}) {
        QString text = QString::fromLatin1(link).mid(3);
        for (int n = 0; n < 3000; ++n)
            text += QLatin1String(link);
        compare(text, rng, 2, false);
    }
    QString nested = QStringLiteral("i1");
    for (int n = 0; n < 200; ++n)
        nested = (n % 2 ? QStringLiteral("Abs(%1)") : QStringLiteral("IIF(b1, %1, i2)")).arg(nested);
    compare(nested, rng, 3, true);
    std::printf("compared %d expressions, %d evaluations\n", expressions, evaluations);
}

TEST_F(PlanDiffTest, DocumentedExamples)
{
    const QStringList texts = documentedExpressions();
    EXPECT_GT(texts.size(), 1000);
    std::mt19937 rng(3);
    for (const QString& text : texts) {
        if (!plandiff::isNondeterministic(text))
            compare(text, rng, 3, false);
    }
    std::printf("compared %d expressions (%d of them bound), %d evaluations\n", expressions, parsed, evaluations);
}

// A host that edits a tree while it answers a value (e1 sets its own node's name to the same
// name, e2 rearranges a tree of its own): neither touches the evaluated tree, so the plan keeps
// running and the host is asked as by the walk.
TEST_F(PlanDiffTest, HostEditingATreeWhileAnswering)
{
    std::mt19937 rng(5);
    for (const char* text : {"i1 + e1", "i1 + e2", "(i1 + i2) * e1 + Abs(e2 + i3)", "s1 + IntToStr(e2) + s2"})
        compare(QString::fromUtf8(text), rng, 3, false);
}

} // namespace
