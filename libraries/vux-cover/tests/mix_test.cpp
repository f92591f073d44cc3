// Box labels (equality, order, text forms, reader, hashes) and the tree of coverage entries.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>

#include "Data/Tree.h"
#include "Testing.h"
#include "Trace/Cover/Mix.h"
#include "Trace/Cover/Util.h"
#include "VUX/Internal/Read.h"
#include "VUX/Internal/Show.h"
#include "VUX/Tuple.h"
#include "VUX/Types.h"

using namespace vux;

using namespace Trace::Cover::Mix;
using Trace::Cover::Util::P;
using Trace::Cover::Util::Span;
using vux::testing::list;
using vux::testing::str;
using vux::testing::to_string;
using VUX::Types::False;
using VUX::Types::Nil;
using VUX::Types::True;
namespace Read = VUX::Internal::Read;
namespace Show = VUX::Internal::Show;
namespace Util = Trace::Cover::Util;

namespace {

// Builds a list of UTF-8 text values from C strings, keeping their order; the tests use it for the
// name lists of TopLevelBox and LocalBox.
Value names(std::initializer_list<const char*> ns) {
    std::vector<Value> items;
    for (const char* n : ns) items.push_back(vux::testing::utf8(n));
    return list(items);
}

// Renders `label` at precedence `d` with an empty tail (`Nil`), so the result is the label's text
// alone. At 11, a label that has fields comes back in parentheses, as the tests below check.
std::string shownAt(int64_t d, const Value& label) {
    return to_string(Show::showsPrec(inst_Show_BoxLabel(), d, label, Nil()));
}

// The labels that read from the whole text (up to white space) at a precedence.
std::vector<Value> readsAt(const Value& dRead, int64_t d, const std::string& text) {
    // Each parse is a pair of the value and the input it left. A parse is kept only when that
    // leftover is empty or spaces alone, so a leftover holding a tab or line end drops the parse.
    std::vector<Value> out;
    for (const Value& p : vux::testing::items(Read::readsPrec(dRead, d, str(text)))) {
        const Value& pair = rts::force(p);
        if (to_string(rts::field(pair, 1)).find_first_not_of(" ") == std::string::npos)
            out.push_back(rts::field(pair, 0));
    }
    return out;
}

// Applies the `==` of the BoxLabel `Eq` instance and turns the resulting Bool value into a C++
// bool.
bool equal(const Value& a, const Value& b) {
    return VUX::Types::isTrue(rts::apply(VUX::Classes::op_eq_eq(inst_Eq_BoxLabel()), a, b));
}

// Every row has fields, so each text is the exact output at precedence 0 and appears wrapped in
// parentheses at 11. The last row shows that quotes and backslashes are escaped, a tab becomes
// `\t`, and characters outside ASCII get a numeric escape.
TEST(BoxLabel, TextAtPrecedenceZeroAndEleven) {
    struct Row {
        Value label;
        const char* text;
    };
    const Row rows[] = {
        {ExpBox(True()), "ExpBox True"},
        {ExpBox(False()), "ExpBox False"},
        {TopLevelBox(names({"f", "go"})), "TopLevelBox [\"f\",\"go\"]"},
        {LocalBox(Nil()), "LocalBox []"},
        {BinBox(QualBinBox(), False()), "BinBox QualBinBox False"},
        {BinBox(GuardBinBox(), True()), "BinBox GuardBinBox True"},
        {TopLevelBox(names({"a\"b\\c", "caf\xC3\xA9", "t\tab"})),
         "TopLevelBox [\"a\\\"b\\\\c\",\"caf\\233\",\"t\\tab\"]"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(shownAt(0, r.label), r.text);
        EXPECT_EQ(shownAt(11, r.label), std::string("(") + r.text + ")");
        // Every text reads back as an equal value.
        auto back = readsAt(inst_Read_BoxLabel(), 0, r.text);
        // Exactly one full parse is required, so the reader must not yield the same text two ways.
        ASSERT_EQ(back.size(), 1u) << r.text;
        EXPECT_TRUE(equal(back[0], r.label)) << r.text;
    }
    // CondBox constructors have no fields, so they show without parentheses at both 0 and 11.
    for (int64_t d : {0, 11})
        EXPECT_EQ(to_string(Show::showsPrec(inst_Show_CondBox(), d, GuardBinBox(), Nil())), "GuardBinBox");
    // A list shows its elements separated by commas with no blanks, each at the element
    // precedence, which is why no parentheses appear.
    EXPECT_EQ(to_string(Show::showList(inst_Show_BoxLabel(), list({ExpBox(True()), LocalBox(Nil())}), Nil())),
              "[ExpBox True,LocalBox []]");
}

// Each row states whether exactly one full parse exists at precedence `d`. The first row shows
// that nested parentheses, doubled blanks and a line end between tokens are accepted. Precedence
// 10 still takes `ExpBox True` bare, while 11 needs parentheses.
TEST(BoxLabel, Reader) {
    struct Row {
        int64_t d;
        const char* text;
        bool reads;
    };
    const Row rows[] = {
        {0, " ( (BinBox  CondBinBox\nFalse) ) ", true},
        {10, "ExpBox True", true},
        {11, "ExpBox True", false},  // a label with fields needs parentheses here
        {11, "(ExpBox True)", true},
        {0, "ExpBoxes True", false},  // identifiers are whole tokens
        {0, "ExpBox Truely", false},
        {0, "ExpBox", false},  // the Bool is missing
        {0, "BinBox True QualBinBox", false},
        {0, "BinBox (QualBinBox) (True)", true},
        {0, "TopLevelBox [ \"x\" , \"y\" ]", true},
        {0, "TopLevelBox [x]", false},
        {0, "LocalBox \"ab\"", false},  // a string literal is no list of names
    };
    // A row that reads must give one parse; a row that does not must give none.
    for (const Row& r : rows) {
        EXPECT_EQ(readsAt(inst_Read_BoxLabel(), r.d, r.text).size(), r.reads ? 1u : 0u)
            << r.d << " " << r.text;
    }
    // A label without fields reads at every precedence, also inside parentheses.
    for (const char* text : {"GuardBinBox", "((QualBinBox))"})
        EXPECT_EQ(readsAt(inst_Read_CondBox(), 11, text).size(), 1u) << text;
    // The identifier must end where the constructor name ends, so a longer word gives no parse.
    EXPECT_TRUE(readsAt(inst_Read_CondBox(), 11, "GuardBinBoxes").empty());
    // The list reader is built from the element reader and takes a bracketed list, with a blank
    // after the comma.
    Value both =
        Read::read(Read::inst_Read_List(inst_Read_BoxLabel()), str("[ExpBox True, LocalBox [\"l\"]]"));
    auto items = vux::testing::items(both);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(equal(items[1], LocalBox(names({"l"}))));
}

// The array is in strictly ascending order. Constructors order as ExpBox < TopLevelBox < LocalBox
// < BinBox, and fields decide only after that. Name lists order element by element, so [] < ["a"]
// < ["a","b"] < ["b"]. The CondBox constructors order as Guard < Cond < Qual, and False < True.
TEST(BoxLabel, EqualityAndOrder) {
    // Ascending; each label compared with each.
    const Value ascending[] = {
        ExpBox(False()),
        ExpBox(True()),
        TopLevelBox(Nil()),
        TopLevelBox(names({"a"})),
        TopLevelBox(names({"a", "b"})),
        TopLevelBox(names({"b"})),
        LocalBox(Nil()),
        LocalBox(names({"a"})),
        BinBox(GuardBinBox(), False()),
        BinBox(GuardBinBox(), True()),
        BinBox(CondBinBox(), False()),
        BinBox(CondBinBox(), True()),
        BinBox(QualBinBox(), False()),
        BinBox(QualBinBox(), True()),
    };
    Value d = inst_Ord_BoxLabel();
    for (size_t i = 0; i < std::size(ascending); ++i)
        for (size_t j = 0; j < std::size(ascending); ++j) {
            // The expected tag comes from the array positions. For example, i=0 and j=13 compare
            // `ExpBox False` with `BinBox QualBinBox True` and must give LT.
            uint8_t expected = i < j ? VUX::Types::LT_tag : i == j ? VUX::Types::EQ_tag : VUX::Types::GT_tag;
            EXPECT_EQ(rts::force(rts::apply(VUX::Classes::compare(d), ascending[i], ascending[j]))->tag,
                      expected)
                << i << " " << j;
            // Equality must agree with position: only a label compared with itself is equal.
            EXPECT_EQ(equal(ascending[i], ascending[j]), i == j);
        }
    // Equal values: max gives the second, min the first.
    Value x = TopLevelBox(names({"f"})), y = TopLevelBox(names({"f"}));
    // `rts::same` checks identity, so this holds only if `max` returns the very object `y` when
    // the two are equal; `min` likewise returns `x`.
    EXPECT_TRUE(rts::same(rts::apply(VUX::Classes::max(d), x, y), rts::force(y)));
    EXPECT_TRUE(rts::same(rts::apply(VUX::Classes::min(d), x, y), rts::force(x)));
    // Fields are examined only when the constructors agree and no earlier field decided.
    Value failing = vux::testing::failing();
    // Forcing `failing` raises. The constructors already differ here, so a result of false shows
    // the fields were never forced.
    EXPECT_FALSE(equal(ExpBox(failing), LocalBox(failing)));
    // The first BinBox field differs, so the second field (the failing Bool) must not be examined.
    EXPECT_FALSE(equal(BinBox(GuardBinBox(), failing), BinBox(QualBinBox(), failing)));
    EXPECT_EQ(
        rts::force(rts::apply(VUX::Classes::compare(inst_Ord_CondBox()), QualBinBox(), CondBinBox()))->tag,
        VUX::Types::GT_tag);
}

// Fixed expected hashes. Each row's shown text is attached to a failure so the label can be
// identified. Within each constructor, the False and True rows differ by exactly 1.
TEST(BoxLabel, Hashes) {
    struct Row {
        Value label;
        uint32_t hash;
    };
    const Row rows[] = {
        {ExpBox(False()), 256},
        {ExpBox(True()), 257},
        {TopLevelBox(Nil()), 5893},
        {LocalBox(Nil()), 6149},
        {BinBox(GuardBinBox(), False()), 1552},
        {BinBox(GuardBinBox(), True()), 1553},
        {BinBox(CondBinBox(), False()), 2080},
        {BinBox(CondBinBox(), True()), 2081},
        {BinBox(QualBinBox(), False()), 2608},
        {BinBox(QualBinBox(), True()), 2609},
        {TopLevelBox(names({"f"})), 614},
    };
    for (const Row& r : rows)
        EXPECT_EQ(Util::hashOf(inst_CoverHash_BoxLabel(), r.label), r.hash) << shownAt(0, r.label);
    // Hashes of the three CondBox constructors on their own, in Guard, Cond, Qual order.
    const uint32_t condHashes[] = {16, 32, 48};
    const Value conds[] = {GuardBinBox(), CondBinBox(), QualBinBox()};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Util::hashOf(inst_CoverHash_CondBox(), conds[i]), condHashes[i]);
    // TopLevelBox and LocalBox of the same names differ by 256, modulo 2^32.
    for (auto ns : {names({"main"}), names({"\xE2\x82\xAC", "go", ""})}) {
        uint32_t top = Util::hashOf(inst_CoverHash_BoxLabel(), TopLevelBox(ns));
        // The subtraction is on uint32_t and wraps, so the difference is 256 even if the LocalBox
        // hash wrapped past zero.
        EXPECT_EQ(Util::hashOf(inst_CoverHash_BoxLabel(), LocalBox(ns)) - top, 256u);
    }
}

// ---------------------------------------------------------------------------------------------
// The tree of entries

// Labels are failing values, told apart by identity: the tree must never demand one.
struct Labels {
    // Label `i` is created on first request and stored, so later requests for `i` return the same
    // object. Since each one raises when forced, any code that evaluates a label makes the test
    // fail.
    std::vector<Value> values;
    Value operator[](size_t i) {
        while (values.size() <= i) values.push_back(vux::testing::failing("label demanded"));
        return values[i];
    }
    // Labels are matched by identity alone, so naming one never forces it. Label `i` is named by
    // the letter at offset `i` from `a`, and any other value is named `?`.
    std::string nameOf(const Value& v) const {
        for (size_t i = 0; i < values.size(); ++i)
            if (rts::same(v, values[i])) return std::string(1, char('a' + i));
        return "?";
    }
};

// An entry is a pair of the span's position value and the label, the element shape
// `createMixEntryDom` takes.
Value entry(Span s, const Value& label) {
    return VUX::Tuple::Tuple2(P(s.startLine, s.startCol, s.endLine, s.endCol), label);
}

// "l1:c1-l2:c2[labels]{children}" for each tree, separated by spaces.
std::string describe(const Value& forest, const Labels& labels) {
    std::string out;
    for (const Value& tree : vux::testing::items(forest)) {
        const Value& root = rts::force(Data::Tree::rootLabel(tree));
        if (!out.empty()) out += " ";
        // Prints the position with the CoverPos `Show` instance at precedence 0, giving the
        // `l1:c1-l2:c2` form.
        out += to_string(Show::showsPrec(Util::inst_Show_CoverPos(), 0, rts::field(root, 0), Nil())) + "[";
        // Concatenates the names of the labels gathered in this node, in their stored order.
        for (const Value& l : vux::testing::items(rts::field(root, 1))) out += labels.nameOf(l);
        out += "]";
        std::string children = describe(Data::Tree::subForest(tree), labels);
        if (!children.empty()) out += "{" + children + "}";
    }
    return out;
}

// One placement case: its name, the entry spans, and the expected `describe` text of the resulting
// forest.
struct Case {
    const char* what;
    std::vector<Span> spans;  // entry i gets label i ('a', 'b', ...)
    const char* forest;
};

// The cases pin these rules. Entries with equal spans share one node and keep their labels in
// entry order, as `[ab]` and `[ac]` show. An entry inside a span is placed under it, whichever
// comes first. An entry given before two overlapping siblings is copied under both, but one given
// after them lands only under the later one. The span `5:5-1:1` ends before it starts and is still
// placed inside `s1`.
TEST(EntryTree, Placement) {
    const Span s1{1, 1, 1, 5}, s2{2, 1, 2, 5}, outer{1, 1, 9, 9}, left{1, 1, 1, 10}, right{1, 5, 1, 15},
        mid{1, 5, 1, 10};
    const Case cases[] = {
        {"empty", {}, ""},
        {"same span", {s1, s1}, "1:1-1:5[ab]"},
        {"disjoint, repeated", {s1, s2, s1}, "2:1-2:5[b] 1:1-1:5[ac]"},
        {"outer first", {outer, s1, s2}, "1:1-9:9[a]{1:1-1:5[b] 2:1-2:5[c]}"},
        {"outer last", {s1, s2, outer}, "1:1-9:9[c]{1:1-1:5[a] 2:1-2:5[b]}"},
        {"outer in the middle", {s1, outer, s2}, "1:1-9:9[b]{1:1-1:5[a] 2:1-2:5[c]}"},
        {"inside two later siblings",
         {mid, left, right},
         "1:1-1:10[b]{1:5-1:10[a]} 1:5-1:15[c]{1:5-1:10[a]}"},
        {"inside two earlier siblings", {left, right, mid}, "1:1-1:10[a] 1:5-1:15[b]{1:5-1:10[c]}"},
        {"end before start", {{5, 5, 1, 1}, {5, 5, 1, 1}, s1}, "1:1-1:5[c]{5:5-1:1[ab]}"},
        {"nested three deep",
         {{1, 1, 1, 3}, {1, 1, 1, 9}, {1, 1, 1, 5}},
         "1:1-1:9[b]{1:1-1:5[c]{1:1-1:3[a]}}"},
    };
    for (const Case& c : cases) {
        Labels labels;
        std::vector<Value> entries;
        for (size_t i = 0; i < c.spans.size(); ++i) entries.push_back(entry(c.spans[i], labels[i]));
        // Every label is a failing value, so building the forest must move labels around without
        // evaluating them.
        Value forest = createMixEntryDom(list(entries));
        EXPECT_EQ(describe(forest, labels), c.forest) << c.what;
        // Every built forest must also pass the structural check.
        EXPECT_TRUE(isGoodForest(forest)) << c.what;
    }
}

// A forest from "span{children}" descriptions, for the check.
Value tree(Span s, std::vector<Value> children = {}) {
    // Node labels carry an empty label list, so the check below sees positions only.
    return Data::Tree::Node(VUX::Tuple::Tuple2(P(s.startLine, s.startCol, s.endLine, s.endCol), Nil()),
                            list(children));
}

// The rows define a good forest. A child must lie strictly inside its parent, neither equal to it
// nor outside it. Siblings may overlap but may not nest in one another or be equal. These rules
// apply at every depth.
TEST(EntryTree, CheckOfForests) {
    const Span outer{1, 1, 9, 9}, a{1, 1, 1, 10}, b{1, 5, 1, 15}, inA{1, 2, 1, 3};
    struct Row {
        const char* what;
        Value forest;
        bool good;
    };
    const Row rows[] = {
        {"empty", Nil(), true},
        {"overlapping siblings", list({tree(a), tree(b)}), true},
        {"nested", list({tree(outer, {tree(a, {tree(inA)}), tree(b)})}), true},
        {"child of equal span", list({tree(a, {tree(a)})}), false},
        {"child outside its parent", list({tree(a, {tree(b)})}), false},
        {"nested siblings", list({tree(inA), tree(a)}), false},
        {"equal siblings", list({tree(b), tree(a), tree(b)}), false},
        {"bad forest deeper down", list({tree(outer, {tree(a, {tree(inA), tree(inA)})})}), false},
    };
    for (const Row& r : rows) EXPECT_EQ(isGoodForest(r.forest), r.good) << r.what;
}

TEST(EntryTree, TooDeepForTheStackIsTheCatchableOverflow) {
    std::vector<Value> nested;
    const int64_t n = 100000;
    // Entry `i` spans `1:(1+i)` to `(2n):(2n-i)`, so each lies strictly inside the one before. For
    // example, i=0 gives `1:1-200000:200000` and i=1 gives `1:2-200000:199999`, which together
    // form one chain 100000 deep.
    for (int64_t i = 0; i < n; ++i)
        nested.push_back(entry({1, 1 + i, 2 * n, 2 * n - i}, vux::testing::failing()));
    try {
        // Built on the ordinary stack, this depth must raise the runtime's catchable exception,
        // whose display text is `stack overflow`.
        createMixEntryDom(list(nested));
        FAIL() << "built a forest " << n << " deep on an ordinary stack";
    } catch (const rts::Exception& e) {
        EXPECT_EQ(rts::display(e), "stack overflow");
    }
}

// The fixed seed 7 makes the 200 rounds repeatable. Positions fall in 0..6, and only the lines are
// sorted, so some spans end before they start within a line.
TEST(EntryTree, RandomOverlappingSpansAlwaysGiveGoodForests) {
    // Every entry ends up somewhere with its label; the check never fails on built forests.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int64_t> pos(0, 6);
    for (int round = 0; round < 200; ++round) {
        Labels labels;
        std::vector<Value> entries;
        for (size_t i = 0; i < 12; ++i) {
            int64_t l1 = pos(rng), c1 = pos(rng), l2 = pos(rng), c2 = pos(rng);
            // Start line is the smaller of the two lines and end line the larger; columns stay
            // unordered.
            entries.push_back(entry({std::min(l1, l2), c1, std::max(l1, l2), c2}, labels[i]));
        }
        Value forest = createMixEntryDom(list(entries));
        ASSERT_TRUE(isGoodForest(forest)) << round;
        std::string text = describe(forest, labels);
        // Every label name `a` through `l` must appear in the description, so no entry is lost,
        // even when its span is odd.
        for (size_t i = 0; i < 12; ++i)
            EXPECT_NE(text.find(labels.nameOf(labels.values[i])), std::string::npos);
    }
}

TEST(EntryTree, TenThousandSiblingsAndNestedEntries) {
    // Disjoint spans are all siblings of one level, the worst case of the quadratic insertion and
    // check; nested spans make one chain.
    const int64_t n = 10000;
    std::vector<Value> disjoint, nested;
    Value label = vux::testing::failing("label demanded");
    for (int64_t i = 0; i < n; ++i) {
        // Entry `i` covers columns 1 to 80 on line `i+1`. No two overlap, so all become siblings.
        disjoint.push_back(entry({i + 1, 1, i + 1, 80}, label));
        // Same nesting shape as the overflow test, giving one chain of depth `n`.
        nested.push_back(entry({1, 1 + i, 2 * n, 2 * n - i}, label));
    }
    auto start = std::chrono::steady_clock::now();
    Value flat = createMixEntryDom(list(disjoint));
    auto built = std::chrono::steady_clock::now();
    EXPECT_TRUE(isGoodForest(flat));
    auto checked = std::chrono::steady_clock::now();
    // Building includes one check; the ratio shows what the insertion adds to it.
    double ratio =
        std::chrono::duration<double>(built - start) / std::chrono::duration<double>(checked - built);
    RecordProperty("build_to_check_ratio_10000_siblings", std::to_string(ratio));
    std::printf("10^4 sibling entries: building takes %.2f times one check of the forest (%.3f s)\n", ratio,
                std::chrono::duration<double>(built - start).count());
    auto level = vux::testing::items(flat);
    ASSERT_EQ(level.size(), size_t(n));
    EXPECT_EQ(
        Util::spanOf(vux::testing::field_of(rts::force(Data::Tree::rootLabel(level.front())), 0)).startLine,
        1);
    EXPECT_EQ(
        Util::spanOf(vux::testing::field_of(rts::force(Data::Tree::rootLabel(level.back())), 0)).startLine,
        n);

    // The nested forest is as deep as it is long: it is built and walked on a large stack.
    int64_t depth = 0;
    // The large stack lets both the build and the walk handle depth `n`, which overflowed on the
    // ordinary stack above.
    rts::run_on_large_stack([&] {
        Value chain = createMixEntryDom(list(nested));
        // The walk follows the first tree at each level, requires it to be alone there, and counts
        // levels until the forest is empty.
        for (Value f = chain; !vux::testing::items(f).empty();
             f = Data::Tree::subForest(vux::testing::items(f)[0])) {
            ASSERT_EQ(vux::testing::items(f).size(), 1u);
            ++depth;
        }
    });
    EXPECT_EQ(depth, n);
}

// Names of the type constructors come from their runtime representations; promoted constructors
// carry a leading quote.
TEST(BoxLabel, TypeRepresentations) {
    using namespace VUX::Types;
    struct Row {
        const StaticTyCon& tycon;
        const char* name;
    };
    const Row rows[] = {{tcBoxLabel, "BoxLabel"},
                        {tcCondBox, "CondBox"},
                        {tc_prime_BinBox, "'BinBox"},
                        {tc_prime_TopLevelBox, "'TopLevelBox"},
                        {tc_prime_QualBinBox, "'QualBinBox"}};
    for (const Row& r : rows) {
        Value t = r.tycon.value();
        EXPECT_STREQ(trNameBytes(rts::force(tyConName(t))), r.name);
        const Value& module = rts::force(tyConModule(t));
        // Field 1 of the module value holds the module name; field 0 holds the package identifier.
        EXPECT_STREQ(trNameBytes(rts::force(rts::field(module, 1))), "Trace.Cover.Mix");
        EXPECT_STREQ(trNameBytes(rts::force(rts::field(module, 0))), "vux-cover-0.7.0.2-c685");
    }
    // 'BinBox :: CondBox -> Bool -> BoxLabel
    const Value& kind = rts::force(tyConKind(tc_prime_BinBox.value()));
    ASSERT_EQ(kind->tag, KindRepFun_tag);
    const Value& from = rts::force(rts::field(kind, 0));
    EXPECT_TRUE(rts::same(rts::force(rts::field(from, 0)), tcCondBox.value()));
    // The two types must have different fingerprints.
    EXPECT_NE(tyConFingerprintHigh(tcBoxLabel.value()), tyConFingerprintHigh(tcCondBox.value()));
}

}  // namespace
