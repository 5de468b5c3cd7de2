// The date and time functions: the clock (Today, Now), conversions, field extractors,
// construction, shifts, text, calendar sizes, differences and whole statistical months. Each
// overload is one row of data; the calendar work is the runtime layer's (KoDateTime.h), on
// wall-clock values that never depend on the machine's time zone.
#pragma once

#include "functions/ZANRows.h"

// The overloads, in registration order (the four family bases are registered among them).
enum class ZANDateTimeOverload : int {
    today, now, dateTimeOf, dateOf,
    yearOf, monthOf, dayOf, dayOfTheYear, dayOfTheMonth, dayOfTheWeek, weekOf, dayOfWeek,
    encodeDate,
    incYear, incMonth, incDay, incHour, incMinute, incSecond,
    strToDateTime, dateTimeToStr,
    daysInAYear, daysInAMonth, startOfAMonth, endOfAMonth,
    formatDateTime,
    milliSecondsBetween, secondsBetween, minutesBetween, hoursBetween,
    weeksBetween, daysBetween, monthsBetween, yearsBetween,
    daysBeforeWholeMonth, daysAfterWholeMonth, wholeMonthBetween,
    count
};

const ZANRow& zanRowOf(ZANDateTimeOverload which);

// Family bases. Each is registered under an empty name and never matches; the members answer
// the base's catalog, "Date Time Functions".
class CZANDateTimeCustomFunc : public CZANCustomFunction {
public:
    KoString catalog() override;
    // "value: DateTime".
    KoString paramProposal() override;
};

// IncYear ... IncSecond: DateTime, Integer.
class CZANIncDateCustomFunc : public CZANDateTimeCustomFunc {
};

// MilliSecondsBetween ... YearsBetween: DateTime, DateTime.
class CZANDateBetweenCustomFunc : public CZANDateTimeCustomFunc {
public:
    KoString paramProposal() override;
};

// DaysBeforeWholeMonth, DaysAfterWholeMonth, WholeMonthBetween: DateTime, DateTime, Integer.
class CZANWholeMonthCustomFunc : public CZANDateTimeCustomFunc {
public:
    KoString paramProposal() override;
};

// The rows under each base.
class CZANDateTimeRowFunc : public CZANRowT<CZANDateTimeCustomFunc> {
public:
    using CZANRowT::CZANRowT;
};

class CZANIncDateRowFunc : public CZANRowT<CZANIncDateCustomFunc> {
public:
    using CZANRowT::CZANRowT;
};

class CZANDateBetweenRowFunc : public CZANRowT<CZANDateBetweenCustomFunc> {
public:
    using CZANRowT::CZANRowT;
};

class CZANWholeMonthRowFunc : public CZANRowT<CZANWholeMonthCustomFunc> {
public:
    using CZANRowT::CZANRowT;
};

// The overloads by name.
using CZANTodayFunc = CZANOverloadT<CZANDateTimeRowFunc, ZANDateTimeOverload::today>;
using CZANNowFunc = CZANOverloadT<CZANDateTimeRowFunc, ZANDateTimeOverload::now>;
using CZANDateTimeOfFunc = CZANOverloadT<CZANDateTimeRowFunc, ZANDateTimeOverload::dateTimeOf>;
using CZANDateOfFunc = CZANOverloadT<CZANDateTimeRowFunc, ZANDateTimeOverload::dateOf>;
using CZANYearOfFunc = CZANOverloadT<CZANDateTimeRowFunc, ZANDateTimeOverload::yearOf>;
using CZANMonthOfFunc = CZANOverloadT<CZANDateTimeRowFunc, ZANDateTimeOverload::monthOf>;
using CZANDayOfFunc = CZANOverloadT<CZANDateTimeRowFunc, ZANDateTimeOverload::dayOf>;
using CZANDayOfTheYearFunc = CZANOverloadT<CZANDateTimeRowFunc, ZANDateTimeOverload::dayOfTheYear>;
using CZANDayOfTheMonthFunc = CZANOverloadT<CZANDateTimeRowFunc, ZANDateTimeOverload::dayOfTheMonth>;
using CZANDayOfTheWeekFunc = CZANOverloadT<CZANDateTimeRowFunc, ZANDateTimeOverload::dayOfTheWeek>;
using CZANWeekOfFunc = CZANOverloadT<CZANDateTimeRowFunc, ZANDateTimeOverload::weekOf>;
using CZANDayOfWeekFunc = CZANOverloadT<CZANDateTimeRowFunc, ZANDateTimeOverload::dayOfWeek>;
using CZANEncodeDateFunc = CZANOverloadT<CZANDateTimeRowFunc, ZANDateTimeOverload::encodeDate>;
using CZANIncYearFunc = CZANOverloadT<CZANIncDateRowFunc, ZANDateTimeOverload::incYear>;
using CZANIncMonthFunc = CZANOverloadT<CZANIncDateRowFunc, ZANDateTimeOverload::incMonth>;
using CZANIncDayFunc = CZANOverloadT<CZANIncDateRowFunc, ZANDateTimeOverload::incDay>;
using CZANIncHourFunc = CZANOverloadT<CZANIncDateRowFunc, ZANDateTimeOverload::incHour>;
using CZANIncMinuteFunc = CZANOverloadT<CZANIncDateRowFunc, ZANDateTimeOverload::incMinute>;
using CZANIncSecondFunc = CZANOverloadT<CZANIncDateRowFunc, ZANDateTimeOverload::incSecond>;
using CZANStrToDateTimeFunc = CZANOverloadT<CZANDateTimeRowFunc, ZANDateTimeOverload::strToDateTime>;
using CZANDateTimeToStrFunc = CZANOverloadT<CZANDateTimeRowFunc, ZANDateTimeOverload::dateTimeToStr>;
using CZANDaysInAYearFunc = CZANOverloadT<CZANDateTimeRowFunc, ZANDateTimeOverload::daysInAYear>;
using CZANDaysInAMonthFunc = CZANOverloadT<CZANDateTimeRowFunc, ZANDateTimeOverload::daysInAMonth>;
using CZANStartOfAMonthFunc = CZANOverloadT<CZANDateTimeRowFunc, ZANDateTimeOverload::startOfAMonth>;
using CZANEndOfAMonthFunc = CZANOverloadT<CZANDateTimeRowFunc, ZANDateTimeOverload::endOfAMonth>;
using CZANFormatDateTimeFunc = CZANOverloadT<CZANDateTimeRowFunc, ZANDateTimeOverload::formatDateTime>;
using CZANMilliSecondsBetweenFunc = CZANOverloadT<CZANDateBetweenRowFunc, ZANDateTimeOverload::milliSecondsBetween>;
using CZANSecondsBetweenFunc = CZANOverloadT<CZANDateBetweenRowFunc, ZANDateTimeOverload::secondsBetween>;
using CZANMinutesBetweenFunc = CZANOverloadT<CZANDateBetweenRowFunc, ZANDateTimeOverload::minutesBetween>;
using CZANHoursBetweenFunc = CZANOverloadT<CZANDateBetweenRowFunc, ZANDateTimeOverload::hoursBetween>;
using CZANWeeksBetweenFunc = CZANOverloadT<CZANDateBetweenRowFunc, ZANDateTimeOverload::weeksBetween>;
using CZANDaysBetweenFunc = CZANOverloadT<CZANDateBetweenRowFunc, ZANDateTimeOverload::daysBetween>;
using CZANMonthsBetweenFunc = CZANOverloadT<CZANDateBetweenRowFunc, ZANDateTimeOverload::monthsBetween>;
using CZANYearsBetweenFunc = CZANOverloadT<CZANDateBetweenRowFunc, ZANDateTimeOverload::yearsBetween>;
using CZANDaysBeforeWholeMonthFunc = CZANOverloadT<CZANWholeMonthRowFunc, ZANDateTimeOverload::daysBeforeWholeMonth>;
using CZANDaysAfterWholeMonthFunc = CZANOverloadT<CZANWholeMonthRowFunc, ZANDateTimeOverload::daysAfterWholeMonth>;
using CZANWholeMonthBetweenFunc = CZANOverloadT<CZANWholeMonthRowFunc, ZANDateTimeOverload::wholeMonthBetween>;
