/*
 * Defines the date and time functions as a constant table of rows that pair a name, description
 * and parameter hint with a body. The bodies are small functions and templates that settle null
 * operands, hand the calendar work to the KoDateTime functions and put the answer into the row's
 * result type. zanTyped wraps a body for its row, and the row builders add the hint and operand
 * types that a group of functions shares. Callers reach the table through zanRowOf; the family
 * bases at the end reuse the same hint texts.
 */
#include "ZANDateTimeFunctions.h"

#include "functions/ZANOverloadRows.h"

#include <zan/ZANException.h>
#include <zan/common/KoDateTime.h>
#include <zan/common/KoI18n.h>

#include <QDate>
#include <QDateTime>

#include <iterator>
#include <limits>
#include <optional>

namespace {

namespace dt = ZANDataTypes;

// Type codes for the taking() lists. The bodies with int64_t parameters have rows that declare
// those operands as Integer through taking(), so the declared type and the C++ type differ there.
constexpr unsigned char I = dt::Integer;
constexpr unsigned char D = dt::DateTime;

constexpr const char* valueProposal = "value: DateTime";
constexpr const char* betweenProposal = "now: DateTime, then: DateTime";
constexpr const char* wholeMonthProposal = "startDate: DateTime, endDate: DateTime, statDay: Integer";

using Date = ZANDateTime;
using OptionalDate = std::optional<ZANDateTime>;

// A count for the Integer result; one beyond 32 bits raises rather than wrap.
int32_t integerResult(int64_t value)
{
    // Both limits are themselves accepted. For MilliSecondsBetween, 24 days are 2,073,600,000 and
    // pass, while 25 days are 2,160,000,000, above 2,147,483,647, and raise.
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        zanError(getZANEnginei18nStr("The results overflow"));
    return static_cast<int32_t>(value);
}

// The bodies. A ZANArg parameter is the one the body tests for null itself (even with ANSI
// nulls off); every other operand is read as it stands, a null one as zero. Integer operands
// are read in 64 bits so that a wide value is refused instead of wrapping into a valid one.

// The clock: the only two readers, which the simplifier never folds.
Date today()
{
    // A whole day number, so the time part is zero. The cast is needed because list initialisation
    // refuses to narrow an int to a double.
    return {static_cast<double>(dateToInt(QDate::currentDate()))};
}

// Reads the clock separately from today(), so an expression that uses both around midnight can see
// two different days.
Date now()
{
    return {dateTimeToDouble(QDateTime::currentDateTime())};
}

// The number is taken as the day count itself: it passes through checkDateTime and becomes the
// days of the result.
OptionalDate dateTimeOf(ZANArg<double> x)
{
    // The spelled-out empty optional gives both branches a common type; std::nullopt beside a
    // plain Date would not compile. The other null-testing bodies follow the same pattern.
    return x.isNull ? OptionalDate() : Date{checkDateTime(x.value)};
}

OptionalDate dateOfDay(ZANArg<Date> d)
{
    return d.isNull ? OptionalDate() : Date{dateOf(d.value.days)};
}

// One body for all the field extractors, with the calendar function as a template argument. DayOf
// and DayOfTheMonth both instantiate it with dayOf, so they give the same answer.
template <int (*Field)(double)>
std::optional<int32_t> field(ZANArg<Date> d)
{
    return d.isNull ? std::optional<int32_t>() : Field(d.value.days);
}

// A year of 4294969320 reaches encodeDate whole; cut to 32 bits it would pass as 2024. A null part
// arrives as 0, and it is encodeDate that deals with it.
Date encode(int64_t year, int64_t month, int64_t day)
{
    return {encodeDate(year, month, day)};
}

// Returns a plain Date, so the result is never null: IncDay of a null date by 3 shifts day value 0
// by 3 days, and a null count shifts by 0.
template <KoDateTimeUnit Unit>
Date shift(Date d, int64_t count)
{
    return {incDateTime(d.days, count, Unit)};
}

OptionalDate fromText(ZANArg<KoString> s)
{
    return s.isNull ? OptionalDate() : Date{chsStrToDateTime(s.value)};
}

// A null date gives a null text here, whereas formatted() tests only its format. The value goes
// through checkDateTime before it is turned into text.
std::optional<KoString> toText(ZANArg<Date> d)
{
    return d.isNull ? std::optional<KoString>() : dateTimeToChsStr(checkDateTime(d.value.days));
}

// A null date with a usable format is formatted as day value 0. The operands change places on the
// way: the function takes the format first, dateTimeToStr the date.
std::optional<KoString> formatted(ZANArg<KoString> format, Date d)
{
    return format.isNull ? std::optional<KoString>() : dateTimeToStr(checkDateTime(d.days), format.value);
}

std::optional<int32_t> yearDays(ZANArg<int64_t> year)
{
    return year.isNull ? std::optional<int32_t>() : daysInAYear(year.value);
}

// Only a null year makes the result null. A null month is passed on as month 0, as it is in
// monthDay.
std::optional<int32_t> monthDays(ZANArg<int64_t> year, int64_t month)
{
    return year.isNull ? std::optional<int32_t>() : daysInAMonth(year.value, month);
}

// Shared by StartOfAMonth and EndOfAMonth, which differ only in the function given as Day.
template <double (*Day)(int64_t, int64_t)>
OptionalDate monthDay(ZANArg<int64_t> year, int64_t month)
{
    return year.isNull ? OptionalDate() : Date{Day(year.value, month)};
}

// The operands go to dateTimeSpan in call order, with no swap and no absolute value here. The span
// is computed in 64 bits and narrowed only by integerResult, so a large one raises.
template <KoDateTimeUnit Unit, KoSpanRounding Rounding>
int32_t between(Date from, Date to)
{
    return integerResult(dateTimeSpan(from.days, to.days, Unit, Rounding));
}

// Measure selects one of the three statistical month calculations; they share this signature and
// the overflow check. A null statDay is passed as 0.
template <int64_t (*Measure)(double, double, int64_t)>
int32_t wholeMonths(Date start, Date end, int64_t statDay)
{
    return integerResult(Measure(start.days, end.days, statDay));
}

// The rows.

constexpr ZANRow dateRow(const char* name, const char* description, ZANBody body,
                         const char* proposal = valueProposal)
{
    // Returns the row by value, so a caller can chain further settings such as taking() in the
    // table.
    return ZANRow(name, body).describedAs(description).proposingLiteral(proposal);
}

// The proposal comes before the body here, but after it in dateRow. Description and proposal have
// the same type, so swapping them still compiles.
constexpr ZANRow shiftRow(const char* name, const char* description, const char* proposal, ZANBody body)
{
    return dateRow(name, description, body, proposal).taking(D, I);
}

// Needs no taking(), since both parameters of between are already DateTime.
constexpr ZANRow betweenRow(const char* name, const char* description, ZANBody body)
{
    return dateRow(name, description, body, betweenProposal);
}

constexpr ZANRow wholeMonthRow(const char* name, const char* description, ZANBody body)
{
    return dateRow(name, description, body, wholeMonthProposal).taking(D, D, I);
}

// Hint text only; the rows that use it declare their operands with taking(I, I).
constexpr const char* yearMonthProposal = "year: Word, month: Word";

using Unit = KoDateTimeUnit;
// Used for the units of fixed length, milliseconds to weeks, while months and years use floored.
// The two differ only below zero: -1.5 becomes -1 truncated and -2 floored.
constexpr KoSpanRounding truncated = KoSpanRounding::TowardZero;
constexpr KoSpanRounding floored = KoSpanRounding::Floor;

// One row per ZANDateTimeOverload, each beside its enumerator.
using O = ZANDateTimeOverload;
// The rows stand in enumerator order. A new overload needs its enumerator before count in the
// header and its row at the matching place here.
constexpr ZANOverloadRow<O> rows[] = {
    {O::today, dateRow("Today", "Get the current date", zanTyped<&today>(), "")},
    {O::now, dateRow("Now", "Get the current date and time", zanTyped<&now>(), "")},
    {O::dateTimeOf,
     dateRow("DateTimeOf", "Floating-point number is converted to the date and time", zanTyped<&dateTimeOf>())},
    {O::dateOf, dateRow("DateOf", "Get date time function", zanTyped<&dateOfDay>())},

    // The field extractors: name, description, field.
    {O::yearOf, dateRow("YearOf", "Obtain the year`s index of the date time", zanTyped<&field<&yearOf>>())},
    {O::monthOf, dateRow("MonthOf", "Obtain the month`s index of the date time", zanTyped<&field<&monthOf>>())},
    {O::dayOf, dateRow("DayOf", "Obtain the day`s index of the date time", zanTyped<&field<&dayOf>>())},
    {O::dayOfTheYear,
     dateRow("DayOfTheYear", "Obtain the day`s index in the year which date time belongs to",
              zanTyped<&field<&dayOfTheYear>>())},
    {O::dayOfTheMonth,
     dateRow("DayOfTheMonth", "Obtain the day`s index in the month which date time belongs to",
              zanTyped<&field<&dayOf>>())},
    {O::dayOfTheWeek,
     dateRow("DayOfTheWeek",
              "Obtain the day`s index in the week which date time belongs to(while monday as the first day of a week)",
              zanTyped<&field<&dayOfTheWeek>>())},
    {O::weekOf,
     dateRow("WeekOf", "Obtain the week`s index in the year which date time belongs to", zanTyped<&field<&weekOf>>())},
    {O::dayOfWeek,
     dateRow("DayOfWeek",
              "Obtain the day`s index in the week which date time belongs to(while sunday as the first day of a week)",
              zanTyped<&field<&dayOfWeek>>())},

    {O::encodeDate,
     dateRow("EncodeDate", "According to the parameters year, month, day to get a date time", zanTyped<&encode>(),
             "year: Word, month: Word, day: Word")
         .taking(I, I, I)},

    // The shifts: name, description, proposal, unit.
    {O::incYear,
     shiftRow("IncYear", "Increase the year of a date", "datetime: DateTime, numberOfYears: Integer",
              zanTyped<&shift<Unit::Year>>())},
    {O::incMonth,
     shiftRow("IncMonth", "Increase the month of a date", "datetime: DateTime, numberOfMonths: Integer",
              zanTyped<&shift<Unit::Month>>())},
    {O::incDay,
     shiftRow("IncDay", "Increase the day of a date", "datetime: DateTime, numberOfDays: Integer",
              zanTyped<&shift<Unit::Day>>())},
    {O::incHour,
     shiftRow("IncHour", "Increase the hour of a date", "datetime: DateTime, numberOfHour: Integer",
              zanTyped<&shift<Unit::Hour>>())},
    {O::incMinute,
     shiftRow("IncMinute", "Increase the minute of a date", "datetime: DateTime, numberOfMinutes: Integer",
              zanTyped<&shift<Unit::Minute>>())},
    {O::incSecond,
     shiftRow("IncSecond", "Increase the second of a date", "datetime: DateTime, numberOfSecond: Integer",
              zanTyped<&shift<Unit::Second>>())},

    {O::strToDateTime, dateRow("StrToDateTime", "Translate string to date", zanTyped<&fromText>(), "s: string")},
    {O::dateTimeToStr, dateRow("DateTimeToStr", "Translate date to string", zanTyped<&toText>())},
    {O::daysInAYear,
     dateRow("DaysInAYear", "Obtain the number of days a year", zanTyped<&yearDays>(), "year: Word").taking(I)},
    {O::daysInAMonth,
     dateRow("DaysInAMonth", "Obtain the number of the days`s of a certain period", zanTyped<&monthDays>(),
             yearMonthProposal)
         .taking(I, I)},
    {O::startOfAMonth,
     dateRow("StartOfAMonth", "Obtain the first day`s date of a certain period", zanTyped<&monthDay<&startOfAMonth>>(),
             yearMonthProposal)
         .taking(I, I)},
    {O::endOfAMonth,
     dateRow("EndOfAMonth", "Obtain the last day`s date of a certain period", zanTyped<&monthDay<&endOfAMonth>>(),
             yearMonthProposal)
         .taking(I, I)},
    {O::formatDateTime,
     dateRow("FormatDateTime", "Date and time formatting output", zanTyped<&formatted>(),
             "format: string, datetime: DateTime")},

    // The differences: name, description, unit, rounding.
    {O::milliSecondsBetween,
     betweenRow("MilliSecondsBetween", "Get the number of milliseconds between two dates",
                zanTyped<&between<Unit::MilliSecond, truncated>>())},
    {O::secondsBetween,
     betweenRow("SecondsBetween", "Get the number of seconds between two dates",
                zanTyped<&between<Unit::Second, truncated>>())},
    {O::minutesBetween,
     betweenRow("MinutesBetween", "Get the number of minutes between two dates",
                zanTyped<&between<Unit::Minute, truncated>>())},
    {O::hoursBetween,
     betweenRow("HoursBetween", "Get the number of hours between two dates",
                zanTyped<&between<Unit::Hour, truncated>>())},
    {O::weeksBetween,
     betweenRow("WeeksBetween", "Get weeks count between two dates", zanTyped<&between<Unit::Week, truncated>>())},
    {O::daysBetween,
     betweenRow("DaysBetween", "Get days count between two dates", zanTyped<&between<Unit::Day, truncated>>())},
    {O::monthsBetween,
     betweenRow("MonthsBetween", "Get months count between two dates", zanTyped<&between<Unit::Month, floored>>())},
    {O::yearsBetween,
     betweenRow("YearsBetween", "Get years count between two dates", zanTyped<&between<Unit::Year, floored>>())},

    // The whole statistical months, on one calculation.
    {O::daysBeforeWholeMonth,
     wholeMonthRow("DaysBeforeWholeMonth", "Less than a few days ago period statistics",
                   zanTyped<&wholeMonths<&daysBeforeWholeMonth>>())},
    {O::daysAfterWholeMonth,
     wholeMonthRow("DaysAfterWholeMonth", "A few days after less than month statistics section",
                   zanTyped<&wholeMonths<&daysAfterWholeMonth>>())},
    {O::wholeMonthBetween,
     wholeMonthRow("WholeMonthBetween", "Number of statistical term", zanTyped<&wholeMonths<&wholeMonthBetween>>())},
};
ZAN_CHECK_OVERLOAD_ROWS(rows);

} // namespace

// The table has static storage, so its rows outlive any caller. Do not pass count, which has no
// row.
const ZANRow& zanRowOf(ZANDateTimeOverload which)
{
    return zanRowIn(rows, which);
}

// The increment, between and whole-month bases inherit this answer unchanged.
KoString CZANDateTimeCustomFunc::catalog()
{
    return getZANEnginei18nStr("Date Time Functions");
}

// Also the answer of the increment base, which does not override it; the increment rows carry
// their own hints. The text is not translated, unlike the catalog name.
KoString CZANDateTimeCustomFunc::paramProposal()
{
    return KoString::fromLatin1(valueProposal);
}

// Shares its constant with betweenRow, so the base and its rows show the same hint;
// wholeMonthProposal is shared in the same way below.
KoString CZANDateBetweenCustomFunc::paramProposal()
{
    return KoString::fromLatin1(betweenProposal);
}

KoString CZANWholeMonthCustomFunc::paramProposal()
{
    return KoString::fromLatin1(wholeMonthProposal);
}
