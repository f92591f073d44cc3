/*
 * Builds and takes apart UTCTime cells, reads the real-time clock as an IO action, and orders
 * instants. The selectors and compareUTCTime first pass a value through force_as with
 * UTCTime_type, then read field 0 (the day) and field 1 (the picoseconds of the day).
 */
#include "Data/Time/Clock.h"

#include <time.h>

#include "Data/Time/Calendar.h"
#include "VUX/Internal/OrdRecord.h"
#include "VUX/Num/Integer.h"

namespace vux::Data::Time::Clock {

VUX_DEFINE_MODULE(trModule, VUX_PACKAGE_ID, "Data.Time.Clock");
VUX_DEFINE_TYCON(tcUTCTime, trModule, "UTCTime", 0, VUX::Types::kindType);

using namespace VUX::Num::Integer;

namespace {
constexpr int64_t kUnixEpochDay = 40587;  // 1970-01-01

Value currentTime(const Value&) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    // Division truncates toward zero, so a time before 1970 leaves a negative remainder. For
    // example, tv_sec = -1 gives days 0 and seconds -1, which becomes day -1 at 86399 s.
    int64_t days = now.tv_sec / 86400, seconds = now.tv_sec % 86400;
    if (seconds < 0) seconds += 86400, --days;
    return utcTime(kUnixEpochDay + days, seconds * kPicosecondsPerSecond + int64_t{now.tv_nsec} * 1000);
}
}  // namespace

Value UTCTime(Value day, Value dayTime) { return rts::con(UTCTime_tag, std::move(day), std::move(dayTime)); }
Value utcTime(int64_t day, int64_t picoseconds) { return UTCTime(IS(day), IS(picoseconds)); }
Value utctDay(const Value& t) { return rts::field(rts::force_as(UTCTime_type, t), 0); }
Value utctDayTime(const Value& t) { return rts::field(rts::force_as(UTCTime_type, t), 1); }

Value secondsToDiffTime(const Value& seconds) { return integerMul(seconds, IS(kPicosecondsPerSecond)); }
// A DiffTime is the Integer itself, so the argument only needs evaluating.
Value picosecondsToDiffTime(const Value& picoseconds) { return Value(rts::force(picoseconds)); }

constinit const rts::StaticFun getCurrentTime_closure{rts::static_fun_info<&currentTime>};

int compareUTCTime(const Value& a, const Value& b) {
    const Value& x = rts::force_as(UTCTime_type, a);
    const Value& y = rts::force_as(UTCTime_type, b);
    // The times of day are compared only when the days are equal; otherwise they stay unevaluated.
    if (int c = fast::cmp(rts::field(x, 0), rts::field(y, 0)); c != 0) return c;
    return fast::cmp(rts::field(x, 1), rts::field(y, 1));
}

constinit const VUX::Record::Static<VUX::Classes::C_Eq_class> inst_Eq_UTCTime_closure =
    VUX::Internal::OrdRecord::eqRecord<&compareUTCTime>();
constinit const VUX::Record::Static<VUX::Classes::C_Ord_class> inst_Ord_UTCTime_closure =
    VUX::Internal::OrdRecord::ordRecord<&inst_Eq_UTCTime_closure, &compareUTCTime>();

}  // namespace vux::Data::Time::Clock
