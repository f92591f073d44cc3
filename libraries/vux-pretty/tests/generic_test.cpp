// Generic representations of the document types: the representation of every constructor, the
// way back, and the metadata of each type.
#include <gtest/gtest.h>

#include "GenericsTesting.h"
#include "Testing.h"
#include "Text/PrettyPrint/Annotated/Drovane.h"
#include "Text/PrettyPrint/Drovane.h"
#include "VUX/Types.h"

using namespace vux;

namespace A = Text::PrettyPrint::Annotated::Drovane;
namespace Plain = Text::PrettyPrint::Drovane;
using namespace vux::testing::generics;
using rts::Value;
using vux::testing::str;

namespace {

// Each row pairs a value with the representation its Generic instance must give. A constructor's
// place among its siblings is a path of L and R choices, and its fields nest as P pairs from the
// right. Doc's eight constructors take three steps, so Union, the fifth (index 4), is
// R(L(L(...))). TextDetails splits one against two, so Chr is L and PStr is R(R(...)).
TEST(Generic, EveryConstructorThereAndBack) {
    Value s = str("text"), p = A::text(str("p")), q = A::text(str("q")), flag = VUX::Types::True();
    Value element = A::NoAnnot_hash(A::Chr_hash('x'), 1);
    Value len = VUX::Types::I_hash(80), ribbons = VUX::Types::F_hash(1.5f);
    // `what` labels failure messages, `dGeneric` is the instance dictionary passed to both `from`
    // and `to`, and `rep` is the expected shape checked with `matches`.
    struct Row {
        const char* what;
        Value dGeneric;
        Value value;
        Rep rep;
    } rows[] = {
        {"Chr", A::inst_Generic_TextDetails(), A::Chr_hash(955), L(word(955))},
        {"Str", A::inst_Generic_TextDetails(), A::Str(s), R(L(same(s)))},
        {"PStr", A::inst_Generic_TextDetails(), A::PStr(s), R(R(same(s)))},
        {"Empty", A::inst_Generic_Doc(), A::Empty(), L(L(L(U())))},
        {"NilAbove", A::inst_Generic_Doc(), A::NilAbove(p), L(L(R(same(p))))},
        {"TextBeside", A::inst_Generic_Doc(), A::TextBeside(element, p), L(R(L(P(same(element), same(p)))))},
        // The amount comes first, though the object stores the document first.
        {"Nest", A::inst_Generic_Doc(), A::Nest_hash(-3, p),
         L(R(R(P(word(static_cast<uint64_t>(-3)), same(p)))))},
        {"Union", A::inst_Generic_Doc(), A::Union(p, q), R(L(L(P(same(p), same(q)))))},
        {"NoDoc", A::inst_Generic_Doc(), A::NoDoc(), R(L(R(U())))},
        {"Beside", A::inst_Generic_Doc(), A::Beside(p, flag, q), R(R(L(P(same(p), P(same(flag), same(q))))))},
        {"Above", A::inst_Generic_Doc(), A::Above(p, flag, q), R(R(R(P(same(p), P(same(flag), same(q))))))},
        {"PageMode", A::inst_Generic_Mode(), A::PageMode_closure.value(), L(L(U()))},
        {"ZigZagMode", A::inst_Generic_Mode(), A::ZigZagMode_closure.value(), L(R(U()))},
        {"LeftMode", A::inst_Generic_Mode(), A::LeftMode_closure.value(), R(L(U()))},
        {"OneLineMode", A::inst_Generic_Mode(), A::OneLineMode_closure.value(), R(R(U()))},
        {"Style", A::inst_Generic_Style(), A::Style(A::LeftMode_closure.value(), len, ribbons),
         P(same(A::LeftMode_closure.value()), P(same(len), same(ribbons)))},
        // A plain document is represented by the annotated document it wraps.
        {"plain Doc", Plain::inst_Generic_Doc(), p, same(rts::force(p))},
    };
    // Each row gets three checks: the representation matches `rep`, converting it back gives the
    // same constructor, and representing that rebuilt value matches `rep` again, so the round trip
    // keeps every field's place.
    for (const Row& row : rows) {
        Value r = from(row.dGeneric, row.value);
        EXPECT_TRUE(matches(row.rep, r)) << row.what;
        Value back = to(row.dGeneric, r);
        EXPECT_TRUE(sameConstructor(row.value, back)) << row.what;
        EXPECT_TRUE(matches(row.rep, from(row.dGeneric, back))) << row.what;
    }
}

// Rows list constructor names in declaration order; the plain Doc is the only newtype among them,
// with a single constructor of its own name.
TEST(Generic, Metadata) {
    const std::string core = "Text.PrettyPrint.Annotated.Drovane";
    struct Row {
        Value meta;
        std::string name, module;
        bool newtype;
        std::vector<std::string> constructors;
    } rows[] = {
        {A::meta_TextDetails(), "TextDetails", core, false, {"Chr", "Str", "PStr"}},
        {A::meta_Doc(),
         "Doc",
         core,
         false,
         {"Empty", "NilAbove", "TextBeside", "Nest", "Union", "NoDoc", "Beside", "Above"}},
        {A::meta_Mode(), "Mode", core, false, {"PageMode", "ZigZagMode", "LeftMode", "OneLineMode"}},
        {A::meta_Style(), "Style", core, false, {"Style"}},
        {Plain::meta_Doc(), "Doc", "Text.PrettyPrint.Drovane", true, {"Doc"}},
    };
    for (const Row& row : rows) {
        Datatype d = metadata(row.meta);
        EXPECT_EQ(d.name, row.name);
        EXPECT_EQ(d.module, row.module) << row.name;
        // `rfind` from position 0 can only match at the start, so this checks that the package
        // name begins with the prefix, whatever follows it.
        EXPECT_EQ(d.package.rfind("vux-pretty-", 0), 0u) << d.package;
        EXPECT_EQ(d.newtype, row.newtype) << row.name;
        EXPECT_EQ(constructorNames(d), row.constructors) << row.name;
        for (const Constructor& c : d.constructors) EXPECT_EQ(c.fixity, "Prefix") << c.name;
    }

    // Style is the only record type checked here; its selectors must come back in field order.
    Datatype style = metadata(A::meta_Style());
    EXPECT_TRUE(style.constructors[0].record);
    EXPECT_EQ(selectorNames(style.constructors[0]),
              (std::vector<std::string>{"mode", "lineLength", "ribbonsPerLine"}));

    // Strictness as declared: TextBeside !(AnnotDetails a) (Doc a), Nest {-# UNPACK #-} !Int (Doc a).
    Datatype doc = metadata(A::meta_Doc());
    EXPECT_FALSE(doc.constructors[3].record);
    // Constructors are indexed in declaration order, so 2 is TextBeside and 3 is Nest.
    const std::vector<Selector>& textBeside = doc.constructors[2].selectors;
    const std::vector<Selector>& nest = doc.constructors[3].selectors;
    ASSERT_EQ(textBeside.size(), 2u);
    ASSERT_EQ(nest.size(), 2u);
    // The declared bang on TextBeside's first field makes it strict, while Nest's unpacked Int is
    // decided as unpacked and its document, without a bang, stays lazy.
    EXPECT_EQ(textBeside[0].strictness, G::SourceStrictness::SourceStrict);
    EXPECT_EQ(textBeside[0].decided, G::DecidedStrictness::DecidedStrict);
    EXPECT_EQ(nest[0].unpackedness, G::SourceUnpackedness::SourceUnpack);
    EXPECT_EQ(nest[0].decided, G::DecidedStrictness::DecidedUnpack);
    EXPECT_EQ(nest[1].strictness, G::SourceStrictness::NoSourceStrictness);
    EXPECT_EQ(nest[1].decided, G::DecidedStrictness::DecidedLazy);
    // Chr's single field, the first selector of the first TextDetails constructor, is also decided
    // unpacked.
    EXPECT_EQ(metadata(A::meta_TextDetails()).constructors[0].selectors[0].decided,
              G::DecidedStrictness::DecidedUnpack);
}

}  // namespace
