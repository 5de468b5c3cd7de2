// Text helpers, translation lookups and placeholder filling.
#include "CommonTestSupport.h"

#include <zan/common/KoI18n.h>
#include <zan/common/KoText.h>

#include <atomic>
#include <climits>
#include <thread>
#include <vector>

namespace {

// Runs the text helpers, the translation lookups and the placeholder filling against tables of
// inputs and expected answers, then checks replacing and searching against Qt's own functions and
// on texts of a million characters. The helper tests work on local data alone. The lookup tests
// share one catalogue that every thread sees, so they empty it before they end; an entry left
// behind would change what a later lookup answers. Errors arrive as exceptions, compared by
// message.
TEST(KoText, TrimDropsCodesUpTo32Only)
{
    // The literal is split after \x01 because a hex escape takes in every hex digit that follows:
    // unsplit, \x01a would be one character.
    const KoString text = QStringLiteral(" \t\n\x01" "a b\r\x1F ");
    EXPECT_EQ(trim(text), QStringLiteral("a b"));
    EXPECT_EQ(trimLeft(text), QStringLiteral("a b\r\x1F "));
    EXPECT_EQ(trimRight(text), QStringLiteral(" \t\n\x01" "a b"));
    // U+00A0 is white space to QString::trimmed, but its code is 160, above 32, so it stays.
    const KoString nbsp = QStringLiteral("\u00A0x\u00A0");
    EXPECT_EQ(trim(nbsp), nbsp);
    for (const KoString& blank : {QString(), QStringLiteral(" \t ")}) {
        EXPECT_EQ(trim(blank), QString());
        EXPECT_EQ(trimLeft(blank), QString());
        EXPECT_EQ(trimRight(blank), QString());
    }
}

TEST(KoText, LengthAndPos)
{
    // The second character is four bytes in UTF-8 and a surrogate pair in UTF-16; length counts
    // UTF-16 units, so 1 + 2 = 3.
    EXPECT_EQ(length(QString::fromUtf8("a\xF0\x9F\x98\x80")), 3);
    EXPECT_EQ(pos(QStringLiteral("b"), QStringLiteral("abcb")), 1);
    EXPECT_EQ(pos(QStringLiteral("cb"), QStringLiteral("abcb")), 2);
    EXPECT_EQ(pos(QStringLiteral("B"), QStringLiteral("abc")), -1);
    // An empty pattern is not found, whereas QString::indexOf would answer 0.
    EXPECT_EQ(pos(QString(), QStringLiteral("abc")), -1);
    EXPECT_EQ(pos(QStringLiteral("abcd"), QStringLiteral("abc")), -1);
}

TEST(KoText, CopyClampsIndexAndCount)
{
    const KoString text = QStringLiteral("hello");
    // A negative index becomes 0 and the count stays whole: -5 with 2 gives "he", not an empty
    // text. With INT_MAX for both, index + count does not fit in an int, so the end cannot be
    // found by plain addition.
    const struct {
        int index, count;
        const char* expected;
    } cases[] = {
        {1, 3, "ell"}, {0, 5, "hello"}, {-5, 2, "he"}, {1, 0, ""},       {1, -1, ""},
        {5, 1, ""},    {10, 2, ""},     {3, 100, "lo"}, {0, INT_MAX, "hello"}, {INT_MAX, INT_MAX, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(copy(text, c.index, c.count), QString::fromLatin1(c.expected)) << c.index << "," << c.count;
        // Both functions answer to one table, so copyForDelphi counts from 0 here too.
        EXPECT_EQ(copyForDelphi(text, c.index, c.count), QString::fromLatin1(c.expected)) << c.index << "," << c.count;
    }
}

TEST(KoText, QuotedStrRoundTrips)
{
    EXPECT_EQ(quotedStr(QStringLiteral("it's")), QStringLiteral("'it''s'"));
    EXPECT_EQ(quotedStr(QString()), QStringLiteral("''"));
    EXPECT_EQ(quotedStr(QStringLiteral("say \"hi\""), QLatin1Char('"')), QStringLiteral("\"say \"\"hi\"\"\""));
    // A lone ' becomes four quotes: the opening one, the doubled one and the closing one. With "
    // as the quote character, the apostrophes pass through undoubled.
    for (const KoString& text : {QString(), QStringLiteral("'"), QStringLiteral("''"), QStringLiteral("a'b'c")}) {
        EXPECT_EQ(dequotedStr(quotedStr(text)), text) << text.toStdString();
        EXPECT_EQ(dequotedStr(quotedStr(text, QLatin1Char('"')), QLatin1Char('"')), text) << text.toStdString();
    }
    // Not a quoted text: answered as it stands.
    for (const char* text : {"abc", "'", "'abc", "abc'", "'a'b'", "\"a\""})
        EXPECT_EQ(dequotedStr(QString::fromLatin1(text)), QString::fromLatin1(text)) << text;
}

TEST(KoText, CaseReverseAndReplace)
{
    const KoString mixed = QString::fromUtf8("Ab\xC3\xA9");
    EXPECT_EQ(upperCase(mixed), QString::fromUtf8("AB\xC3\x89"));
    EXPECT_EQ(ansiUpperCase(mixed), QString::fromUtf8("AB\xC3\x89"));
    EXPECT_EQ(ansiLowerCase(mixed), QString::fromUtf8("ab\xC3\xA9"));

    EXPECT_EQ(reverseString(QStringLiteral("abc")), QStringLiteral("cba"));
    EXPECT_EQ(reverseString(QString()), QString());
    // Grapheme clusters stay whole: a surrogate pair, a letter with combining marks, a flag.
    const struct {
        // Order inside a cluster must survive: two marks stay in sequence behind their letter, the
        // two halves of the flag are not swapped, and CR LF moves as one. Reversing by code unit
        // or by code point would fail here.
        const char* text;
        const char* expected;
    } reversed[] = {
        {"a\xF0\x9F\x98\x80" "b", "b\xF0\x9F\x98\x80" "a"},
        {"ae\xCC\x81" "o", "oe\xCC\x81" "a"},
        {"xa\xCC\x81\xCC\xA7y", "ya\xCC\x81\xCC\xA7x"},
        {"1\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA" "2", "2\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA" "1"},
        {"\xCC\x81" "ab", "ba\xCC\x81"},   // a mark with no base is a cluster of its own
        {"a\r\nb", "b\r\na"},
    };
    for (const auto& c : reversed)
        EXPECT_EQ(reverseString(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
    // Case mapping beyond the BMP and where the text grows.
    EXPECT_EQ(ansiUpperCase(QString::fromUtf8("\xF0\x90\x90\xA8x")), QString::fromUtf8("\xF0\x90\x90\x80X"));
    // U+10400 is a surrogate pair in UTF-16; mapping each half by itself would leave it unchanged.
    EXPECT_EQ(ansiLowerCase(QString::fromUtf8("\xF0\x90\x90\x80X")), QString::fromUtf8("\xF0\x90\x90\xA8x"));
    // The sharp s becomes SS, so 6 characters grow to 7 and the result cannot be sized from the
    // input.
    EXPECT_EQ(ansiUpperCase(QString::fromUtf8("stra\xC3\x9F" "e")), QStringLiteral("STRASSE"));

    EXPECT_EQ(stringReplace(QStringLiteral("a-b-c"), QStringLiteral("-"), QStringLiteral("+")), QStringLiteral("a+b+c"));
    EXPECT_EQ(stringReplace(QStringLiteral("aAa"), QStringLiteral("a"), QStringLiteral("x")), QStringLiteral("xAx"));
    // Inserted text is not searched again: two matches give four letters, where a rescan would
    // never end.
    EXPECT_EQ(stringReplace(QStringLiteral("aa"), QStringLiteral("a"), QStringLiteral("aa")), QStringLiteral("aaaa"));
    EXPECT_EQ(stringReplace(QStringLiteral("abc"), QString(), QStringLiteral("x")), QStringLiteral("abc"));
    EXPECT_EQ(stringReplace(QStringLiteral("abab"), QStringLiteral("ab"), QString()), QString());
}

// Replace and pos against Qt's own replace and indexOf on random texts over two letters, with
// patterns short and long enough for both ways of searching (overlapping borders included).
TEST(KoText, ReplaceAndPosAgreeWithQt)
{
    uint32_t seed = 12345;
    // The fixed seed gives the same texts in every run, so a failure can be repeated. The shift
    // drops the lowest bits, which repeat after a short period in a generator modulo a power of
    // two.
    auto next = [&seed](uint32_t below) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % below;
    };
    auto randomText = [&](int size) {
        KoString text;
        // One draw in four gives b, so runs of a are common and patterns often match in part.
        for (int i = 0; i < size; ++i)
            text += QLatin1Char(next(4) ? 'a' : 'b');
        return text;
    };
    for (int round = 0; round < 3000; ++round) {
        const KoString text = randomText(int(next(120)));
        // Odd rounds draw patterns of 1 to 40 characters, even rounds 1 to 4. The added 1 rules
        // out the empty pattern, for which pos and indexOf differ.
        const KoString pattern = randomText(1 + int(next(round % 2 ? 40 : 4)));
        const KoString replacement = randomText(int(next(6)));
        SCOPED_TRACE(QStringLiteral("%1 / %2 / %3").arg(text, pattern, replacement).toStdString());
        // QString::replace changes its object, so it works on a copy; text is still needed for
        // pos.
        EXPECT_EQ(stringReplace(text, pattern, replacement), KoString(text).replace(pattern, replacement));
        EXPECT_EQ(pos(pattern, text), text.indexOf(pattern));
    }
}

// Replacing a million occurrences by a longer text, and searching a long pattern whose every
// shift nearly matches: linear work on texts where a quadratic search or copy would not end.
TEST(KoText, ReplaceAndPosOnLongTexts)
{
    const KoString million(1 << 20, QLatin1Char('a'));
    const KoString doubled = stringReplace(million, QStringLiteral("a"), QStringLiteral("bb"));
    ASSERT_EQ(doubled.size(), 2 << 20);
    EXPECT_EQ(doubled.count(QLatin1Char('b')), 2 << 20);
    // The b stands first, so a comparison from the right matches 9999 characters at each shift
    // before it fails.
    const KoString nearly = QStringLiteral("b") + KoString(9999, QLatin1Char('a'));
    EXPECT_EQ(pos(nearly, million), -1);
    EXPECT_EQ(pos(nearly, million + nearly), million.size());
    EXPECT_EQ(stringReplace(million + nearly + million, nearly, QStringLiteral("x")).size(), 2 * million.size() + 1);
    // 1,048,576 matches times 300 characters make the 314,572,800 in the message.
    EXPECT_EQ(raisedMessage([&] { stringReplace(million, QStringLiteral("a"), KoString(300, QLatin1Char('a'))); }),
              QStringLiteral("A text of 314572800 characters is too long"));
}

TEST(KoI18n, LookupsAnswerKeyOrTranslation)
{
    const char* key = "Invalid date time text[%s]";
    const char* missing = "caf\xC3\xA9 %s";
    EXPECT_EQ(getKOLi18nStr(key), QString::fromUtf8(key));
    EXPECT_EQ(getVUNi18nStr(missing), QString::fromUtf8(missing));

    // One catalogue serves all three lookups. They answer the translation with its %s still in
    // place; filling it is left to format.
    setTranslationCatalogue({{QString::fromUtf8(key), QStringLiteral("Ung\u00FCltig[%s]")}});
    EXPECT_EQ(getKOLi18nStr(key), QStringLiteral("Ung\u00FCltig[%s]"));
    EXPECT_EQ(getVUNi18nStr(key), QStringLiteral("Ung\u00FCltig[%s]"));
    EXPECT_EQ(getZANEnginei18nStr(key), QStringLiteral("Ung\u00FCltig[%s]"));
    EXPECT_EQ(getZANEnginei18nStr(missing), QString::fromUtf8(missing));

    // A new catalogue replaces the old one instead of adding to it, so an empty one brings the key
    // back.
    setTranslationCatalogue({});
    EXPECT_EQ(getKOLi18nStr(key), QString::fromUtf8(key));
}

TEST(KoI18n, LookupsWhileCatalogueChanges)
{
    const char* key = "'%s' is not a valid boolean value";
    const KoString english = QString::fromUtf8(key);
    const KoString translated = QStringLiteral("kein Wahrheitswert: %s");
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                const KoString text = getKOLi18nStr(key);
                // Either text is right, depending on which catalogue the reader met; anything else
                // would be a mixture of two states.
                if (text != english && text != translated)
                    ++wrong;
            }
        });
    }
    // Even rounds install the translation and odd rounds an empty catalogue, so readers meet both.
    for (int i = 0; i < 2000; ++i)
        setTranslationCatalogue(i % 2 ? QHash<KoString, KoString>() : QHash<KoString, KoString>{{english, translated}});
    // The readers loop until they see this flag, so joining them first would never return.
    stop = true;
    for (std::thread& reader : readers)
        reader.join();
    setTranslationCatalogue({});
    EXPECT_EQ(wrong.load(), 0);
}

TEST(KoI18n, FormatFillsTwoPlaceholdersInOnePass)
{
    // The first value goes to the first %s or %1, and the second value to the next %s or %2 after
    // that place. In "%2 %1" the %2 lies before the place filled, so it stays.
    const struct {
        const char* text;
        const char* a;
        const char* b;
        const char* expected;
    } cases[] = {
        {"A %s B %s", "X", "Y", "A X B Y"},
        {"%1 and %2", "X", "Y", "X and Y"},
        {"%1 and %s", "X", "Y", "X and Y"},
        {"%s and %2", "X", "Y", "X and Y"},
        {"A %s B %s C %s", "X", "Y", "A X B Y C %s"},
        {"[%s]", "%s", "Y", "[%s]"},        // the value is not scanned again; b is ignored
        {"%s%s", "%s", "%2", "%s%2"},
        {"%d %s", "X", "Y", "%d X"},        // %d is no text placeholder
        {"%2 %1", "X", "Y", "%2 X"},        // %2 cannot be the first placeholder
        {"100%", "X", "Y", "100%"},
        {"none", "X", "Y", "none"},
        {"", "X", "Y", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format(QString::fromLatin1(c.text), QString::fromLatin1(c.a), QString::fromLatin1(c.b)),
                  QString::fromLatin1(c.expected))
            << c.text;
    }
}

TEST(KoI18n, FormatNumber)
{
    // A number also fills %d, but one placeholder at most. INT64_MIN is included because its
    // magnitude does not fit in int64_t, so negating it first would overflow.
    const struct {
        const char* text;
        int64_t n;
        const char* expected;
    } cases[] = {
        {"Data type [%d] has not been registered", 28, "Data type [28] has not been registered"},
        {"%s", INT64_MIN, "-9223372036854775808"},
        {"x%1y", -5, "x-5y"},
        {"%d and %d", 1, "1 and %d"},
        {"%2 %s", 3, "%2 3"},
        {"none", 7, "none"},
        {"%", 7, "%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format(QString::fromLatin1(c.text), c.n), QString::fromLatin1(c.expected)) << c.text;
}

TEST(KoI18n, ZanErrorFmtKeepsTheSecondPlaceholder)
{
    try {
        // With one value given, the second %s must remain; filling it with an empty text would
        // lose it.
        zanErrorFmt(QStringLiteral("A %s B %s"), QStringLiteral("X"));
        FAIL() << "no exception raised";
    } catch (const ZANException& e) {
        EXPECT_EQ(e.message, QStringLiteral("A X B %s"));
        EXPECT_EQ(e.code, -1);
    }
}

} // namespace
