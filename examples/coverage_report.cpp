// A program that measures its own coverage: two modules register their counters, the program
// runs, then writes its tick-count file and the module-information files, reads them back,
// matches each module's counts with its information by hash and prints which points were reached.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Data/Either.h"
#include "Data/Time/Clock.h"
#include "Trace/Cover/Mix.h"
#include "Trace/Cover/Reflect.h"
#include "Trace/Cover/Tix.h"
#include "Trace/Cover/Util.h"
#include "VUX/Internal/IO.h"
#include "VUX/Internal/List.h"
#include "VUX/Internal/Maybe.h"
#include "VUX/Internal/Show.h"
#include "VUX/Num/Integer.h"
#include "VUX/Types.h"
#include "rts/Cover.h"

using namespace vux;

namespace {

namespace Mix = Trace::Cover::Mix;
namespace Tix = Trace::Cover::Tix;
namespace Util = Trace::Cover::Util;
namespace List = VUX::Internal::List;
using rts::Value;
using VUX::Internal::IO::runIO;

// ---------------------------------------------------------------------------------------------
// The instrumented modules: their coverage points and counters

struct Module {
    // The module name is registered with the counters and names the information file.
    const char* name;
    // The source path is recorded in the module's information file.
    const char* source;
    std::vector<Value> entries;  // (span, label) pairs, one per counter
};

// Builds a (position, label) pair with constructor tag 0. P takes the start line and column, then
// the end line and column.
Value entry(int64_t l1, int64_t c1, int64_t l2, int64_t c2, Value label) {
    return rts::con(0, Util::P(l1, c1, l2, c2), std::move(label));
}
// Builds a one-element list holding n as a character list.
Value names(const char* n) { return List::fromValues({List::fromBytes(n)}); }

// The two modules (built in main, so that their values are released before the program ends).
Module geoArea() {
    using VUX::Types::False;
    using VUX::Types::True;
    // The entries are listed in counter order: entry i corresponds to geoCounters[i], which area
    // ticks.
    return {"Geo.Area",
            "src/Geo/Area.hs",
            {entry(3, 1, 5, 20, Mix::TopLevelBox(names("area"))),
             entry(4, 5, 4, 9, Mix::BinBox(Mix::GuardBinBox(), True())),
             entry(4, 5, 4, 9, Mix::BinBox(Mix::GuardBinBox(), False())),
             entry(5, 7, 5, 20, Mix::ExpBox(False()))}};
}
Module mainModule() {
    return {"Main",
            "src/Main.hs",
            {entry(1, 1, 3, 30, Mix::TopLevelBox(names("main"))),
             entry(2, 3, 2, 40, Mix::ExpBox(VUX::Types::True())),
             entry(3, 3, 3, 30, Mix::LocalBox(names("report")))}};
}

// The counter arrays are sized to each module's entry count (4 and 3). As globals they start at
// zero, and they are registered in main.
uint64_t geoCounters[4], mainCounters[3];

// The hash of a module's entries, which its information file and its counters both carry.
uint32_t entriesHash(const Module& m) {
    // The hashing dictionary is built once and allocated with new, so it is never destroyed. The
    // information files and the registered records both get their hash from this function, so the
    // two agree for each module.
    static const Value& dEntries = *new Value(Util::inst_CoverHash_List(
        Util::inst_CoverHash_Tuple2(Util::inst_CoverHash_CoverPos(), Mix::inst_CoverHash_BoxLabel())));
    return Util::hashOf(dEntries, List::fromValues(m.entries));
}

// ---------------------------------------------------------------------------------------------
// The program being measured

double area(double w, double h) {
    // area(1, 2.5), area(2, 2.5) and area(3, 2.5) all take the non-negative branch. Counters 0 and
    // 1 reach 3 while counters 2 and 3 stay 0, so Geo.Area reports 2 of 4 points (50%).
    hs_cover_tick(geoCounters, 0);
    if (w >= 0 && h >= 0) {
        hs_cover_tick(geoCounters, 1);
        return w * h;
    }
    hs_cover_tick(geoCounters, 2);
    hs_cover_tick(geoCounters, 3);
    return 0;
}

void program() {
    // Counter 0 is ticked once and counter 1 three times; counter 2 is never ticked, giving 2 of 3
    // points (66%). The printed total is 2.5 + 5 + 7.5 = 15.
    hs_cover_tick(mainCounters, 0);
    double total = 0;
    for (int i = 1; i <= 3; ++i) {
        hs_cover_tick(mainCounters, 1);
        total += area(i, 2.5);
    }
    std::printf("Total area: %g\n\n", total);
}

// ---------------------------------------------------------------------------------------------
// The report

std::string text(const Value& chars) { return List::toUtf8(chars); }

void report(const Value& tixModule, const Value& mix) {
    std::vector<Value> counts = List::toValues(Tix::tixModuleTixs(tixModule));
    // Field 4 of the Mix is its entry list, in the argument order used when it is built in run.
    std::vector<Value> entries = List::toValues(rts::field(rts::force(mix), 4));
    size_t reached = 0;
    std::string missed;
    // Counts and entries are paired by index, up to the shorter of the two lists.
    for (size_t i = 0; i < counts.size() && i < entries.size(); ++i) {
        uint64_t n = VUX::Num::Integer::integerToWord_hash(rts::force(counts[i]));
        const Value& e = rts::force(entries[i]);
        if (n > 0) {
            ++reached;
            continue;
        }
        missed += "    never reached: " +
                  text(VUX::Internal::Show::show(Util::inst_Show_CoverPos(), rts::field(e, 0))) + " " +
                  text(VUX::Internal::Show::show(Mix::inst_Show_BoxLabel(), rts::field(e, 1))) + "\n";
    }
    // Field 0 of the Mix is the source path. The percentage uses integer division, and an empty
    // count list reports 100.
    std::printf("%s (%s): %zu of %zu points reached (%zu%%)\n%s", text(Tix::tixModuleName(tixModule)).c_str(),
                text(rts::field(rts::force(mix), 0)).c_str(), reached, counts.size(),
                counts.empty() ? 100 : reached * 100 / counts.size(), missed.c_str());
}

int run(const std::string& dir, const std::vector<Module>& modules) {
    // The same timestamp is written into each module's information file.
    Value now = runIO(Data::Time::Clock::getCurrentTime());
    Value mixDir = List::fromUtf8(dir + "/mix");
    std::filesystem::create_directories(dir + "/mix");
    for (const Module& m : modules) {
        Value mix = Mix::Mix(List::fromBytes(m.source), now, Util::Hash(entriesHash(m)),
                             VUX::Types::I_hash(8), List::fromValues(m.entries));
        runIO(Mix::mixCreate(mixDir, List::fromBytes(m.name), mix));
    }

    Value tixPath = Tix::getTixFileName(List::fromUtf8(dir + "/coverage_report.exe"));
    // examineTix reads the registered counters at this moment, so main runs program() before this
    // call.
    runIO(Tix::writeTix(tixPath, runIO(Trace::Cover::Reflect::examineTix())));
    std::printf("Wrote %s and the module files in %s/mix.\n\n", text(tixPath).c_str(), dir.c_str());

    const Value& read = rts::force(runIO(Tix::readTix(tixPath)));
    // readTix answers a Maybe; anything other than Just means the file could not be read.
    if (read->tag != VUX::Internal::Maybe::Just_tag) {
        std::printf("The tick-count file could not be read.\n");
        return 1;
    }
    // Field 0 of the Just is the tick record, and its field 0 is the list of per-module tick
    // records.
    for (const Value& tixModule : List::toValues(rts::field(rts::force(rts::field(read, 0)), 0))) {
        // The module's information is looked up in the mix directory using its tick record.
        Value mix = runIO(Mix::readMix(List::fromValues({mixDir}), Data::Either::Right(tixModule)));
        report(tixModule, mix);
    }
    return 0;
}

}  // namespace

int main() {
    std::vector<Module> modules{geoArea(), mainModule()};
    // Each record gives the name, counter count, entries hash and counter array. The name points
    // into `modules`, which lives until main returns.
    rts::cover::ModuleRecord geoRecord{modules[0].name, 4, entriesHash(modules[0]), geoCounters};
    rts::cover::ModuleRecord mainRecord{modules[1].name, 3, entriesHash(modules[1]), mainCounters};
    hs_cover_registerModule(&mainRecord);
    hs_cover_registerModule(&geoRecord);

    // The program runs after both modules are registered and before the report reads their
    // counters.
    program();

    // mkdtemp replaces the XXXXXX in `pattern` in place; the directory and its files are removed
    // after the report.
    char pattern[] = "/tmp/coverage_report.XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    int status = run(pattern, modules);
    std::filesystem::remove_all(pattern);
    return status;
}
