// Date-time numbers, their fields and their text forms.
#include "CommonTestSupport.h"

#include <zan/common/KoDateTime.h>

#include <cmath>
#include <limits>

namespace {

// A count of milliseconds as a fraction of a day.
constexpr double msecs(double count)
{
    return count / 86400000.0;
}

struct Moment {
    int year, month, day, hour, minute, second, msec;
    double value;
};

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
        EXPECT_EQ(encodeDateTime(m.year, m.month, m.day, m.hour, m.minute, m.second, m.msec), m.value) << m.value;
        EXPECT_EQ(dateTimeToDouble(QDateTime(date, time)), m.value) << m.value;
        EXPECT_EQ(dateToInt(date), static_cast<int32_t>(std::trunc(m.value))) << m.value;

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
    const QDate date(2019, 3, 31);
    const QTime time(2, 30);
    const double expected = encodeDateTime(2019, 3, 31, 2, 30);
    EXPECT_EQ(dateTimeToDouble(QDateTime(date, time, Qt::LocalTime)), expected);
    EXPECT_EQ(dateTimeToDouble(QDateTime(date, time, Qt::OffsetFromUTC, -5 * 3600)), expected);
    const QDateTime back = doubleToDateTime(expected);
    EXPECT_EQ(back.date(), date);
    EXPECT_EQ(back.time(), time);
}

TEST(KoDateTime, RoundsToNearestMillisecond)
{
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
    EXPECT_FALSE(doubleToDateTime(std::numeric_limits<double>::quiet_NaN()).isValid());
    EXPECT_FALSE(doubleToDateTime(std::numeric_limits<double>::infinity()).isValid());
    EXPECT_FALSE(doubleToDateTime(1e300).isValid());
}

TEST(KoDateTime, SameAndCompareToTheMillisecond)
{
    const double t = 43466.5;
    EXPECT_TRUE(sameDateTime(t, t + msecs(0.4)));
    EXPECT_FALSE(sameDateTime(t, t + msecs(0.6)));
    EXPECT_EQ(compareDateTime(t, t + msecs(0.4)), 0);
    EXPECT_EQ(compareDateTime(t, t + msecs(0.6)), -1);
    EXPECT_EQ(compareDateTime(t + 1, t), 1);
    // Calendar order below day 0: -1.5 is 12:00 and -1.25 is 06:00 of the same day.
    EXPECT_EQ(compareDateTime(-1.5, -1.25), 1);
    EXPECT_EQ(compareDateTime(-1.75, -0.5), -1);
}

TEST(KoDateTime, DateTimeToStrUsesQtPatterns)
{
    EXPECT_EQ(dateTimeToStr(43466.75, QStringLiteral("dd.MM.yyyy hh:mm")), QStringLiteral("01.01.2019 18:00"));
    EXPECT_EQ(dateTimeToStr(-1.25, QStringLiteral("yyyyMMdd-h")), QStringLiteral("18991229-6"));
}

TEST(KoDateTime, EncodeRejectsInvalidFields)
{
    EXPECT_ANY_THROW(encodeDateTime(2019, 2, 29));
    EXPECT_ANY_THROW(encodeDateTime(2019, 13, 1));
    EXPECT_ANY_THROW(encodeDateTime(2019, 1, 1, 24));
    EXPECT_ANY_THROW(encodeDateTime(2019, 1, 1, 0, 60));
    EXPECT_NO_THROW(encodeDateTime(2020, 2, 29, 23, 59, 59, 999));
}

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
        EXPECT_TRUE(sameDateTime(chsStrToDateTime(QString::fromLatin1(c.text)), c.value)) << c.text;
    }
}

TEST(KoDateTime, ChsTextReadsOtherForms)
{
    const struct {
        const char* text; // UTF-8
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
    const char* bad[] = {
        "",
        "2019-02-30",
        "2019-13-01",
        "2019-01-01 25:00",
        "2019-01-01 12:60",
        "2019-01-01 12:00:60",
        "2019/01-02",
        "2019-01-02T10:00",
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
        const KoString t = QString::fromUtf8(text);
        EXPECT_EQ(raisedMessage([&] { chsStrToDateTime(t); }), QStringLiteral("Invalid date time text[%1]").arg(t))
            << text;
    }
    EXPECT_EQ(raisedMessage([] { chsStrToDateTime(QStringLiteral(" 2019-02-30 ")); }),
              QStringLiteral("Invalid date time text[ 2019-02-30 ]"));
}

} // namespace
