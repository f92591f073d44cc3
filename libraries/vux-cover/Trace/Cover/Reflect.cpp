/*
 * Exposes the running program's coverage counters as Tix values. modInfo copies each runtime
 * module record's name, tick count, hash and counter pointer into a cached vector, in the
 * runtime's order. examineTix turns the counters into TixModules, and clearTix zeroes them.
 * updateTix pairs the Tix's modules with the cached records by position and checks each one with
 * matchingCounts before storing anything. Counters are only accessed through rts::cover::load and
 * rts::cover::store, and failures are raised through Util::errorIn.
 */
#include "Trace/Cover/Reflect.h"

#include <string>
#include <vector>

#include "Trace/Cover/Tix.h"
#include "Trace/Cover/Util.h"
#include "VUX/Internal/IO.h"
#include "VUX/Internal/List.h"
#include "VUX/Num/Integer.h"
#include "VUX/Tuple.h"
#include "VUX/Types.h"
#include "rts/Cover.h"
#include "rts/Profiling.h"

VUX_MODULE("Trace.Cover.Reflect");

namespace vux::Trace::Cover::Reflect {

VUX_DEFINE_MODULE(trModule, VUX_PACKAGE_ID, "Trace.Cover.Reflect");

namespace {
// The library's copy of one runtime record.
struct ModuleInfo {
    std::string name;
    uint32_t tickCount;
    uint32_t hash;
    // Points at the runtime's array of tickCount counters; the copy does not own it.
    uint64_t* counters;
};

// The runtime's list, walked on first use (once, also when threads race) and kept.
const std::vector<ModuleInfo>& modInfo() {
    static const std::vector<ModuleInfo> infos = [] {
        std::vector<ModuleInfo> out;
        // Follows the runtime's chain from the root record until nextOf gives null. updateTix
        // relies on this order when it pairs modules by index.
        for (rts::cover::ModuleRecord* r = hs_cover_rootModule(); r; r = rts::cover::nextOf(r))
            out.push_back({r->name, r->tickCount, r->hash, r->counters});
        return out;
    }();
    return infos;
}

// Raises "updateTix failed" with a one-frame call stack at the given source position. The two call
// sites pass different positions, so a wrong module count can be told apart from a mismatching
// module.
[[noreturn]] void updateFailed(int64_t line, int64_t startCol, int64_t endCol) {
    Util::errorIn("Trace.Cover.Reflect", "libraries/vux-cover/Trace/Cover/Reflect",
                  VUX::Internal::List::fromBytes("updateTix failed"), line, startCol, endCol);
}

// Decodes the runtime's UTF-8 name into a character list and compares it with the String equality,
// forcing the Tix name only as far as the comparison needs.
bool sameName(const ModuleInfo& info, const Value& name) {
    Value runtimeName = VUX::Internal::List::fromUtf8(info.name);
    return VUX::Types::isTrue(
        rts::force(rts::apply(VUX::Classes::op_eq_eq(VUX::Classes::inst_Eq_List_Char()), runtimeName, name)));
}

// The counts of a module that matches `info`, each modulo 2^64; empty with `ok` false otherwise.
std::vector<uint64_t> matchingCounts(const ModuleInfo& info, const Value& tixModule, bool& ok) {
    const Value& m = rts::force_as(Tix::TixModule_type, tixModule);
    // The && chain checks name, then tick count, then hash, so a wrong name leaves the tick-count
    // and hash fields unforced.
    ok = sameName(info, rts::field(m, 0)) &&
         VUX::Types::intOf(rts::force(rts::field(m, 2))) == static_cast<int64_t>(info.tickCount) &&
         Util::hashWord(rts::field(m, 1)) == info.hash;
    std::vector<uint64_t> counts;
    if (!ok) return counts;
    // At most one count more than the ticks is looked at.
    Value l = VUX::Types::forceList(rts::field(m, 3));
    // Keeps taking counts while at most tickCount have been taken. With tickCount 3 and five
    // counts, it stops after four, so even an endless list ends the loop.
    while (l->tag == VUX::Types::Cons_tag && counts.size() <= info.tickCount) {
        counts.push_back(VUX::Num::Integer::integerToWord_hash(rts::force(rts::field(l, 0))));
        Value next = VUX::Types::forceList(rts::field(l, 1));
        l = std::move(next);
    }
    // Both too few and too many counts fail, for example four collected against three ticks.
    ok = counts.size() == info.tickCount;
    return counts;
}
}  // namespace

using VUX::Internal::IO::io;

Value examineTix() {
    VUX_FUNCTION;
    return io([] {
        std::vector<Value> modules;
        for (const ModuleInfo& info : modInfo()) {
            std::vector<Value> counts(info.tickCount);
            // Reads from the last counter down to the first, filling the pre-sized vector by
            // index.
            for (uint32_t i = info.tickCount; i-- > 0;)
                counts[i] = VUX::Num::Integer::integerFromWord_hash(rts::cover::load(&info.counters[i]));
            modules.push_back(Tix::TixModule(VUX::Internal::List::fromUtf8(info.name), Util::Hash(info.hash),
                                             VUX::Types::I_hash(info.tickCount),
                                             VUX::Internal::List::fromValues(counts)));
        }
        return Tix::Tix(VUX::Internal::List::fromValues(modules));
    });
}

Value clearTix() {
    VUX_FUNCTION;
    return io([] {
        for (const ModuleInfo& info : modInfo())
            for (uint32_t i = 0; i < info.tickCount; ++i) rts::cover::store(&info.counters[i], 0);
        return VUX::Tuple::Unit();
    });
}

Value updateTix(Value tix) {
    VUX_FUNCTION;
    // The Tix is only forced when the action runs, not when it is built.
    return io([tix = std::move(tix)] {
        std::vector<Value> modules =
            VUX::Internal::List::toValues(rts::field(rts::force_as(Tix::Tix_type, tix), 0));
        const std::vector<ModuleInfo>& infos = modInfo();
        // A wrong module count fails before any module is forced or checked.
        if (modules.size() != infos.size()) updateFailed(63, 41, 46);
        // Every module is checked before any counter is written.
        std::vector<std::vector<uint64_t>> counts;
        for (size_t m = 0; m < infos.size(); ++m) {
            bool ok = false;
            counts.push_back(matchingCounts(infos[m], modules[m], ok));
            if (!ok) updateFailed(72, 24, 29);
        }
        // Each inner vector holds exactly tickCount words, which matchingCounts enforced, so the
        // indexing stays in range.
        for (size_t m = 0; m < infos.size(); ++m)
            for (uint32_t i = 0; i < infos[m].tickCount; ++i)
                rts::cover::store(&infos[m].counters[i], counts[m][i]);
        return VUX::Tuple::Unit();
    });
}

}  // namespace vux::Trace::Cover::Reflect
