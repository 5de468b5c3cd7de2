// Date-time numbers: days since 30 December 1899 00:00 (day 0), the fraction the time of day.
// For negative numbers the fraction still adds a time of day after midnight of the day named
// by the integer part (-1.25 is 29 December 1899 06:00). Wall-clock local time, no zone shift:
// nothing here reads the machine's time zone, so every answer is the same under any TZ.
#pragma once

#include "../ZANGlobal.h"

#include <QDate>
#include <QDateTime>

ZAN_API double dateTimeToDouble(const QDateTime& value);
// Rounds to the nearest millisecond. The result is a Qt::UTC value used as a zone-free
// container of the wall-clock fields; invalid for non-finite values and beyond 1e10 days.
ZAN_API QDateTime doubleToDateTime(double value);
ZAN_API int32_t dateToInt(const QDate& value);

// The calendar range: 0001-01-01 00:00:00.000 to 9999-12-31 23:59:59.999 (day numbers -693593
// to 2958465.99999...), the dates whose text forms write and read back. The calendar functions
// from encodeDateTime to wholeMonthBetween raise "Date time out of range (0001-01-01 to
// 9999-12-31)" for a date-time operand outside it (NaN and infinities included) and for a
// result that would leave it. The conversions and comparisons take any number.
ZAN_API bool isDateTimeInRange(double value);
// Answers value, or raises the range error.
ZAN_API double checkDateTime(double value);

// Calendar input that names no date raises "Invalid date[%s]" with the fields as given
// ("Invalid date[2021-02-30]", "Invalid date[2021-13]"); an invalid time of day raises
// "Invalid time[%s]". A real date outside the range raises the range error.
ZAN_API double encodeDateTime(int64_t year, int64_t month, int64_t day, int hour = 0, int minute = 0,
                              int second = 0, int msec = 0);
ZAN_API double encodeDate(int64_t year, int64_t month, int64_t day);
// Day 1 of the month at midnight, and its last day at 23:59:59.000.
ZAN_API double startOfAMonth(int64_t year, int64_t month);
ZAN_API double endOfAMonth(int64_t year, int64_t month);
ZAN_API int daysInAYear(int64_t year);
ZAN_API int daysInAMonth(int64_t year, int64_t month);

// Fields of a date-time in the range.
ZAN_API int yearOf(double value);
ZAN_API int monthOf(double value);
ZAN_API int dayOf(double value);
ZAN_API int hourOf(double value);
ZAN_API int minuteOf(double value);
ZAN_API int secondOf(double value);
ZAN_API int dayOfTheYear(double value);
// Monday 1 ... Sunday 7.
ZAN_API int dayOfTheWeek(double value);
// Sunday 1, Monday 2 ... Saturday 7.
ZAN_API int dayOfWeek(double value);
// ISO 8601 week number, 1-53 (the last days of December can be week 1, the first of January
// week 52 or 53).
ZAN_API int weekOf(double value);
// Midnight of the value's day.
ZAN_API double dateOf(double value);

enum class KoDateTimeUnit { MilliSecond, Second, Minute, Hour, Day, Week, Month, Year };

// value moved by count units, in 64-bit arithmetic. Days and shorter units move the clock by
// their length; months and years move the calendar month, keeping the day of the month where
// it exists and otherwise taking the month's last day, and keeping the time of day. A result
// outside the range raises the range error.
ZAN_API double incDateTime(double value, int64_t count, KoDateTimeUnit unit);

enum class KoSpanRounding { TowardZero, Floor };

// The signed span from from to to in unit (negative when to is earlier). Milliseconds to hours
// count the elapsed time; days, weeks, months (30.4375 days) and years (365.25 days) count the
// calendar days between the two dates, times of day aside. The quotient is rounded as asked,
// exactly (the month and year lengths are the fractions 487/16 and 1461/4).
ZAN_API int64_t dateTimeSpan(double from, double to, KoDateTimeUnit unit, KoSpanRounding rounding);

// Statistical months of stat day s: each runs from day s of a month to the day before day s of
// the next; in a month shorter than s days it starts on the 1st of the next month. statDay
// outside 1-31 raises "Date overflow (to between 1 and 31)" first, then end before start raises
// "Error in start and end date".
// Days from start to the beginning of the first whole statistical month.
ZAN_API int64_t daysBeforeWholeMonth(double start, double end, int64_t statDay);
// Days after the end of the last whole statistical month up to end.
ZAN_API int64_t daysAfterWholeMonth(double start, double end, int64_t statDay);
// Number of whole statistical months between start and end.
ZAN_API int64_t wholeMonthBetween(double start, double end, int64_t statDay);

// Qt's QDateTime::toString pattern language. A value carries no time zone, so the zone letter
// t writes nothing.
ZAN_API KoString dateTimeToStr(double value, const KoString& pattern);

// Equality to the millisecond.
ZAN_API bool sameDateTime(double a, double b);
// -1, 0 or 1, equal to the millisecond.
ZAN_API int compareDateTime(double a, double b);

// yyyy-MM-dd when the time of day is zero, else yyyy-MM-dd hh:mm:ss, with .zzz added when the
// milliseconds are not zero.
ZAN_API KoString dateTimeToChsStr(double value);
// Reads what dateTimeToChsStr writes, yyyy/M/d, yyyy-M-d and yyyy年M月d日 each with an optional
// time h:m[:s[.zzz]] or h时m分[s秒] after blanks or a T (2019-01-02T10:00:00), and a time alone
// (day 0). Other text raises "Invalid date time text[%s]".
ZAN_API double chsStrToDateTime(const KoString& text);
