// Date-time numbers, their fields and their text forms.
#include "CommonTestSupport.h"

#include <zan/common/KoDateTime.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <limits>
#include <string>

namespace {

// A count of milliseconds as a fraction of a day.
constexpr double msecs(double count)
{
    // 86400000 is 24 * 60 * 60 * 1000. For example, 18:30:15.250 is 66615250 ms, the fraction used
    // in the last row of kMoments.
    return count / 86400000.0;
}

// Calendar fields and the number that stands for the same moment.
struct Moment {
    int year, month, day, hour, minute, second, msec;
    double value;
};

// The whole part counts days from 1899-12-30, and the fraction is the time of day whatever the
// sign. So -1.25 is day -1, 1899-12-29, at 06:00, not a day and a quarter before day 0, which
// would be 18:00 on the 28th.
const Moment kMoments[] = {
    {1899, 12, 30, 0, 0, 0, 0, 0.0},
    {1899, 12, 30, 18, 0, 0, 0, 0.75},
    {1899, 12, 29, 6, 0, 0, 0, -1.25},
    {1899, 12, 28, 12, 0, 0, 0, -2.5},
    {1900, 1, 1, 0, 0, 0, 0, 2.0},
    {2000, 1, 1, 0, 0, 0, 0, 36526.0},
    {2019, 1, 1, 0, 0, 0, 0, 43466.0},
    {2019, 1, 1, 12, 0, 0, 0, 43466.5},
    {2019, 1, 1, 18, 30, 15, 250, 43466.0 + msecs(66615250.0)},
};

TEST(KoDateTime, NumbersAndFieldsAgree)
{
    for (const Moment& m : kMoments) {
        const QDate date(m.year, m.month, m.day);
        const QTime time(m.hour, m.minute, m.second, m.msec);
        // Compared exactly, not within a tolerance: the encoder must produce the very double in
        // the table.
        EXPECT_EQ(encodeDateTime(m.year, m.month, m.day, m.hour, m.minute, m.second, m.msec), m.value) << m.value;
        EXPECT_EQ(dateTimeToDouble(QDateTime(date, time)), m.value) << m.value;
        // The day is cut towards zero. For -1.25 that gives -1, the right date; rounding down
        // would give -2, a day too early.
        EXPECT_EQ(dateToInt(date), static_cast<int32_t>(std::trunc(m.value))) << m.value;

        // The opposite direction, checked both through QDateTime and through the functions that
        // extract one field.
        const QDateTime back = doubleToDateTime(m.value);
        EXPECT_EQ(back.date(), date) << m.value;
        EXPECT_EQ(back.time(), time) << m.value;
        EXPECT_EQ(yearOf(m.value), m.year);
        EXPECT_EQ(monthOf(m.value), m.month);
        EXPECT_EQ(dayOf(m.value), m.day);
        EXPECT_EQ(hourOf(m.value), m.hour);
        EXPECT_EQ(minuteOf(m.value), m.minute);
        EXPECT_EQ(secondOf(m.value), m.second);
    }
}

TEST(KoDateTime, WallClockFieldsAreReadAsTheyStand)
{
    // 02:30 on this date does not exist in much of Europe, where clocks jumped from 02:00 to
    // 03:00. A conversion that went through UTC could move it.
    const QDate date(2019, 3, 31);
    const QTime time(2, 30);
    const double expected = encodeDateTime(2019, 3, 31, 2, 30);
    EXPECT_EQ(dateTimeToDouble(QDateTime(date, time, Qt::LocalTime)), expected);
    // The same clock reading five hours west of UTC must give the same number, because the offset
    // is ignored and not applied.
    EXPECT_EQ(dateTimeToDouble(QDateTime(date, time, Qt::OffsetFromUTC, -5 * 3600)), expected);
    const QDateTime back = doubleToDateTime(expected);
    EXPECT_EQ(back.date(), date);
    EXPECT_EQ(back.time(), time);
}

// A double seldom hits a millisecond exactly, so the conversion rounds. These cases check that the
// rounding also carries into the seconds and the date.
TEST(KoDateTime, RoundsToNearestMillisecond)
{
    // In the fourth row the value is day -1 at 23:59:59.9997. Rounding up must lead to day 0, so
    // the carry goes towards zero even though the time part of a negative number grows away from
    // it.
    const struct {
        double value;
        QDate date;
        QTime time;
    } cases[] = {
        {43466.0 + msecs(1000.4), QDate(2019, 1, 1), QTime(0, 0, 1, 0)},
        {43466.0 + msecs(999.6), QDate(2019, 1, 1), QTime(0, 0, 1, 0)},
        {43466.0 + msecs(86399999.7), QDate(2019, 1, 2), QTime(0, 0)},        // carries into the next day
        {-1.0 - msecs(86399999.7), QDate(1899, 12, 30), QTime(0, 0)},          // ... also below day 0
        {-1.0 - msecs(0.3), QDate(1899, 12, 29), QTime(0, 0)},
    };
    for (const auto& c : cases) {
        const QDateTime dt = doubleToDateTime(c.value);
        EXPECT_EQ(dt.date(), c.date) << c.value;
        EXPECT_EQ(dt.time(), c.time) << c.value;
    }
    // A value that cannot be a date gives an invalid QDateTime and raises nothing, unlike yearOf()
    // and the other calendar functions, which raise for the same input.
    EXPECT_FALSE(doubleToDateTime(std::numeric_limits<double>::quiet_NaN()).isValid());
    EXPECT_FALSE(doubleToDateTime(std::numeric_limits<double>::infinity()).isValid());
    EXPECT_FALSE(doubleToDateTime(1e300).isValid());
}

TEST(KoDateTime, SameAndCompareToTheMillisecond)
{
    const double t = 43466.5;
    // Both values are rounded to a millisecond before they are compared: 0.4 ms later is still the
    // same moment, 0.6 ms later is the next one.
    EXPECT_TRUE(sameDateTime(t, t + msecs(0.4)));
    EXPECT_FALSE(sameDateTime(t, t + msecs(0.6)));
    EXPECT_EQ(compareDateTime(t, t + msecs(0.4)), 0);
    EXPECT_EQ(compareDateTime(t, t + msecs(0.6)), -1);
    EXPECT_EQ(compareDateTime(t + 1, t), 1);
    // Calendar order below day 0: -1.5 is 12:00 and -1.25 is 06:00 of the same day.
    EXPECT_EQ(compareDateTime(-1.5, -1.25), 1);
    // Here the days differ: -1.75 is 18:00 on 1899-12-29 and -0.5 is 12:00 on 1899-12-30, so the
    // first is earlier.
    EXPECT_EQ(compareDateTime(-1.75, -0.5), -1);
}

TEST(KoDateTime, DateTimeToStrUsesQtPatterns)
{
    EXPECT_EQ(dateTimeToStr(43466.75, QStringLiteral("dd.MM.yyyy hh:mm")), QStringLiteral("01.01.2019 18:00"));
    // Day -1 at 06:00; the lone h writes the hour without a leading zero.
    EXPECT_EQ(dateTimeToStr(-1.25, QStringLiteral("yyyyMMdd-h")), QStringLiteral("18991229-6"));
    // A value carries no zone: the zone letter writes nothing; quoted, it is text.
    EXPECT_EQ(dateTimeToStr(43466.75, QStringLiteral("hh:mm t")), QStringLiteral("18:00 "));
    // Inside quotes a doubled apostrophe writes one apostrophe, and the t in "at" is plain text
    // because it is quoted.
    EXPECT_EQ(dateTimeToStr(43466.75, QStringLiteral("hh 'o''clock at' t")), QStringLiteral("18 o'clock at "));
    // It writes nothing between the letters around it: y t yyy is a lone y, then yyy.
    EXPECT_EQ(dateTimeToStr(43466.75, QStringLiteral("ytyyy")), QStringLiteral("y19y"));
    // The unquoted ap switches the whole pattern to the 12-hour clock, so the second h also writes
    // 6 for 18:00. The quoted 'ap' is copied as text.
    EXPECT_EQ(dateTimeToStr(43466.75, QStringLiteral("h:mm ap, h 'ap'")), QStringLiteral("6:00 pm, 6 ap"));
}

// The pattern writer against Qt's own QDateTime::toString on random patterns of the pattern
// letters, apostrophes and other text (the zone letter aside), at times before and after noon,
// at midnight and with milliseconds that leave trailing zeros or none.
TEST(KoDateTime, DateTimeToStrWritesAsQtDoes)
{
    // The letter t is missing because dateTimeToStr() writes nothing for it, which differs from
    // Qt. Apostrophes are included so that unclosed and doubled quotes turn up as well.
    const char letters[] = "yMdhHmszaApP' x:";
    // The second value is 12:00:03.500, whose milliseconds end in zeros, and the third is
    // 18:00:00.123. The others add midnight, a time before day 0, a time before one in the
    // morning, and noon on the last day of 9999.
    const double values[] = {43466.0, 43466.5 + 3.5 / 86400.0, 43466.75 + 0.123 / 86400.0, -1.25, 43466.04, 2958465.5};
    // A fixed seed gives the same patterns on every run, so a failure can be repeated.
    uint32_t seed = 7;
    for (int round = 0; round < 4000; ++round) {
        // A linear congruential generator; unsigned arithmetic wraps by definition. The upper bits
        // are used below because the low bits of such a generator repeat after a short period.
        seed = seed * 1103515245u + 12345u;
        // Lengths run from 0 to 11, so the empty pattern is tried too.
        const int size = int((seed >> 16) % 12);
        QString pattern;
        for (int i = 0; i < size; ++i) {
            seed = seed * 1103515245u + 12345u;
            // The minus one leaves out the terminating null of the array.
            pattern += QLatin1Char(letters[(seed >> 16) % (sizeof letters - 1)]);
        }
        for (double value : values) {
            EXPECT_EQ(dateTimeToStr(value, pattern), doubleToDateTime(value).toString(pattern))
                << pattern.toStdString() << " " << value;
        }
    }
}

// Calendar input that names no date, or a date outside the range, raises with the fields.
TEST(KoDateTime, CalendarInputIsChecked)
{
    // The text expected for rows whose message is null.
    const QString outOfRange = QStringLiteral("Date time out of range (0001-01-01 to 9999-12-31)");
    const struct {
        // std::function lets lambdas of different types share one array. Their results are
        // dropped, as only the exception matters.
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {[] { encodeDateTime(2019, 2, 29); }, "Invalid date[2019-02-29]"},
        {[] { encodeDate(2021, 2, 30); }, "Invalid date[2021-02-30]"},
        {[] { encodeDate(2021, 13, 1); }, "Invalid date[2021-13-01]"},
        {[] { encodeDate(2021, 0, 1); }, "Invalid date[2021-00-01]"},
        {[] { encodeDate(2021, 1, 0); }, "Invalid date[2021-01-00]"},
        {[] { encodeDate(2021, -1, 5); }, "Invalid date[2021--1-05]"},
        {[] { encodeDate(0, 1, 1); }, "Invalid date[0000-01-01]"},
        {[] { encodeDate(10000, 1, 1); }, nullptr},
        {[] { encodeDate(-5, 1, 1); }, nullptr},
        {[] { encodeDateTime(2019, 1, 1, 24); }, "Invalid time[24:00:00.000]"},
        {[] { encodeDateTime(2019, 1, 1, 0, 60); }, "Invalid time[00:60:00.000]"},
        {[] { encodeDateTime(2019, 1, 1, 0, 0, 0, 1000); }, "Invalid time[00:00:00.1000]"},
        {[] { startOfAMonth(2021, 13); }, "Invalid date[2021-13]"},
        {[] { endOfAMonth(2021, 0); }, "Invalid date[2021-00]"},
        {[] { daysInAMonth(2021, 0); }, "Invalid date[2021-00]"},
        {[] { daysInAMonth(10000, 1); }, nullptr},
        {[] { daysInAYear(0); }, "Invalid date[0000]"},
        {[] { daysInAYear(10000); }, nullptr},
    };
    // Two kinds of refusal are told apart. Fields that name no date, including the year 0, are
    // listed in the message, while years such as 10000 and -5 get the range text. raisedMessage()
    // also fails the test if a call raises nothing.
    for (const auto& c : cases) {
        const QString expected = c.message ? QString::fromLatin1(c.message) : outOfRange;
        EXPECT_EQ(raisedMessage(c.call), expected);
    }
}

TEST(KoDateTime, CalendarConstruction)
{
    EXPECT_EQ(encodeDate(2019, 1, 1), 43466.0);
    // The last millisecond of a leap day, checking the date and every time field together.
    EXPECT_EQ(encodeDateTime(2020, 2, 29, 23, 59, 59, 999), 43890.0 + msecs(86399999.0));
    EXPECT_EQ(encodeDate(1, 1, 1), -693593.0);
    EXPECT_EQ(encodeDate(9999, 12, 31), 2958465.0);
    EXPECT_EQ(startOfAMonth(2019, 1), 43466.0);
    // The 1st of December 1899 lies 29 days before day 0.
    EXPECT_EQ(startOfAMonth(1899, 12), -29.0);
    // A month ends at 23:59:59 with no milliseconds; dateTimeToChsStr() would have written them if
    // there were any. Code that compares against this end must allow for the last second's
    // fraction.
    EXPECT_EQ(dateTimeToChsStr(endOfAMonth(2020, 2)), QStringLiteral("2020-02-29 23:59:59"));
    EXPECT_EQ(dateTimeToChsStr(endOfAMonth(2019, 2)), QStringLiteral("2019-02-28 23:59:59"));
    // A month wholly before day 0, where the time of day has to be taken away from the day number
    // instead of added.
    EXPECT_EQ(dateTimeToChsStr(endOfAMonth(1899, 11)), QStringLiteral("1899-11-30 23:59:59"));
    EXPECT_EQ(dateTimeToChsStr(endOfAMonth(9999, 12)), QStringLiteral("9999-12-31 23:59:59"));
    // 1900 and 2000 show the century rule: a year divisible by 100 is a leap year only if it is
    // also divisible by 400.
    const struct {
        int year, month, days;
    } months[] = {{2019, 2, 28}, {2020, 2, 29}, {1900, 2, 28}, {2000, 2, 29}, {2019, 4, 30}, {2019, 12, 31}};
    for (const auto& m : months)
        EXPECT_EQ(daysInAMonth(m.year, m.month), m.days) << m.year << '-' << m.month;
    EXPECT_EQ(daysInAYear(2019), 365);
    EXPECT_EQ(daysInAYear(2020), 366);
    EXPECT_EQ(daysInAYear(1900), 365);
    EXPECT_EQ(daysInAYear(2000), 366);
}

TEST(KoDateTime, RangeOfTheCalendarFunctions)
{
    // The first and last moments that the calendar functions accept. Anything outside raises or,
    // in isDateTimeInRange(), gives false.
    const double first = -693593.0;                    // 0001-01-01 00:00
    const double last = 2958465.0 + msecs(86399999.0); // 9999-12-31 23:59:59.999
    EXPECT_TRUE(isDateTimeInRange(first));
    EXPECT_TRUE(isDateTimeInRange(last));
    EXPECT_TRUE(isDateTimeInRange(0.0));
    EXPECT_FALSE(isDateTimeInRange(-693594.0 - msecs(1.0)));  // 0000-12-31 00:00:00.001 (1 BC)
    EXPECT_FALSE(isDateTimeInRange(2958466.0));
    // The value is less than the start of the next day, but it is rounded to a millisecond before
    // the check and so falls outside.
    EXPECT_FALSE(isDateTimeInRange(2958465.0 + msecs(86399999.7))); // rounds to the next day
    EXPECT_FALSE(isDateTimeInRange(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(isDateTimeInRange(-std::numeric_limits<double>::infinity()));
    // A value inside the range comes back unchanged, so the check can be used within an
    // expression.
    EXPECT_EQ(checkDateTime(last), last);
    EXPECT_EQ(yearOf(first), 1);
    EXPECT_EQ(yearOf(last), 9999);

    const QString message = QStringLiteral("Date time out of range (0001-01-01 to 9999-12-31)");
    // The first two are the nearest whole days outside the range on either side; the others are a
    // huge number and one that is not a number.
    const double outside[] = {2958466.0, -693594.0, 1e300, std::numeric_limits<double>::quiet_NaN()};
    for (double v : outside) {
        EXPECT_EQ(raisedMessage([&] { yearOf(v); }), message) << v;
        EXPECT_EQ(raisedMessage([&] { weekOf(v); }), message) << v;
        EXPECT_EQ(raisedMessage([&] { checkDateTime(v); }), message) << v;
        // The start, 0.0, is valid, so the error must come from checking the second argument.
        EXPECT_EQ(raisedMessage([&] { dateTimeSpan(0.0, v, KoDateTimeUnit::Day, KoSpanRounding::TowardZero); }), message);
        // Shifting by nothing still checks the value, so a count of 0 is no way past the range.
        EXPECT_EQ(raisedMessage([&] { incDateTime(v, 0, KoDateTimeUnit::Day); }), message) << v;
    }
}

// Covers the two ways of numbering weekdays and the ISO week, whose year may differ from the
// calendar year around New Year.
TEST(KoDateTime, WeekAndDayFields)
{
    const struct {
        const char* date;
        // dayOfTheWeek runs from Monday 1 to Sunday 7, dayOfWeek from Sunday 1 to Saturday 7. One
        // follows from the other as dayOfTheWeek % 7 + 1: Sunday gives 7 % 7 + 1 = 1, Saturday 6 %
        // 7 + 1 = 7.
        int dayOfTheYear, dayOfTheWeek, dayOfWeek, week;
    } cases[] = {
        {"2019-01-06", 6, 7, 1, 1},     // a Sunday
        {"2019-01-07", 7, 1, 2, 2},     // a Monday
        {"2019-01-12 23:59:59", 12, 6, 7, 2}, // a Saturday
        {"2020-02-29", 60, 6, 7, 9},
        {"2020-12-31", 366, 4, 5, 53},
        {"2019-12-31", 365, 2, 3, 1},   // ISO week 1 of 2020
        {"2021-01-01", 1, 5, 6, 53},    // ISO week 53 of 2020
        {"2021-01-03", 3, 7, 1, 53},
        {"2021-01-04", 4, 1, 2, 1},
        {"2022-01-01", 1, 6, 7, 52},
        {"1899-12-30", 364, 6, 7, 52},
        {"1899-12-29 06:00", 363, 5, 6, 52}, // day number -1.25
        {"0001-01-01", 1, 1, 2, 1},
        {"9999-12-31", 365, 5, 6, 52},
    };
    for (const auto& c : cases) {
        const double v = chsStrToDateTime(QString::fromLatin1(c.date));
        EXPECT_EQ(dayOfTheYear(v), c.dayOfTheYear) << c.date;
        EXPECT_EQ(dayOfTheWeek(v), c.dayOfTheWeek) << c.date;
        EXPECT_EQ(dayOfWeek(v), c.dayOfWeek) << c.date;
        EXPECT_EQ(weekOf(v), c.week) << c.date;
        // Dropping the time leaves a text of the date alone, which is the first ten characters of
        // the input.
        EXPECT_EQ(dateTimeToChsStr(dateOf(v)), QString::fromLatin1(c.date).left(10)) << c.date;
    }
    // Cut towards zero, as the sign applies to the whole number: the day of -1.25 is -1, not -2.
    EXPECT_EQ(dateOf(-1.25), -1.0);
    EXPECT_EQ(dateOf(43466.75), 43466.0);
}

// The message call raises, or a null text when it raises none.
template <class Call>
KoString raisedMessageOrNone(Call call)
{
    // Unlike raisedMessage(), this treats a call that raises nothing as normal, so one table can
    // mix results and errors.
    try {
        call();
    } catch (const KOLException& e) {
        return e.message;
    }
    // The null text is what shifted() tests for to learn that the call went through.
    return KoString();
}

// One shift and its outcome. The result is in the form of dateTimeToChsStr(), so a shift ending at
// midnight shows the date alone. Month and year shifts keep the day if they can and otherwise take
// the last day of the month: 2019-01-31 plus one month is 2019-02-28.
struct ShiftCase {
    const char* from;
    KoDateTimeUnit unit;
    // 64 bits wide, so that the table can hold INT64_MIN and INT64_MAX, counts whose product with
    // a unit's length would overflow.
    int64_t count;
    const char* to; // or the message raised
};

constexpr KoDateTimeUnit kMs = KoDateTimeUnit::MilliSecond;
constexpr KoDateTimeUnit kSec = KoDateTimeUnit::Second;
constexpr KoDateTimeUnit kMin = KoDateTimeUnit::Minute;
constexpr KoDateTimeUnit kHour = KoDateTimeUnit::Hour;
constexpr KoDateTimeUnit kDay = KoDateTimeUnit::Day;
constexpr KoDateTimeUnit kWeek = KoDateTimeUnit::Week;
constexpr KoDateTimeUnit kMonth = KoDateTimeUnit::Month;
constexpr KoDateTimeUnit kYear = KoDateTimeUnit::Year;
constexpr const char* kOutOfRangeText = "Date time out of range (0001-01-01 to 9999-12-31)";

// Shifts across month ends, leap days, day 0 and daylight-saving dates of Europe and America.
const ShiftCase kShifts[] = {
    {"2019-01-31", kMonth, 1, "2019-02-28"},
    {"2020-01-31 10:30", kMonth, 1, "2020-02-29 10:30:00"},
    {"2020-03-31", kMonth, -1, "2020-02-29"},
    {"2019-05-31", kMonth, -13, "2018-04-30"},
    {"2019-12-15", kMonth, 1, "2020-01-15"},
    {"2019-01-15", kMonth, -1, "2018-12-15"},
    {"2020-02-29", kYear, 1, "2021-02-28"},
    {"2020-02-29", kYear, 4, "2024-02-29"},
    {"2020-02-29 23:59:59.999", kYear, -100, "1920-02-29 23:59:59.999"},
    {"2019-01-01", kDay, -1, "2018-12-31"},
    {"2020-02-28 12:00", kDay, 1, "2020-02-29 12:00:00"},
    {"1899-12-30 06:00", kDay, -1, "1899-12-29 06:00:00"},
    {"1899-12-29 18:00", kHour, 12, "1899-12-30 06:00:00"},
    {"1899-12-30 01:00", kMin, -120, "1899-12-29 23:00:00"},
    {"2019-01-01", kSec, -1, "2018-12-31 23:59:59"},
    {"2019-01-01", kMs, 1, "2019-01-01 00:00:00.001"},
    {"2019-01-01", kWeek, 2, "2019-01-15"},
    {"2021-03-28 01:30", kHour, 1, "2021-03-28 02:30:00"},   // Berlin: 02:00-03:00 is skipped
    {"2021-10-31 02:30", kHour, 1, "2021-10-31 03:30:00"},   // Berlin: 02:00-03:00 twice
    {"2021-03-14 01:59:59", kSec, 1, "2021-03-14 02:00:00"}, // New York spring
    {"2021-11-07 01:30", kMin, 60, "2021-11-07 02:30:00"},   // New York autumn
    {"2021-03-27 02:30", kDay, 1, "2021-03-28 02:30:00"},
    {"2021-03-14 02:30", kMonth, 0, "2021-03-14 02:30:00"},
    // 64-bit products: 40,000,000 minutes and 600,000 hours overflow 32-bit seconds.
    {"2000-01-01", kMin, 40000000, "2076-01-19 18:40:00"},
    {"2000-01-01", kHour, 600000, "2068-06-12"},
    {"2000-01-01", kSec, 2147483647, "2068-01-19 03:14:07"},
    {"2000-01-01", kSec, -2147483647 - 1, "1931-12-13 20:45:52"},
    {"0001-01-01", kYear, 9998, "9999-01-01"},
    {"9999-12-31 23:59:59.999", kMs, -1, "9999-12-31 23:59:59.998"},
    {"9999-12-31 23:59:59.999", kMs, 1, kOutOfRangeText},
    {"0001-01-01", kMs, -1, kOutOfRangeText},
    {"9999-12-01", kMonth, 1, kOutOfRangeText},
    {"0001-01-31", kMonth, -1, kOutOfRangeText},
    {"2019-01-01", kYear, 7981, kOutOfRangeText},
    {"2019-01-01", kYear, -2019, kOutOfRangeText},
    {"2019-01-01", kYear, 2147483647, kOutOfRangeText},
    {"2019-01-01", kMonth, -2147483647 - 1, kOutOfRangeText},
    {"2019-01-01", kMin, 40000000000LL, kOutOfRangeText},
    {"2019-01-01", kDay, INT64_MAX, kOutOfRangeText},
    {"2019-01-01", kMs, INT64_MIN, kOutOfRangeText},
    {"2019-01-01", kYear, INT64_MIN, kOutOfRangeText},
};

// Returns the shifted moment as text, or the message if the shift raised. calendarAnswers() uses
// it as well, so errors also take part in the comparison between time zones.
QString shifted(const ShiftCase& c)
{
    // Filled inside the lambda; it stays empty if any of the three calls raises, and the message
    // is returned in its place.
    QString text;
    const QString raised = raisedMessageOrNone([&] {
        text = dateTimeToChsStr(incDateTime(chsStrToDateTime(QString::fromLatin1(c.from)), c.count, c.unit));
    });
    return raised.isNull() ? text : raised;
}

TEST(KoDateTime, ShiftsMoveTheWallClockAndTheCalendar)
{
    for (const ShiftCase& c : kShifts)
        EXPECT_EQ(shifted(c), QString::fromLatin1(c.to)) << c.from << " + " << c.count << " unit " << int(c.unit);
}

// From may be later than to, in which case the span is negative and the rounding matters.
struct SpanCase {
    const char* from;
    const char* to;
    KoDateTimeUnit unit;
    KoSpanRounding rounding;
    int64_t span;
};

constexpr KoSpanRounding kTrunc = KoSpanRounding::TowardZero;
constexpr KoSpanRounding kFloor = KoSpanRounding::Floor;

// Months and years are measured by average length, not by the calendar: 30.4375 days a month and
// 365.25 a year, as 1461 days make 48 months and 4 years. So 60 days are 1.97 months and count as
// 1, and a year of 365 days counts as 0. Going backwards, Floor and TowardZero part: one day back
// is -1 month with the first and 0 with the second.
const SpanCase kSpans[] = {
    {"2019-01-01 23:00", "2019-01-02 01:00", kDay, kTrunc, 1},
    {"2019-01-01 23:00", "2019-01-02 01:00", kHour, kTrunc, 2},
    {"2019-01-02 01:00", "2019-01-01 23:00", kSec, kTrunc, -7200},
    {"2019-01-02 01:00", "2019-01-01 23:00", kMs, kTrunc, -7200000},
    {"2019-01-01", "2019-03-01", kDay, kTrunc, 59},
    {"2019-01-01", "2019-03-03", kMonth, kFloor, 2},  // 61 days
    {"2019-01-01", "2019-03-02", kMonth, kFloor, 1},  // 60 days
    {"2019-01-02", "2019-01-01", kMonth, kFloor, -1},
    {"2019-01-02", "2019-01-01", kYear, kFloor, -1},
    {"2019-01-02", "2019-01-01", kMonth, kTrunc, 0},
    {"2019-01-02", "2019-01-01", kWeek, kTrunc, 0},
    {"2019-01-15", "2019-01-01", kWeek, kTrunc, -2},
    {"2019-01-15", "2019-01-01", kWeek, kFloor, -2},
    {"2019-01-16", "2019-01-01", kWeek, kFloor, -3},
    {"2019-01-01 00:00:00.999", "2019-01-01", kSec, kTrunc, 0},
    {"2019-01-01 00:00:01.999", "2019-01-01", kSec, kFloor, -2},
    {"2019-01-01", "2019-01-01 00:59:59.999", kHour, kTrunc, 0},
    {"2019-01-01", "2019-01-01 00:59:59.999", kMin, kTrunc, 59},
    {"2019-01-01", "2020-01-01", kYear, kFloor, 0},   // 365 days
    {"2019-01-01", "2020-01-02", kYear, kFloor, 1},
    {"2019-01-01", "2019-01-31", kMonth, kFloor, 0},  // 30 days
    {"2019-01-01", "2019-01-31 12:00", kMonth, kFloor, 0},
    {"2000-01-01", "2000-01-01", kMonth, kFloor, 0},
    {"1900-01-01", "2143-08-03", kMonth, kFloor, 2922},  // 88968 days: 2922.97
    {"1900-01-01", "2143-08-04", kMonth, kFloor, 2923},  // 88969 days: 2923.006
    {"2143-08-04", "1900-01-01", kMonth, kFloor, -2924},
    {"2143-08-04", "1900-01-01", kMonth, kTrunc, -2923},
    {"1904-01-01", "1900-01-01", kMonth, kFloor, -48},   // 1461 days: exactly 48 months
    {"1904-01-01", "1900-01-01", kYear, kFloor, -4},     // ... and 4 years
    {"1903-12-31", "1900-01-01", kYear, kFloor, -4},
    {"2000-01-01", "2000-01-01 00:00", kDay, kFloor, 0},
    {"1899-12-29 23:00", "1899-12-30 01:00", kDay, kTrunc, 1},  // across day 0
    {"1899-12-29 23:00", "1899-12-30 01:00", kMin, kTrunc, 120},
    {"2021-03-28 01:00", "2021-03-28 04:00", kHour, kTrunc, 3},  // Berlin spring
    {"2021-10-31 01:00", "2021-10-31 04:00", kHour, kTrunc, 3},  // Berlin autumn
    {"2021-03-14 00:00", "2021-03-15 00:00", kMin, kTrunc, 1440}, // New York spring
    {"2021-11-07 00:00", "2021-11-08 00:00", kSec, kTrunc, 86400}, // New York autumn
    {"0001-01-01", "9999-12-31 23:59:59.999", kMs, kTrunc, 315537897599999LL},
    {"9999-12-31", "0001-01-01", kYear, kFloor, -9999},
};

TEST(KoDateTime, SpansInEachUnit)
{
    for (const SpanCase& c : kSpans) {
        // Both ends go through the text reader, so a mistake there would show up in these spans
        // too.
        EXPECT_EQ(dateTimeSpan(chsStrToDateTime(QString::fromLatin1(c.from)), chsStrToDateTime(QString::fromLatin1(c.to)),
                               c.unit, c.rounding),
                  c.span)
            << c.from << " .. " << c.to << " unit " << int(c.unit);
    }
}

// A statistical month runs from one stat day to the day before the next. The period is split into
// the days before the first such start, the whole months, and the days left over.
TEST(KoDateTime, WholeStatisticalMonths)
{
    const struct {
        const char* start;
        const char* end;
        int statDay;
        // The end day counts in full: with stat day 15, 2019-01-15 to 2019-03-20 has two whole
        // months and then the 15th to the 20th, 6 days. A negative before marks a row that must
        // raise instead.
        int64_t before, after, whole;
    } cases[] = {
        {"2019-01-01", "2019-03-31", 1, 0, 0, 3},
        {"2019-01-01", "2019-03-10", 1, 0, 10, 2},
        {"2019-01-15", "2019-03-14", 15, 0, 0, 2},
        {"2019-01-15", "2019-03-20", 15, 0, 6, 2},
        {"2019-01-15 08:00", "2019-05-01", 15, 31, 17, 2},   // after 08:00 the 15th has begun
        {"2019-02-15", "2019-06-30", 31, 14, 0, 4},           // Feb has no 31st: Mar 1; Jun 30 ends one
        {"2019-02-28 08:00", "2019-06-20", 31, 1, 21, 3},     // ... still Mar 1
        {"2020-02-15", "2020-06-30", 30, 15, 1, 4},           // leap year: Feb 29 + 1
        {"2019-01-20", "2019-02-10", 31, 11, 11, 0},          // Jan 31 .. Feb 28 not covered
        {"2019-01-10", "2019-01-20", 15, 5, 6, 0},
        {"2019-01-10", "2019-01-20", 5, 0, 11, 0},            // short, stat day outside
        {"2019-01-10", "2019-01-10", 5, 0, 1, 0},
        {"2019-01-10 12:00", "2019-02-10", 10, 31, 1, 0},
        {"2019-03-05", "2019-03-01", 5, -1, -1, -1},          // end before start
    };
    for (const auto& c : cases) {
        const double start = chsStrToDateTime(QString::fromLatin1(c.start));
        const double end = chsStrToDateTime(QString::fromLatin1(c.end));
        // Names the row in failures, since up to three checks share the same source lines for
        // every row.
        SCOPED_TRACE(QStringLiteral("%1 .. %2 day %3").arg(c.start, c.end).arg(c.statDay).toStdString());
        // An end before the start is refused by all three functions with the same message, so none
        // returns a negative count.
        if (c.before < 0) {
            EXPECT_EQ(raisedMessage([&] { daysBeforeWholeMonth(start, end, c.statDay); }), "Error in start and end date");
            EXPECT_EQ(raisedMessage([&] { daysAfterWholeMonth(start, end, c.statDay); }), "Error in start and end date");
            EXPECT_EQ(raisedMessage([&] { wholeMonthBetween(start, end, c.statDay); }), "Error in start and end date");
            continue;
        }
        EXPECT_EQ(daysBeforeWholeMonth(start, end, c.statDay), c.before);
        EXPECT_EQ(daysAfterWholeMonth(start, end, c.statDay), c.after);
        EXPECT_EQ(wholeMonthBetween(start, end, c.statDay), c.whole);
    }
    // The stat day is checked first, even when end is before start.
    const double a = chsStrToDateTime(QStringLiteral("2019-03-05"));
    // Earlier than a, so calls with (a, b) are in the wrong order and would raise the other
    // message if the dates were checked first.
    const double b = chsStrToDateTime(QStringLiteral("2019-01-05"));
    // Just below the allowed days, just above them, and a negative one.
    for (int day : {0, 32, -1}) {
        EXPECT_EQ(raisedMessage([&] { daysBeforeWholeMonth(a, b, day); }), "Date overflow (to between 1 and 31)");
        EXPECT_EQ(raisedMessage([&] { daysAfterWholeMonth(b, a, day); }), "Date overflow (to between 1 and 31)");
        EXPECT_EQ(raisedMessage([&] { wholeMonthBetween(a, b, day); }), "Date overflow (to between 1 and 31)");
    }
}

// Sets TZ for the life of the object and restores the previous value.
class ZoneScope {
public:
    explicit ZoneScope(const char* zone)
    {
        // The old value is copied into a string below, because the pointer from getenv() may stop
        // being valid once the variable is changed.
        const char* old = std::getenv("TZ");
        // Tells a TZ that was unset from one that was set but empty, so that the destructor
        // restores the right one.
        m_hadOld = old != nullptr;
        if (old)
            m_old = old;
        setZone(zone);
    }
    // Also runs when an assertion leaves the scope early, so one failing test does not leave its
    // zone behind for the next.
    ~ZoneScope() { setZone(m_hadOld ? m_old.c_str() : nullptr); }

private:
    // A null zone removes the variable. The environment belongs to the whole process, so two of
    // these objects must be nested and not used from separate threads.
    static void setZone(const char* zone)
    {
        if (zone)
            qputenv("TZ", zone);
        else
            qunsetenv("TZ");
        // Makes the C library read TZ again; without it local time could go on using the previous
        // zone.
        tzset();
    }
    std::string m_old;
    bool m_hadOld = false;
};

// Every shift, span and text conversion above, as one text.
QString calendarAnswers()
{
    // Collects results instead of checking them. The other tests check the values, and this text
    // only has to be equal from zone to zone.
    QStringList out;
    for (const ShiftCase& c : kShifts)
        out << shifted(c);
    for (const SpanCase& c : kSpans)
        out << QString::number(dateTimeSpan(chsStrToDateTime(QString::fromLatin1(c.from)),
                                            chsStrToDateTime(QString::fromLatin1(c.to)), c.unit, c.rounding));
    // A time that Berlin skips in 2021, the likeliest to move if a conversion goes through local
    // time.
    const double springGap = chsStrToDateTime(QStringLiteral("2021-03-28 02:30"));
    // Seventeen significant digits tell any two doubles apart, so even a change in the last bit
    // would show in the text.
    out << QString::number(springGap, 'g', 17) << dateTimeToStr(springGap, QStringLiteral("yyyy-MM-dd hh:mm t"))
        << QString::number(dayOfTheWeek(springGap)) << QString::number(wholeMonthBetween(springGap, springGap + 90, 28))
        << QString::number(dateTimeToDouble(doubleToDateTime(springGap)), 'g', 17);
    return out.join(QLatin1Char('\n'));
}

TEST(KoDateTime, AnswersDoNotDependOnTheTimeZone)
{
    QString utc;
    {
        // The inner block restores the old zone before the loop sets others.
        ZoneScope zone("UTC");
        utc = calendarAnswers();
    }
    for (const char* name : {"Europe/Berlin", "America/New_York"}) {
        ZoneScope zone(name);
        // The zone really is in effect: local summer time is off UTC.
        const QDateTime summer(QDate(2021, 7, 1), QTime(12, 0), Qt::LocalTime);
        // Guards against an empty test: if the system did not know the zone name, local time could
        // fall back to UTC and the comparison below would pass without proving anything. In July
        // Berlin is two hours ahead of UTC and New York four behind.
        EXPECT_NE(summer.offsetFromUtc(), 0) << name;
        EXPECT_EQ(calendarAnswers(), utc) << name;
    }
}

// The text is as short as the value allows: the date alone at midnight, with seconds otherwise,
// and with three more digits if there are milliseconds. Years are padded to four digits.
TEST(KoDateTime, ChsTextRoundTrips)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {43466.0, "2019-01-01"},
        {43466.5, "2019-01-01 12:00:00"},
        {encodeDateTime(2019, 1, 1, 12, 0, 0, 123), "2019-01-01 12:00:00.123"},
        {encodeDateTime(2019, 1, 1, 0, 0, 0, 1), "2019-01-01 00:00:00.001"},
        {-1.25, "1899-12-29 06:00:00"},
        {0.0, "1899-12-30"},
        {encodeDateTime(100, 2, 3), "0100-02-03"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dateTimeToChsStr(c.value), QString::fromLatin1(c.text));
        // Reading back is compared to the millisecond, not exactly, because a fraction of a day
        // computed from text may differ in its last bits.
        EXPECT_TRUE(sameDateTime(chsStrToDateTime(QString::fromLatin1(c.text)), c.value)) << c.text;
    }
}

TEST(KoDateTime, ChsTextReadsOtherForms)
{
    const struct {
        // The Chinese date marks are written as bytes, and the literals are split after them
        // because a digit right behind a hex escape would be read as part of it.
        const char* text; // UTF-8
        // A time without a date belongs to day 0, so "12:30" is a plain fraction: half a day plus
        // 1800000 ms. A single digit after the point is tenths, so ".5" means 500 ms.
        double value;
    } cases[] = {
        {"2019/1/2", encodeDateTime(2019, 1, 2)},
        {"2019/01/02 13:05:06.5", encodeDateTime(2019, 1, 2, 13, 5, 6, 500)},
        {"2019-1-2 3:4", encodeDateTime(2019, 1, 2, 3, 4)},
        {"2019-1-2   3:4:5", encodeDateTime(2019, 1, 2, 3, 4, 5)},
        {"2019\xE5\xB9\xB4" "1\xE6\x9C\x88" "2\xE6\x97\xA5", encodeDateTime(2019, 1, 2)},
        {"2019\xE5\xB9\xB4" "12\xE6\x9C\x88" "31\xE6\x97\xA5 13\xE6\x97\xB6" "5\xE5\x88\x86",
         encodeDateTime(2019, 12, 31, 13, 5)},
        {"2019\xE5\xB9\xB4" "1\xE6\x9C\x88" "2\xE6\x97\xA5 13\xE6\x97\xB6" "5\xE5\x88\x86" "6\xE7\xA7\x92",
         encodeDateTime(2019, 1, 2, 13, 5, 6)},
        {"2019-01-02 13\xE6\x97\xB6" "5\xE5\x88\x86", encodeDateTime(2019, 1, 2, 13, 5)},
        {"2019-01-02T13:05:06", encodeDateTime(2019, 1, 2, 13, 5, 6)},
        {"2019-01-02T13:05:06.250", encodeDateTime(2019, 1, 2, 13, 5, 6, 250)},
        {"2019/1/2T8:05", encodeDateTime(2019, 1, 2, 8, 5)},
        {" \t2019-01-02\r\n", encodeDateTime(2019, 1, 2)},
        {"12:30", 0.5 + msecs(1800000.0)},
        {"08:15:30", msecs((8 * 3600 + 15 * 60 + 30) * 1000.0)},
        {"00:00", 0.0},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(sameDateTime(chsStrToDateTime(QString::fromUtf8(c.text)), c.value)) << c.text;
}

TEST(KoDateTime, ChsTextRejectsOtherText)
{
    // Long hostile text is refused in linear time.
    const KoString blanks = QStringLiteral("2019-01-02") + QString(100000, QLatin1Char(' ')) + QStringLiteral("x");
    // The run of blanks with a final x fits the start of a valid text and fails only at the end,
    // the case where a backtracking matcher takes longest. The message repeats the whole input.
    EXPECT_EQ(raisedMessage([&] { chsStrToDateTime(blanks); }), QStringLiteral("Invalid date time text[%1]").arg(blanks));
    const KoString digits = QString(100000, QLatin1Char('1'));
    EXPECT_EQ(raisedMessage([&] { chsStrToDateTime(digits); }), QStringLiteral("Invalid date time text[%1]").arg(digits));
    // The same length for the pattern writer: 100000 zone letters write nothing.
    EXPECT_EQ(dateTimeToStr(0.0, QString(100000, QLatin1Char('t'))), QString());

    // Near misses of the accepted forms: impossible fields, mixed separators, a T that is doubled,
    // in lower case or next to a blank, a zone after the time, an hour without minutes, and years
    // or months with the wrong number of digits.
    const char* bad[] = {
        "",
        "2019-02-30",
        "2019-13-01",
        "2019-01-01 25:00",
        "2019-01-01 12:60",
        "2019-01-01 12:00:60",
        "2019/01-02",
        "2019-01-02T",
        "2019-01-02 T10:00",
        "2019-01-02T 10:00",
        "2019-01-02TT10:00",
        "2019-01-02t10:00",
        "2019-01-02T10:00Z",
        "2019-01-02T10:00+01:00",
        "T10:00",
        "2019-01-02 10",
        "2019-01-02 10:00 x",
        "19-01-02",
        "2019-001-02",
        "2019\xE5\xB9\xB4" "1\xE6\x9C\x88" "2\xE6\x97\xA5" "13\xE6\x97\xB6" "5\xE5\x88\x86",  // no blank before the time
        "25:00",
        "abc",
        "\xEF\xBC\x92\xEF\xBC\x90\xEF\xBC\x91\xEF\xBC\x99-01-02",  // full-width digits
    };
    for (const char* text : bad) {
        // Decoded once and used for both the call and the expected message, which must quote the
        // input as it was given.
        const KoString t = QString::fromUtf8(text);
        EXPECT_EQ(raisedMessage([&] { chsStrToDateTime(t); }), QStringLiteral("Invalid date time text[%1]").arg(t))
            << text;
    }
    // Surrounding blanks are ignored when reading, yet the message keeps them: it quotes the
    // original text, not the trimmed one.
    EXPECT_EQ(raisedMessage([] { chsStrToDateTime(QStringLiteral(" 2019-02-30 ")); }),
              QStringLiteral("Invalid date time text[ 2019-02-30 ]"));
}

} // namespace
