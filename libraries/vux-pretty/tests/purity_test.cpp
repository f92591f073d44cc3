// Rendering is a function of the document alone: its text does not depend on how the lists inside
// it were built (every cell evaluated or every tail suspended), on what was rendered before (a
// rendering evaluates parts of the document, which a later rendering then finds evaluated), nor
// on the front whose operations built it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DocGen.h"
#include "Testing.h"
#include "Text/PrettyPrint/Annotated/Drovane.h"
#include "Text/PrettyPrint/Drovane.h"

using namespace vux;

namespace {

using pretty_gen::DocGen;
using pretty_gen::GenOptions;
using pretty_gen::Tails;
using rts::Value;
using vux::testing::str;
using vux::testing::to_string;
using VUX::Types::I_hash;
namespace D = Text::PrettyPrint::Annotated::Drovane;
namespace P = Text::PrettyPrint::Drovane;

struct Setting {
    uint8_t mode;
    int64_t lineLength;
    float ribbons;
};

constexpr Setting kSettings[] = {
    {D::PageMode_tag, 10, 1.0f}, {D::PageMode_tag, 24, 1.5f},    {D::PageMode_tag, 100, 1.5f},
    {D::PageMode_tag, 3, 2.0f},  {D::ZigZagMode_tag, 12, 1.0f},  {D::ZigZagMode_tag, 40, 2.5f},
    {D::LeftMode_tag, 20, 1.0f}, {D::OneLineMode_tag, 20, 1.0f},
};
constexpr int kSettingCount = sizeof(kSettings) / sizeof(kSettings[0]);

Value styleOf(const Setting& s) {
    return D::Style(Value::adopt(D::Mode_closure_tbl[s.mode]), I_hash(s.lineLength),
                    VUX::Types::F_hash(s.ribbons));
}

std::string rendered(const Setting& s, const Value& doc, bool plainFront) {
    return to_string(plainFront ? P::renderStyle(styleOf(s), doc) : D::renderStyle(styleOf(s), doc));
}

std::string describe(int doc, const Setting& s) {
    return "document " + std::to_string(doc) + ", mode " + std::to_string(s.mode) + ", line length " +
           std::to_string(s.lineLength) + ", ribbons " + std::to_string(s.ribbons);
}

}  // namespace

// Random documents, each built in several ways, rendered in every setting in turn: the first
// rendering of a value is fresh, the later ones follow renderings in other settings. Every text
// must be the one a freshly built value with suspended tails gives in that setting alone.
TEST(Purity, EveryWayOfBuildingAndRenderingGivesTheSameText) {
    constexpr int kDocuments = 1500;
    constexpr int kDepth = 6;
    const GenOptions ways[] = {
        {Tails::Evaluated, false, true},
        {Tails::Suspended, false, true},
        {Tails::Evaluated, true, true},
        {Tails::Suspended, true, true},
    };
    for (int i = 0; i < kDocuments; ++i) {
        const uint64_t seed = 0x5eed0000u + static_cast<uint64_t>(i);
        std::string expected[kSettingCount];
        std::string expr;
        for (int s = 0; s < kSettingCount; ++s) {
            pretty_gen::GenDoc g = DocGen(seed, {Tails::Suspended, false, true}).doc(kDepth);
            expected[s] = rendered(kSettings[s], g.doc, false);
            expr = g.expr;
        }
        for (const GenOptions& way : ways) {
            Value doc = DocGen(seed, way).doc(kDepth).doc;
            // Starting at a different setting for each document, so that every setting is met
            // both fresh and after others.
            for (int n = 0; n < kSettingCount; ++n) {
                const Setting& s = kSettings[(i + n) % kSettingCount];
                ASSERT_EQ(rendered(s, doc, way.plainFront), expected[(i + n) % kSettingCount])
                    << describe(i, s) << (way.tails == Tails::Evaluated ? ", evaluated" : ", suspended")
                    << " tails" << (way.plainFront ? ", plain front" : "") << ", rendering " << n
                    << " of the value: " << expr;
            }
        }
    }
}

// A fill whose stacked alternative refills a last member that is an annotated nest: the text
// after the line break stays under the first member of the inner sep, however the fill's list
// ends and whatever was rendered before.
TEST(Purity, AnnotatedNestInAFillLaysOutAlike) {
    auto build = [](bool suspendedTail) {
        Value second = D::op_lt_gt(D::text(str("f")),
                                   D::sep(vux::testing::list({D::text(str("aa")), D::text(str("vvvv279"))})));
        Value last = D::annotate(I_hash(68), D::nest(I_hash(1), D::text(str("bbbbbb533"))));
        Value tail = suspendedTail ? rts::delay([] { return VUX::Types::Nil(); }) : VUX::Types::Nil();
        Value first = D::fsep(VUX::Types::Cons(D::text(str("w")), VUX::Types::Cons(last, tail)));
        return D::fsep(vux::testing::list({first, second}));
    };
    const Setting narrow{D::PageMode_tag, 10, 1.0f}, wide{D::PageMode_tag, 100, 1.0f};
    const std::string expected = "w\nbbbbbb533\nfaa\n vvvv279";
    for (bool suspendedTail : {false, true}) {
        Value doc = build(suspendedTail);
        EXPECT_EQ(rendered(narrow, doc, false), expected) << "fresh, suspended tail " << suspendedTail;
        Value again = build(suspendedTail);
        rendered(wide, again, false);
        EXPECT_EQ(rendered(narrow, again, false), expected)
            << "after a wide rendering, suspended tail " << suspendedTail;
    }
}
