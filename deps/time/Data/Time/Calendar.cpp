/*
 * Converts between Integer day numbers and proleptic Gregorian dates, clips or checks a month and
 * day, writes a date as text, and builds the Eq, Ord and Show records of Day. dayNumber turns a
 * date into a day number and toDate turns it back. Both split off whole 400-year cycles of 146097
 * days as Integers and work out the remainder on machine integers with the month-length table, so
 * years of any size are handled. fromGregorian, fromGregorianValid and toGregorian clip, check or
 * box values around these two. showGregorianText formats through toDate and paddedDecimal, and the
 * Show record is built on it.
 */
#include "Data/Time/Calendar.h"

#include "VUX/Internal/List.h"
#include "VUX/Internal/Maybe.h"
#include "VUX/Internal/OrdRecord.h"
#include "VUX/Internal/Show.h"
#include "VUX/Num/Integer.h"
#include "VUX/Tuple.h"
#include "VUX/Types.h"

namespace vux::Data::Time::Calendar {

using namespace VUX::Num::Integer;

namespace {
// 400 years of 365 days plus 97 leap days: the 100 multiples of 4, less the 3 centuries not
// divisible by 400.
constexpr int64_t kCycleDays = 146097;   // days in 400 Gregorian years
// With it, 0001-01-01 (q = 0, r = 0, day of year 1) comes out as 1 - 678576 = -678575.
constexpr int64_t kMjdOfYear1 = 678576;  // day number of 0001-01-01, negated, plus one
constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The leap rule repeats every 400 years, so reducing an Integer year to its place in the cycle
// lets leapInCycle work on a machine integer.
int64_t mod400(const Value& year) { return integerToInt_hash(integerMod(year, IS(400))); }
bool leapInCycle(int64_t y) { return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0); }
// month must already be 1 .. 12; only February depends on the year.
int monthLength(bool leap, int month) { return month == 2 && leap ? 29 : kMonthDays[month - 1]; }

// The day number of a valid date.
Value dayNumber(const Value& year, int month, int day) {
    // Days before the year: with y = year - 1 = 400q + r, 365y + y/4 - y/100 + y/400 is
    // 146097q + 365r + r/4 - r/100 (floor divisions).
    auto [q, rv] = integerDivMod_hash(integerSub(year, IS(1)), IS(400));
    // r is 0 .. 399, small enough for a machine word, and its r/400 term is always zero, so the
    // term is left out below.
    int64_t r = integerToInt_hash(rv);
    bool leap = isLeapYear(year);
    int64_t dayOfYear = day;
    // The lengths of the months before this one, plus the day itself, give the 1-based day of the
    // year.
    for (int m = 1; m < month; ++m) dayOfYear += monthLength(leap, m);
    int64_t rest = 365 * r + r / 4 - r / 100 + dayOfYear - kMjdOfYear1;
    return integerAdd(integerMul(q, IS(kCycleDays)), IS(rest));
}
}  // namespace

Value ModifiedJulianDay(int64_t n) { return IS(n); }

bool isLeapYear(const Value& year) { return leapInCycle(mod400(year)); }

int gregorianMonthLength(const Value& year, int month) {
    // The month is clipped before the table is indexed, e.g. month 13 gives December's 31.
    return monthLength(isLeapYear(year), month < 1 ? 1 : month > 12 ? 12 : month);
}

Value fromGregorian(const Value& year, int64_t month, int64_t day) {
    // Example: (2023, 13, 40) clips to month 12, then to day 31, which is the day number of
    // 2023-12-31.
    int m = static_cast<int>(month < 1 ? 1 : month > 12 ? 12 : month);
    int length = gregorianMonthLength(year, m);
    int d = static_cast<int>(day < 1 ? 1 : day > length ? length : day);
    return dayNumber(year, m, d);
}

Value fromGregorianValid(const Value& year, int64_t month, int64_t day) {
    // The month is range-checked first, so the narrowing cast and the table lookup only ever see 1
    // .. 12.
    if (month < 1 || month > 12 || day < 1 || day > gregorianMonthLength(year, static_cast<int>(month)))
        return VUX::Internal::Maybe::Nothing();
    return VUX::Internal::Maybe::Just(dayNumber(year, static_cast<int>(month), static_cast<int>(day)));
}

Date toDate(const Value& day) {
    // Whole 400-year cycles from 0001-01-01 as an Integer, the rest (under 146097) on machine words.
    auto [cycles, inCycle] = integerDivMod_hash(integerAdd(day, IS(kMjdOfYear1 - 1)), IS(kCycleDays));
    // Adding 678575 makes 0001-01-01 offset 0; with floor division, inCycle stays in 0 .. 146096
    // for days before that too.
    int64_t b = integerToInt_hash(inCycle);
    // Each century of the cycle has 36524 days except the last, which has one more; b / 36524
    // reaches 4 only on the cycle's final day (b = 146096), and the clamp keeps that day in
    // century 3.
    int64_t century = std::min<int64_t>(b / 36524, 3);
    int64_t c = b - century * 36524;
    // Four-year blocks of 1461 days, each with its leap year last.
    int64_t quad = c / 1461;
    int64_t d = c % 1461;
    // The clamp gives a block's 1461st day (d = 1460) to year 3 as day 366, instead of starting a
    // fifth year.
    int64_t y = std::min<int64_t>(d / 365, 3);
    int64_t dayOfYear = d - y * 365 + 1;
    // Example: b = 146096 gives century 3, c = 36524, quad 24, d = 1460, y 3 and day 366, which is
    // year 300 + 96 + 3 + 1 = 400, December 31.
    Value year = integerAdd(integerMul(cycles, IS(400)), IS(century * 100 + quad * 4 + y + 1));
    bool leap = isLeapYear(year);
    int month = 1;
    while (dayOfYear > monthLength(leap, month)) dayOfYear -= monthLength(leap, month++);
    return {std::move(year), month, static_cast<int>(dayOfYear)};
}

Value toGregorian(const Value& day) {
    Date date = toDate(day);
    return VUX::Tuple::Tuple3(std::move(date.year), VUX::Types::I_hash(date.month),
                              VUX::Types::I_hash(date.day));
}

Value addDays(const Value& n, const Value& day) { return integerAdd(n, day); }
Value diffDays(const Value& a, const Value& b) { return integerSub(a, b); }

std::string paddedDecimal(const Value& n, size_t width) {
    std::string digits = integerToDecimal(n);
    std::string sign;
    // The sign comes off before padding so that it stays in front: -1 at width 4 becomes "-0001",
    // while 12345 stays "12345".
    if (!digits.empty() && digits[0] == '-') sign = "-", digits.erase(0, 1);
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return sign + digits;
}

std::string showGregorianText(const Value& day) {
    Date date = toDate(day);
    return paddedDecimal(date.year, 4) + "-" + paddedDecimal(IS(date.month), 2) + "-" +
           paddedDecimal(IS(date.day), 2);
}

Value showGregorian(const Value& day) { return VUX::Internal::List::fromBytes(showGregorianText(day)); }

int compareDay(const Value& a, const Value& b) { return fast::cmp(a, b); }

namespace {
// The precedence is ignored, so a date is never put in parentheses.
Value showsDay(int64_t, const Value& day, Value s) {
    return VUX::Internal::Show::showText(showGregorianText(day), std::move(s));
}
}  // namespace

// Eq and Ord both come from compareDay.
constinit const VUX::Record::Static<VUX::Classes::C_Eq_class> inst_Eq_Day_closure =
    VUX::Internal::OrdRecord::eqRecord<&compareDay>();
constinit const VUX::Record::Static<VUX::Classes::C_Ord_class> inst_Ord_Day_closure =
    VUX::Internal::OrdRecord::ordRecord<&inst_Eq_Day_closure, &compareDay>();
// showsPrec comes from showsDay; show and showList are the defaults, and each is handed this
// record itself.
constinit const VUX::Record::Static<VUX::Internal::Show::C_Show_class> inst_Show_Day_closure{
    VUX::Record::fn<&VUX::Internal::Show::showsPrecWith<&showsDay>>,
    VUX::Record::fn<&VUX::Internal::Show::default_show, &inst_Show_Day_closure>,
    VUX::Record::fn<&VUX::Internal::Show::default_showList, &inst_Show_Day_closure>};

}  // namespace vux::Data::Time::Calendar
