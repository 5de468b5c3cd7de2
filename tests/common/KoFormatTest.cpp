// formatFloat's pattern language, in any locale.
#include "CommonTestSupport.h"

#include <zan/common/KoConvert.h>
#include <zan/common/KoFormat.h>

#include <QLocale>

#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

struct FormatCase {
    const char* pattern;
    double value;
    const char* expected;
};

const FormatCase kCases[] = {
    // Digits, rounding halves away from zero from the shortest decimal text.
    {"0", 1234.5, "1235"},
    {"0", 0.5, "1"},
    {"0", -0.5, "-1"},
    {"0", 1.49, "1"},
    {"0.00", 2.675, "2.68"},
    {"0.00", 1.005, "1.01"},
    {"0.00", -1.005, "-1.01"},
    {"0.00", 9.995, "10.00"},
    {"000", 7, "007"},
    {"00", 12345, "12345"},
    {"#", 12345, "12345"},
    {"#.##", 0.5, ".5"},
    {"#.##", 0, ""},
    {"0.0#", 1, "1.0"},
    {"0.0#", 1.5, "1.5"},
    {"0.0#", 1.25, "1.25"},
    {"0.0#", 1.255, "1.26"},
    {"0.##", 3, "3"},
    {".00", 12.5, "12.50"},
    {"0-0", 123, "12-3"},
    // Grouping.
    {"#,##0.00", 1234567.891, "1,234,567.89"},
    {"#,##0", 999.5, "1,000"},
    {"#,##0", 12, "12"},
    {"#,##0", -1234, "-1,234"},
    {"0,000", 5, "0,005"},
    // Exponents.
    {"0.00E+00", 12345, "1.23E+04"},
    {"0.00E+00", 0.00012345, "1.23E-04"},
    {"0.00E-00", 12345, "1.23E04"},
    {"0.00E-00", 0.00012345, "1.23E-04"},
    {"0.00e+0", 9.999, "1.00e+1"},
    {"00.0E+0", 12345, "12.3E+3"},
    {"0E+0", 0, "0E+0"},
    {"0.00E+00", 1e300, "1.00E+300"},
    {"0.0E+0", -5e-300, "-5.0E-300"},
    {"0.##E+00", 1.5e10, "1.5E+10"},
    {"0E+000 'x'", 2.5, "3E+000 x"},
    {"0 Each", 3, "3 Each"},          // E without a sign is text
    // Text.
    {"'$'#,##0.00", 1234.5, "$1,234.50"},
    {"\"total: \"0", 3, "total: 3"},
    {"0 'pcs'", 3, "3 pcs"},
    {"0.00 \"0,#;E+\"", 1, "1.00 0,#;E+"},
    {"$0", 4, "$4"},
    {"'only text'", 42, "only text"},
    {"0'unterminated", 1, "1unterminated"},
    // Sections.
    {"0.00;(0.00)", -1.5, "(1.50)"},
    {"0.00;(0.00)", 1.5, "1.50"},
    {"0.00;(0.00);'zero'", 0, "zero"},
    {"0.00;(0.00);'zero'", -0.001, "zero"},
    {"0.00;(0.00);'zero'", 0.004, "zero"},
    {"0.00;;'zero'", -2, "-2.00"},
    {"0;-0;'nil'", 0.4, "nil"},
    {"0.00", -0.001, "0.00"},
    {"0;(0);zero;fourth", 0, "zero"},
    {"0.0;'neg'", -3, "neg"},
    {"'$'#,##0.00;('$'#,##0.00);'nil'", -1234.5, "($1,234.50)"},
    {"'$'#,##0.00;('$'#,##0.00);'nil'", 0, "nil"},
    // Large and tiny values.
    {"0", 1e20, "100000000000000000000"},
    {"#,##0", 1e15, "1,000,000,000,000,000"},
    {"0.000", 1e-10, "0.000"},
    {"0.##########", 1e-10, "0.0000000001"},
    {"0.00", std::numeric_limits<double>::max(), nullptr}, // checked by length below
    // Empty pattern and special values.
    {"", 0.5, "0.5"},
    {"", 1e20, "1e+20"},
    {"0.00", std::numeric_limits<double>::quiet_NaN(), "nan"},
    {"0.00", -std::numeric_limits<double>::infinity(), "-inf"},
};

void expectTable()
{
    for (const FormatCase& c : kCases) {
        const KoString text = formatFloat(QString::fromUtf8(c.pattern), c.value);
        if (c.expected)
            EXPECT_EQ(text, QString::fromUtf8(c.expected)) << c.pattern << " " << c.value;
        else
            EXPECT_EQ(text.size(), 309 + 3) << c.pattern;
    }
}

TEST(KoFormat, PatternTable)
{
    expectTable();
}

// The same texts with a German default locale (decimal comma, dot grouping) in Qt and C.
TEST(KoFormat, PatternTableIgnoresTheLocale)
{
    const QLocale previous;
    const std::string cLocale = std::setlocale(LC_ALL, nullptr);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    expectTable();
    std::setlocale(LC_ALL, cLocale.c_str());
    QLocale::setDefault(previous);
}

// With enough digits the text reads back as the same double, whatever its magnitude: the
// digits come from the shortest decimal text and nothing is lost on the way.
TEST(KoFormat, ScientificTextRoundTrips)
{
    std::mt19937_64 random(12345);
    int checked = 0;
    while (checked < 20000) {
        const uint64_t bits = random();
        double v = 0;
        std::memcpy(&v, &bits, sizeof v);
        if (!std::isfinite(v))
            continue;
        const KoString text = formatFloat(QStringLiteral("0.################E+0"), v);
        ASSERT_EQ(strToFloat(text), v) << text.toStdString();
        ++checked;
    }
}

// A long pattern gives a text as long as itself; a small pattern never a large text.
TEST(KoFormat, OutputGrowsWithThePatternOnly)
{
    const int n = 100000;
    const KoString fraction = QStringLiteral("0.") + KoString(n, QLatin1Char('0'));
    const KoString text = formatFloat(fraction, 1.0 / 3.0);
    EXPECT_EQ(text.size(), n + 2);
    EXPECT_TRUE(text.startsWith(QStringLiteral("0.3333333333333333")));
    const KoString exponent = QStringLiteral("0E+") + KoString(n, QLatin1Char('0'));
    EXPECT_EQ(formatFloat(exponent, 5e300).size(), n + 3);
    EXPECT_LE(formatFloat(QStringLiteral("#,##0.00E+0000"), -1e308).size(), 16);
}

} // namespace
