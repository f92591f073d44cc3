// pprint of a long list of declarations, its text consumed as it is produced, holds no document
// already printed. Its own program, so that the process's peak resident size reflects this
// printing alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Testing.h"
#include "VUX/Boot/TH/Ppr.h"
#include "VUX/Internal/TH/Syntax.h"

using namespace vux;

#ifdef VUX_TESTING_ASAN
// Freed memory is reused soon, so the peak shows what is live rather than the quarantine.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=4"; }
// Instrumented printing is slow, and instrumented memory larger: held, these documents would take
// about 40 MB.
constexpr int kDeclarations = 5000;
constexpr size_t kMaxGrowth = size_t(24) << 20;
#else
constexpr int kDeclarations = 20000;  // held, their documents would take over 60 MB
constexpr size_t kMaxGrowth = size_t(12) << 20;
#endif

namespace S = VUX::Internal::TH::Syntax;
namespace P = VUX::Boot::TH::Ppr;
using rts::Value;

namespace {

// fI = \x -> case x of {0 -> I; _ -> x}, x a name with a unique of its own.
Value declaration(int i) {
    Value x = S::mkNameU("x", 1000 + i);
    Value alts = S::list({S::Match(S::LitP(S::IntegerL(S::integer(0))),
                                   S::NormalB(S::LitE(S::IntegerL(S::integer(i)))), S::list({})),
                          S::Match(S::WildP(), S::NormalB(S::VarE(x)), S::list({}))});
    Value body = S::LamE(S::list({S::VarP(x)}), S::CaseE(S::VarE(x), alts));
    return S::FunD(S::mkName("f" + std::to_string(i)),
                   S::list({S::Clause(S::list({}), S::NormalB(body), S::list({}))}));
}

// The lines of a text and its last line; the cells are let go as they are counted.
struct Counted {
    size_t lines = 1;
    std::string last;
};
Counted countLines(Value text) {
    Counted c;
    for (Value cur = std::move(text);;) {
        Value cell = rts::force(std::move(cur));
        if (cell->tag != VUX::Types::Cons_tag) return c;
        uint32_t ch = VUX::Types::charOf(rts::force(rts::field(cell, 0)));
        if (ch == '\n') {
            ++c.lines;
            c.last.clear();
        } else {
            c.last += static_cast<char>(ch);
        }
        cur = rts::field(cell, 1);
    }
}

TEST(PprMemory, LongListOfDeclarationsIsPrintedInFlatMemory) {
    std::vector<Value> decs;
    for (int i = 0; i < kDeclarations; ++i) decs.push_back(declaration(i));
    Value module = vux::testing::list(decs);
    decs.clear();
    Value dList = P::inst_Ppr_List(P::inst_Ppr_Dec());
    Counted text;
    size_t growth = vux::testing::peak_growth([&] { text = countLines(P::pprint(dList, module)); });
    // Each declaration takes two lines, its alternatives on the second; the uniques are numbered in reading
    // order, so the last lambda's is the last number.
    EXPECT_EQ(text.lines, 2 * static_cast<size_t>(kDeclarations));
    std::string last = std::to_string(kDeclarations - 1);
    EXPECT_NE(text.last.find("{0 -> " + last + "; _ -> x_" + last + "}"), std::string::npos) << text.last;
    EXPECT_LT(growth, kMaxGrowth) << "peak grew by " << growth << " bytes";
}

}  // namespace
