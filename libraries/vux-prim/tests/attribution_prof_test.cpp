// Entries and allocation of annotated functions, in both variants of the fixture library: the
// profiling variant counts and charges exactly, the plain one registers and counts nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "fixture_prof.h"
#include "rts/Profiling.h"

using namespace vux;

namespace {

using Labels = std::vector<std::string>;
namespace prof = rts::prof;
namespace Counting = Fixture::Counting;

#ifdef VUX_PROFILING

// These sizes are the basis of the byte expectations, which assume countdown(n) makes n cells and
// n boxes, 40 bytes a step: countdown(10) is charged 20 objects and 400 bytes.
constexpr uint64_t kCell = 24;  // a list cell: header and two references
constexpr uint64_t kBox = 16;   // a boxed Int: header and one word

// Looks up the current totals of one cost centre by module and label; the module defaults to the
// fixture's main module.
prof::Totals totals(const char* label, const char* module = "Fixture.Counting") {
    return prof::totals_of(module, label);
}

// Counts of a centre since the fixture was made.
struct Since {
    const char* label;
    const char* module;
    prof::Totals start;
    // Snapshots the totals when constructed, so each test checks only what its own calls added,
    // whichever tests ran before it in the same process.
    explicit Since(const char* l, const char* m = "Fixture.Counting")
        : label(l), module(m), start(totals(l, m)) {}
    // Subtracts field by field from a fresh lookup, so several Since objects on the same centre
    // can each be read against their own start.
    prof::Totals delta() const {
        prof::Totals now = totals(label, module);
        return {now.entries - start.entries, now.objects - start.objects, now.bytes - start.bytes};
    }
};

// Checks all three counts and tags each failure with the centre's label and the count's name, so a
// report shows which of entries, objects or bytes drifted.
void expect_delta(const Since& s, uint64_t entries, uint64_t objects, uint64_t bytes) {
    prof::Totals d = s.delta();
    EXPECT_EQ(d.entries, entries) << s.label << ": entries";
    EXPECT_EQ(d.objects, objects) << s.label << ": objects";
    EXPECT_EQ(d.bytes, bytes) << s.label << ": bytes";
}

TEST(Attribution, EachCallCountsOneEntryAndItsAllocationIsChargedToTheCallee) {
    Since countdown("countdown");
    // MAIN's object count is read before the calls; it would grow if any of countdown's allocation
    // were charged to the caller's stack instead of the centre.
    uint64_t main_objects = CCS_MAIN->objects.load();
    constexpr int kCalls = 7;
    for (int i = 0; i < kCalls; ++i) Counting::countdown(10);
    // Seven calls of countdown(10): 7 entries, 7 × 20 = 140 objects and 7 × 10 × 40 = 2800 bytes.
    expect_delta(countdown, kCalls, kCalls * 20, kCalls * 10 * (kCell + kBox));
    EXPECT_EQ(CCS_MAIN->objects.load(), main_objects) << "nothing was charged outside the centre";
    EXPECT_EQ(prof::current_stack(), CCS_MAIN);
}

TEST(Attribution, NestedCallsChargeEachCentreOnlyItsOwnAllocation) {
    Since countdown("countdown"), twice("twice"), delegate("delegate", "Fixture.Later");
    // twice(5) is one entry with one cell of its own, and its two countdown(5) calls give
    // countdown 2 entries, 20 objects and 400 bytes, none of which is charged to twice.
    Counting::twice(5);
    expect_delta(twice, 1, 1, kCell);
    expect_delta(countdown, 2, 20, 10 * (kCell + kBox));
    // delegate allocates nothing itself; countdown's totals grow by one entry, 6 objects and 3 ×
    // 40 bytes, to 3 entries, 26 objects and 13 × 40 bytes.
    Fixture::Later::delegate(3);
    expect_delta(delegate, 1, 0, 0);
    expect_delta(countdown, 3, 26, 13 * (kCell + kBox));
}

TEST(Attribution, TheStackFollowsCallsAndIsRestoredOnEveryExit) {
    EXPECT_EQ(Counting::probe(), (Labels{"MAIN", "probe"}));
    EXPECT_THROW(Counting::fails(), std::runtime_error);
    EXPECT_EQ(prof::current_stack(), CCS_MAIN) << "an exception left the stack of `fails` behind";
    Since depth("depth");
    // depth(1000) is expected to count 1001 entries and to allocate nothing, and all of its nested
    // pushes must be undone by the time it returns.
    EXPECT_EQ(Counting::depth(1000), 1000);
    expect_delta(depth, 1001, 0, 0);
    EXPECT_EQ(prof::current_stack(), CCS_MAIN);
}

TEST(Attribution, AConstantIsEvaluatedOnceOnItsOwnStack) {
    Since table("table"), use("useTable"), countdown("countdown");
    // Both calls read the same constant: table is entered and charged once, for 1 cell, 1 box and
    // one countdown(2) call of 4 objects and 80 bytes, while useTable gets both entries and no
    // allocation.
    EXPECT_EQ(Counting::useTable(), 7);
    EXPECT_EQ(Counting::useTable(), 7);
    expect_delta(use, 2, 0, 0);
    expect_delta(table, 1, 1 + 1, kCell + kBox);
    expect_delta(countdown, 1, 4, 2 * (kCell + kBox));
}

TEST(Attribution, ThreadsCountEveryEntryAndEveryAllocation) {
    Since countdown("countdown");
    constexpr int kThreads = 8, kCalls = 1000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < kCalls; ++i) Counting::countdown(10);
        });
    for (auto& th : threads) th.join();
    // 8 × 1000 concurrent calls; exact totals show that no thread's increment is lost.
    expect_delta(countdown, kThreads * kCalls, kThreads * kCalls * 20,
                 kThreads * kCalls * 10 * (kCell + kBox));
}

TEST(Registration, EveryModuleRegistersItsCentresThenItsStacksInLinkOrder) {
    auto regs = prof::registrations();
    // Registrations from libraries linked before the fixture may come first, so the scan skips to
    // the fixture's first module.
    size_t first = 0;
    while (first < regs.size() && regs[first].module != "Fixture.Counting") ++first;
    // ASSERT rather than EXPECT, because the loop below reads six entries from first onward.
    ASSERT_LE(first + 6, regs.size()) << "the fixture's modules did not all register";
    struct Expected {
        prof::ListKind kind;
        const char* module;
        Labels labels;
    };
    using K = prof::ListKind;
    // Each module's cost centres come before its stacks; Fixture.Empty, which has no other
    // centres, still registers its CAF centre and CAF stack.
    const Expected expected[] = {
        {K::CostCentres,
         "Fixture.Counting",
         {"CAF", "countdown", "twice", "probe", "depth", "fails", "table", "useTable", "extra"}},
        {K::Stacks, "Fixture.Counting", {"CAF", "table"}},
        {K::CostCentres, "Fixture.Empty", {"CAF"}},
        {K::Stacks, "Fixture.Empty", {"CAF"}},
        {K::CostCentres, "Fixture.Later", {"CAF", "delegate"}},
        {K::Stacks, "Fixture.Later", {"CAF"}},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        const auto& r = regs[first + i];
        EXPECT_EQ(r.kind, expected[i].kind) << "registration " << i;
        EXPECT_EQ(r.module, expected[i].module) << "registration " << i;
        EXPECT_EQ(r.labels, expected[i].labels) << "registration " << i;
    }
    // rfind at position 0 tests only whether the module name starts with the prefix.
    auto of_fixture = [](const prof::Registration& r) { return r.module.rfind("Fixture.", 0) == 0; };
    EXPECT_EQ(std::count_if(regs.begin(), regs.end(), of_fixture), 6)
        << "a module of two files registered twice";
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A fresh process runs a small program and writes its report at exit to the file that
// VUX_PROF_REPORT names.
TEST(Report, AtExitListsTheCentresByAllocation) {
    // The threadsafe style re-executes the test binary for the child, so its counts start from
    // zero and the report holds only the calls in the block below.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string path = ::testing::TempDir() + "attribution_prof_report.txt";
    // Removes a report left by an earlier run, so a child that writes nothing fails the
    // comparison.
    std::remove(path.c_str());
    EXPECT_EXIT(
        {
            setenv("VUX_PROF_REPORT", path.c_str(), 1);
            for (int i = 0; i < 3; ++i) Counting::countdown(4);
            Counting::twice(2);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    // Three countdown(4) calls make 24 objects and 480 bytes; twice(2) adds its own cell and two
    // countdown(2) calls of 8 objects and 160 bytes: countdown has 5 entries, 32 objects, 640
    // bytes, and 640 / 664 is the 96.4 per cent.
    EXPECT_EQ(
        read_file(path),
        "Cost-centre profile\n"
        "\n"
        "total entries: 6\n"
        "total alloc:   664 bytes in 33 objects\n"
        "user era:      0\n"
        "\n"
        "COST CENTRE  MODULE            SRC                           entries  objects  bytes  %alloc\n"
        "countdown    Fixture.Counting  fixture_prof_counting.cpp:15        5       32    640    96.4\n"
        "twice        Fixture.Counting  fixture_prof_counting.cpp:22        1        1     24     3.6\n");
}

TEST(Report, OnRequestNamesEveryCentreThatRanOrAllocated) {
    // probe is entered so that the request-time report has a centre that ran in this process.
    Counting::probe();
    std::string text = prof::report();
    EXPECT_NE(text.find("\nprobe "), std::string::npos) << text;
    EXPECT_NE(text.find("\ncountdown "), std::string::npos) << text;
    EXPECT_EQ(text.find("\nCAF "), std::string::npos) << "centres never entered are left out\n" << text;
    std::string path = ::testing::TempDir() + "attribution_prof_request.txt";
    unsigned int era_before = era;
    ASSERT_TRUE(prof::write_report(path));
    EXPECT_EQ(era, era_before + 1) << "a report closes the era";
    // A path in a missing directory must make write_report return false, and the test goes on
    // running.
    EXPECT_FALSE(prof::write_report("/nonexistent-directory/report.txt"));
}

#else  // the plain variant

// Built without VUX_PROFILING, the same fixture calls still run and return their results, but no
// registration, entry, stack or charge is recorded.
TEST(Plain, RegistersNothingAndChargesNothing) {
    EXPECT_TRUE(prof::registrations().empty());
    uint64_t main_objects = CCS_MAIN->objects.load();
    rts::Value xs = Counting::twice(10);
    EXPECT_EQ(Counting::depth(10), 10);
    EXPECT_TRUE(Counting::probe().empty());
    EXPECT_EQ(prof::current_stack(), CCS_MAIN);
    EXPECT_EQ(CCS_MAIN->objects.load(), main_objects);
    EXPECT_EQ(prof::totals_of("Fixture.Counting", "countdown").entries, 0u);
}

#endif

}  // namespace
