#include <zan/common/KoDateTime.h>
#include <zan/common/KoI18n.h>
#include <zan/common/KoText.h>
#include <zan/ZANException.h>

#include <QRegularExpression>
#include <QTime>

#include <cmath>

// Date-time values are wall-clock: the date and time fields are what counts. QDateTime values
// made here use Qt::UTC only as a zone-free container, so that no daylight-saving gap or
// overlap of the local zone can shift or invalidate a wall-clock time.

namespace {

constexpr qint64 kMsecsPerDay = 86400000;
// Beyond this many days (about 27 million years) a value is not a representable date time.
constexpr double kMaxDays = 1e10;

const char* const kInvalidDateTime = "Invalid date time text[%s]";

QDate epoch()
{
    return QDate(1899, 12, 30);
}

qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Wall-clock milliseconds from day 0, rounded to the millisecond. The fraction is a time of
// day after midnight of the day named by the integer part, whatever the sign, so the count
// runs in calendar order. Answers false for non-finite and out-of-range values.
bool toMsecs(double value, qint64* msecs)
{
    if (!std::isfinite(value) || std::fabs(value) > kMaxDays)
        return false;
    const double days = std::trunc(value);
    const double fraction = std::fabs(value - days);
    *msecs = static_cast<qint64>(days) * kMsecsPerDay
        + static_cast<qint64>(std::llround(fraction * static_cast<double>(kMsecsPerDay)));
    return true;
}

double fromDaysAndMsecs(qint64 days, int msecsOfDay)
{
    const double fraction = static_cast<double>(msecsOfDay) / static_cast<double>(kMsecsPerDay);
    return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

[[noreturn]] void raiseInvalid(const KoString& text)
{
    throw KOLException(format(getKOLi18nStr(kInvalidDateTime), text, QString()), -1);
}

// Milliseconds from a fraction written after the decimal point: ".5" is 500 ms.
int fractionMsecs(const QString& digits)
{
    return digits.isEmpty() ? 0 : digits.leftJustified(3, QLatin1Char('0')).toInt();
}

// Time of day: h:m[:s[.zzz]] or h时m分[s秒]. Captures (relative): 1 h, 2 m, 3 s, 4 zzz for
// the colon form; 5 h, 6 m, 7 s for the other.
const QString& timePattern()
{
    static const QString pattern = QStringLiteral(
        "(?:([0-9]{1,2}):([0-9]{1,2})(?::([0-9]{1,2})(?:\\.([0-9]{1,3}))?)?"
        "|([0-9]{1,2})时([0-9]{1,2})分(?:([0-9]{1,2})秒)?)");
    return pattern;
}

// Date yyyy-M-d, yyyy/M/d or yyyy年M月d日, then optionally blanks and a time.
// Captures: 1 year, 2 separator, 3 month, 4 day (dash or slash form); 5 month, 6 day; 7.. time.
const QRegularExpression& dateTimeExpression()
{
    static const QRegularExpression expression(
        QStringLiteral("^([0-9]{4})(?:([-/])([0-9]{1,2})\\2([0-9]{1,2})|年([0-9]{1,2})月([0-9]{1,2})日)"
                       "(?:[ \\t]+%1)?$")
            .arg(timePattern()));
    return expression;
}

const QRegularExpression& timeExpression()
{
    static const QRegularExpression expression(QStringLiteral("^%1$").arg(timePattern()));
    return expression;
}

// Reads the time captured from group first on; an absent time is midnight.
bool readTime(const QRegularExpressionMatch& match, int first, QTime* time)
{
    int h = 0, m = 0, s = 0, ms = 0;
    if (match.capturedLength(first) > 0) {
        h = match.captured(first).toInt();
        m = match.captured(first + 1).toInt();
        s = match.captured(first + 2).toInt();
        ms = fractionMsecs(match.captured(first + 3));
    } else if (match.capturedLength(first + 4) > 0) {
        h = match.captured(first + 4).toInt();
        m = match.captured(first + 5).toInt();
        s = match.captured(first + 6).toInt();
    }
    *time = QTime(h, m, s, ms);
    return time->isValid();
}

} // namespace

double dateTimeToDouble(const QDateTime& value)
{
    return fromDaysAndMsecs(epoch().daysTo(value.date()), value.time().msecsSinceStartOfDay());
}

QDateTime doubleToDateTime(double value)
{
    qint64 msecs = 0;
    if (!toMsecs(value, &msecs))
        return QDateTime();
    const qint64 days = floorDiv(msecs, kMsecsPerDay);
    const int msecsOfDay = static_cast<int>(msecs - days * kMsecsPerDay);
    return QDateTime(epoch().addDays(days), QTime::fromMSecsSinceStartOfDay(msecsOfDay), Qt::UTC);
}

int32_t dateToInt(const QDate& value)
{
    return static_cast<int32_t>(epoch().daysTo(value));
}

// Raises the date-time error, naming the fields, when they are not a calendar date and a time
// of day.
double encodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec)
{
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, msec);
    if (!date.isValid() || !time.isValid()) {
        raiseInvalid(QStringLiteral("%1-%2-%3 %4:%5:%6.%7")
                         .arg(year)
                         .arg(month)
                         .arg(day)
                         .arg(hour)
                         .arg(minute)
                         .arg(second)
                         .arg(msec));
    }
    return fromDaysAndMsecs(epoch().daysTo(date), time.msecsSinceStartOfDay());
}

int yearOf(double value)
{
    return doubleToDateTime(value).date().year();
}

int monthOf(double value)
{
    return doubleToDateTime(value).date().month();
}

int dayOf(double value)
{
    return doubleToDateTime(value).date().day();
}

int hourOf(double value)
{
    return doubleToDateTime(value).time().hour();
}

int minuteOf(double value)
{
    return doubleToDateTime(value).time().minute();
}

int secondOf(double value)
{
    return doubleToDateTime(value).time().second();
}

KoString dateTimeToStr(double value, const KoString& pattern)
{
    return doubleToDateTime(value).toString(pattern);
}

bool sameDateTime(double a, double b)
{
    return compareDateTime(a, b) == 0;
}

// Values that are no date time (NaN, infinities, out of range) compare as plain numbers.
int compareDateTime(double a, double b)
{
    qint64 ma = 0, mb = 0;
    if (toMsecs(a, &ma) && toMsecs(b, &mb))
        return (ma > mb) - (ma < mb);
    return (a > b) - (a < b);
}

KoString dateTimeToChsStr(double value)
{
    const QDateTime dateTime = doubleToDateTime(value);
    const QTime time = dateTime.time();
    if (time.msecsSinceStartOfDay() == 0)
        return dateTime.toString(QStringLiteral("yyyy-MM-dd"));
    if (time.msec() == 0)
        return dateTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return dateTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

double chsStrToDateTime(const KoString& text)
{
    const KoString t = trim(text);

    QRegularExpressionMatch match = dateTimeExpression().match(t);
    if (match.hasMatch()) {
        const bool dashed = match.capturedLength(2) > 0;
        const QDate date(match.captured(1).toInt(), match.captured(dashed ? 3 : 5).toInt(),
                         match.captured(dashed ? 4 : 6).toInt());
        QTime time;
        if (!date.isValid() || !readTime(match, 7, &time))
            raiseInvalid(text);
        return fromDaysAndMsecs(epoch().daysTo(date), time.msecsSinceStartOfDay());
    }

    match = timeExpression().match(t);
    if (match.hasMatch()) {
        QTime time;
        if (!readTime(match, 1, &time))
            raiseInvalid(text);
        return fromDaysAndMsecs(0, time.msecsSinceStartOfDay());
    }

    raiseInvalid(text);
}
