// Values of another type where a label, a span, a tick-count or module record, a Bool field or a
// request is expected: every operation raises an exception naming the expected type, and the
// writers touch no file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Data/Either.h"
#include "Data/Time/Clock.h"
#include "Data/Tree.h"
#include "Testing.h"
#include "Trace/Cover/Mix.h"
#include "Trace/Cover/Reflect.h"
#include "Trace/Cover/Tix.h"
#include "Trace/Cover/Util.h"
#include "VUX/Internal/IO.h"
#include "VUX/Internal/Show.h"
#include "VUX/Tuple.h"
#include "VUX/Types.h"

using namespace vux;

namespace {

using rts::Value;
using VUX::Internal::IO::runIO;
using vux::testing::str;
using VUX::Types::I_hash;
using VUX::Types::Nil;
using VUX::Types::True;
namespace Classes = VUX::Classes;
namespace Mix = Trace::Cover::Mix;
namespace Tix = Trace::Cover::Tix;
namespace Util = Trace::Cover::Util;

// One of each kind of value a caller can pass by mistake, and a constructor of tag 5 with three
// fields.
std::vector<std::pair<std::string, Value>> wrongValues() {
    auto values = vux::testing::wrong_values();
    // The extra value is added after the shared set, so every operation also meets a constructor
    // of an unexpected tag and arity.
    values.push_back(
        {"a constructor of tag 5 with three fields", rts::con(5, I_hash(1), I_hash(2), I_hash(3))});
    return values;
}

// An operation on a wrong value and the type its error must name.
struct Operation {
    // `name` opens the label of each failure report; `expected` is the text the raised error must
    // contain, as checked by expect_refused.
    const char* name;
    std::function<void(const Value&)> run;
    const char* expected;
    bool takesPairs = false;  // the wrong pair is of the expected type
};

// A valid span, 1:2-3:4, used as the correct side wherever an operation takes two spans.
Value span() { return Util::P(1, 2, 3, 4); }
// A valid module record: name "M", hash 7, ticks 0 and an empty count list.
Value tixModule() { return Tix::TixModule(str("M"), Util::Hash(7), I_hash(0), Nil()); }
// Every field except the entries is valid and the same on each call, so equality of two such
// records reaches the entries list.
Value mixOf(const Value& entries) {
    return Mix::Mix(str("src/M"), Data::Time::Clock::utcTime(60447, 0), Util::Hash(7), I_hash(8), entries);
}
Value mix() {
    // The time field raises "the time" when forced, so comparing a wrong value with this record
    // passes only if the wrong value's error comes before the time is read.
    return Mix::Mix(str("src/M"), vux::testing::failing("the time"), Util::Hash(7), I_hash(8), Nil());
}

// The result is dropped: only whether the call raises, and with what message, matters to the test.
void compareWith(const Value& dOrd, const Value& x, const Value& y) {
    Classes::call(Classes::compare(dOrd), x, y);
}
void equalWith(const Value& dEq, const Value& x, const Value& y) {
    Classes::test(Classes::op_eq_eq(dEq), x, y);
}

TEST(Misuse, EveryReadOfACallersValueNamesTheExpectedType) {
    const vux::testing::TempDirectory dir;
    // The file is filled with "kept" before any operation runs; writing wrong tick counts over it
    // must leave that text unchanged.
    const std::string tixPath = dir / "kept.tix";
    const Operation operations[] = {
        {"comparing box labels",
         [](const Value& w) { compareWith(Mix::inst_Ord_BoxLabel(), w, Mix::ExpBox(True())); },
         "expected a BoxLabel"},
        {"comparing with a box label",
         [](const Value& w) { compareWith(Mix::inst_Ord_BoxLabel(), Mix::LocalBox(Nil()), w); },
         "expected a BoxLabel"},
        {"box labels equal",
         [](const Value& w) { equalWith(Mix::inst_Eq_BoxLabel(), w, Mix::LocalBox(Nil())); },
         "expected a BoxLabel"},
        {"hashing a box label", [](const Value& w) { Util::hashOf(Mix::inst_CoverHash_BoxLabel(), w); },
         "expected a BoxLabel"},
        {"comparing conditions",
         [](const Value& w) { compareWith(Mix::inst_Ord_CondBox(), Mix::GuardBinBox(), w); },
         "expected a CondBox"},
        {"conditions equal", [](const Value& w) { equalWith(Mix::inst_Eq_CondBox(), w, Mix::QualBinBox()); },
         "expected a CondBox"},
        {"hashing a condition", [](const Value& w) { Util::hashOf(Mix::inst_CoverHash_CondBox(), w); },
         "expected a CondBox"},
        {"comparing the condition of a BinBox",
         [](const Value& w) {
             // The first BinBox holds the wrong value as its condition and the second is valid, so
             // the comparison must read the condition field to raise.
             compareWith(Mix::inst_Ord_BoxLabel(), Mix::BinBox(w, True()),
                         Mix::BinBox(Mix::CondBinBox(), True()));
         },
         "expected a CondBox"},
        {"hashing the condition of a BinBox",
         [](const Value& w) { Util::hashOf(Mix::inst_CoverHash_BoxLabel(), Mix::BinBox(w, True())); },
         "expected a CondBox"},
        {"comparing the Bool of an ExpBox",
         [](const Value& w) { compareWith(Mix::inst_Ord_BoxLabel(), Mix::ExpBox(True()), Mix::ExpBox(w)); },
         "expected a Bool"},
        {"hashing the Bool of an ExpBox",
         [](const Value& w) { Util::hashOf(Mix::inst_CoverHash_BoxLabel(), Mix::ExpBox(w)); },
         "expected a Bool"},
        {"comparing the Bool of a BinBox",
         [](const Value& w) {
             // Both conditions are GuardBinBox, so equality must go on to the Bool fields, where
             // the wrong value sits.
             equalWith(Mix::inst_Eq_BoxLabel(), Mix::BinBox(Mix::GuardBinBox(), w),
                       Mix::BinBox(Mix::GuardBinBox(), True()));
         },
         "expected a Bool"},
        {"hashing a Bool", [](const Value& w) { Util::hashOf(Util::inst_CoverHash_Bool(), w); },
         "expected a Bool"},
        {"a span inside another", [](const Value& w) { Util::insideCoverPos(span(), w); },
         "expected a CoverPos"},
        {"the numbers of a span", [](const Value& w) { Util::fromCoverPos(w); }, "expected a CoverPos"},
        {"comparing spans", [](const Value& w) { compareWith(Util::inst_Ord_CoverPos(), w, span()); },
         "expected a CoverPos"},
        {"hashing a span", [](const Value& w) { Util::hashOf(Util::inst_CoverHash_CoverPos(), w); },
         "expected a CoverPos"},
        {"showing a span",
         [](const Value& w) {
             // Turning the shown text into a string forces it, so the error from reading the span
             // is raised here instead of staying inside an unevaluated string.
             vux::testing::to_string(VUX::Internal::Show::show(Util::inst_Show_CoverPos(), w));
         },
         "expected a CoverPos"},
        {"a span from four numbers", [](const Value& w) { Util::toCoverPos(w); },
         "expected a tuple of 4 components"},
        {"hashing a pair",
         [](const Value& w) {
             // The wrong value stands for the whole pair; a real pair is of the expected type, so
             // takesPairs makes the loop skip it.
             Util::hashOf(Util::inst_CoverHash_Tuple2(Util::inst_CoverHash_Int(), Util::inst_CoverHash_Int()),
                          w);
         },
         "expected a pair", true},
        {"the tree of a wrong entry", [](const Value& w) { Mix::createMixEntryDom(vux::testing::list({w})); },
         "expected a pair", true},
        {"the tree of an entry of a wrong span",
         [](const Value& w) {
             // The entry itself is a valid pair with a valid label; only its span is wrong.
             Mix::createMixEntryDom(vux::testing::list({VUX::Tuple::Tuple2(w, Mix::ExpBox(True()))}));
         },
         "expected a CoverPos"},
        {"checking a forest of a wrong label",
         [](const Value& w) { Mix::isGoodForest(vux::testing::list({Data::Tree::Node(w, Nil())})); },
         "expected a pair", true},
        {"checking a forest of a wrong span",
         [](const Value& w) {
             // The node's label is a pair whose span is the wrong value and whose box list is
             // empty.
             Mix::isGoodForest(vux::testing::list({Data::Tree::Node(VUX::Tuple::Tuple2(w, Nil()), Nil())}));
         },
         "expected a CoverPos"},
        {"the name of a module's counts", [](const Value& w) { Tix::tixModuleName(w); },
         "expected a TixModule"},
        {"the counts of a module", [](const Value& w) { Tix::tixModuleTixs(w); }, "expected a TixModule"},
        {"modules' counts equal", [](const Value& w) { equalWith(Tix::inst_Eq_TixModule(), tixModule(), w); },
         "expected a TixModule"},
        {"evaluating a module's counts",
         [](const Value& w) { rts::force(rts::apply(Tix::inst_NFData_TixModule(), w)); },
         "expected a TixModule"},
        {"tick counts holding a wrong module",
         [](const Value& w) {
             // The Tix is valid, so the error must come from evaluating the module inside its
             // list.
             rts::force(rts::apply(Tix::inst_NFData_Tix(), Tix::Tix(vux::testing::list({w}))));
         },
         "expected a TixModule"},
        {"tick counts equal", [](const Value& w) { equalWith(Tix::inst_Eq_Tix(), w, Tix::Tix(Nil())); },
         "expected a Tix"},
        {"evaluating tick counts", [](const Value& w) { rts::force(rts::apply(Tix::inst_NFData_Tix(), w)); },
         "expected a Tix"},
        {"storing tick counts into the counters",
         [](const Value& w) { runIO(Trace::Cover::Reflect::updateTix(w)); }, "expected a Tix"},
        {"writing tick counts over a file", [&](const Value& w) { runIO(Tix::writeTix(str(tixPath), w)); },
         "expected a Tix"},
        {"writing tick counts to a new file",
         [&](const Value& w) { runIO(Tix::writeTix(str(dir / "new/fresh.tix"), w)); }, "expected a Tix"},
        {"module records equal", [](const Value& w) { equalWith(Mix::inst_Eq_Mix(), w, mix()); },
         "expected a Mix"},
        {"module records of a wrong entry equal",
         [](const Value& w) {
             // The left record holds one valid entry and the right record holds the wrong value as
             // its only entry; all other fields match.
             const Value entry = VUX::Tuple::Tuple2(span(), Mix::ExpBox(True()));
             equalWith(Mix::inst_Eq_Mix(), mixOf(vux::testing::list({entry})),
                       mixOf(vux::testing::list({w})));
         },
         "expected a pair", true},
        {"writing a module record",
         [&](const Value& w) { runIO(Mix::mixCreate(str(dir.path()), str("Fresh"), w)); }, "expected a Mix"},
        {"reading a module record for a request",
         [&](const Value& w) { runIO(Mix::readMix(vux::testing::list({str(dir.path())}), w)); },
         "expected an Either"},
        {"reading a module record for a request of wrong counts",
         [&](const Value& w) {
             // The request is a valid Right, so the error must come from reading the TixModule it
             // carries.
             runIO(Mix::readMix(vux::testing::list({str(dir.path())}), Data::Either::Right(w)));
         },
         "expected a TixModule"},
    };
    // The file is written before the loop, so a writer that opened it for a wrong value would
    // truncate or replace "kept".
    std::ofstream(tixPath) << "kept";
    for (const Operation& op : operations) {
        for (const auto& [what, wBound] : wrongValues()) {
            const auto& w = wBound;  // a lambda captures it, which clang 14 cannot do with a binding
            if (op.takesPairs && what == "a pair") continue;
            // The label joins the operation's name and the wrong value's description, so a failure
            // names both.
            vux::testing::expect_refused(std::string(op.name) + " given " + what, [&] { op.run(w); },
                                         op.expected);
        }
    }
    // No writer opened a file for a wrong value.
    std::ifstream kept(tixPath);
    // The file still reads "kept": no writer wrote over it when given a wrong Tix.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
    struct stat st;
    // A nonzero result from stat means the path is absent: writeTix refused the wrong value before
    // creating the missing "new" directory.
    EXPECT_NE(::stat((dir / "new").c_str(), &st), 0) << "the directory of a wrong Tix was created";
    // mixCreate was given the directory and the name "Fresh"; no Fresh.mix may exist after it
    // refused a wrong Mix.
    EXPECT_NE(::stat((dir / "Fresh.mix").c_str(), &st), 0) << "the file of a wrong Mix was created";
}

}  // namespace
