/*
 * Writes a UTCTime as "YYYY-MM-DD HH:MM:SS[.fraction] UTC" and reads that form back, with zones
 * and parentheses. Writing joins Calendar's date text with timeOfDayText, which builds on
 * secondsText. Reading walks a lazy character list with Cursor. readLocalTime parses the date and
 * time, readZone parses an offset or a zone name, and optionalParens lets each sit inside any
 * number of parentheses. readsPrecUTCTime pairs every local parse with each zone parse through
 * toUTC, then adds the zone-less parse. readUTCTime keeps the single parse that leaves only white
 * space.
 */
#include "Data/Time/Format.h"

#include <vector>

#include "Data/Time/Calendar.h"
#include "Data/Time/Clock.h"
#include "VUX/Internal/List.h"
#include "VUX/Internal/Maybe.h"
#include "VUX/Internal/Read.h"
#include "VUX/Internal/Show.h"
#include "VUX/Num/Integer.h"
#include "VUX/Tuple.h"
#include "VUX/Types.h"

namespace vux::Data::Time::Format {

using namespace VUX::Num::Integer;
using Calendar::paddedDecimal;
using Clock::kPicosecondsPerSecond;

namespace {
constexpr int64_t kPicosecondsPerMinute = 60 * kPicosecondsPerSecond;
constexpr int64_t kPicosecondsPerDay = 86400 * kPicosecondsPerSecond;

// "SS" or "SS.fraction" of a non-negative number of picoseconds.
std::string secondsText(const Value& picoseconds) {
    // Whole seconds are 00 .. 59, or 60 and above in a leap second.
    auto [whole, fraction] = integerDivMod_hash(picoseconds, IS(kPicosecondsPerSecond));
    std::string text = paddedDecimal(whole, 2);
    int64_t f = integerToInt_hash(fraction);
    if (f == 0) return text;
    // Example: a quarter second, 250000000000 ps, is padded to twelve digits and then loses its
    // trailing zeros, giving "25". f is non-zero here, so find_last_not_of always finds a digit.
    std::string digits = paddedDecimal(IS(f), 12);
    digits.erase(digits.find_last_not_of('0') + 1);
    return text + "." + digits;
}

// "HH:MM:SS[.fraction]" of a time of day in picoseconds; 86400 s and beyond is 23:59:60 and on.
std::string timeOfDayText(const Value& dayTime) {
    // Leap second: 86400.5 s becomes 60.5 s, written after "23:59:" as "60.5".
    if (integerGe_hash(dayTime, IS(kPicosecondsPerDay)))
        return "23:59:" + secondsText(integerAdd(integerSub(dayTime, IS(kPicosecondsPerDay)),
                                                 IS(60 * kPicosecondsPerSecond)));
    auto [minutes, seconds] = integerDivMod_hash(dayTime, IS(kPicosecondsPerMinute));
    auto [hours, minute] = integerDivMod_hash(minutes, IS(60));
    return paddedDecimal(hours, 2) + ":" + paddedDecimal(minute, 2) + ":" + secondsText(seconds);
}
}  // namespace

std::string showUTCTimeText(const Value& t) {
    return Calendar::showGregorianText(Clock::utctDay(t)) + " " + timeOfDayText(Clock::utctDayTime(t)) +
           " UTC";
}

Value showsUTCTime(int64_t, const Value& t, Value s) {
    return VUX::Internal::Show::showText(showUTCTimeText(t), std::move(s));
}

constinit const VUX::Record::Static<VUX::Internal::Show::C_Show_class> inst_Show_UTCTime_closure{
    VUX::Record::fn<&VUX::Internal::Show::showsPrecWith<&showsUTCTime>>,
    VUX::Record::fn<&VUX::Internal::Show::default_show, &inst_Show_UTCTime_closure>,
    VUX::Record::fn<&VUX::Internal::Show::default_showList, &inst_Show_UTCTime_closure>};

// ---------------------------------------------------------------------------------------------
// Reading

namespace {
// A position in a character list; the list is evaluated as far as it is read.
class Cursor {
  public:
    explicit Cursor(Value text) : text_(std::move(text)) {}
    // The next character's code point, or -1 at the end.
    int64_t peek() const {
        // Evaluates only the current cell and, if there is one, its head character; the rest stays
        // unevaluated, so an endless text can be read.
        const Value& cell = VUX::Types::forceList(text_);
        if (cell->tag == VUX::Types::Nil_tag) return -1;
        return VUX::Types::charOf(rts::force(rts::field(cell, 0)));
    }
    void advance() {
        // Callers advance only after peek has seen a character. The tail is copied out before
        // text_ is overwritten, because the overwrite may release the cell that holds it.
        Value next = rts::field(rts::force(text_), 1);
        text_ = std::move(next);
    }
    bool accept(char32_t c) {
        if (peek() != c) return false;
        advance();
        return true;
    }
    void skipSpace() {
        // Skips space, tab through carriage return, and no-break space (0xA0).
        for (int64_t c = peek(); c == ' ' || (c >= '\t' && c <= '\r') || c == 0xA0; c = peek()) advance();
    }
    static bool isDigit(int64_t c) { return c >= '0' && c <= '9'; }
    // Exactly n digits.
    std::optional<int64_t> digits(int n) {
        int64_t v = 0;
        for (int i = 0; i < n; ++i) {
            // Stops at the first non-digit without consuming it; a digit after the n-th is left
            // for the caller.
            if (!isDigit(peek())) return std::nullopt;
            v = v * 10 + (peek() - '0');
            advance();
        }
        return v;
    }
    // At least `min` digits, as text.
    std::optional<std::string> digitRun(size_t min) {
        std::string s;
        while (isDigit(peek())) s.push_back(static_cast<char>(peek())), advance();
        // Used for the year: fewer than four digits, as in "24", fails, and more are allowed.
        if (s.size() < min) return std::nullopt;
        return s;
    }
    const Value& rest() const { return text_; }

  private:
    Value text_;
};

struct LocalTime {
    Value day;            // Integer day number
    int64_t minuteOfDay;  // hours * 60 + minutes
    int64_t picoseconds;  // within the minute, up to (not including) 61 s
};

// Every way a prefix parses, each given as the value and the text left after it, in the order
// tried.
template <class T>
using Parses = std::vector<std::pair<T, Value>>;

// `readParen False g`: g, or g inside one or more parentheses (white space allowed around them).
template <class T, class G>
Parses<T> optionalParens(const Value& text, G g) {
    // The recursion goes one level deeper for each opening parenthesis.
    rts::stack_check();
    Parses<T> results = g(text);
    Cursor c(text);
    c.skipSpace();
    if (!c.accept('(')) return results;
    // Example: for "((x))", the innermost call reads x and leaves "))", each level consumes one
    // ")", and the outer result leaves "".
    for (auto& [x, inner] : optionalParens<T>(c.rest(), g)) {
        Cursor after(inner);
        after.skipSpace();
        // An inner parse that is not followed by ")" is dropped.
        if (after.accept(')')) results.emplace_back(std::move(x), after.rest());
    }
    return results;
}

Parses<LocalTime> readLocalTime(const Value& text) {
    Cursor c(text);
    c.skipSpace();
    bool negative = c.accept('-');
    auto year = c.digitRun(4);
    if (!year || !c.accept('-')) return {};
    auto month = c.digits(2);
    if (!month || !c.accept('-')) return {};
    auto day = c.digits(2);
    if (!day) return {};
    int64_t next = c.peek();
    // At least one ASCII white-space character must separate the date from the time, so
    // "2024-05-17T08:30:00" fails.
    if (!(next == ' ' || (next >= '\t' && next <= '\r'))) return {};
    c.skipSpace();
    auto hour = c.digits(2);
    if (!hour || !c.accept(':')) return {};
    auto minute = c.digits(2);
    if (!minute || !c.accept(':')) return {};
    auto second = c.digits(2);
    if (!second) return {};
    int64_t fraction = 0;
    if (c.accept('.')) {
        // Each fraction digit divides the place value by ten. After twelve digits it reaches zero,
        // so further digits are consumed but add nothing; e.g. .1234567890129 gives 123456789012
        // ps.
        int64_t scale = kPicosecondsPerSecond;
        while (Cursor::isDigit(c.peek())) {
            scale /= 10;
            fraction += (c.peek() - '0') * scale;
            c.advance();
        }
    }
    // Ranges are checked only once the whole text is read. Second 60 passes to allow a leap
    // second, and month and day are left to fromGregorianValid.
    if (*hour > 23 || *minute > 59 || *second > 60) return {};
    auto yearValue = integerFromDecimal((negative ? "-" : "") + *year);
    Value dayNumber = Calendar::fromGregorianValid(*yearValue, *month, *day);
    // Nothing, e.g. for 2023-02-29, ends the parse; otherwise field 0 of the Just is the day
    // number.
    if (VUX::Internal::Maybe::isNothing(rts::force(dayNumber))) return {};
    LocalTime t{rts::field(rts::force(dayNumber), 0), *hour * 60 + *minute,
                *second * kPicosecondsPerSecond + fraction};
    Parses<LocalTime> result;
    result.emplace_back(std::move(t), c.rest());
    return result;
}

// Offsets of the zone names the reader knows, in minutes east of UTC.
struct NamedZone {
    const char* name;
    int minutes;
};
// Minutes east of UTC: EST at -300 is five hours behind UTC.
constexpr NamedZone kZones[] = {{"UTC", 0},    {"UT", 0},     {"GMT", 0},    {"Z", 0},
                                {"EST", -300}, {"EDT", -240}, {"CST", -360}, {"CDT", -300},
                                {"MST", -420}, {"MDT", -360}, {"PST", -480}, {"PDT", -420}};

Parses<int64_t> readZone(const Value& text) {
    Cursor c(text);
    c.skipSpace();
    Parses<int64_t> result;
    if (c.peek() == '+' || c.peek() == '-') {
        int sign = c.peek() == '-' ? -1 : 1;
        c.advance();
        auto hours = c.digits(2);
        if (!hours) return {};
        // The colon is optional, so "+0100" and "+01:00" read alike. The hours have no upper bound
        // here; the minutes are bounded just below.
        c.accept(':');
        auto minutes = c.digits(2);
        if (!minutes || *minutes > 59) return {};
        result.emplace_back(sign * (*hours * 60 + *minutes), c.rest());
        return result;
    }
    std::string name;
    while (c.peek() >= 'A' && c.peek() <= 'Z') name.push_back(static_cast<char>(c.peek())), c.advance();
    for (const NamedZone& z : kZones)
        if (name == z.name) result.emplace_back(z.minutes, c.rest());
    return result;
}

// The instant of a local time in a zone `offset` minutes east of UTC.
Value toUTC(const LocalTime& t, int64_t offset) {
    // Subtracting the offset gives UTC minutes, which may fall below 0 or reach 1440 and beyond.
    int64_t minutes = t.minuteOfDay - offset;
    // Floor division by 1440 for either sign. Example: 00:30 at +0100 gives minutes -30 and
    // dayShift -((30 + 1439) / 1440) = -1, so the minute of the day is 1410, which is 23:30 the
    // previous day.
    int64_t dayShift = minutes >= 0 ? minutes / 1440 : -((-minutes + 1439) / 1440);
    int64_t minuteOfDay = minutes - dayShift * 1440;
    // The picoseconds within the minute pass through unchanged, so a leap second stays in the
    // minute it was read in.
    return Clock::UTCTime(integerAdd(t.day, IS(dayShift)),
                          IS(minuteOfDay * kPicosecondsPerMinute + t.picoseconds));
}
}  // namespace

// The precedence argument is not used.
Value readsPrecUTCTime(const Value&, const Value& s) {
    VUX::Internal::List::ListBuilder results;
    for (auto& [local, afterLocal] : optionalParens<LocalTime>(s, readLocalTime)) {
        // Zone parses are pushed before the zone-less parse of the same local time, which is taken
        // as UTC.
        for (auto& [offset, afterZone] : optionalParens<int64_t>(afterLocal, readZone))
            results.push(VUX::Tuple::Tuple2(toUTC(local, offset), afterZone));
        results.push(VUX::Tuple::Tuple2(toUTC(local, 0), afterLocal));
    }
    return results.finish(VUX::Types::Nil());
}

constinit const rts::StaticFun readsPrecUTCTime_closure{rts::static_fun_info<&readsPrecUTCTime>};

// The Read record built from readsPrecUTCTime.
RTS_CONSTANT(readRecordUTCTime) {
    return VUX::Internal::Read::readsPrecRecord(readsPrecUTCTime_closure.value());
}

Value inst_Read_UTCTime() { return Value(readRecordUTCTime.get()); }

std::optional<Value> readUTCTime(std::string_view text) {
    std::optional<Value> found;
    // Reads at precedence 0, with the text turned into a character list.
    Value parses = readsPrecUTCTime(VUX::Types::I_hash(0), VUX::Internal::List::fromBytes(text));
    for (Value cur = parses; rts::force(cur)->tag == VUX::Types::Cons_tag;) {
        const Value& pair = rts::force(rts::field(rts::force(cur), 0));
        Cursor rest(rts::field(pair, 1));
        rest.skipSpace();
        // Only parses whose rest is white space count. For example, "… UTC" gives one parse with
        // rest "" and one with rest " UTC", and only the first is complete.
        if (rest.peek() == -1) {
            // A second complete parse makes the read ambiguous, so there is no result.
            if (found) return std::nullopt;
            found = rts::field(pair, 0);
        }
        // next is copied out before cur is replaced, for the same reason as in Cursor::advance.
        Value next = rts::field(rts::force(cur), 1);
        cur = std::move(next);
    }
    return found;
}

}  // namespace vux::Data::Time::Format
