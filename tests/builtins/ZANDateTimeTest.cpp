// The date and time functions through the parser: fields, construction, shifts, text,
// differences and whole statistical months, their errors, nulls in both ANSI-nulls modes, the
// clock, the registration order and metadata, and the examples of docs/datetime.md.
#include "builtins/functions/ZANDateTimeFunctions.h"
#include "builtins/operators/ZANArithmeticOperators.h"

#include "BuiltinTestSupport.h"

#include <zan/ZANLexical.h>
#include <zan/common/KoDateTime.h>
#include <zan/common/KoI18n.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <ctime>
#include <string>
#include <type_traits>
#include <vector>

namespace {

namespace dt = ZANDataTypes;

// Compile-time checks on the class tree: the build stops if a function is moved to another family
// base. The bases matter because the metadata test below expects them in the registration list
// beside their members.
static_assert(std::is_base_of_v<CZANDateTimeCustomFunc, CZANYearOfFunc>);
static_assert(std::is_base_of_v<CZANDateTimeCustomFunc, CZANIncDateCustomFunc>);
static_assert(std::is_base_of_v<CZANIncDateCustomFunc, CZANIncMinuteFunc>);
static_assert(std::is_base_of_v<CZANDateBetweenCustomFunc, CZANMonthsBetweenFunc>);
static_assert(std::is_base_of_v<CZANWholeMonthCustomFunc, CZANWholeMonthBetweenFunc>);
// The negative check keeps the two day functions apart: a difference between two dates must not
// inherit from the base of the functions that shift one date.
static_assert(!std::is_base_of_v<CZANIncDateCustomFunc, CZANDaysBetweenFunc>);

// Adds three ways of turning an expression into text on top of the shared fixture. Each one loads
// its expression into the fixture's single parser, so a later call replaces the tree of an earlier
// one.
class DateTimeTest : public BuiltinTest {
protected:
    // The text written back from the parsed tree.
    QString written(const char* text)
    {
        // Nothing is evaluated here, so functions that read the clock can be compared as text
        // without their value mattering.
        parser->setExpression(QString::fromUtf8(text), &variables, nullptr, nullptr, nullptr, nullptr);
        return parser->expression(nullptr, nullptr);
    }

    // The text of the simplified tree.
    QString simplified(const char* text)
    {
        parser->setExpression(QString::fromUtf8(text), &variables, nullptr, nullptr, nullptr, nullptr);
        // Simplifying must come between parsing and writing: it changes the parser's own tree, and
        // the next line writes whatever that tree holds by then.
        parser->simplify();
        return parser->expression(nullptr, nullptr);
    }

    // What zan eval prints for text: the result as a literal and its type, or the error.
    QString printed(const QString& text)
    {
        // Parsing is inside the try as well as evaluation, so a text that does not parse also
        // comes back as an error line instead of ending the test. Only KOLException is turned into
        // text; other exceptions pass through.
        try {
            parser->setExpression(text, &variables, nullptr, nullptr, nullptr, nullptr);
            parser->evaluate(nullptr, nullptr, nullptr);
            KoComPtr<IZANData> result(parser->result(), true);
            return zanLiteralOf(result.get()) + QStringLiteral(" : ") + typeWord(result->dataType());
        } catch (const KOLException& e) {
            // Only the message is used, without the "@" position that the expected texts elsewhere
            // in these tests carry, because the documentation page is compared with this form.
            return QStringLiteral("error: ") + e.message;
        }
    }
};

TEST_F(DateTimeTest, FieldExtractors)
{
    // Each row gives one date and its eight fields. For 2020-02-29 the day of the year is 31 + 29
    // = 60, and the same Saturday is 6 when weeks start on Monday and 7 when they start on Sunday.
    // The rows around New Year matter most, since there the ISO week can belong to the year before
    // or after.
    const struct {
        const char* date;
        // YearOf, MonthOf, DayOf, DayOfTheYear, DayOfTheMonth, DayOfTheWeek, WeekOf, DayOfWeek
        int fields[8];
    } cases[] = {
        {"2020-02-29 13:45", {2020, 2, 29, 60, 29, 6, 9, 7}},
        {"2019-12-31 23:59:59.999", {2019, 12, 31, 365, 31, 2, 1, 3}}, // ISO week 1 of 2020
        {"2020-12-31", {2020, 12, 31, 366, 31, 4, 53, 5}},
        {"2021-01-03", {2021, 1, 3, 3, 3, 7, 53, 1}},                  // a Sunday, week 53 of 2020
        {"2021-01-04", {2021, 1, 4, 4, 4, 1, 1, 2}},                   // a Monday
        {"2022-01-01", {2022, 1, 1, 1, 1, 6, 52, 7}},                  // a Saturday
        {"1899-12-29 06:00", {1899, 12, 29, 363, 29, 5, 52, 6}},       // below day 0
    };
    // The order must match the fields array, because the loop pairs name i with field i. A name
    // inserted in one list only would compare the wrong functions.
    const char* names[] = {"YearOf", "MonthOf", "DayOf", "DayOfTheYear", "DayOfTheMonth", "DayOfTheWeek", "WeekOf", "DayOfWeek"};
    for (const auto& c : cases) {
        for (int i = 0; i < 8; ++i) {
            // The date is put in double quotes, which makes it a DateTime literal; single quotes
            // in these tests mark a String.
            const QString text = QStringLiteral("%1(\"%2\")").arg(names[i], c.date);
            EXPECT_EQ(run(text), QStringLiteral("Integer %1").arg(c.fields[i])) << text.toStdString();
        }
    }
    // As a number a DateTime counts days from 1899-12-30, with the time as a fraction. So 43466.75
    // is 2019-01-01 plus three quarters of a day, 18:00. For -1.25 the integer part gives
    // 1899-12-29 and the fraction counts forward from its midnight, 06:00. 2958466 is refused
    // because 9999-12-31 is day 2958465.
    expectCases({
        {"DateOf(\"2019-01-01 18:30\")", "DateTime 2019-01-01", &typeid(CZANDateOfFunc)},
        {"DateOf(\"1899-12-29 06:00\")", "DateTime 1899-12-29"},
        {"DateTimeOf(43466.75)", "DateTime 2019-01-01 18:00:00", &typeid(CZANDateTimeOfFunc)},
        {"DateTimeOf(-1.25)", "DateTime 1899-12-29 06:00:00"},
        {"YearOf(43466)", "Integer 2019", &typeid(CZANYearOfFunc)},  // an Integer converts to a DateTime
        {"YearOf(DateTimeOf(1e300))", "error: Date time out of range (0001-01-01 to 9999-12-31) @-1"},
        {"DateTimeOf(2958466)", "error: Date time out of range (0001-01-01 to 9999-12-31) @-1"},
        {"YearOf(\"2019-01-01\", 1)", "error: Function [YearOf] parameter does not match @0"},
    });
}

TEST_F(DateTimeTest, ConstructionAndCalendarSizes)
{
    // The error text shows just the fields the function was given: year, month and day for
    // EncodeDate, year and month for the month functions, the year alone for DaysInAYear. Year
    // 10000 gets the range error instead, as its month and day are valid. 1900 is not a leap year
    // and 2000 is, by the 400-year rule. The end of a month is its last whole second, 23:59:59.
    // 4294967297 is 2^32 + 1, which would become 1 if cut to 32 bits.
    expectCases({
        {"EncodeDate(2020, 2, 29)", "DateTime 2020-02-29", &typeid(CZANEncodeDateFunc)},
        {"EncodeDate(1, 1, 1)", "DateTime 0001-01-01"},
        {"StartOfAMonth(2019, 12)", "DateTime 2019-12-01"},
        {"EndOfAMonth(2020, 2)", "DateTime 2020-02-29 23:59:59", &typeid(CZANEndOfAMonthFunc)},
        {"EndOfAMonth(2019, 2)", "DateTime 2019-02-28 23:59:59"},
        {"EndOfAMonth(1900, 2)", "DateTime 1900-02-28 23:59:59"},
        {"DaysInAYear(2020)", "Integer 366"},
        {"DaysInAYear(1900)", "Integer 365"},
        {"DaysInAMonth(2000, 2)", "Integer 29", &typeid(CZANDaysInAMonthFunc)},
        {"DaysInAMonth(2019, 4)", "Integer 30"},
        {"EncodeDate(2021, 2, 30)", "error: Invalid date[2021-02-30] @-1"},
        {"EncodeDate(2021, 13, 1)", "error: Invalid date[2021-13-01] @-1"},
        {"EncodeDate(0, 1, 1)", "error: Invalid date[0000-01-01] @-1"},
        {"EncodeDate(10000, 1, 1)", "error: Date time out of range (0001-01-01 to 9999-12-31) @-1"},
        {"StartOfAMonth(2021, 13)", "error: Invalid date[2021-13] @-1"},
        {"EndOfAMonth(2021, 0)", "error: Invalid date[2021-00] @-1"},
        {"DaysInAMonth(2021, 0)", "error: Invalid date[2021-00] @-1"},
        {"DaysInAYear(0)", "error: Invalid date[0000] @-1"},
        // A 64-bit field is refused, not cut to a valid one.
        {"EncodeDate(2021, 4294967297, 1)", "error: Invalid date[2021-4294967297-01] @-1"},
    });
}

// Shifts and differences that cross month ends, leap days and the daylight-saving dates of
// Europe and America (which a wall-clock value never sees).
const BuiltinCase shiftAndSpanCases[] = {
    {"IncMonth(\"2019-01-31\", 1)", "DateTime 2019-02-28", &typeid(CZANIncMonthFunc)},
    {"IncMonth(\"2020-01-31 10:30\", 1)", "DateTime 2020-02-29 10:30:00"},
    {"IncMonth(\"2019-03-31\", -1)", "DateTime 2019-02-28"},
    {"IncMonth(\"2019-12-15\", 1)", "DateTime 2020-01-15"},
    {"IncYear(\"2020-02-29\", 1)", "DateTime 2021-02-28"},
    {"IncYear(\"2020-02-29\", -4)", "DateTime 2016-02-29"},
    {"IncDay(\"2020-02-28 12:00\", 1)", "DateTime 2020-02-29 12:00:00"},
    {"IncDay(\"2019-01-01\", -1)", "DateTime 2018-12-31"},
    {"IncHour(\"2021-03-28 01:30\", 1)", "DateTime 2021-03-28 02:30:00"},
    {"IncHour(\"2021-10-31 02:30\", 24)", "DateTime 2021-11-01 02:30:00"},
    {"IncMinute(\"2021-03-14 01:30\", 60)", "DateTime 2021-03-14 02:30:00"},
    {"IncSecond(\"2021-11-07 01:59:59\", 1)", "DateTime 2021-11-07 02:00:00"},
    {"IncSecond(\"1899-12-30\", -1)", "DateTime 1899-12-29 23:59:59"},
    // Products in 64 bits: 40,000,000 minutes and 600,000 hours overflow 32-bit seconds.
    {"IncMinute(\"2000-01-01\", 40000000)", "DateTime 2076-01-19 18:40:00", &typeid(CZANIncMinuteFunc)},
    {"IncHour(\"2000-01-01\", 600000)", "DateTime 2068-06-12"},
    {"IncHour(\"2000-01-01\", -600000)", "DateTime 1931-07-22"},
    {"IncDay(\"9999-12-31\", 1)", "error: Date time out of range (0001-01-01 to 9999-12-31) @-1"},
    {"IncYear(\"2019-01-01\", 2147483647)", "error: Date time out of range (0001-01-01 to 9999-12-31) @-1"},
    {"IncMonth(\"0001-01-31\", -1)", "error: Date time out of range (0001-01-01 to 9999-12-31) @-1"},
    // An Int64 count is taken whole, not cut to 32 bits (which would give 0 here).
    {"IncSecond(\"2019-01-01\", 4294967296)", "DateTime 2155-02-07 06:28:16"},
    {"IncSecond(\"2019-01-01\", 9223372036854775807)", "error: Date time out of range (0001-01-01 to 9999-12-31) @-1"},
    {"DaysBetween(\"2019-01-01\", \"2019-03-01\")", "Integer 59", &typeid(CZANDaysBetweenFunc)},
    {"DaysBetween(\"2019-01-01 23:00\", \"2019-01-02 01:00\")", "Integer 1"},
    {"HoursBetween(\"2019-01-01 23:00\", \"2019-01-02 01:00\")", "Integer 2"},
    {"SecondsBetween(\"2019-01-02 01:00\", \"2019-01-01 23:00\")", "Integer -7200"},
    {"MinutesBetween(\"2019-01-02 01:00\", \"2019-01-01 23:00:30\")", "Integer -119"},
    {"MilliSecondsBetween(\"2019-01-01\", \"2019-01-01 00:00:01.5\")", "Integer 1500"},
    {"HoursBetween(\"2021-03-28 01:00\", \"2021-03-28 04:00\")", "Integer 3"},
    {"HoursBetween(\"2021-11-07 00:00\", \"2021-11-08 00:00\")", "Integer 24"},
    {"MonthsBetween(\"2019-01-01\", \"2019-03-03\")", "Integer 2"},
    {"MonthsBetween(\"2019-01-01\", \"2019-03-02\")", "Integer 1"},
    {"MonthsBetween(\"2019-01-02\", \"2019-01-01\")", "Integer -1", &typeid(CZANMonthsBetweenFunc)},
    {"YearsBetween(\"2019-01-02\", \"2019-01-01\")", "Integer -1"},
    {"YearsBetween(\"2000-01-01\", \"2019-06-30\")", "Integer 19"},
    {"WeeksBetween(\"2019-01-09\", \"2019-01-01\")", "Integer -1"},
    {"WeeksBetween(\"2019-01-01\", \"2019-01-15 23:00\")", "Integer 2"},
    {"MilliSecondsBetween(\"2019-01-01\", \"2019-02-01\")", "error: The results overflow @-1"},
    {"SecondsBetween(\"1900-01-01\", \"2000-01-01\")", "error: The results overflow @-1"},
    {"MinutesBetween(\"0001-01-01\", \"9999-01-01\")", "error: The results overflow @-1"},
    {"SecondsBetween(\"2019-01-01\", \"2087-01-19 03:14:08\")", "error: The results overflow @-1"},
    {"SecondsBetween(\"2087-01-19 03:14:08\", \"2019-01-01\")", "Integer -2147483648"},
    {"SecondsBetween(\"2019-01-01\", \"2087-01-19 03:14:07\")", "Integer 2147483647"},
};

// Month and year shifts fall back to the last day when the target month is too short, so
// 2019-01-31 plus one month is 2019-02-28, and the time of day is kept. Differences are Integer
// results of 32 bits: 2147483647 seconds still fit, one more overflows, yet the same span
// backwards gives -2147483648.
TEST_F(DateTimeTest, ShiftsAndDifferences)
{
    // The units round differently. DaysBetween counts midnights, so two hours across one give 1.
    // Minutes and weeks drop the fraction: -119.5 minutes is -119 and 8 days back is -1 week.
    // Months go by length, not by calendar day: from 2019-01-01, 61 days make 2 months but 60
    // days, up to 2019-03-02, only 1. Months and years round down, so a single day back is already
    // -1.
    for (const BuiltinCase& c : shiftAndSpanCases)
        EXPECT_EQ(run(QString::fromUtf8(c.text)), QString::fromUtf8(c.result)) << c.text;
}

// A DateTime made by arithmetic or a cast stays inside the calendar: at either end one day,
// one millisecond or any number more raises, as the date functions do; an infinity too. The
// variables d and x give the same through values the host hands in (each walked and by a plan).
TEST_F(DateTimeTest, ResultsStayInsideTheCalendar)
{
    // The last value is the final millisecond of the calendar, so adding 1 / 86400000, one
    // millisecond as a fraction of a day, already leaves the range.
    variables.set("last", dt::DateTime, "9999-12-31 23:59:59.999");
    // As a number this is day -693593. Taking off 0.5 gives -693593.5, whose integer part still
    // names the first day, while taking off 1.5 gives -693594.5, which names a day before it and
    // raises.
    variables.set("first", dt::DateTime, "0001-01-01");
    // Held in a variable, the huge number reaches the operators and the cast as a value at run
    // time rather than as a literal in the text.
    variables.set("x", dt::Float, "1e300");
    const char* outOfRange = "error: Date time out of range (0001-01-01 to 9999-12-31) @-1";
    // The cases cover addition, subtraction and both spellings of the cast. An untyped Null counts
    // as day 0, so Null + 1 is 1899-12-31, while casting a null Float keeps the null.
    // 2958465.9999999999 lies less than a millisecond before midnight and rounds up to day
    // 2958466, which is out of range. 1e308 * 10 overflows to infinity and must raise too.
    expectCases({
        {"\"9999-12-31\" + 0.5", "DateTime 9999-12-31 12:00:00", &typeid(CZANAddDOperator)},
        {"\"9999-12-31\" + 1", outOfRange},
        {"last + 0", "DateTime 9999-12-31 23:59:59.999"},
        {"last + 1 / 86400000", outOfRange},
        {"\"0001-01-01\" - 0", "DateTime 0001-01-01", &typeid(CZANSubtractD1Operator)},
        {"\"0001-01-01\" - 1", outOfRange},
        // Below day 0 a fraction is still a time of day after midnight of the day the
        // number's integer part names: 0.5 less is noon of the same first day.
        {"first - 0.5", "DateTime 0001-01-01 12:00:00"},
        {"first - 1.5", outOfRange},
        {"\"0001-01-01\" + -1", outOfRange},
        {"\"2019-01-01\" + 1e300", outOfRange},
        {"\"2019-01-01\" - x", outOfRange},
        {"\"2019-01-01\" + x", outOfRange},
        {"\"2019-01-01\" + 1e308 * 10", outOfRange},
        {"IncDay(\"2019-01-01\", 1) + 3000000", outOfRange},
        {"Null + 1e300", outOfRange},
        {"Null + 1", "DateTime 1899-12-31"},
        {"YearOf(last - 1) + YearOf(first + 1)", "Integer 10000"},
        {"DateTime(2958465.5)", "DateTime 9999-12-31 12:00:00"},
        {"DateTime(2958466)", outOfRange},
        {"DateTime(2958465.9999999999)", outOfRange}, // the millisecond after the last one
        {"DateTime(-693594)", outOfRange},
        {"DateTime(x)", outOfRange},
        {"DateTime(NullFloat)", "DateTime null"},
        {"CastDateTime(3000000.0)", outOfRange},
        {"CastDateTime(-693593.0)", "DateTime 0001-01-01"},
        {"CastDateTime(NullFloat)", "DateTime null"},
    });
}

// Sets TZ for the life of the object and restores the previous value.
class ZoneScope {
public:
    // The old value has to be saved before TZ is overwritten. It is copied into a string because
    // the pointer from getenv may no longer be valid once the environment changes.
    explicit ZoneScope(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            m_old = old;
        // A separate flag is needed because an unset TZ and an empty one both leave the saved
        // string empty, yet they must be restored differently. It has to be read before the next
        // line sets TZ.
        m_hadOld = std::getenv("TZ") != nullptr;
        qputenv("TZ", zone);
        // Makes the C library read TZ again; changing the variable alone need not affect a zone it
        // has already loaded.
        tzset();
    }
    ~ZoneScope()
    {
        // A variable that was not set before is removed rather than set to an empty text, since an
        // empty TZ is itself a setting and not the system default.
        if (m_hadOld)
            qputenv("TZ", m_old.c_str());
        else
            qunsetenv("TZ");
        // Called again after restoring, so that the tests that run later in this process work in
        // the original zone.
        tzset();
    }

private:
    // Meaningful only when the flag below is true.
    std::string m_old;
    bool m_hadOld = false;
};

TEST_F(DateTimeTest, ShiftsAndDifferencesIgnoreTheTimeZone)
{
    // On 2021-03-28 Berlin skips from 02:00 to 03:00, so counting real time from 01:00 to 04:00
    // would give 2 hours; the table demands 3. In New York 2021-11-07 lasts 25 hours and the table
    // demands 24. UTC has no clock changes and serves as the base case.
    for (const char* zone : {"UTC", "Europe/Berlin", "America/New_York"}) {
        // Made inside the loop, so each zone is undone before the next one is set and the last one
        // is undone even if the loop is left early.
        ZoneScope scope(zone);
        for (const BuiltinCase& c : shiftAndSpanCases)
            EXPECT_EQ(run(QString::fromUtf8(c.text)), QString::fromUtf8(c.result)) << c.text << " in " << zone;
    }
}

TEST_F(DateTimeTest, WholeStatisticalMonths)
{
    // A span is split into days before the first stat day, whole statistical months, and days
    // after them, with the end day counted. From 2019-03-05 08:00 the next start is 2019-04-05, 31
    // days on. From 2019-01-15 to 2019-03-20 with day 15 there are 2 months, then 15 to 20 March,
    // 6 days. With day 31, 2019-02-15 to 2019-06-30 has months starting on 1 March, 31 March, 1
    // May and 31 May, so 4.
    expectCases({
        // Start at midnight on the stat day: no days before; at 08:00 that day has begun.
        {"DaysBeforeWholeMonth(\"2019-03-05\", \"2019-06-01\", 5)", "Integer 0"},
        {"DaysBeforeWholeMonth(\"2019-03-05 08:00\", \"2019-06-01\", 5)", "Integer 31"},
        // A month shorter than the stat day starts its statistical month on the 1st after it.
        {"DaysBeforeWholeMonth(\"2019-02-15\", \"2019-06-01\", 31)", "Integer 14"},
        {"DaysBeforeWholeMonth(\"2019-02-28 08:00\", \"2019-06-01\", 31)", "Integer 1"},
        {"DaysAfterWholeMonth(\"2019-01-01\", \"2019-03-31\", 1)", "Integer 0"},
        {"DaysAfterWholeMonth(\"2019-01-01\", \"2019-03-10\", 1)", "Integer 10"},
        {"DaysAfterWholeMonth(\"2019-01-15\", \"2019-03-20\", 15)", "Integer 6"},
        {"DaysAfterWholeMonth(\"2019-01-01\", \"2019-02-10\", 31)", "Integer 11"},
        {"WholeMonthBetween(\"2019-01-01\", \"2019-03-31\", 1)", "Integer 3", &typeid(CZANWholeMonthBetweenFunc)},
        {"WholeMonthBetween(\"2019-01-15\", \"2019-03-20\", 15)", "Integer 2"},
        {"WholeMonthBetween(\"2019-02-15\", \"2019-06-30\", 31)", "Integer 4"},
        // Too short for a whole month, stat day outside the span.
        {"DaysBeforeWholeMonth(\"2019-01-10\", \"2019-01-20\", 5)", "Integer 0"},
        {"DaysAfterWholeMonth(\"2019-01-10\", \"2019-01-20\", 5)", "Integer 11"},
        {"WholeMonthBetween(\"2019-01-10\", \"2019-01-20\", 5)", "Integer 0"},
        // The stat day is checked first, even when end is before start.
        {"DaysBeforeWholeMonth(\"2019-03-01\", \"2019-01-01\", 0)", "error: Date overflow (to between 1 and 31) @-1"},
        {"DaysAfterWholeMonth(\"2019-01-01\", \"2019-03-01\", 32)", "error: Date overflow (to between 1 and 31) @-1"},
        {"WholeMonthBetween(\"2019-03-01\", \"2019-01-01\", 32)", "error: Date overflow (to between 1 and 31) @-1"},
        {"DaysBeforeWholeMonth(\"2019-03-01\", \"2019-01-01\", 5)", "error: Error in start and end date @-1"},
        {"WholeMonthBetween(\"2019-03-01\", \"2019-01-01\", 5)", "error: Error in start and end date @-1"},
        {"WholeMonthBetween(\"2019-01-01\", \"2019-03-01\", 4294967297)", "error: Date overflow (to between 1 and 31) @-1"},
    });
}

TEST_F(DateTimeTest, TextBothWays)
{
    // Reading is lenient about form but not about the calendar: separators, single digits, outer
    // blanks and a T before the time are accepted, but 30 February raises. A time alone falls on
    // day 0, 1899-12-30. Writing leaves out a time of midnight and shows milliseconds only when
    // there are any. In a format, t yields no text and leaves the hours on the 24-hour clock, so
    // the blank before it remains at the end; an empty format gives a null String.
    expectCases({
        {"StrToDateTime('2019-01-02')", "DateTime 2019-01-02", &typeid(CZANStrToDateTimeFunc)},
        {"StrToDateTime('2019-01-02 13:05:06')", "DateTime 2019-01-02 13:05:06"},
        {"StrToDateTime('2019-01-02 13:05:06.250')", "DateTime 2019-01-02 13:05:06.250"},
        {"StrToDateTime('2019/1/2 3:4')", "DateTime 2019-01-02 03:04:00"},
        {"StrToDateTime('2019-1-2')", "DateTime 2019-01-02"},
        {"StrToDateTime('2019年1月2日 13时5分6秒')", "DateTime 2019-01-02 13:05:06"},
        {"StrToDateTime('2019年12月31日')", "DateTime 2019-12-31"},
        {"StrToDateTime('2019-01-02T13:05:06')", "DateTime 2019-01-02 13:05:06"},
        {"StrToDateTime(' 12:30 ')", "DateTime 1899-12-30 12:30:00"},
        {"StrToDateTime('2019-02-30')", "error: Invalid date time text[2019-02-30] @-1"},
        {"StrToDateTime('next Monday')", "error: Invalid date time text[next Monday] @-1"},
        {"DateTimeToStr(\"2019-01-02\")", "String 2019-01-02", &typeid(CZANDateTimeToStrFunc)},
        {"DateTimeToStr(\"2019-01-02 13:05\")", "String 2019-01-02 13:05:00"},
        {"DateTimeToStr(\"2019-01-02 13:05:06.007\")", "String 2019-01-02 13:05:06.007"},
        {"DateTimeToStr(StrToDateTime('2019/1/2 3:4'))", "String 2019-01-02 03:04:00"},
        {"FormatDateTime('dd.MM.yyyy hh:mm', \"2019-03-01 18:05\")", "String 01.03.2019 18:05", &typeid(CZANFormatDateTimeFunc)},
        {"FormatDateTime('dddd d MMMM yy', \"2019-03-01\")", "String Friday 1 March 19"},
        {"FormatDateTime('hh:mm t', \"2019-03-01 18:05\")", "String 18:05 "},
        {"FormatDateTime('', \"2019-03-01\")", "String null"},
    });
}

// One expression with its expected result in each ANSI-nulls mode, so that both tests run the same
// list and a new case cannot be added to one mode only.
struct NullCase {
    const char* text;
    const char* ansiOff;
    const char* ansiOn;
};

// The body's own check of parameter 1 holds in both modes; with ANSI nulls on any null
// operand gives a null result first; otherwise a null reads as zero (day 0, 1899-12-30).
const NullCase nullCases[] = {
    {"YearOf(NullDateTime)", "Integer null", "Integer null"},
    {"WeekOf(NullDateTime)", "Integer null", "Integer null"},
    {"DateOf(NullDateTime)", "DateTime null", "DateTime null"},
    {"DateTimeOf(NullFloat)", "DateTime null", "DateTime null"},
    {"DateTimeToStr(NullDateTime)", "String null", "String null"},
    {"StrToDateTime(NullString)", "DateTime null", "DateTime null"},
    {"DaysInAYear(NullInteger)", "Integer null", "Integer null"},
    {"DaysInAMonth(NullInteger, 2)", "Integer null", "Integer null"},
    {"DaysInAMonth(2020, NullInteger)", "error: Invalid date[2020-00] @-1", "Integer null"},
    {"StartOfAMonth(NullInteger, 2)", "DateTime null", "DateTime null"},
    {"EndOfAMonth(2020, NullInteger)", "error: Invalid date[2020-00] @-1", "DateTime null"},
    {"EncodeDate(NullInteger, 1, 1)", "error: Invalid date[0000-01-01] @-1", "DateTime null"},
    {"IncDay(NullDateTime, 1)", "DateTime 1899-12-31", "DateTime null"},
    {"IncDay(\"2019-01-01\", NullInteger)", "DateTime 2019-01-01", "DateTime null"},
    {"FormatDateTime(NullString, \"2019-01-01\")", "String null", "String null"},
    {"FormatDateTime('yyyy-MM-dd', NullDateTime)", "String 1899-12-30", "String null"},
    {"DaysBetween(NullDateTime, \"1900-01-01\")", "Integer 2", "Integer null"},
    {"WholeMonthBetween(\"2019-01-01\", \"2019-03-31\", NullInteger)",
     "error: Date overflow (to between 1 and 31) @-1", "Integer null"},
};

TEST_F(DateTimeTest, NullsWithAnsiNullsOff)
{
    // With the mode off, a null month reads as 0 and DaysInAMonth(2020, NullInteger) raises for
    // 2020-00, whereas a null year, being parameter 1, gives null. EncodeDate does not check its
    // first parameter this way, so a null year becomes 0 and raises. A null date counts as day 0,
    // which puts 1900-01-01 two days later.
    for (const NullCase& c : nullCases)
        EXPECT_EQ(run(QString::fromUtf8(c.text)), QString::fromUtf8(c.ansiOff)) << c.text;
}

TEST_F(DateTimeTest, NullsWithAnsiNullsOn)
{
    // Must be set before the first expression runs. In this mode every row expects null, including
    // those that raise when it is off, so the null test has to come before the checks on months
    // and stat days.
    engine->setAnsiNulls(true);
    for (const NullCase& c : nullCases)
        EXPECT_EQ(run(QString::fromUtf8(c.text)), QString::fromUtf8(c.ansiOn)) << c.text;
}

TEST_F(DateTimeTest, TheClockIsReadAtEvaluation)
{
    // The clock is read before and after the expression, so the value of Now must fall between the
    // two readings however slowly the test runs.
    const double before = dateTimeToDouble(QDateTime::currentDateTime());
    parser->setExpression(QStringLiteral("Now"), &variables, nullptr, nullptr, nullptr, nullptr);
    parser->evaluate(nullptr, nullptr, nullptr);
    KoComPtr<IZANData> now(parser->result(), true);
    const double after = dateTimeToDouble(QDateTime::currentDateTime());
    EXPECT_EQ(now->dataType(), dt::DateTime);
    // The margin is 1e-9 of a day, under a tenth of a millisecond. It absorbs rounding in the
    // conversion to a double but is too small to hide an error of one millisecond.
    EXPECT_GE(now->asFloat(), before - 1e-9);
    EXPECT_LE(now->asFloat(), after + 1e-9);

    // Today is a whole day, the same day as Now (unless midnight passes in between).
    const QString today = run(QStringLiteral("Today"));
    const QString date = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // Comparing the whole text also proves that Today has no time part, since a DateTime away from
    // midnight would be printed with its time.
    EXPECT_EQ(today, QStringLiteral("DateTime ") + date);
    EXPECT_EQ(run(QStringLiteral("DateTimeToStr(Today)")), QStringLiteral("String ") + date);
    // Adding a number to a DateTime gives a DateTime, but subtracting one DateTime from another
    // gives a Float in days, hence "Float 1" here.
    EXPECT_EQ(run(QStringLiteral("Today + 1 - Today")), QStringLiteral("Float 1"));
    // Empty parentheses are accepted as well. The limit of 0.001 day is about 86 seconds, so the
    // short time between the two readings cannot matter.
    EXPECT_EQ(run(QStringLiteral("Now() - Now() < 0.001")), QStringLiteral("Boolean True"));

    // Written without parentheses and back as written; never folded.
    EXPECT_EQ(written("Now + 1"), QStringLiteral("Now + 1"));
    // A name in parentheses followed by a minus must still be parsed as a subtraction of two clock
    // readings.
    EXPECT_EQ(run(QStringLiteral("(Now) - Now < 0.001")), QStringLiteral("Boolean True"));
    EXPECT_EQ(written("YearOf(Today)"), QStringLiteral("YearOf(Today)"));
    // If simplifying replaced Now by its value, an expression kept for later would go on using the
    // moment at which it was simplified.
    EXPECT_EQ(simplified("Now + 1"), QStringLiteral("Now + 1"));
    // The two sides differ only in their argument: the year of a literal date is constant and
    // folds to 2019, while the call that depends on Today has to stay.
    EXPECT_EQ(simplified("YearOf(Today) - YearOf(\"2019-01-01\")"), QStringLiteral("YearOf(Today) - 2019"));
    for (const char* text : {"YearOf(Today)", "IncDay( \"2019-01-31\" ,1 )", "FormatDateTime('yyyy',IncYear(Today, -1))",
                             "WholeMonthBetween(\"2019-01-01\",\"2019-03-31\",1)*2"})
        expectRoundTrip(QString::fromUtf8(text));
    // Parentheses are optional for Now, but a parameter is not allowed, and the call fails to
    // bind.
    EXPECT_EQ(run(QStringLiteral("Now(1)")), QStringLiteral("error: Function [Now] parameter does not match @0"));
}

// The functions in registration order from position 78, with the family bases among them.
TEST(DateTimeMetadataTest, BuiltinListHoldsTheFortyOneInOrder)
{
    // Parameter texts shared by many rows. Each family base expects the same text as a row of its
    // own family, for instance the two dates for the differences.
    const char* const value = "value: DateTime";
    const char* const between = "now: DateTime, then: DateTime";
    const char* const wholeMonth = "startDate: DateTime, endDate: DateTime, statDay: Integer";
    const char* const yearMonth = "year: Word, month: Word";
    // One row per registered class, in order. A base has an empty name, result type 0 and no
    // description, but it still takes up a position, so leaving one out would shift every row
    // after it.
    const struct {
        const std::type_info* type;
        const char* name; // empty for a family base
        unsigned char result;
        const char* description;
        const char* proposal;
    } expected[] = {
        {&typeid(CZANDateTimeCustomFunc), "", 0, "", value},
        {&typeid(CZANTodayFunc), "Today", dt::DateTime, "Get the current date", ""},
        {&typeid(CZANNowFunc), "Now", dt::DateTime, "Get the current date and time", ""},
        {&typeid(CZANDateTimeOfFunc), "DateTimeOf", dt::DateTime, "Floating-point number is converted to the date and time", value},
        {&typeid(CZANDateOfFunc), "DateOf", dt::DateTime, "Get date time function", value},
        {&typeid(CZANYearOfFunc), "YearOf", dt::Integer, "Obtain the year`s index of the date time", value},
        {&typeid(CZANMonthOfFunc), "MonthOf", dt::Integer, "Obtain the month`s index of the date time", value},
        {&typeid(CZANDayOfFunc), "DayOf", dt::Integer, "Obtain the day`s index of the date time", value},
        {&typeid(CZANDayOfTheYearFunc), "DayOfTheYear", dt::Integer, "Obtain the day`s index in the year which date time belongs to", value},
        {&typeid(CZANDayOfTheMonthFunc), "DayOfTheMonth", dt::Integer, "Obtain the day`s index in the month which date time belongs to", value},
        {&typeid(CZANDayOfTheWeekFunc), "DayOfTheWeek", dt::Integer,
         "Obtain the day`s index in the week which date time belongs to(while monday as the first day of a week)", value},
        {&typeid(CZANWeekOfFunc), "WeekOf", dt::Integer, "Obtain the week`s index in the year which date time belongs to", value},
        {&typeid(CZANDayOfWeekFunc), "DayOfWeek", dt::Integer,
         "Obtain the day`s index in the week which date time belongs to(while sunday as the first day of a week)", value},
        {&typeid(CZANEncodeDateFunc), "EncodeDate", dt::DateTime, "According to the parameters year, month, day to get a date time",
         "year: Word, month: Word, day: Word"},
        {&typeid(CZANIncDateCustomFunc), "", 0, "", value},
        {&typeid(CZANIncYearFunc), "IncYear", dt::DateTime, "Increase the year of a date", "datetime: DateTime, numberOfYears: Integer"},
        {&typeid(CZANIncMonthFunc), "IncMonth", dt::DateTime, "Increase the month of a date", "datetime: DateTime, numberOfMonths: Integer"},
        {&typeid(CZANIncDayFunc), "IncDay", dt::DateTime, "Increase the day of a date", "datetime: DateTime, numberOfDays: Integer"},
        {&typeid(CZANIncHourFunc), "IncHour", dt::DateTime, "Increase the hour of a date", "datetime: DateTime, numberOfHour: Integer"},
        {&typeid(CZANIncMinuteFunc), "IncMinute", dt::DateTime, "Increase the minute of a date", "datetime: DateTime, numberOfMinutes: Integer"},
        {&typeid(CZANIncSecondFunc), "IncSecond", dt::DateTime, "Increase the second of a date", "datetime: DateTime, numberOfSecond: Integer"},
        {&typeid(CZANStrToDateTimeFunc), "StrToDateTime", dt::DateTime, "Translate string to date", "s: string"},
        {&typeid(CZANDateTimeToStrFunc), "DateTimeToStr", dt::String, "Translate date to string", value},
        {&typeid(CZANDaysInAYearFunc), "DaysInAYear", dt::Integer, "Obtain the number of days a year", "year: Word"},
        {&typeid(CZANDaysInAMonthFunc), "DaysInAMonth", dt::Integer, "Obtain the number of the days`s of a certain period", yearMonth},
        {&typeid(CZANStartOfAMonthFunc), "StartOfAMonth", dt::DateTime, "Obtain the first day`s date of a certain period", yearMonth},
        {&typeid(CZANEndOfAMonthFunc), "EndOfAMonth", dt::DateTime, "Obtain the last day`s date of a certain period", yearMonth},
        {&typeid(CZANFormatDateTimeFunc), "FormatDateTime", dt::String, "Date and time formatting output", "format: string, datetime: DateTime"},
        {&typeid(CZANDateBetweenCustomFunc), "", 0, "", between},
        {&typeid(CZANMilliSecondsBetweenFunc), "MilliSecondsBetween", dt::Integer, "Get the number of milliseconds between two dates", between},
        {&typeid(CZANSecondsBetweenFunc), "SecondsBetween", dt::Integer, "Get the number of seconds between two dates", between},
        {&typeid(CZANMinutesBetweenFunc), "MinutesBetween", dt::Integer, "Get the number of minutes between two dates", between},
        {&typeid(CZANHoursBetweenFunc), "HoursBetween", dt::Integer, "Get the number of hours between two dates", between},
        {&typeid(CZANWeeksBetweenFunc), "WeeksBetween", dt::Integer, "Get weeks count between two dates", between},
        {&typeid(CZANDaysBetweenFunc), "DaysBetween", dt::Integer, "Get days count between two dates", between},
        {&typeid(CZANMonthsBetweenFunc), "MonthsBetween", dt::Integer, "Get months count between two dates", between},
        {&typeid(CZANYearsBetweenFunc), "YearsBetween", dt::Integer, "Get years count between two dates", between},
        {&typeid(CZANWholeMonthCustomFunc), "", 0, "", wholeMonth},
        {&typeid(CZANDaysBeforeWholeMonthFunc), "DaysBeforeWholeMonth", dt::Integer, "Less than a few days ago period statistics", wholeMonth},
        {&typeid(CZANDaysAfterWholeMonthFunc), "DaysAfterWholeMonth", dt::Integer, "A few days after less than month statistics section", wholeMonth},
        {&typeid(CZANWholeMonthBetweenFunc), "WholeMonthBetween", dt::Integer, "Number of statistical term", wholeMonth},
    };
    // The 41 rows are 37 functions and 4 family bases. A row dropped or added by mistake stops the
    // build here instead of showing up as a shifted position at run time.
    static_assert(std::size(expected) == 41);
    std::vector<BuiltinMetadata> rows;
    // Positions count from 1 and continue from the functions registered earlier. The table
    // therefore covers 78 to 118, and registering anything ahead of it means changing this number
    // and the base positions below.
    int position = 78;
    for (const auto& e : expected)
        rows.push_back({position++, e.type, e.name, "", ftFunction, 255, e.result, "Date Time Functions", e.description, e.proposal});
    expectMetadata(rows);

    // A family base never binds, whatever it is given.
    KoComPtr<CZANEngine> engine(new CZANEngine());
    // The positions of the four bases, which follow from the table: the shift base is its 15th
    // row, so 78 + 14 = 92, and the other two come to 106 and 115 in the same way.
    for (int position : {78, 92, 106, 115}) {
        // The factory list is indexed from 0, hence position minus 1. The object is held by this
        // pointer, and the plain pointer taken from it below is valid only as long as it lives.
        KoComPtr<CZANFunctionBase> made(zanBuiltinFactories()[position - 1].factory->createFunction());
        auto* base = dynamic_cast<CZANCustomFunction*>(made.get());
        // A fatal check, because the lines below use the pointer; a factory that makes some other
        // kind of function ends the test here.
        ASSERT_NE(base, nullptr);
        base->setDataTypeCenterObj(engine->dataTypeCenterObj());
        // No parameter objects are passed, only a count. The range includes every count the
        // members of these families take, from one date up to the three parameters of the
        // whole-month functions.
        for (int32_t count : {0, 1, 2, 3})
            EXPECT_EQ(base->matchParamObj(count, nullptr), dmtNoMatch) << position;
    }
}

TEST(DateTimeMetadataTest, CatalogAndDescriptionAreTranslated)
{
    // The catalogue is keyed by the English text itself, so these keys must match the strings in
    // the metadata table exactly, including the backquote in "year`s".
    setTranslationCatalogue({{"Date Time Functions", "Datum und Zeit"},
                             {"Obtain the year`s index of the date time", "Jahr des Datums"}});
    KoComPtr<CZANFunctionBase> yearOf(new CZANYearOfFunc());
    // A family base has no description of its own but shares the catalogue name, which has to be
    // translated for it too.
    KoComPtr<CZANFunctionBase> base(new CZANWholeMonthCustomFunc());
    EXPECT_EQ(yearOf->catalog(), "Datum und Zeit");
    EXPECT_EQ(yearOf->description(), "Jahr des Datums");
    EXPECT_EQ(base->catalog(), "Datum und Zeit");
    // The catalogue is shared by the whole process. Emptying it here keeps the translations out of
    // later tests that compare English text, and lets the next lines check that a text without a
    // translation comes back unchanged.
    setTranslationCatalogue({});
    KoComPtr<CZANFunctionBase> weeks(new CZANWeeksBetweenFunc());
    EXPECT_EQ(weeks->description(), "Get weeks count between two dates");
}

// Every "$ zan eval" example of docs/datetime.md prints what the page says.
TEST_F(DateTimeTest, ExamplesOfTheDocumentationPage)
{
    // The page is found relative to this source file, two directories up, so the test needs the
    // source tree at run time and does not depend on the working directory when the compiler was
    // given an absolute path.
    const QString path = QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../../docs/datetime.md"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << path.toStdString();
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    const QString single = QStringLiteral("$ zan eval '");
    const QString doubled = QStringLiteral("$ zan eval \"");
    // Counts the examples recognised, for the check after the loop.
    int examples = 0;
    // Stops one line before the end because every example is compared with the line that follows
    // it.
    for (int i = 0; i + 1 < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        QString expression;
        if (line.startsWith(single) && line.endsWith(QLatin1Char('\''))) {
            // Cuts off the prompt and the closing quote. For $ zan eval 'Today' the line has 18
            // characters and the prefix 12, so 18 - 12 - 1 = 5 remain.
            expression = line.mid(single.size(), line.size() - single.size() - 1);
        } else if (line.startsWith(doubled) && line.endsWith(QLatin1Char('"'))) {
            expression = line.mid(doubled.size(), line.size() - doubled.size() - 1);
            // Inside double quotes a shell turns \" into a plain quote. The same is done here so
            // that the parser sees what the command would receive; in the single-quoted form
            // nothing needs replacing.
            expression.replace(QStringLiteral("\\\""), QStringLiteral("\""));
        } else {
            continue;
        }
        ++examples;
        // Only one line of output is compared, so an example on the page must have its whole
        // result on the line directly below the command.
        EXPECT_EQ(printed(expression), lines[i + 1].trimmed()) << line.toStdString();
    }
    // Guards against passing without checking anything: if the page changed its prompt or quoting,
    // no line would match and the loop would find no mismatch.
    EXPECT_GE(examples, 10);
}

} // namespace
