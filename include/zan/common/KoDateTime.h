// Date-time numbers: days since 30 December 1899 00:00 (day 0), the fraction the time of day.
// For negative numbers the fraction still adds a time of day after midnight of the day named
// by the integer part (-1.25 is 29 December 1899 06:00). Wall-clock local time, no zone shift.
#pragma once

#include "../ZANGlobal.h"

#include <QDate>
#include <QDateTime>

ZAN_API double dateTimeToDouble(const QDateTime& value);
// Rounds to the nearest millisecond.
ZAN_API QDateTime doubleToDateTime(double value);
ZAN_API int32_t dateToInt(const QDate& value);
ZAN_API double encodeDateTime(int year, int month, int day, int hour = 0, int minute = 0,
                              int second = 0, int msec = 0);

ZAN_API int yearOf(double value);
ZAN_API int monthOf(double value);
ZAN_API int dayOf(double value);
ZAN_API int hourOf(double value);
ZAN_API int minuteOf(double value);
ZAN_API int secondOf(double value);

// Qt's QDateTime::toString pattern language.
ZAN_API KoString dateTimeToStr(double value, const KoString& pattern);

// Equality to the millisecond.
ZAN_API bool sameDateTime(double a, double b);
// -1, 0 or 1, equal to the millisecond.
ZAN_API int compareDateTime(double a, double b);

// yyyy-MM-dd when the time of day is zero, else yyyy-MM-dd hh:mm:ss, with .zzz added when the
// milliseconds are not zero.
ZAN_API KoString dateTimeToChsStr(double value);
// Reads what dateTimeToChsStr writes, yyyy/M/d, yyyy-M-d and yyyy年M月d日 each with an optional
// time h:m[:s[.zzz]] or h时m分[s秒] after a blank, and a time alone (day 0). Other text raises
// "Invalid date time text[%s]".
ZAN_API double chsStrToDateTime(const KoString& text);
