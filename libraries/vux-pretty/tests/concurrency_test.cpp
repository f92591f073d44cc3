// Documents laid out by several threads at once. Each thread renders the same documents, not yet
// reduced, so the threads race to run, and to take over, the same suspended steps of the
// reduction; every thread must still get the text that one thread alone gets.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "DocGen.h"
#include "PrettyTesting.h"
#include "rts/Threads.h"

using namespace vux;

using namespace pretty_testing;

namespace {

Value nest2(const Value& d) { return D::nest(I(2), d); }

// Documents whose layout joins many layers of reduction: towers of choices, of stacks, of
// annotations and of brackets around one-element lists, and a long list of choices.
struct Shape {
    const char* name;
    std::function<Value()> build;
};
const std::vector<Shape>& shapes() {
    static const std::vector<Shape> all = {
        {"choices in choices",
         [] {
             Value d = t("leaf");
             for (int i = 0; i < 150; ++i)
                 d = D::cat(docs(
                     {t("node" + std::to_string(i % 10) + "("), nest2(D::sep(docs({t("x,"), d}))), t(")")}));
             return d;
         }},
        {"stacks in stacks",
         [] {
             Value d = t("leaf");
             for (int i = 0; i < 150; ++i) d = D::vcat(docs({t("n("), nest2(d), t(")")}));
             return d;
         }},
        {"annotations around mixed layers",
         [] {
             Value d = t("a");
             for (int i = 0; i < 100; ++i)
                 d = D::annotate(
                     I(i),
                     D::op_lt_plus_gt(t("w"), D::op_lt_gt(D::op_dollar_dollar(d, nest2(t("y"))), t("z"))));
             return d;
         }},
        {"brackets around one-element lists",
         [] {
             Value d = t("x");
             for (int i = 0; i < 150; ++i) {
                 Value one = docs({d});
                 d = D::brackets(i % 3 == 0   ? D::sep(one)
                                 : i % 3 == 1 ? D::hcat(one)
                                              : D::hsep(docs({t("M"), D::parens(d)})));
             }
             return d;
         }},
        {"lines of choices",
         [] {
             std::vector<Value> lines;
             for (int i = 0; i < 300; ++i)
                 lines.push_back(
                     D::sep(docs({t("item"), nest2(t("alpha" + std::to_string(i))), nest2(t("beta"))})));
             return D::vcat(vux::testing::list(lines));
         }},
    };
    return all;
}

std::string renderAt(const Value& d, int64_t width) {
    Value style =
        D::Style(Value::adopt(D::Mode_closure_tbl[D::PageMode_tag]), I(width), VUX::Types::F_hash(1.0f));
    return VUX::Internal::List::toUtf8(D::renderStyle(style, d));
}

constexpr int64_t kWidths[] = {80, 24};

// Runs body(i) on n threads that start together, so that they meet in the same steps, and waits
// for them all.
void race(int n, const std::function<void(int)>& body) {
    std::atomic<int> ready{0};
    std::vector<Value> threads;
    for (int i = 0; i < n; ++i)
        threads.push_back(rts::fork_thread([&, i] {
            ready.fetch_add(1);
            while (ready.load() < n) {
            }
            body(i);
        }));
    for (const Value& thread : threads) rts::wait_thread(thread);
}

}  // namespace

TEST(PrettyConcurrency, ThreadsLayingOutTheSameDocumentsGetTheTextOfOneThread) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 6;
    for (const Shape& shape : shapes()) {
        // The text each width gives, from a document of its own laid out by this thread alone.
        std::vector<std::string> expected;
        for (int64_t width : kWidths) expected.push_back(renderAt(shape.build(), width));
        for (int round = 0; round < kRounds; ++round) {
            Value doc = shape.build();
            std::vector<std::string> got(kThreads);
            race(kThreads, [&](int i) { got[i] = renderAt(doc, kWidths[(i + round) % 2]); });
            for (int i = 0; i < kThreads; ++i)
                EXPECT_EQ(got[i], expected[(i + round) % 2])
                    << shape.name << ", round " << round << ", thread " << i;
        }
    }
}

// Random documents from the whole algebra, each laid out by threads racing in four styles at once:
// every thread gets the text its style gives the document built anew and laid out alone.
TEST(PrettyConcurrency, RacingThreadsLayOutRandomDocumentsAsOneThreadAlone) {
    using pretty_gen::DocGen;
    constexpr int kThreads = 4;
    constexpr int kDocuments = 150;
    const int64_t widths[kThreads] = {10, 24, 40, 100};
    for (int n = 0; n < kDocuments; ++n) {
        const uint64_t seed = 0xc0ffee00u + static_cast<uint64_t>(n);
        const pretty_gen::GenOptions options{
            n % 2 ? pretty_gen::Tails::Suspended : pretty_gen::Tails::Evaluated, false, true};
        std::vector<std::string> expected;
        for (int64_t width : widths) expected.push_back(renderAt(DocGen(seed, options).doc(6).doc, width));
        const pretty_gen::GenDoc g = DocGen(seed, options).doc(6);
        const Value& doc = g.doc;
        std::vector<std::string> got(kThreads);
        race(kThreads, [&](int i) { got[i] = renderAt(doc, widths[i]); });
        for (int i = 0; i < kThreads; ++i)
            ASSERT_EQ(got[i], expected[i]) << "document " << n << ", width " << widths[i] << ": " << g.expr;
    }
}
