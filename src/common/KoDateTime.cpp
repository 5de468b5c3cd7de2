#include <zan/common/KoDateTime.h>
#include <zan/common/KoI18n.h>
#include <zan/common/KoText.h>
#include <zan/ZANException.h>

#include <QRegularExpression>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <vector>

// Date-time values are wall-clock: the date and time fields are what counts. QDateTime values
// made here use Qt::UTC only as a zone-free container, so that no daylight-saving gap or
// overlap of the local zone can shift or invalidate a wall-clock time.

namespace {

constexpr qint64 kMsecsPerDay = 86400000;
// Beyond this many days (about 27 million years) a value is not a representable date time.
constexpr double kMaxDays = 1e10;

const char* const kInvalidDateTime = "Invalid date time text[%s]";
const char* const kInvalidDate = "Invalid date[%s]";
const char* const kInvalidTime = "Invalid time[%s]";
const char* const kOutOfRange = "Date time out of range (0001-01-01 to 9999-12-31)";
const char* const kStatDayOutOfRange = "Date overflow (to between 1 and 31)";
const char* const kEndBeforeStart = "Error in start and end date";

constexpr int kMinYear = 1;
constexpr int kMaxYear = 9999;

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

[[noreturn]] void raiseKey(const char* key, const KoString& text = KoString())
{
    throw KOLException(format(getKOLi18nStr(key), text, QString()), -1);
}

[[noreturn]] void raiseInvalid(const KoString& text)
{
    raiseKey(kInvalidDateTime, text);
}

[[noreturn]] void raiseOutOfRange()
{
    raiseKey(kOutOfRange);
}

// Milliseconds of the first and the last moment of the calendar range.
qint64 firstMsecs()
{
    static const qint64 value = epoch().daysTo(QDate(kMinYear, 1, 1)) * kMsecsPerDay;
    return value;
}

qint64 lastMsecs()
{
    static const qint64 value = (epoch().daysTo(QDate(kMaxYear, 12, 31)) + 1) * kMsecsPerDay - 1;
    return value;
}

bool inRange(qint64 msecs)
{
    return msecs >= firstMsecs() && msecs <= lastMsecs();
}

// Wall-clock milliseconds of a value in the range; raises the range error otherwise.
qint64 rangeMsecs(double value)
{
    qint64 msecs = 0;
    if (!toMsecs(value, &msecs) || !inRange(msecs))
        raiseOutOfRange();
    return msecs;
}

// A moment split into its calendar date and its milliseconds since midnight.
struct Moment {
    QDate date;
    int msecsOfDay;
};

Moment momentOf(qint64 msecs)
{
    const qint64 days = floorDiv(msecs, kMsecsPerDay);
    return {epoch().addDays(days), static_cast<int>(msecs - days * kMsecsPerDay)};
}

qint64 msecsOf(const QDate& date, int msecsOfDay = 0)
{
    return epoch().daysTo(date) * kMsecsPerDay + msecsOfDay;
}

double fromMsecs(qint64 msecs)
{
    const Moment m = momentOf(msecs);
    return fromDaysAndMsecs(epoch().daysTo(m.date), m.msecsOfDay);
}

QDate rangeDate(double value)
{
    return momentOf(rangeMsecs(value)).date;
}

// Day day of the month that lies months after the month of year and month (months may be
// negative), cut to that month's last day. Like QDate, the calendar has no year 0: 1 BC (-1)
// precedes AD 1. No range check; the counts used here stay far inside int.
QDate dayInMonth(int year, int month, qint64 months, int day)
{
    const qint64 astronomical = year < 0 ? year + 1 : year;
    const qint64 total = astronomical * 12 + (month - 1) + months;
    qint64 y = floorDiv(total, 12);
    const int m = static_cast<int>(total - y * 12) + 1;
    if (y <= 0)
        --y;
    const QDate first(static_cast<int>(y), m, 1);
    return QDate(static_cast<int>(y), m, std::min(day, first.daysInMonth()));
}

// The date of the fields, the first count of year, month and day (the others 1): "Invalid
// date[...]" naming those fields when they name no date, the range error when it lies outside
// the range.
QDate calendarDate(int count, int64_t year, int64_t month = 1, int64_t day = 1)
{
    const auto invalid = [&] {
        QString text = QStringLiteral("%1").arg(qlonglong(year), 4, 10, QLatin1Char('0'));
        if (count > 1)
            text += QStringLiteral("-%1").arg(qlonglong(month), 2, 10, QLatin1Char('0'));
        if (count > 2)
            text += QStringLiteral("-%1").arg(qlonglong(day), 2, 10, QLatin1Char('0'));
        raiseKey(kInvalidDate, text);
    };
    if (year == 0 || month < 1 || month > 12 || day < 1 || day > 31)
        invalid();
    if (year < kMinYear || year > kMaxYear)
        raiseOutOfRange();
    const QDate date(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day));
    if (!date.isValid())
        invalid();
    return date;
}

// Writes the apostrophe-quoted text that starts at *at ('' inside for one apostrophe; a
// lone '' is one apostrophe; an unclosed quote runs to the end) and moves *at past it.
void quotedText(const QString& pattern, int* at, QString* out)
{
    const int size = pattern.size();
    int i = *at;
    if (i + 1 < size && pattern.at(i + 1) == QLatin1Char('\'')) {
        *at = i + 2;
        if (out)
            *out += QLatin1Char('\'');
        return;
    }
    for (++i; i < size; ++i) {
        if (pattern.at(i) == QLatin1Char('\'')) {
            if (i + 1 < size && pattern.at(i + 1) == QLatin1Char('\'')) {
                ++i;
            } else {
                ++i;
                break;
            }
        }
        if (out)
            *out += pattern.at(i);
    }
    *at = i;
}

// Writes a date time with Qt's QDateTime::toString pattern language in one pass over the
// pattern. Each field (a run of one pattern letter, as long as one field of it takes) is
// written by Qt itself from that field alone, and the text of each kind of field is made once:
// Qt scans the rest of a run at every field and the whole pattern at every hour, which made a
// long pattern quadratic. The zone letter t writes nothing (a value carries no zone).
class PatternWriter {
public:
    PatternWriter(const QDateTime& moment, const QString& pattern) : m_moment(moment), m_pattern(pattern)
    {
        // An am/pm mark anywhere outside quotes puts h and hh on the 12-hour clock, as in Qt;
        // they are then written from the 12-hour reading with the mark left out.
        const int size = pattern.size();
        for (int i = 0; i < size;) {
            const QChar c = pattern.at(i);
            if (c == QLatin1Char('\'')) {
                quotedText(pattern, &i, nullptr);
                continue;
            }
            if (c == QLatin1Char('a') || c == QLatin1Char('A')) {
                const QTime time = moment.time();
                const int hour = time.hour() > 12 ? time.hour() - 12 : time.hour() == 0 ? 12 : time.hour();
                m_hourMoment = QDateTime(moment.date(), QTime(hour, time.minute(), time.second(), time.msec()), Qt::UTC);
                break;
            }
            ++i;
        }
    }

    QString write()
    {
        QString out;
        out.reserve(m_pattern.size());
        const int size = m_pattern.size();
        for (int i = 0; i < size;) {
            const QChar c = m_pattern.at(i);
            if (c == QLatin1Char('\'')) {
                quotedText(m_pattern, &i, &out);
                continue;
            }
            int run = 1;
            while (i + run < size && m_pattern.at(i + run) == c)
                ++run;
            const char16_t letter = c.unicode();
            switch (letter) {
            case u'a':
            case u'A': {
                // One mark at a time: a with a p after it (A with P) is one mark.
                const bool pair = i + 1 < size && m_pattern.at(i + 1).unicode() == (letter == u'a' ? u'p' : u'P');
                out += field(letter, pair ? 2 : 1);
                i += pair ? 2 : 1;
                continue;
            }
            case u't':
                break;
            case u'y':
            case u'M':
            case u'd':
            case u'h':
            case u'H':
            case u'm':
            case u's':
            case u'z':
                for (int left = run; left > 0;) {
                    const int take = fieldLength(letter, left);
                    out += field(letter, take);
                    left -= take;
                }
                break;
            default:
                out.append(m_pattern.constData() + i, run);
                break;
            }
            i += run;
        }
        return out;
    }

private:
    // How many letters of a run of left the next field takes.
    static int fieldLength(char16_t letter, int left)
    {
        switch (letter) {
        case u'y':
            return left >= 4 ? 4 : left >= 2 ? 2 : 1;
        case u'M':
        case u'd':
            return std::min(left, 4);
        case u'z':
            return left >= 3 ? 3 : 1;
        default:
            return std::min(left, 2);
        }
    }

    // The text of count letters (a and A with count 2: ap, AP), made once.
    const QString& field(char16_t letter, int count)
    {
        for (const Field& known : m_fields) {
            if (known.letter == letter && known.count == count)
                return known.text;
        }
        QString letters(count, QChar(letter));
        if (count == 2 && (letter == u'a' || letter == u'A'))
            letters = letter == u'a' ? QStringLiteral("ap") : QStringLiteral("AP");
        const bool twelveHour = letter == u'h' && m_hourMoment.isValid();
        m_fields.push_back({letter, count, (twelveHour ? m_hourMoment : m_moment).toString(letters)});
        return m_fields.back().text;
    }

    struct Field {
        char16_t letter;
        int count;
        QString text;
    };
    const QDateTime& m_moment;
    const QString& m_pattern;
    QDateTime m_hourMoment; // valid when hours are on the 12-hour clock
    std::vector<Field> m_fields;
};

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

// Date yyyy-M-d, yyyy/M/d or yyyy年M月d日, then optionally blanks or a T and a time.
// Captures: 1 year, 2 separator, 3 month, 4 day (dash or slash form); 5 month, 6 day; 7.. time.
const QRegularExpression& dateTimeExpression()
{
    static const QRegularExpression expression(
        QStringLiteral("^([0-9]{4})(?:([-/])([0-9]{1,2})\\2([0-9]{1,2})|年([0-9]{1,2})月([0-9]{1,2})日)"
                       "(?:(?:[ \\t]+|T)%1)?$")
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

bool isDateTimeInRange(double value)
{
    qint64 msecs = 0;
    return toMsecs(value, &msecs) && inRange(msecs);
}

double checkDateTime(double value)
{
    rangeMsecs(value);
    return value;
}

double encodeDateTime(int64_t year, int64_t month, int64_t day, int hour, int minute, int second, int msec)
{
    const QDate date = calendarDate(3, year, month, day);
    const QTime time(hour, minute, second, msec);
    if (!time.isValid()) {
        raiseKey(kInvalidTime, QStringLiteral("%1:%2:%3.%4")
                                .arg(hour, 2, 10, QLatin1Char('0'))
                                .arg(minute, 2, 10, QLatin1Char('0'))
                                .arg(second, 2, 10, QLatin1Char('0'))
                                .arg(msec, 3, 10, QLatin1Char('0')));
    }
    return fromDaysAndMsecs(epoch().daysTo(date), time.msecsSinceStartOfDay());
}

double encodeDate(int64_t year, int64_t month, int64_t day)
{
    return encodeDateTime(year, month, day);
}

double startOfAMonth(int64_t year, int64_t month)
{
    return fromMsecs(msecsOf(calendarDate(2, year, month)));
}

double endOfAMonth(int64_t year, int64_t month)
{
    const QDate first = calendarDate(2, year, month);
    return fromMsecs(msecsOf(first.addDays(first.daysInMonth() - 1), ((23 * 60 + 59) * 60 + 59) * 1000));
}

int daysInAYear(int64_t year)
{
    return calendarDate(1, year).daysInYear();
}

int daysInAMonth(int64_t year, int64_t month)
{
    return calendarDate(2, year, month).daysInMonth();
}

int yearOf(double value)
{
    return rangeDate(value).year();
}

int monthOf(double value)
{
    return rangeDate(value).month();
}

int dayOf(double value)
{
    return rangeDate(value).day();
}

int hourOf(double value)
{
    return momentOf(rangeMsecs(value)).msecsOfDay / 3600000;
}

int minuteOf(double value)
{
    return momentOf(rangeMsecs(value)).msecsOfDay / 60000 % 60;
}

int secondOf(double value)
{
    return momentOf(rangeMsecs(value)).msecsOfDay / 1000 % 60;
}

int dayOfTheYear(double value)
{
    return rangeDate(value).dayOfYear();
}

int dayOfTheWeek(double value)
{
    return rangeDate(value).dayOfWeek();
}

int dayOfWeek(double value)
{
    return rangeDate(value).dayOfWeek() % 7 + 1;
}

int weekOf(double value)
{
    return rangeDate(value).weekNumber();
}

double dateOf(double value)
{
    return fromMsecs(msecsOf(rangeDate(value)));
}

namespace {

// Milliseconds of each unit up to weeks.
qint64 unitMsecs(KoDateTimeUnit unit)
{
    switch (unit) {
    case KoDateTimeUnit::MilliSecond: return 1;
    case KoDateTimeUnit::Second: return 1000;
    case KoDateTimeUnit::Minute: return 60 * 1000;
    case KoDateTimeUnit::Hour: return 3600 * 1000;
    case KoDateTimeUnit::Day: return kMsecsPerDay;
    case KoDateTimeUnit::Week: return 7 * kMsecsPerDay;
    case KoDateTimeUnit::Month:
    case KoDateTimeUnit::Year: break;
    }
    return 0;
}

} // namespace

double incDateTime(double value, int64_t count, KoDateTimeUnit unit)
{
    const qint64 msecs = rangeMsecs(value);
    // No shift of more than the whole range in either direction stays inside it; the bounds
    // keep every product below within 64 bits.
    const qint64 rangeMonths = static_cast<qint64>(kMaxYear - kMinYear + 1) * 12;
    if (unit == KoDateTimeUnit::Month || unit == KoDateTimeUnit::Year) {
        const qint64 perUnit = unit == KoDateTimeUnit::Year ? 12 : 1;
        if (count > rangeMonths / perUnit || count < -rangeMonths / perUnit)
            raiseOutOfRange();
        const Moment m = momentOf(msecs);
        const qint64 months = count * perUnit;
        const qint64 year = floorDiv(static_cast<qint64>(m.date.year()) * 12 + m.date.month() - 1 + months, 12);
        if (year < kMinYear || year > kMaxYear)
            raiseOutOfRange();
        return fromMsecs(msecsOf(dayInMonth(m.date.year(), m.date.month(), months, m.date.day()), m.msecsOfDay));
    }
    const qint64 perUnit = unitMsecs(unit);
    const qint64 span = lastMsecs() - firstMsecs();
    if (count > span / perUnit || count < -span / perUnit)
        raiseOutOfRange();
    const qint64 result = msecs + count * perUnit;
    if (!inRange(result))
        raiseOutOfRange();
    return fromMsecs(result);
}

int64_t dateTimeSpan(double from, double to, KoDateTimeUnit unit, KoSpanRounding rounding)
{
    const qint64 a = rangeMsecs(from);
    const qint64 b = rangeMsecs(to);
    // The span counted in a base (elapsed milliseconds or calendar days), then scaled by
    // numerator / denominator.
    qint64 count = floorDiv(b, kMsecsPerDay) - floorDiv(a, kMsecsPerDay);
    qint64 numerator = 1;
    qint64 denominator = 1;
    switch (unit) {
    case KoDateTimeUnit::MilliSecond:
    case KoDateTimeUnit::Second:
    case KoDateTimeUnit::Minute:
    case KoDateTimeUnit::Hour:
        count = b - a;
        denominator = unitMsecs(unit);
        break;
    case KoDateTimeUnit::Day: break;
    case KoDateTimeUnit::Week: denominator = 7; break;
    case KoDateTimeUnit::Month: numerator = 16; denominator = 487; break;
    case KoDateTimeUnit::Year: numerator = 4; denominator = 1461; break;
    }
    const qint64 scaled = count * numerator;
    return rounding == KoSpanRounding::Floor ? floorDiv(scaled, denominator) : scaled / denominator;
}

namespace {

// Inputs of the whole-month functions, checked in their order.
struct StatSpan {
    qint64 start;
    qint64 end;
    int statDay;
    Moment startMoment;
    Moment endMoment;
};

StatSpan statSpan(double start, double end, int64_t statDay)
{
    if (statDay < 1 || statDay > 31)
        zanError(getZANEnginei18nStr(kStatDayOutOfRange));
    const qint64 a = rangeMsecs(start);
    const qint64 b = rangeMsecs(end);
    if (b < a)
        zanError(getZANEnginei18nStr(kEndBeforeStart));
    return {a, b, static_cast<int>(statDay), momentOf(a), momentOf(b)};
}

// First day of the statistical month that begins in the month lying months after the month of
// date: day s of it, or the 1st of the next month when it has fewer than s days.
QDate statBoundary(const QDate& date, qint64 months, int s)
{
    const QDate day = dayInMonth(date.year(), date.month(), months, s);
    return day.day() < s ? day.addDays(1) : day;
}

// Whether no whole statistical month fits: end lies before one month after start less one day,
// and the stat day falls outside the part of the calendar the span covers.
bool noWholeMonth(const StatSpan& span)
{
    const Moment& a = span.startMoment;
    const QDate monthOn = dayInMonth(a.date.year(), a.date.month(), 1, a.date.day());
    const bool shortSpan = msecsOf(monthOn, a.msecsOfDay) - kMsecsPerDay > span.end;
    const int startDay = a.date.day();
    const int endDay = span.endMoment.date.day();
    const bool statDayInside = span.statDay > startDay || (startDay > endDay && span.statDay < endDay);
    return shortSpan && !statDayInside;
}

qint64 daysBefore(const StatSpan& span)
{
    if (noWholeMonth(span))
        return 0;
    const QDate& startDate = span.startMoment.date;
    QDate first = statBoundary(startDate, 0, span.statDay);
    if (msecsOf(first) < span.start)
        first = statBoundary(startDate, 1, span.statDay);
    return startDate.daysTo(first);
}

qint64 daysAfter(const StatSpan& span)
{
    const QDate& endDate = span.endMoment.date;
    if (noWholeMonth(span))
        return span.startMoment.date.daysTo(endDate) + 1;
    if (span.statDay == 1)
        return endDate.day() == endDate.daysInMonth() ? 0 : endDate.day();
    // The last day of the statistical month that ends in end's month, or in the month before.
    QDate last = statBoundary(endDate, 0, span.statDay).addDays(-1);
    if (span.end < msecsOf(last))
        last = statBoundary(endDate, -1, span.statDay).addDays(-1);
    return last.daysTo(endDate);
}

} // namespace

int64_t daysBeforeWholeMonth(double start, double end, int64_t statDay)
{
    return daysBefore(statSpan(start, end, statDay));
}

int64_t daysAfterWholeMonth(double start, double end, int64_t statDay)
{
    return daysAfter(statSpan(start, end, statDay));
}

int64_t wholeMonthBetween(double start, double end, int64_t statDay)
{
    const StatSpan span = statSpan(start, end, statDay);
    const qint64 a = span.start + daysBefore(span) * kMsecsPerDay;
    const qint64 b = span.end - daysAfter(span) * kMsecsPerDay;
    if (b < a)
        return 0;
    const QDate first = momentOf(a).date;
    const QDate last = momentOf(b).date;
    const qint64 months = static_cast<qint64>(last.year() - first.year()) * 12 + (last.month() - first.month());
    return months + (first.day() == 1 && a < b ? 1 : 0);
}

KoString dateTimeToStr(double value, const KoString& pattern)
{
    const QDateTime moment = doubleToDateTime(value);
    if (!moment.isValid())
        return KoString();
    return PatternWriter(moment, pattern).write();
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
