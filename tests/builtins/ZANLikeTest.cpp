// Like end to end through the parser, its invalid masks, and its matcher against a plain
// recursive one on random patterns.
#include "builtins/operators/ZANLikeOperator.h"
#include "builtins/ZANBuiltinTable.h"

#include "../language/ParserTestSupport.h"

#include <random>

namespace {

namespace dt = ZANDataTypes;

struct Case {
    const char* text;
    const char* expected;
};

class LikeTest : public ParserTest {
protected:
    // A null pointer for the text makes NullWord a null String, as opposed to the literal '' that
    // other cases use.
    LikeTest()
    {
        variables.set("Word", dt::String, "Hello");
        variables.set("NullWord", dt::String, nullptr);
    }

    // EXPECT rather than ASSERT lets the remaining cases run after a mismatch, and the streamed
    // text tells which expression failed.
    void expectAll(std::initializer_list<Case> cases)
    {
        for (const Case& c : cases)
            EXPECT_EQ(run(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
    }
};

TEST_F(LikeTest, MatchesWildcardsSetsAndLiteralsIgnoringCase)
{
    // An _ takes one character if there is one and nothing at the end of the text, so 'ab__' fits
    // 'ab'. It does not give a character back: in 'a_b' it takes the b of 'ab' and leaves none for
    // the literal b. A set needs a character, so even a negated one fails on the empty text. In
    // the last row the 2 after @ is the offset at which Like starts in the expression.
    expectAll({
        {"'abc' Like 'A%'", "Boolean True"},
        {"'abc' Like '_b_'", "Boolean True"},
        {"'ab' Like 'ab_'", "Boolean True"},
        {"'ab' Like 'ab__'", "Boolean True"},
        {"'ab' Like 'a_b'", "Boolean False"},
        {"'abc' Like 'a_'", "Boolean False"},
        {"'a' Like 'a%b'", "Boolean False"},
        {"'' Like '%'", "Boolean True"},
        {"'' Like ''", "Boolean True"},
        {"'' Like '_'", "Boolean True"},
        {"'' Like 'a'", "Boolean False"},
        {"'b' Like '[a-c]'", "Boolean True"},
        {"'d' Like '[!a-c]'", "Boolean True"},
        {"'b' Like '[!a-c]'", "Boolean False"},
        {"'B' Like '[a-c]'", "Boolean True"},
        {"'b' Like '[A-C]'", "Boolean True"},
        {"'x' Like '[abx]'", "Boolean True"},
        {"'' Like '[abx]'", "Boolean False"},
        {"'' Like '[!abx]'", "Boolean False"},
        // A range starts at the character written before the -.
        {"'d' Like '[a-c-e]'", "Boolean True"},
        {"'f' Like '[a-c-e]'", "Boolean False"},
        // Outside a set ] and ! are themselves.
        {"'a]!' Like 'a]!'", "Boolean True"},
        {"'Hello' Like 'h%O'", "Boolean True"},
        {"Word Like '%ELL%'", "Boolean True"},
        {"Word Like '%ELL'", "Boolean False"},
        {"'aXbXc' Like '%x%x%'", "Boolean True"},
        {"'aXbXc' Like '%x%x%x%'", "Boolean False"},
        {"'abcabd' Like '%ab[!c]'", "Boolean True"},
        {"'banana' Like '%an_'", "Boolean True"},
        {"'banana' Like '%n[a-b]%na'", "Boolean True"},
        // % swallows the _ after it, so %_ also fits the empty text.
        {"'' Like '%_'", "Boolean True"},
        {"'ab' Like '%%_%a%b'", "Boolean True"},
        {"'50%' Like '50%'", "Boolean True"},
        // A null operand is the empty text.
        {"NullWord Like '%'", "Boolean True"},
        {"NullWord Like '_'", "Boolean True"},
        {"NullWord Like 'a'", "Boolean False"},
        {"'a' Like NullString", "Boolean False"},
        {"'' Like NullString", "Boolean True"},
        // Only texts: other operand types do not bind.
        {"1 Like '1'", "error: Function [Like] parameter does not match @2"},
    });
}

TEST_F(LikeTest, AnsiNullsDoNotChangeLike)
{
    engine->setAnsiNulls(true);
    expectAll({
        {"NullWord Like '%'", "Boolean True"},
        {"'a' Like NullString", "Boolean False"},
        {"'abc' Like 'A%'", "Boolean True"},
    });
}

TEST_F(LikeTest, InvalidMaskNamesThePositionWhereCompilingStopped)
{
    // Sixty characters holding thirty separate skips, so whatever is appended starts at position
    // 61.
    const QString thirtyWildcards = QStringLiteral("%a").repeated(30);
    struct MaskCase {
        QString mask;
        int position; // 0: valid
    };
    // Positions count from 1, and a mask that ends too early reports one past its last character:
    // 3 for '[a'. A ] right after a - is the end of the range and does not close the set, so
    // '[a-]' is still open at 5 while '[a-]]' is valid. For a 31st skip the position is the last
    // character of the element behind it: in '%[bc]x' the % is 61 and the set runs from 62 to its
    // ] at 65.
    const MaskCase cases[] = {
        {"[a", 3},
        {"x[ab", 5},
        {"[", 2},
        {"[!", 3},
        {"[]", 2},
        {"[!]", 3},
        {"a[-b]", 3},
        {"[!-b]", 3},
        {"[a-", 4},
        {"[a-]", 5},
        {"[a-]]", 0},
        {"[]]", 2},
        // Thirty skipping elements are allowed; a 31st, even the end of the mask, is not.
        {thirtyWildcards, 0},
        {thirtyWildcards + "%", 62},
        {thirtyWildcards + "%b", 62},
        {thirtyWildcards + "%[bc]x", 65},
        {thirtyWildcards + "%%%b", 64},
        {thirtyWildcards + "b%_", 64},
        {thirtyWildcards + "b_", 0},
    };
    for (const MaskCase& c : cases) {
        const QString expression = QStringLiteral("'a' Like '%1'").arg(c.mask);
        const QString expected = c.position == 0
                                     ? QStringLiteral("no error")
                                     : QStringLiteral("error: '%1'' is an invalid mask at (%2) @-1").arg(c.mask, QString::number(c.position));
        const QString result = run(expression);
        // Valid masks are checked for compiling only; whether 'a' fits them is folded into the
        // same text.
        EXPECT_EQ(result.startsWith("error") ? result : QStringLiteral("no error"), expected) << c.mask.toStdString();
    }
}

TEST_F(LikeTest, InvalidMaskMessageKeepsPlaceholdersOfThePatternAndInvalidatesTheResult)
{
    // The pattern has seven characters and its set is not closed, hence 8. The %s and %d must come
    // out as typed, not be filled in as format arguments.
    EXPECT_EQ(run("'a' Like '%s%d[%s'"), "error: '%s%d[%s'' is an invalid mask at (8) @-1");
    KoComPtr<IZANData> result(parser->result(), true);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->isInvalid());
}

TEST_F(LikeTest, BuiltInRowCreatesTheLikeOperator)
{
    const ZANBuiltinFactory& entry = zanBuiltinFactories()[76];
    ASSERT_NE(entry.factory, nullptr);
    KoComPtr<CZANFunctionBase> op(entry.factory->createFunction());
    ASSERT_NE(dynamic_cast<CZANLikeOperator*>(op.get()), nullptr);
    EXPECT_EQ(op->name(), "Like");
    EXPECT_EQ(op->catalog(), "Compare operator");
    EXPECT_EQ(op->priority(), 10);
    EXPECT_EQ(op->resultDataType(), dt::Boolean);
    EXPECT_TRUE(op->description().startsWith("In a character field to retrieve column contains"));
    // Like follows the center's setting.
    op->setDataTypeCenterObj(engine->dataTypeCenterObj());
    // The operator already has its center when the setting changes, so a value copied at that
    // moment would be out of date here.
    engine->setAnsiNulls(true);
    EXPECT_TRUE(op->checkAnsiNulls());
}

// The plain reading of a pattern, straight from its text: whether text from t on fits pattern
// from p on, a % pending when skip. Tries every split, so only for short inputs.
bool referenceFits(const QString& pattern, int p, const QString& text, int t, bool skip)
{
    // Each recursive call moves p forward, so the depth is bounded by the pattern length even
    // while t stays put.
    const int m = pattern.size();
    const int n = text.size();
    if (p == m)
        return skip || t == n;
    const QChar c = pattern[p];
    if (c == '%')
        return referenceFits(pattern, p + 1, text, t, true);
    if (c == '_') {
        if (skip)
            return referenceFits(pattern, p + 1, text, t, true);
        // At the end of the text t stays at n, so several _ in a row still fit there.
        return referenceFits(pattern, p + 1, text, t < n ? t + 1 : t, false);
    }
    // One character: a literal or a set, the generator's sets being well formed.
    QString members;
    bool negated = false;
    int after = p + 1;
    if (c == '[') {
        int j = p + 1;
        if (pattern[j] == '!') {
            negated = true;
            ++j;
        }
        QChar previous;
        // The loop stops at the first ] that is not the end of a range, because a range steps j
        // over its end character: in '[a-]]' the range runs from A to ], and the second ] closes
        // the set.
        for (; pattern[j] != ']'; ++j) {
            if (pattern[j] == '-') {
                // Both ends are in upper case, as is the text when compared. A descending range
                // adds nothing, so '[c-a]' holds just the C added before the -.
                for (ushort u = previous.toUpper().unicode(); u <= pattern[j + 1].toUpper().unicode(); ++u)
                    members += QChar(u);
                // The end of one range becomes the start of a following one, which makes '[a-c-e]'
                // cover a to e.
                previous = pattern[++j];
            } else {
                previous = pattern[j];
                members += previous.toUpper();
            }
        }
        after = j + 1;
    } else {
        members = c.toUpper();
    }
    // The bound is tested apart from the negation, so a negated set cannot fit at the end of the
    // text.
    auto fits = [&](int at) { return at < n && members.contains(text[at].toUpper()) != negated; };
    if (!skip)
        return fits(t) && referenceFits(pattern, after, text, t + 1, false);
    for (int q = t; q < n; ++q) {
        if (fits(q) && referenceFits(pattern, after, text, q + 1, false))
            return true;
    }
    return false;
}

TEST(LikeMatcher, AgreesWithThePlainReadingOnRandomPatterns)
{
    // The fixed seed gives the same patterns on each run with one standard library, so a mismatch
    // can be reproduced.
    std::mt19937 random(20240601);
    // The % is listed twice to be drawn twice as often. Each [ comes with its closing ], as
    // referenceFits reads a set without checking for the end of the pattern.
    const char* pieces[] = {"%", "%", "_", "a", "b", "A", "-", "!", "]", "[ab]", "[!a]", "[a-b]", "[!B-c]", "[a-]]", "[c-a]"};
    const char* letters = "aAbBc-!]";
    auto pick = [&](int below) { return std::uniform_int_distribution<int>(0, below - 1)(random); };
    int matched = 0;
    const int rounds = 5000;
    for (int round = 0; round < rounds; ++round) {
        QString pattern;
        for (int k = pick(8); k > 0; --k)
            pattern += QLatin1String(pieces[pick(int(std::size(pieces)))]);
        QString text;
        for (int k = pick(9); k > 0; --k)
            text += QLatin1Char(letters[pick(8)]);
        const bool expected = referenceFits(pattern, 0, text, 0, false);
        matched += expected;
        EXPECT_EQ(ZANLikePattern(pattern).matches(text), expected)
            << "'" << text.toStdString() << "' Like '" << pattern.toStdString() << "'";
    }
    // Both answers occur often enough for the comparison to mean something.
    EXPECT_GT(matched, rounds / 20);
    // With 5000 rounds the number of fits must lie between 251 and 4749.
    EXPECT_LT(matched, rounds - rounds / 20);
}

TEST(LikeMatcher, LongTextsWithManyWildcardsStayLinear)
{
    // A backtracking matcher would try about n^5 placements here.
    const QString text = QString(200000, QLatin1Char('a'));
    EXPECT_FALSE(ZANLikePattern("%a%a%a%a%a%b").matches(text));
    EXPECT_TRUE(ZANLikePattern("%a%a%a%a%a%").matches(text));
    EXPECT_TRUE(ZANLikePattern("%a%a%a%a%a").matches(text));
    // The thirty _ are swallowed by the % before them, leaving one skip and a single a to find.
    EXPECT_TRUE(ZANLikePattern("%" + QString(30, QLatin1Char('_')) + "a").matches(text));
}

} // namespace
