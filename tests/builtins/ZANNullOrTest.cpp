// The null-tolerant comparisons (NullOrEqual, NullOrInList, …) through the parser: which
// overload binds, the typed tests, the null rules in both ANSI-nulls modes, the list and
// substring tests, the simplifier's shortcut, and the registered metadata.
#include "../functions/FunctionTestSupport.h"
#include "BuiltinTestSupport.h"

#include "builtins/functions/ZANNullOrFunctions.h"
#include "tree/ZANConstNode.h"

#include <zan/ZANEngine.h>
#include <zan/common/KoI18n.h>

#include <QByteArrayList>

namespace {

// Fixture that holds the variables and the helpers for three views of a call: its value, the
// overload it bound, and its simplified text. The helpers share one parser and one engine, so the
// tree and the ANSI-nulls mode left by one call are what the next one finds.
class NullOrTest : public BuiltinTest {
protected:
    NullOrTest()
    {
        struct Variable {
            const char* name;
            unsigned char type;
            const char* text; // null: a null value
        };
        // y is 2^32, so its low 32 bits are 0 and a 32-bit comparison would take it for 0. u has
        // all 64 bits set, which read as a signed number is -1. highU is 2^63 and highI is -2^63.
        // blank is an empty text and not a null one, a difference that the ANSI-nulls cases depend
        // on.
        const Variable all[] = {
            {"x", dt::Integer, "5"},
            {"y", dt::Int64, "4294967296"},
            {"u", dt::UInt64, "18446744073709551615"},
            {"s", dt::String, "Abc"},
            {"blank", dt::String, ""},
            {"Ints", dt::IntegerList, "1, NullInteger, 3"},
            {"NullInts", dt::IntegerList, nullptr},
            {"NullNames", dt::StringList, nullptr},
            // The same 64 bits, read unsigned and signed.
            {"highU", dt::UInt64, "9223372036854775808"},
            {"oneU", dt::UInt64, "1"},
            {"highI", dt::Int64, "-9223372036854775808"},
            {"oneI", dt::Int64, "1"},
        };
        for (const Variable& v : all)
            variables.set(v.name, v.type, v.text);
    }

    // The parameter proposal of the function at the root of the bound tree; "-" when the root
    // is no function call.
    QString boundProposal()
    {
        // Reads the tree that the parser holds at this moment, so it must follow the run() it asks
        // about and come before the next expression is set.
        auto* node = dynamic_cast<CZANFuncNode*>(parser->rootObj());
        return node && node->functionObj() ? node->functionObj()->paramProposal() : QStringLiteral("-");
    }

    // Runs check with ANSI nulls off, then on.
    template <class Check>
    void inBothAnsiModes(Check check)
    {
        // ANSI nulls stay on after the second pass, for whatever the test does next.
        for (bool ansiNulls : {false, true}) {
            SCOPED_TRACE(ansiNulls ? "ANSI nulls on" : "ANSI nulls off");
            engine->setAnsiNulls(ansiNulls);
            check();
        }
    }

    // Each text's outcome (given by outcomeOf) with ANSI nulls off, then on.
    struct ModeCase {
        const char* text;
        const char* ansiOff;
        const char* ansiOn;
    };
    template <class Outcome>
    void expectByMode(std::initializer_list<ModeCase> cases, Outcome outcomeOf)
    {
        // The mode is set before any text of the pass is handed to outcomeOf, because it already
        // matters while the tree is simplified: '' is a null constant in one mode and an ordinary
        // text in the other.
        for (bool ansiNulls : {false, true}) {
            engine->setAnsiNulls(ansiNulls);
            for (const ModeCase& c : cases)
                EXPECT_EQ(outcomeOf(QString::fromUtf8(c.text)), ansiNulls ? c.ansiOn : c.ansiOff)
                    << c.text << (ansiNulls ? " (ANSI nulls on)" : " (ANSI nulls off)");
        }
    }

    // The text of the simplified tree, or the error.
    QString simplified(const QString& text)
    {
        // Nothing calls evaluate() here. simplify() reduces the bound tree and expression() writes
        // back what is left, so a call that could not be reduced comes out as a call, and a
        // reduced one as its constant, such as "True" without a type name.
        try {
            parser->setExpression(text, &variables, nullptr, nullptr, nullptr, nullptr);
            parser->simplify();
            return parser->expression(nullptr, nullptr);
        } catch (const KOLException& e) {
            return QStringLiteral("error: %1").arg(e.message);
        }
    }
};

// Outcomes as run() words them, with the type name in front; simplified() yields the bare constant
// instead.
const char* const T = "Boolean True";
const char* const F = "Boolean False";

// The proposals name the declared types, so they tell which overload bound.
const char* const byInteger = "nullValue: Integer, value: Integer";
const char* const byInt64 = "nullValue: Int64, value: Int64";
const char* const byUInt64 = "nullValue: UInt64, value: UInt64";
const char* const byBoolean = "nullValue: Boolean, value: Boolean";
const char* const byFloat = "nullValue: Float, value: Float";
const char* const byDateTime = "nullValue: DateTime, value: DateTime";
const char* const byString = "nullValue: KoString, value: KoString";

TEST_F(NullOrTest, OverloadRankingChoosesTheBoundMember)
{
    // The third entry, where given, is the class that must bind, so a right answer from the wrong
    // overload still fails. Take NullOrEqual(u, -1): as 64-bit patterns both sides are all ones
    // and would be equal, but as Floats they are about 1.8e19 and -1, hence False.
    // NullOrGreaterEqual(1, 2.5) would be False as Float too, so there the class is what shows the
    // choice of DateTime.
    expectCases({
        {"NullOrEqual(x, 5)", T, &typeid(CZANNullOrEqualIFunc)},
        // A Null operand matches every type exactly: the first member binds.
        {"NullOrEqual(Null, 5)", T, &typeid(CZANNullOrEqualIFunc)},
        {"NullOrEqual(1.5, 2)", F, &typeid(CZANNullOrEqualFFunc)},
        // An Int64 operand meets the Int64 member (its Integer partner widens), not the 32-bit
        // one, which would see only the low 32 bits of 4294967296 (0).
        {"NullOrEqual(y, 0)", F, &typeid(CZANNullOrEqualInt64Func)},
        {"NullOrGreaterThan(y, 0)", T, &typeid(CZANNullOrGreaterThanInt64Func)},
        // Among widening conversions the registration order decides: DateTime is registered
        // before Float, so these numbers compare as date-times.
        {"NullOrGreaterEqual(1, 2.5)", F, &typeid(CZANNullOrGreaterEqualDFunc)},
        {"NullOrNotEqual(1, 2.5)", T, &typeid(CZANNullOrNotEqualDFunc)},
        {"NullOrLessThan(0, y)", T, &typeid(CZANNullOrLessThanDFunc)},
        // No integer member takes UInt64 with Integer without narrowing: Float does.
        {"NullOrEqual(u, -1)", F, &typeid(CZANNullOrEqualFFunc)},
        {"NullOrGreaterThan(u, -1)", T, &typeid(CZANNullOrGreaterThanFFunc)},
        {"NullOrEqual(u, u)", T, &typeid(CZANNullOrEqualUInt64Func)},
        {"NullOrEqual(y, 4294967296)", T, &typeid(CZANNullOrEqualInt64Func)},
        {"NullOrNotEqual(True, True)", F, &typeid(CZANNullOrNotEqualBFunc)},
        {"NullOrEqual('a', Null)", F, &typeid(CZANNullOrEqualSFunc)},
        // The list members; the registered bases never bind, even for two Nulls.
        {"NullOrInList(1, [1, 2])", T, &typeid(CZANNullOrInListIFunc)},
        {"NullOrInList(1, [1, 3000000000])", T, &typeid(CZANNullOrInListInt64Func)},
        {"NullOrInList(3000000000, [1, 2])", F, &typeid(CZANNullOrInListFFunc)},
        {"NullOrInList(Null, Null)", T, &typeid(CZANNullOrInListIFunc)},
        {"NullOrNotInList('a', ['b'])", T, &typeid(CZANNullOrNotInListSFunc)},
        {"NullOrInclude([1, 2, 3], 1)", T, &typeid(CZANNullOrIncludeIFunc)},
        {"NullOrInclude([1, 2], 7.5)", F, &typeid(CZANNullOrIncludeDFunc)},
        {"NullOrNotInclude([True], False)", T, &typeid(CZANNullOrNotIncludeBFunc)},
        {"NullOrInclude([18446744073709551615], u)", T, &typeid(CZANNullOrIncludeUInt64Func)},
        {"NullOrIsSubStr('b', 'abc')", T, &typeid(CZANNullOrIsSubStrFunc)},
        {"NullOrContainText('abc', 'b')", T, &typeid(CZANNullOrContainTextFunc)},
    });
}

TEST_F(NullOrTest, CallsThatNoMemberTakesDoNotBind)
{
    // The rows fail for different reasons: a number or a list in the wrong place, text or Boolean
    // operands for a test that needs an order, a missing second parameter, and a number where text
    // is needed. @0 is the offset of the function name, which starts the text.
    expectCases({
        {"NullOrInList(1, 2)", "error: Function [NullOrInList] parameter does not match @0"},
        {"NullOrNotInclude(1, [1])", "error: Function [NullOrNotInclude] parameter does not match @0"},
        {"NullOrGreaterThan('a', 'b')", "error: Function [NullOrGreaterThan] parameter does not match @0"},
        {"NullOrLessThan(True, False)", "error: Function [NullOrLessThan] parameter does not match @0"},
        {"NullOrEqual(1)", "error: Function [NullOrEqual] parameter does not match @0"},
        {"NullOrIsSubStr(1, 'a')", "error: Function [NullOrIsSubStr] parameter does not match @0"},
    });
}

// One operand type: two values lo < hi and its null keyword, with the overload they bind.
struct Kind {
    // lo and hi must both be literals of the row's own type; otherwise a call would bind another
    // overload than the one in bound.
    const char* lo;
    const char* hi;
    const char* null;
    // The expected parameter proposal, compared with boundProposal() after a call.
    const char* bound;
    // Whether the greater and less tests have an overload for this type. Where it is false, just
    // NullOrEqual and NullOrNotEqual are tried.
    bool ordered;
};

// The integer rows start above the limit of the next smaller type: 3000000000 is more than
// 2147483647, and 9223372036854775808 is one more than the largest Int64. Five of the seven rows
// are ordered, a figure that the overload count in the test below relies on.
const Kind kinds[] = {
    {"1", "2", "NullInteger", byInteger, true},
    {"3000000000", "3000000001", "NullInt64", byInt64, true},
    {"9223372036854775808", "18446744073709551615", "NullUInt64", byUInt64, true},
    {"False", "True", "NullBoolean", byBoolean, false},
    {"0.5", "1.5", "NullFloat", byFloat, true},
    {"\"2019-01-01\"", "\"2019-01-02 08:00\"", "NullDateTime", byDateTime, true},
    {"'a'", "'b'", "NullString", byString, false},
};

// A name and its answers for (lo, hi), (hi, lo) and (lo, lo).
struct Comparison {
    const char* name;
    // True for a test that needs an order; it is then skipped for the kinds that have none.
    bool ordered;
    // The answers when the first value is the smaller, the larger, or equal to the second.
    bool less, greater, same;
};

// Read NullOrGreaterEqual as an example: (1, 2) is false, (2, 1) is true and (1, 1) is true. Null
// operands are left out here because their answers are the same for all six names.
const Comparison typedTests[] = {
    {"NullOrEqual", false, false, false, true},      {"NullOrNotEqual", false, true, true, false},
    {"NullOrGreaterThan", true, false, true, false}, {"NullOrGreaterEqual", true, false, true, true},
    {"NullOrLessThan", true, true, false, false},    {"NullOrLessEqual", true, true, false, true},
};

// Crosses the six tests with the seven kinds, and for each pairing that has an overload checks six
// calls, both for the answer and for the overload that gave it.
TEST_F(NullOrTest, EveryTypedMemberComparesAndToleratesANullFirstParameter)
{
    inBothAnsiModes([&] {
        // Declared inside the lambda, so the count starts again at 0 in each ANSI-nulls mode.
        int overloads = 0;
        for (const Comparison& t : typedTests) {
            for (const Kind& k : kinds) {
                if (t.ordered && !k.ordered)
                    continue;
                ++overloads;
                const QString name = QString::fromLatin1(t.name);
                // The null calls expect the same answers whatever the test is, so even
                // NullOrNotEqual and NullOrGreaterThan give True for two nulls: the first
                // parameter decides before any comparison. A null in second place gives False for
                // NullOrNotEqual as well, so that test is not the negation of NullOrEqual.
                const struct {
                    const char* a;
                    const char* b;
                    bool answer;
                } calls[] = {
                    {k.lo, k.hi, t.less}, {k.hi, k.lo, t.greater}, {k.lo, k.lo, t.same},
                    // A null first parameter: true; a null second one: false.
                    {k.null, k.lo, true}, {k.null, k.null, true}, {k.lo, k.null, false},
                };
                for (const auto& c : calls) {
                    // The multi-argument form of arg() fills the three places in one pass, so an
                    // operand's own text is not searched for further place markers.
                    const QString text = QStringLiteral("%1(%2, %3)").arg(name, c.a, c.b);
                    SCOPED_TRACE(text.toStdString());
                    // Must come before the next check: run() leaves behind the bound tree that
                    // boundProposal() reads.
                    EXPECT_EQ(run(text), c.answer ? T : F);
                    // Typed null keywords such as NullInt64 keep their type while binding, so the
                    // calls with nulls reach the same overload as those with values.
                    EXPECT_EQ(boundProposal(), k.bound);
                }
            }
        }
        // Two equality tests over seven kinds make 14 and four order tests over five ordered kinds
        // make 20, together 34. The check fails if a row is dropped or an ordered flag changes,
        // either of which would otherwise just shorten the loop.
        EXPECT_EQ(overloads, 34);
    });
}

TEST_F(NullOrTest, TypedTestsFollowTheirToleranceRules)
{
    // In doubles 0.1 + 0.2 is 0.30000000000000004, about 5.6e-17 above 0.3. That is inside the
    // equality tolerance, yet the order tests still see it, so NullOrEqual and NullOrGreaterThan
    // are both True and NullOrLessEqual is False for the same pair. For date-times, 1e-9 days is
    // 0.0864 milliseconds and vanishes in all the tests. The Integer product is 10000000000, which
    // is 2 * 4294967296 + 1410065408.
    expectCases({
        // Float equality within 1e-12; the order tests use no tolerance, and the double nearest
        // to 0.1 + 0.2 lies above the one nearest to 0.3.
        {"NullOrEqual(0.1 + 0.2, 0.3)", T},
        {"NullOrNotEqual(0.1 + 0.2, 0.3)", F},
        {"NullOrGreaterEqual(0.3, 0.1 + 0.2)", F},
        {"NullOrLessThan(0.3, 0.1 + 0.2)", T},
        {"NullOrGreaterThan(0.1 + 0.2, 0.3)", T},
        {"NullOrLessEqual(0.1 + 0.2, 0.3)", F},
        {"NullOrEqual(1.0, 1.000001)", F},
        // Date-times are equal and ordered to the millisecond: 1e-9 days is below it.
        {"NullOrEqual(\"2019-01-01\" + 1e-9, \"2019-01-01\")", T},
        {"NullOrGreaterThan(\"2019-01-01\" + 1e-9, \"2019-01-01\")", F},
        {"NullOrLessThan(\"2019-01-01\", \"2019-01-01\" + 1e-9)", F},
        {"NullOrGreaterEqual(\"2019-01-01\", \"2019-01-01\" + 1e-9)", T},
        {"NullOrLessEqual(\"2019-01-01\" + 1e-9, \"2019-01-01\")", T},
        {"NullOrNotEqual(\"2019-01-01 00:00:00.001\", \"2019-01-01\")", T},
        {"NullOrGreaterThan(\"2019-01-01 00:00:00.001\", \"2019-01-01\")", T},
        // Integer compares on 32 bits: the Integer product keeps 64 bits, its low 32 are
        // 1410065408.
        {"NullOrEqual(100000 * 100000, 1410065408)", T},
        // UInt64 orders unsigned, Int64 signed: the same bits, opposite answers.
        {"NullOrGreaterThan(highU, oneU)", T},
        {"NullOrGreaterThan(highI, oneI)", F},
        {"NullOrLessEqual(highI, oneI)", T},
        // Text equality is exact, case included.
        {"NullOrEqual('abc', 'ABC')", F},
        {"NullOrNotEqual('abc', 'ABC')", T},
        {"NullOrEqual(s, 'Abc')", T},
        {"NullOrEqual(True, True)", T},
    });
}

TEST_F(NullOrTest, SubstringTestsIgnoreCase)
{
    inBothAnsiModes([&] {
        // The two functions take their operands in opposite order: NullOrIsSubStr has the part
        // first, NullOrContainText the whole text. The tolerance stays with the first parameter,
        // so a null part gives True in the one and False in the other. The é row shows that case
        // is ignored beyond ASCII too.
        expectCases({
            {"NullOrIsSubStr('bc', 'ABCD')", T},
            {"NullOrContainText('ABCD', 'bc')", T},
            {"NullOrIsSubStr('ABCD', 'bc')", F},
            {"NullOrContainText('bc', 'ABCD')", F},
            {"NullOrIsSubStr('x', 'ABCD')", F},
            {"NullOrIsSubStr('é', 'CAFÉ')", T},
            {"NullOrContainText(s, 'ABC')", T},
            {"NullOrIsSubStr(NullString, 'x')", T},
            {"NullOrIsSubStr('x', NullString)", F},
            {"NullOrContainText(NullString, 'x')", T},
            {"NullOrContainText('x', NullString)", F},
            {"NullOrIsSubStr(NullString, NullString)", T},
        });
    });
}

// Only null counts as absent: the empty text is null where ANSI nulls are off.
TEST_F(NullOrTest, EmptyTextIsNullOnlyWithAnsiNullsOff)
{
    // Rows with equal answers in both modes can have different grounds. NullOrNotInList('', ['a',
    // 'b']) is True as a null item with ANSI nulls off, and True with them on because the list
    // lacks ''. NullOrNotEqual('', '') changes: first True for a null first parameter, then False
    // because two equal texts are compared.
    expectByMode(
        {
            {"NullOrEqual('', 'x')", T, F},
            {"NullOrEqual('x', '')", F, F},
            {"NullOrNotEqual('x', '')", F, T},
            {"NullOrEqual('', '')", T, T},
            {"NullOrNotEqual('', '')", T, F},
            {"NullOrEqual(blank, 'x')", T, F},
            {"NullOrNotEqual(s, blank)", F, T},
            // The empty part occurs nowhere.
            {"NullOrIsSubStr('', 'abc')", T, F},
            {"NullOrContainText('abc', '')", F, F},
            {"NullOrContainText('', 'a')", T, F},
            {"NullOrInList('', ['a', 'b'])", T, F},
            {"NullOrNotInList('', ['a', 'b'])", T, T},
            {"NullOrInclude(['a'], '')", F, F},
            {"NullOrNotInclude(['a'], '')", F, T},
        },
        [&](const QString& text) { return run(text); });
}

TEST_F(NullOrTest, ListTestsAskTheListForTheItem)
{
    inBothAnsiModes([&] {
        // With no null operand in any row, the NotIn and NotInclude forms are plain negations of
        // their partners. Membership follows the rules of the list: text ignores case but needs
        // the whole item, so 'ANN' is found and 'An' is not. This differs from NullOrEqual on
        // texts, where case counts.
        expectCases({
            {"NullOrInList(1, [1, 2, 3, 4])", T},
            {"NullOrInList(5, [1, 2, 3, 4])", F},
            {"NullOrNotInList(5, [1, 2, 3, 4])", T},
            {"NullOrNotInList(1, [1, 2, 3, 4])", F},
            {"NullOrInclude([1, 2, 3], 1)", T},
            {"NullOrInclude([1, 2, 3], 5)", F},
            {"NullOrNotInclude([1, 2, 3], 1)", F},
            {"NullOrNotInclude([1, 2, 3], 5)", T},
            // Every list type, with the list's own membership rules.
            {"NullOrInList(3000000000, [1, 3000000000])", T},
            {"NullOrInList(3000000001, [1, 3000000000])", F},
            {"NullOrInList(18446744073709551615, [1, 18446744073709551615])", T},
            {"NullOrNotInList(True, [False])", T},
            {"NullOrInList(1.5, [0.5, 1.5])", T},
            {"NullOrInList(1.5, [1.25, 1.75])", F},
            {"NullOrInList('ANN', ['Ann', 'Bob'])", T},
            {"NullOrInList('An', ['Ann', 'Bob'])", F},
            {"NullOrInList(\"2019-01-02\", [\"2019-01-01\", \"2019-01-02\"])", T},
            {"NullOrNotInclude([\"2019-01-02\"], \"2019-01-02 00:00:01\")", T},
            {"NullOrInclude(['x', 'ABC'], s)", T},
            {"NullOrInclude([0.5, 1.5], 1.5)", T},
            {"NullOrNotInclude([3000000000], 3000000000)", F},
            {"NullOrInclude([18446744073709551615], 18446744073709551615)", T},
            {"NullOrInclude([True, False], False)", T},
        });
    });
}

TEST_F(NullOrTest, NullItemsAndNullListsInBothAnsiModes)
{
    inBothAnsiModes([&] {
        // The position of the null decides, not whether it is the item or the list.
        // NullOrInList(1, NullInts) has its null list second and is False, while
        // NullOrInclude(NullInts, 1) has the same list first and is True. The negated forms give
        // the same answers as the plain ones here, so the null check comes before the negation.
        // The literal [] behaves as a null list in both places.
        expectCases({
            // A null item first: true, the list is not asked.
            {"NullOrInList(NullInteger, [1, 2])", T},
            {"NullOrNotInList(NullInteger, [1, NullInteger])", T},
            {"NullOrInList(NullString, NullNames)", T},
            // A null item second: false, even where the list holds a null item.
            {"NullOrInclude([1, NullInteger], NullInteger)", F},
            {"NullOrNotInclude([1, 2], NullInteger)", F},
            // Null items in the list do not disturb the others.
            {"NullOrInList(1, [1, NullInteger])", T},
            {"NullOrInclude(Ints, 3)", T},
            {"NullOrNotInclude(Ints, 2)", T},
            // A null list second: false; first: true.
            {"NullOrInList(1, NullInts)", F},
            {"NullOrNotInList(1, NullInts)", F},
            {"NullOrInList(1, [])", F},
            {"NullOrInList(1, Null)", F},
            {"NullOrInclude(NullInts, 1)", T},
            {"NullOrNotInclude(NullInts, 1)", T},
            {"NullOrInclude([], 1)", T},
            {"NullOrNotInclude(Null, 1)", T},
            {"NullOrInclude(NullInts, NullInteger)", T},
        });
    });
}

TEST_F(NullOrTest, CallsWrittenBackReadBackAlike)
{
    inBothAnsiModes([&] {
        // The texts are picked for what is easily lost in writing: a typed null keyword, an empty
        // text as parameter and as list item, a doubled quote, a date literal beside a number, and
        // an empty list beside a variable.
        for (const char* text : {"NullOrEqual(NullInteger, 7)", "NullOrInList('', ['a', ''])",
                                 "NullOrContainText('it''s', 'S')", "NullOrGreaterEqual(\"2019-01-01\", 2.5)",
                                 "NullOrNotInclude([], x)"})
            expectRoundTrip(QString::fromUtf8(text));
    });
}

// The simplifier replaces a call whose first parameter is a null constant by True.
TEST_F(NullOrTest, SimplifierShortcutMatchesTheFamily)
{
    // NullOrEqual(x, NullInteger) has to stay a call, since its answer depends on x: True when x
    // is null, False otherwise. By contrast NullOrEqual(7, NullInteger) has two constants, the
    // first of them not null, so it can be worked out as False. NullOrNotInclude([], x) reduces
    // because the empty list counts as a null constant, and the row with And shows that the result
    // feeds further reduction.
    expectByMode(
        {
            {"NullOrEqual(NullInteger, x)", "True", "True"},
            {"NullOrGreaterThan(NullFloat, x) And True", "True", "True"},
            {"NullOrInList(NullInteger, Ints)", "True", "True"},
            {"NullOrNotInclude([], x)", "True", "True"},
            {"NullOrIsSubStr(NullString, s)", "True", "True"},
            {"NullOrContainText(Null, s)", "True", "True"},
            // '' is a null constant only with ANSI nulls off.
            {"NullOrEqual('', s)", "True", "NullOrEqual('', s)"},
            {"NullOrEqual(x, NullInteger)", "NullOrEqual(x, NullInteger)", "NullOrEqual(x, NullInteger)"},
            {"NullOrInclude(Ints, NullInteger)", "NullOrInclude(Ints, NullInteger)", "NullOrInclude(Ints, NullInteger)"},
            // Constant calls are computed.
            {"NullOrEqual(7, NullInteger)", "False", "False"},
            {"NullOrLessThan(1, 2)", "True", "True"},
            {"NullOrContainText('ABCD', 'bc')", "True", "True"},
        },
        [&](const QString& text) { return simplified(text); });
}

// Guards the rule that simplifying must not change a result: the same text is evaluated once as
// bound and once after simplify(), and the two outcomes are compared with each other, not with a
// fixed answer.
TEST_F(NullOrTest, SimplifiedCallsEvaluateAlike)
{
    const QStringList texts = {
        "NullOrEqual(NullInteger, x)", "NullOrEqual(x, NullInteger)", "NullOrEqual('', s)",
        "NullOrGreaterEqual(NullInteger, x)", "NullOrInList(NullInteger, Ints)", "NullOrInclude([], x)",
        "NullOrNotInList(x, Ints)", "NullOrIsSubStr(NullString, s)", "NullOrContainText(s, '')",
    };
    // A new parser for each outcome, so the simplified tree of one call cannot reach the plain
    // evaluation of the same text. Errors become text as well, and a call that fails in just one
    // of the two ways shows up as a difference.
    auto outcome = [&](const QString& text, bool simplify) {
        KoComPtr<CZANParser> own(new CZANParser(engine, engine->dataTypeCenterObj(), engine->functionCenterObj()));
        try {
            own->setExpression(text, &variables, nullptr, nullptr, nullptr, nullptr);
            if (simplify)
                own->simplify();
            // Evaluation needs a source for the variable values. It is attached after simplify(),
            // so the reduction takes place without it.
            own->setOnQueryVarValue(&variables);
            own->evaluate(nullptr, nullptr, nullptr);
            KoComPtr<IZANData> result(own->result(), true);
            return describe(result);
        } catch (const KOLException& e) {
            return QStringLiteral("error: %1").arg(e.message);
        }
    };
    for (bool ansiNulls : {false, true}) {
        engine->setAnsiNulls(ansiNulls);
        // The cast gives both list elements the type const char*; a bare nullptr has a type of its
        // own and the element type could not be deduced. The null pass matters because x then is a
        // null first parameter that simplify() could not see as a constant.
        for (const char* value : {"3", static_cast<const char*>(nullptr)}) {
            // Replaces the constructor's values of x, s and Ints. In the first pass x is 3 and
            // Ints holds 1 and 3, so NullOrNotInList(x, Ints) is False; in the second the null x
            // makes it True.
            variables.set("x", dt::Integer, value);
            variables.set("s", dt::String, value ? "a3" : nullptr);
            variables.set("Ints", dt::IntegerList, value ? "1, 3" : nullptr);
            for (const QString& text : texts)
                EXPECT_EQ(outcome(text, true), outcome(text, false))
                    << text.toStdString() << (value ? "" : " (null variables)")
                    << (ansiNulls ? " (ANSI nulls on)" : " (ANSI nulls off)");
        }
    }
}

// The family's registered objects, as `zan functions` lists them.
class NullOrCatalogueTest : public ::testing::Test {
protected:
    // The objects registered under name, in registration order.
    QList<KoComPtr<IZANCustomFunction>> registered(const char* name)
    {
        // Goes through the engine's function center and not the factory table, so it finds the
        // objects as a user of the engine would get them.
        KoComPtr<IZANFunctionCenter> center(engine->functionCenter(), true);
        QList<KoComPtr<IZANCustomFunction>> found;
        // Keeps the order in which the registry lists the objects; the tests below index into the
        // result by member number, with 0 as the first one registered.
        for (const KoComPtr<IZANCustomFunction>& function : zanRegisteredFunctions(center)) {
            if (function->name() == QLatin1String(name))
                found.append(function);
        }
        return found;
    }

    // Gets from the interface to the implementing object, or to null when that is no
    // CZANCustomFunction. The caller's list has to stay alive while the raw pointer is in use.
    static CZANCustomFunction* functionOf(const KoComPtr<IZANCustomFunction>& custom)
    {
        return dynamic_cast<CZANCustomFunction*>(CZANFunctionBase::fromInterface(custom.get()));
    }

    static KoString proposalOf(const KoComPtr<IZANCustomFunction>& custom)
    {
        CZANCustomFunction* function = functionOf(custom);
        // A question mark stands for an object of another class, so a comparison fails with a
        // readable value and nothing is dereferenced.
        return function ? function->paramProposal() : QStringLiteral("?");
    }

    KoComPtr<CZANEngine> engine{new CZANEngine()};
};

// The twelve names in registration order, each with its members' proposals in order.
struct Name {
    // One expected entry of the catalogue. The number of proposals is also the number of table
    // positions the name takes up.
    const char* name;
    QStringList proposals;
    const char* description;
};

QList<Name> names()
{
    // Builds the proposals of a comparison, whose two parameters have the same type. Both
    // occurrences of %1 are filled by the single arg().
    auto comparisons = [](const QStringList& types) {
        QStringList proposals;
        for (const QString& type : types)
            proposals << QStringLiteral("nullValue: %1, value: %1").arg(type);
        return proposals;
    };
    // Runs parallel to listOf: the index of an item type is the index of its list type, so
    // KoString at 5 leads to StringList. The two must be changed together. This order is also used
    // directly as the registration order of NullOrInList.
    const QStringList itemOf = {"Integer", "Int64", "UInt64", "Boolean", "Float", "KoString", "DateTime"};
    const QStringList listOf = {"IntegerList", "Int64List", "UInt64List", "BooleanList", "FloatList", "StringList",
                                "DateTimeList"};
    // The list members: the registered base (empty proposal) first, then by item types.
    auto lists = [&](const QStringList& items, bool itemFirst) {
        // The empty first entry stands for the base, so a list test has eight members: the base at
        // 0 and the seven typed ones from 1 to 7.
        QStringList proposals = {QString()};
        for (const QString& item : items) {
            // The item must occur in itemOf; indexOf() gives -1 for an unknown one, which is no
            // valid index for at().
            const QString list = listOf.at(itemOf.indexOf(item));
            proposals << (itemFirst ? QStringLiteral("item: %1, list: %2").arg(item, list)
                                    : QStringLiteral("list: %1, item: %2").arg(list, item));
        }
        return proposals;
    };
    // The registration orders differ between the names, and since order settles ties in binding
    // they are spelled out per name. Here Integer stands at index 3, in dfi at 2, and in
    // NullOrEqual at 0.
    const QStringList bdfi = {"Boolean", "DateTime", "Float", "Integer", "Int64", "UInt64", "KoString"};
    const QStringList dfi = {"DateTime", "Float", "Integer", "Int64", "UInt64"};
    // The proposals add up to 68: twice 7 for the equality tests, four times 5 for the order
    // tests, four times 8 for the list tests and one for each of the two text tests. The strings
    // have to match the registered ones character by character, punctuation and letter case
    // included.
    return {
        {"NullOrEqual", comparisons({"Integer", "Int64", "UInt64", "Boolean", "Float", "DateTime", "KoString"}),
         "Judgment A = B, if A = B or A is empty or A is NULL, return True"},
        {"NullOrNotEqual", comparisons(bdfi), "Judgment A == B, if A == B or A is empty or A is NULL, return True"},
        {"NullOrGreaterThan", comparisons({"Integer", "Int64", "UInt64", "Float", "DateTime"}),
         "Judgment A> B, if A> B or A is empty or A is NULL, return True"},
        {"NullOrGreaterEqual", comparisons(dfi), "Judgment A>= B, if A>= B or A is empty or A is NULL, return True"},
        {"NullOrLessThan", comparisons(dfi), "Judgment A <B, if A <B or A is empty or A is NULL, return True"},
        {"NullOrLessEqual", comparisons(dfi), "Judgment A <= B, if A <= B or A NULL or A is empty, return True"},
        {"NullOrInList", lists(itemOf, true),
         "Judgment A in B, if A or B in the list A is empty or A is NULL, returns True, nULLOrInList (1, list "
         "(1,2,3,4) is True"},
        {"NullOrNotInList", lists(bdfi, true),
         "Judgment A not in B, if A or B is not in the list A is empty or A is NULL, returns True, nULLOrInList (1, "
         "list (1,2,3,4) is True)"},
        {"NullOrInclude", lists(bdfi, false),
         "Judgment A include B, if A contains B or A NULL or A is empty, return True, nULLOrInclude (list (1,2,3), 1) "
         "is True"},
        {"NullOrNotInclude", lists(bdfi, false),
         "Judgment A not include B, if A does not contain B or A NULL or A is empty, return True, nullOrNotInclude "
         "(list (1,2,3), 1)"},
        {"NullOrIsSubStr", {"subStr: KoString, str: KoString"},
         "Judge whether A is the substring of B, if A is a substring of B or A is NULL or empty, return True"},
        {"NullOrContainText", {"str: KoString; subStr: KoString"},
         "Judge whether B is the substring of A, if A contains B or A is NULL or empty, return True"},
    };
}

TEST(NullOrTableTest, Positions241To308HoldTheTwelveNamesInOrder)
{
    // The rows hold bare pointers into these byte arrays. Growing the list moves the QByteArray
    // handles but not the bytes they refer to, so pointers taken earlier stay valid.
    QByteArrayList texts; // keeps the proposals' bytes alive
    std::vector<BuiltinMetadata> rows;
    int position = 241;
    for (const Name& n : names()) {
        for (const QString& proposal : n.proposals) {
            texts << proposal.toUtf8();
            // No class is given for these rows; the family of each object is checked through its
            // base class further down. Position goes up by one per proposal, so the order of
            // names() is the expected order of the table.
            rows.push_back({position++, nullptr, n.name, "", ftFunction, 255, dt::Boolean, "Logical Functions",
                            n.description, texts.last().constData()});
        }
    }
    // 241 plus 68 members is 309, the first position after the family. A missing or extra proposal
    // stops the test here, before the rows are compared at shifted positions.
    ASSERT_EQ(position, 309);
    expectMetadata(rows);

    // Whatever the engine's setting, the family sees its null parameters.
    const ZANBuiltinFactoryTable& table = zanBuiltinFactories();
    // Positions count from 1, so factory i - 1 makes the object of position i. The list bases are
    // part of the range and have to meet the same two conditions as the typed members.
    for (int i = 241; i <= 308; ++i) {
        KoComPtr<CZANFunctionBase> made(table[i - 1].factory->createFunction());
        EXPECT_NE(dynamic_cast<CZANNullOrCustomFunc*>(made.get()), nullptr) << i;
        EXPECT_FALSE(made->checkAnsiNulls()) << i;
    }
    // Checked while compiling: typed members derive from the class of their own test, so code that
    // asks for the base recognises them, and NullOrNotEqual does not count as a kind of
    // NullOrEqual.
    static_assert(std::is_base_of_v<CZANNullOrInListFunc, CZANNullOrInListSFunc>);
    static_assert(std::is_base_of_v<CZANNullOrGreaterEqualFunc, CZANNullOrGreaterEqualFFunc>);
    static_assert(!std::is_base_of_v<CZANNullOrEqualFunc, CZANNullOrNotEqualIFunc>);
}

TEST_F(NullOrCatalogueTest, RegisteredListBasesAreListedButNeverMatch)
{
    CZANDataTypeCenter* types = engine->dataTypeCenterObj();
    // Two untyped Null constants, the call that the most overloads accept. If a base does not
    // match even these, it cannot win by being registered first.
    KoComPtr<CZANNodeList> nulls(new CZANNodeList());
    nulls->addObj(new CZANConstNode(types->createDataObj(dt::Null)));
    nulls->addObj(new CZANConstNode(types->createDataObj(dt::Null)));
    for (const char* name : {"NullOrInList", "NullOrNotInList", "NullOrInclude", "NullOrNotInclude"}) {
        SCOPED_TRACE(name);
        const QList<KoComPtr<IZANCustomFunction>> found = registered(name);
        // The base and one member for each of the seven item types. An assertion, because the
        // lines below index into the list.
        ASSERT_EQ(found.size(), 8);
        // The raw pointer stays valid because found holds the object until the end of this pass.
        CZANCustomFunction* base = functionOf(found.first());
        ASSERT_TRUE(base);
        EXPECT_TRUE(base->paramProposal().isEmpty());
        // Binding relies on this answer: the base comes first in registration order, and a match
        // here would put it ahead of the typed members for NullOrInList(Null, Null).
        EXPECT_EQ(base->matchParamObj(2, nulls), dmtNoMatch);
        // The typed members do take two Nulls.
        EXPECT_EQ(functionOf(found.at(1))->matchParamObj(2, nulls), dmtExact);
    }
}

TEST_F(NullOrCatalogueTest, LiteralProposalsAreNotTranslated)
{
    // Translates two comparison proposals, one list proposal and the category. A member whose
    // proposal still reads in English therefore has a literal one, since a translation is on offer
    // for the same text.
    setTranslationCatalogue({{"nullValue: Integer, value: Integer", "Zahl, Zahl"},
                             {"nullValue: Float, value: Float", "Gleitkomma"},
                             {"item: Integer, list: IntegerList", "Element, Liste"},
                             {"Logical Functions", "Logik"}});
    const struct {
        const char* name;
        // Index in registration order. The order differs by name, so Integer is member 0 of
        // NullOrEqual, 3 of NullOrNotEqual and 2 of NullOrLessThan; in the list tests member 0 is
        // the base and Integer comes at 1.
        int member;
        const char* proposal;
    } cases[] = {
        {"NullOrEqual", 0, "nullValue: Integer, value: Integer"},
        {"NullOrEqual", 4, "Gleitkomma"},
        {"NullOrNotEqual", 3, "Zahl, Zahl"},
        {"NullOrGreaterThan", 0, "Zahl, Zahl"},
        {"NullOrGreaterEqual", 2, "Zahl, Zahl"},
        {"NullOrLessThan", 2, "nullValue: Integer, value: Integer"},
        {"NullOrLessThan", 1, "nullValue: Float, value: Float"},
        {"NullOrLessEqual", 2, "nullValue: Integer, value: Integer"},
        {"NullOrInList", 1, "item: Integer, list: IntegerList"},
    };
    for (const auto& c : cases) {
        const QList<KoComPtr<IZANCustomFunction>> found = registered(c.name);
        // Keeps at() within the list should a name have fewer members than the table expects.
        ASSERT_GT(found.size(), c.member) << c.name;
        EXPECT_EQ(proposalOf(found.at(c.member)), c.proposal) << c.name << " member " << c.member;
        // The category is translated for each row, also where the proposal is literal, which shows
        // that the catalogue was in effect for that object.
        EXPECT_EQ(found.at(c.member)->catalog(), "Logik");
    }
    // Empties the catalogue again so that the German texts do not reach tests that compare the
    // English ones.
    setTranslationCatalogue({});
}

// Calls assembled by hand: parameters the parser would never bind to these overloads.
class NullOrCallTest : public ::testing::Test {
protected:
    NullOrCallTest() { engine->setAnsiNulls(false); }

    // The overload of name that takes parameters of the given types.
    KoComPtr<IZANFunction> overload(const char* name, std::initializer_list<unsigned char> paramTypes)
    {
        // The nodes serve just to describe the wanted types: findFunction() picks the overload by
        // name, parameter count and the types of these nodes. The function can then be called with
        // quite different parameters, which is how the tests below get past the binding rules.
        KoComPtr<CZANNodeList> list = nodes(paramTypes);
        KoComPtr<IZANFunctionCenter> functions(engine->functionCenter(), true);
        return KoComPtr<IZANFunction>(
            functions->findFunction(QString::fromLatin1(name), int32_t(paramTypes.size()), list), true);
    }

    // Constant nodes of the engine's data type center; Integers hold 1.
    KoComPtr<CZANNodeList> nodes(std::initializer_list<unsigned char> paramTypes)
    {
        KoComPtr<CZANNodeList> list(new CZANNodeList());
        for (unsigned char type : paramTypes) {
            CZANCustomData* data = engine->dataTypeCenterObj()->createDataObj(type);
            // Integers get a value so that they are not taken for null parameters; data of other
            // types stays as it was created.
            if (type == dt::Integer)
                data->setAsInteger(1);
            list->addObj(new CZANConstNode(data));
        }
        return list;
    }

    // The result of function over params, described as the parser tests do.
    QString outcome(IZANFunction* function, CZANNodeList* params)
    {
        // The caller supplies the result object, and the function writes its answer there. Invalid
        // is asked before null, so a result that is both reads "invalid". Unlike run(), this gives
        // the bare value, "True" and not "Boolean True".
        KoComPtr<CZANCustomData> result(engine->dataTypeCenterObj()->createDataObj(dt::Boolean));
        function->executeIncludeParams(params->count(), params, result);
        return result->isInvalid() ? QStringLiteral("invalid")
               : result->isNull()  ? QStringLiteral("null")
                                   : result->asString();
    }

    KoComPtr<CZANEngine> engine{new CZANEngine()};
};

// Only an operand of undetermined type could bring a value that is no list to a list
// parameter: no list holds the item, and the list that is not there is never asked.
TEST_F(NullOrCallTest, AValueThatIsNoListHoldsNothing)
{
    const struct {
        const char* name;
        // Whether the list is the first parameter, which decides the order of types used to look
        // up the overload.
        bool listFirst;
        const char* answer;
    } cases[] = {
        {"NullOrInList", false, "False"},
        {"NullOrNotInList", false, "True"},
        {"NullOrInclude", true, "False"},
        {"NullOrNotInclude", true, "True"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The lookup uses the proper types, list and item, so that the list member is found; the
        // mismatch comes with the parameters of the call.
        KoComPtr<IZANFunction> function =
            c.listFirst ? overload(c.name, {dt::IntegerList, dt::Integer}) : overload(c.name, {dt::Integer, dt::IntegerList});
        ASSERT_TRUE(function);
        // Both nodes hold 1 and neither is null, so the rule for null parameters does not apply
        // and the answer comes from the missing list alone. The negated names then give True, as
        // for a list without the item.
        KoComPtr<CZANNodeList> twoIntegers = nodes({dt::Integer, dt::Integer});
        EXPECT_EQ(outcome(function, twoIntegers), c.answer);
    }
}

TEST_F(NullOrCallTest, AnInvalidFirstParameterMakesTheResultInvalid)
{
    KoComPtr<IZANFunction> function = overload("NullOrEqual", {dt::Integer, dt::Integer});
    ASSERT_TRUE(function);
    // Makes an Integer node that turns null or invalid when evaluated and counts its evaluations,
    // so the test can see which parameters were looked at.
    auto integerNode = [&](TestNode::Outcome outcome) {
        return KoComPtr<TestNode>(new TestNode(engine->dataTypeCenterObj()->createDataObj(dt::Integer), outcome));
    };
    // Builds a new list for each call, while the second node is passed in from outside and keeps
    // its counter across calls.
    auto pair = [](CZANCustomNode* first, CZANCustomNode* second) {
        KoComPtr<CZANNodeList> params(new CZANNodeList());
        params->addObj(first);
        params->addObj(second);
        return params;
    };
    for (bool ansiNulls : {false, true}) {
        engine->setAnsiNulls(ansiNulls);
        // Made anew in each mode, so its counter starts at 0. It would be null if evaluated, which
        // for a valid, non-null first parameter would mean False and not an invalid result.
        KoComPtr<TestNode> second = integerNode(TestNode::becomesNull);
        EXPECT_EQ(outcome(function, pair(integerNode(TestNode::becomesInvalid), second)), "invalid");
        // An invalid first parameter ends the call at once, before the second one is evaluated.
        EXPECT_EQ(second->evaluations, 0);
        // A null first parameter that is valid: true, both evaluated.
        EXPECT_EQ(outcome(function, pair(integerNode(TestNode::becomesNull), second)), "True");
        // The same node served both calls: still 0 after the invalid one, 1 after this one. So a
        // null first parameter settles the answer as True but does not keep the second from being
        // evaluated.
        EXPECT_EQ(second->evaluations, 1);
    }
}

} // namespace
