// Value/text conversions, GUID helpers and the tolerance and text comparisons.
#include "CommonTestSupport.h"

#include <zan/common/KoCompare.h>
#include <zan/common/KoConvert.h>
#include <zan/common/KoI18n.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using Lim64 = std::numeric_limits<int64_t>;
using Dbl = std::numeric_limits<double>;

// The extremes of each width show that nothing is narrowed or given a wrong sign on the way to
// text. The largest uint64_t, for example, would come out as -1 if it passed through a signed
// 64-bit type.
TEST(KoConvert, NumbersToText)
{
    EXPECT_EQ(intToStr(std::numeric_limits<int32_t>::min()), QStringLiteral("-2147483648"));
    EXPECT_EQ(int64ToStr(Lim64::min()), QStringLiteral("-9223372036854775808"));
    EXPECT_EQ(int64ToStr(Lim64::max()), QStringLiteral("9223372036854775807"));
    EXPECT_EQ(uint64ToStr(std::numeric_limits<uint64_t>::max()), QStringLiteral("18446744073709551615"));
    // The second argument of boolToStr selects the words True and False; left out, the answer is
    // the digit 1 or 0. Both forms are accepted by strToBool.
    EXPECT_EQ(boolToStr(true, true), QStringLiteral("True"));
    EXPECT_EQ(boolToStr(false, true), QStringLiteral("False"));
    EXPECT_EQ(boolToStr(true), QStringLiteral("1"));
    EXPECT_EQ(boolToStr(false), QStringLiteral("0"));
}

TEST(KoConvert, FloatToStrWritesShortestCText)
{
    // The text is the shortest one that still names the same double, so 0.1 stays "0.1" and 3.0
    // loses its point. Exponents have at least two digits, as in "1e-07". Infinity keeps its sign,
    // but a NaN is written without one.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.5, "0.5"},     {3.0, "3"},        {1e20, "1e+20"},       {-2.5, "-2.5"},
        {0.1, "0.1"},     {1e-7, "1e-07"},   {Dbl::quiet_NaN(), "nan"}, {-Dbl::quiet_NaN(), "nan"},
        {Dbl::infinity(), "inf"}, {-Dbl::infinity(), "-inf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(floatToStr(c.value), QString::fromLatin1(c.text)) << c.text;
}

TEST(KoConvert, FloatTextRoundTrips)
{
    // These values strain the shortest form: 0.1 + 0.2 is 0.30000000000000004 and needs 17 digits,
    // while max and denorm_min lie at the two ends of the range, where a careless parser overflows
    // or drops to zero.
    const double values[] = {0.1 + 0.2, 1.0 / 3.0, Dbl::max(), Dbl::min(), Dbl::denorm_min(), -1e-300,
                             123456789012345678.0, Dbl::infinity(), -Dbl::infinity()};
    for (const double v : values) {
        const double back = strToFloat(floatToStr(v));
        // Comparing the bytes is stricter than ==, which would take 0.0 and -0.0 for the same
        // value.
        EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0) << floatToStr(v).toStdString();
    }
    // NaN is checked apart from the loop because its text holds neither sign nor payload, so equal
    // bytes cannot be demanded.
    EXPECT_TRUE(std::isnan(strToFloat(floatToStr(Dbl::quiet_NaN()))));
}

TEST(KoConvert, StrToIntAcceptsTrimmedDecimal)
{
    // ASCII blanks, tabs and line ends around the number are dropped and a leading plus is
    // allowed. Leading zeros do not switch to octal: "007" is 7. The last two rows are the exact
    // limits of int32_t.
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {
        {"42", 42}, {" \t42\r\n", 42}, {"+7", 7}, {"-0", 0}, {"007", 7},
        {"-2147483648", std::numeric_limits<int32_t>::min()},
        {"2147483647", std::numeric_limits<int32_t>::max()},
    };
    for (const auto& c : cases) {
        const KoString text = QString::fromLatin1(c.text);
        EXPECT_EQ(strToInt(text), c.value) << c.text;
        EXPECT_TRUE(isInt(text)) << c.text;
    }
}

TEST(KoConvert, IntegerParsersRejectWithOriginalText)
{
    // The two long numbers lie one step beyond the int32_t limits, so they must be refused, not
    // wrapped around. Hexadecimal prefixes, exponents, double signs and inner blanks are refused
    // as well.
    const KoString bad[] = {
        QString(), QStringLiteral("  "), QStringLiteral("2147483648"), QStringLiteral("-2147483649"),
        QStringLiteral("1.5"), QStringLiteral("12a"), QStringLiteral("0x10"), QStringLiteral("+-1"),
        QStringLiteral("+"), QStringLiteral("1 2"), QStringLiteral("1e3"),
        // Unicode white space is not trimmed; Arabic-Indic digits are not C-locale digits.
        QStringLiteral("\u00A012"), QStringLiteral("12\u3000"), QStringLiteral("\u0661\u0662"),
    };
    for (const KoString& text : bad) {
        EXPECT_FALSE(isInt(text)) << text.toStdString();
        // The message quotes the text as it was passed in, before trimming: two blanks give "'  '
        // is not a valid integer value".
        EXPECT_EQ(raisedMessage([&] { strToInt(text); }),
                  QStringLiteral("'%1' is not a valid integer value").arg(text));
    }
}

TEST(KoConvert, Int64AndUInt64Parsers)
{
    EXPECT_EQ(strToInt64(QStringLiteral("-9223372036854775808")), Lim64::min());
    EXPECT_EQ(strToInt64(QStringLiteral(" 9223372036854775807 ")), Lim64::max());
    // An explicit base takes digits beyond 9 from the letters in either case. "Zz" in base 36 is
    // 35 * 36 + 35 = 1295, and "-101" in base 2 is -(4 + 1) = -5.
    EXPECT_EQ(strToInt64(QStringLiteral("ff"), 16), 255);
    EXPECT_EQ(strToInt64(QStringLiteral("-101"), 2), -5);
    EXPECT_EQ(strToInt64(QStringLiteral("Zz"), 36), 1295);
    EXPECT_TRUE(isInt64(QStringLiteral("+9223372036854775807")));
    EXPECT_FALSE(isInt64(QStringLiteral("9223372036854775808")));
    // isInt64 takes no base here and judges the text as decimal, so "ff" fails although strToInt64
    // reads it in base 16.
    EXPECT_FALSE(isInt64(QStringLiteral("ff")));
    // Bases 1 and 37 lie just outside the usable 2 to 36. They raise the same message as bad text,
    // so a caller cannot tell a wrong base from a wrong number.
    for (const int base : {1, 37}) {
        EXPECT_EQ(raisedMessage([&] { strToInt64(QStringLiteral("1"), base); }),
                  QStringLiteral("'1' is not a valid integer value"));
    }
    EXPECT_ANY_THROW(strToInt64(QStringLiteral("2"), 2));

    EXPECT_EQ(strToUInt64(QStringLiteral("18446744073709551615")), std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(strToUInt64(QStringLiteral("+1")), 1u);
    // The unsigned parser refuses the minus sign itself, so even "-0" fails, whereas strToInt
    // accepts it as 0. 18446744073709551616 is one more than the largest uint64_t.
    for (const char* text : {"-1", "-0", "18446744073709551616", "", "1.0"}) {
        EXPECT_FALSE(isUInt64(QString::fromLatin1(text))) << text;
        EXPECT_EQ(raisedMessage([&] { strToUInt64(QString::fromLatin1(text)); }),
                  QStringLiteral("'%1' is not a valid integer value").arg(QString::fromLatin1(text)));
    }
}

TEST(KoConvert, StrToFloat)
{
    // The infinity word is read in any mix of case and with either sign, and a number may start
    // with its decimal point.
    const struct {
        const char* text;
        double value;
    } good[] = {
        {" 1.5 ", 1.5}, {"+2", 2.0},   {"-0.25", -0.25}, {".5", 0.5},
        {"1e3", 1000.0}, {"1E-3", 0.001}, {"INF", Dbl::infinity()}, {"-Inf", -Dbl::infinity()},
        {"+inf", Dbl::infinity()},
    };
    for (const auto& c : good) {
        EXPECT_EQ(strToFloat(QString::fromLatin1(c.text)), c.value) << c.text;
        EXPECT_TRUE(isNumeric(QString::fromLatin1(c.text))) << c.text;
    }
    // NaN is unequal to itself, so it cannot sit in the table above, which compares with
    // EXPECT_EQ.
    EXPECT_TRUE(std::isnan(strToFloat(QStringLiteral("NaN"))));

    // The comma is no decimal sign, and "1e400" is refused instead of turning into infinity.
    // Infinity has one spelling: "inf" is read, the long word "infinity" is not.
    const KoString bad[] = {QString(), QStringLiteral("1,5"), QStringLiteral("1e400"), QStringLiteral("abc"),
                            QStringLiteral("1.2.3"), QStringLiteral("infinity"), QStringLiteral("0x10"),
                            QStringLiteral("\u00A01")};
    for (const KoString& text : bad) {
        EXPECT_FALSE(isNumeric(text)) << text.toStdString();
        EXPECT_EQ(raisedMessage([&] { strToFloat(text); }),
                  QStringLiteral("'%1' is not a valid floating point value").arg(text));
    }
}

TEST(KoConvert, StrToBool)
{
    // Case and surrounding blanks do not matter for the words, but the digits must stand alone:
    // "01" and "2" are refused below, so this is no test for a non-zero number.
    for (const char* text : {"True", "TRUE", " true ", "1"})
        EXPECT_TRUE(strToBool(QString::fromLatin1(text))) << text;
    for (const char* text : {"false", "FaLsE", "0"})
        EXPECT_FALSE(strToBool(QString::fromLatin1(text))) << text;
    // U+017F (long s) upper-cases to S, yet "fal\u017Fe" is no boolean text.
    for (const KoString& text : {QStringLiteral("yes"), QStringLiteral("2"), QStringLiteral("01"), QString(),
                                 QStringLiteral("fal\u017Fe")}) {
        EXPECT_EQ(raisedMessage([&] { strToBool(text); }),
                  QStringLiteral("'%1' is not a valid boolean value").arg(text));
    }
}

TEST(KoConvert, ErrorMessagesAreTranslated)
{
    // The catalogue is looked up by the English source text, and the bad input is put in the place
    // of %s in the translation.
    setTranslationCatalogue({{QString::fromUtf8(g_InvalidInteger), QStringLiteral("keine Zahl: %s")}});
    const KoString translated = raisedMessage([] { strToInt(QStringLiteral("x")); });
    // The catalogue is global and outlasts this test, so it is emptied before the checks. Left in
    // place, it would change the messages that other tests compare word for word.
    setTranslationCatalogue({});
    EXPECT_EQ(translated, QStringLiteral("keine Zahl: x"));
    EXPECT_EQ(raisedMessage([] { strToInt(QStringLiteral("x")); }),
              QStringLiteral("'x' is not a valid integer value"));
}

// Within each field the bytes differ, so a swapped byte order shows up in the text. The mix of
// digits and letters also shows the case of the output.
const GUID kSample = {0x0123ABCD, 0x4567, 0x89EF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};

TEST(KoConvert, GUIDText)
{
    EXPECT_EQ(GUIDToStr(kSample), QStringLiteral("{0123ABCD-4567-89EF-0123-456789ABCDEF}"));
    EXPECT_EQ(GUIDToStr(nullGUID()), QStringLiteral("{00000000-0000-0000-0000-000000000000}"));

    // Braces come as a pair or not at all, dashes are all present or all absent, and the letters
    // may be of either case. Blanks around the whole text are dropped.
    const char* forms[] = {
        "{0123ABCD-4567-89EF-0123-456789ABCDEF}", "0123abcd-4567-89ef-0123-456789abcdef",
        "{0123ABCD456789EF0123456789ABCDEF}",     "0123abcd456789EF0123456789ABCDEF",
        " \t{0123ABCD-4567-89EF-0123-456789ABCDEF}\n",
    };
    for (const char* form : forms) {
        EXPECT_TRUE(isGUID(QString::fromLatin1(form))) << form;
        EXPECT_EQ(strToGUID(QString::fromLatin1(form)), kSample) << form;
    }

    // The two rows with wrong dashes are 36 characters long, the same as a correct text without
    // braces. A check of the length alone would let them pass, so the dash positions have to be
    // tested too.
    const char* bad[] = {
        "",
        "{0123ABCD-4567-89EF-0123-456789ABCDEF",   // one brace only
        "0123ABCD-4567-89EF-0123-456789ABCDEF}",
        "0123ABCD-4567-89EF-0123-456789ABCDE",     // too short
        "0123ABCD-456789EF-0123-456789ABCDEF0",    // dashes partly missing
        "0123ABC-D4567-89EF-0123-456789ABCDEF",    // dash misplaced
        "0123ABCG-4567-89EF-0123-456789ABCDEF",    // not hexadecimal
        "(0123ABCD-4567-89EF-0123-456789ABCDEF)",
    };
    for (const char* text : bad) {
        EXPECT_FALSE(isGUID(QString::fromLatin1(text))) << text;
        EXPECT_EQ(raisedMessage([&] { strToGUID(QString::fromLatin1(text)); }),
                  QStringLiteral("'%1' is not a valid GUID value").arg(QString::fromLatin1(text)));
    }
}

TEST(KoConvert, GUIDUuidAndVariant)
{
    const QUuid uuid = GUIDToKoUuid(kSample);
    // The expected QUuid is parsed by Qt from text, so a field swapped in both conversion
    // directions cannot cancel itself out and stay hidden.
    EXPECT_EQ(uuid, QUuid(QStringLiteral("{0123abcd-4567-89ef-0123-456789abcdef}")));
    EXPECT_EQ(koUuidToGUID(uuid), kSample);

    const KoVariant variant = GUIDToVariant(kSample);
    EXPECT_EQ(variant.userType(), int(QMetaType::QUuid));
    EXPECT_EQ(variant.value<QUuid>(), uuid);
    EXPECT_EQ(variantToGUID(variant), kSample);
    EXPECT_EQ(variantToGUID(QVariant(GUIDToStr(kSample))), kSample);
    // A byte array may hold the GUID as text or as its 16 raw bytes; here 32 hexadecimal
    // characters are read as text.
    EXPECT_EQ(variantToGUID(QVariant(QByteArray("0123abcd456789ef0123456789abcdef"))), kSample);
    // Raw bytes are in memory order, not the order of the text.
    const QByteArray raw(reinterpret_cast<const char*>(&kSample), sizeof(GUID));
    // On a little-endian machine these bytes start with CD AB 23 01, while the text starts with
    // 0123ABCD. Reading them in text order would give another GUID.
    EXPECT_EQ(variantToGUID(QVariant(raw)), kSample);

    EXPECT_EQ(raisedMessage([] { variantToGUID(QVariant(5)); }), QStringLiteral("'5' is not a valid GUID value"));
    // Fifteen bytes are one short of sizeof(GUID) and are no GUID text either, so neither reading
    // applies.
    EXPECT_ANY_THROW(variantToGUID(QVariant(QByteArray(15, '\0'))));
    EXPECT_ANY_THROW(variantToGUID(QVariant(QStringLiteral("nope"))));
}

TEST(KoConvert, CompareGUIDByFieldsInOrder)
{
    // Each pair differs first in the named field; the later fields point the other way so a
    // byte-wise comparison of the little-endian memory would answer wrongly.
    const GUID low1 = {0x000000FF, 0xFFFF, 0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
    // In little-endian memory 0x000000FF is FF 00 00 00 and 0x00000100 is 00 01 00 00, so memcmp
    // would put 255 above 256.
    const GUID high1 = {0x00000100, 0x0000, 0x0000, {0, 0, 0, 0, 0, 0, 0, 0}};
    const GUID low2 = {7, 0x00FF, 0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
    const GUID high2 = {7, 0x0100, 0x0000, {0, 0, 0, 0, 0, 0, 0, 0}};
    const GUID low3 = {7, 7, 0x00FF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
    const GUID high3 = {7, 7, 0x0100, {0, 0, 0, 0, 0, 0, 0, 0}};
    // The last field is compared as unsigned bytes from the left: 0x01 is below 0x80, and the
    // second byte no longer counts. As signed char, 0x80 would be -128 and sort first.
    const GUID low4 = {7, 7, 7, {0x01, 0xFF, 0, 0, 0, 0, 0, 0}};
    const GUID high4 = {7, 7, 7, {0x80, 0x00, 0, 0, 0, 0, 0, 0}};
    // The top bit is set: read as a signed number, this field would be negative and fall below
    // high1.
    const GUID signedHigh = {0x80000000, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
    const struct {
        GUID low, high;
    } pairs[] = {{low1, high1}, {low2, high2}, {low3, high3}, {low4, high4}, {high1, signedHigh}};
    for (const auto& p : pairs) {
        EXPECT_EQ(compareGUID(p.low, p.high), -1) << GUIDToStr(p.low).toStdString();
        EXPECT_EQ(compareGUID(p.high, p.low), 1) << GUIDToStr(p.low).toStdString();
    }
    EXPECT_EQ(compareGUID(kSample, kSample), 0);
}

TEST(KoCompare, Values)
{
    // Without a tolerance the values must be exactly equal. With one, the limit itself still
    // counts as the same: 1.25 - 1.0 is exactly 0.25, since both numbers are exact in binary.
    EXPECT_TRUE(sameValue(1.0, 1.0));
    EXPECT_FALSE(sameValue(1.0, 1.0 + 1e-15));
    EXPECT_TRUE(sameValue(1.0, 1.25, 0.25));
    EXPECT_FALSE(sameValue(1.0, 1.5, 0.25));
    // Infinity minus infinity is NaN, so a test on the difference alone would answer false here.
    EXPECT_TRUE(sameValue(Dbl::infinity(), Dbl::infinity()));
    EXPECT_FALSE(sameValue(Dbl::quiet_NaN(), Dbl::quiet_NaN()));

    EXPECT_EQ(compareValue(1.0, 1.1, 0.2), vrEqualsValue);
    EXPECT_EQ(compareValue(1.0, 1.5, 0.2), vrLessThan);
    EXPECT_EQ(compareValue(2.0, 1.5, 0.2), vrGreaterThan);
    EXPECT_EQ(compareValue(-Dbl::infinity(), Dbl::infinity()), vrLessThan);

    // With no tolerance given, 1e-12 of either sign still counts as zero and 1.1e-12 does not. A
    // tolerance passed in replaces that default, whether it is wider or narrower.
    EXPECT_TRUE(isZero(1e-12));
    EXPECT_TRUE(isZero(-1e-12));
    EXPECT_FALSE(isZero(1.1e-12));
    EXPECT_TRUE(isZero(0.5, 1.0));
    EXPECT_FALSE(isZero(1e-12, 1e-13));
}

TEST(KoCompare, Text)
{
    // The column str is the exact order by code unit, text the order without regard to case. "a"
    // (0x61) is above "B" (0x42) exactly, but below it once case is ignored. Upper-casing the
    // sharp s gives SS, which makes the last pair equal. Its literal is split because the
    // hexadecimal escape would otherwise swallow the letter e.
    const struct {
        KoString a, b;
        int str, text;
    } cases[] = {
        {QStringLiteral("abc"), QStringLiteral("abc"), 0, 0},
        {QStringLiteral("a"), QStringLiteral("B"), 1, -1},
        {QStringLiteral("ABC"), QStringLiteral("abc"), -1, 0},
        {QStringLiteral("ab"), QStringLiteral("abc"), -1, -1},
        {QString(), QStringLiteral("a"), -1, -1},
        // Code-unit order: U+FFFF sorts after the surrogates of U+1F600.
        {QStringLiteral("\uFFFF"), QString::fromUtf8("\xF0\x9F\x98\x80"), 1, 1},
        {QString::fromUtf8("stra\xC3\x9F" "e"), QStringLiteral("STRASSE"), 1, 0},
    };
    for (const auto& c : cases) {
        const std::string label = c.a.toStdString() + " / " + c.b.toStdString();
        EXPECT_EQ(compareStr(c.a, c.b), c.str) << label;
        // Swapping the arguments must flip the sign, which would reveal a comparison that favours
        // one side.
        EXPECT_EQ(compareStr(c.b, c.a), -c.str) << label;
        EXPECT_EQ(sameStr(c.a, c.b), c.str == 0) << label;
        EXPECT_EQ(compareText(c.a, c.b), c.text) << label;
        EXPECT_EQ(sameText(c.a, c.b), c.text == 0) << label;
    }
}

} // namespace
