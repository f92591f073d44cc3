// Generic representations derived from a declaration: the shape of sums and products, field
// order against storage order, what `from` and `to` evaluate, and the metadata read back.
#include <gtest/gtest.h>

#include "GenericsTesting.h"
#include "Testing.h"
#include "VUX/Internal/Generics.h"
#include "VUX/Types.h"

using namespace vux;

namespace {

using namespace vux::testing::generics;
using rts::Value;
using vux::testing::failing;
using vux::testing::is_failure;
using vux::testing::str;
namespace D = VUX::Internal::Derived;
using G::lazy;
using G::strict;
using G::unpacked;

// data Sample = Zero
//             | Three a b c
//             | Mixed !T {-# UNPACK #-} !Int U {-# UNPACK #-} !Double
//             | Rec { label :: String, size :: {-# UNPACK #-} !Char }
//             | a :+ b                                          -- infixr 5
// Mixed stores its references s and u first, then the words: the fields' order differs from the
// storage order. Five constructors split two to the left, three to the right.
VUX_DERIVE_GENERIC(Sample, {"Sample",
                            "Test.Generics",
                            "vux-tests",
                            false,
                            {{"Zero"},
                             {"Three", {lazy(), lazy(), lazy()}},
                             {"Mixed", {strict(), unpacked(D::Rep::Int), lazy(), unpacked(D::Rep::Double)}},
                             {"Rec", {lazy("label"), unpacked(D::Rep::Char, "size")}},
                             {":+", {lazy(), lazy()}, 5, G::Associativity::RightAssociative}}})
// newtype Wrap = Wrap Int
VUX_DERIVE_GENERIC(Wrap, {"Wrap", "Test.Generics", "vux-tests", true, {{"Wrap", {lazy()}}}})

// Representation values built by hand.
Value pair(Value a, Value b) { return G::op_colon_star_colon(std::move(a), std::move(b)); }

// Builds a Mixed value as it is stored: tag 2, the words n and the bits of x, then the references
// s and u. Field order is s, n, u, x, but storage puts both references before both words.
Value mixed(Value s, int64_t n, Value u, double x) {
    // con_words takes the tag, the unboxed words, then the references.
    return rts::con_words(2, {static_cast<uint64_t>(n), rts::bits_of(x)}, std::move(s), std::move(u));
}

// Five constructors split two left and three right, and the three split one and two. Zero is L(L),
// Three is L(R), Mixed R(L), Rec R(R(L)) and :+ is R(R(R)). Products nest the same way, so Three's
// a, b, c become P(a, P(b, c)).
TEST(Generics, RepresentationOfEveryConstructor) {
    Value a = str("a"), b = str("b"), c = str("c"), s = VUX::Types::I_hash(1), u = str("u");
    struct Row {
        const char* name;
        Value value;
        Rep rep;
    } rows[] = {
        {"Zero", rts::con(0), L(L(U()))},
        {"Three", rts::con(1, a, b, c), L(R(P(same(a), P(same(b), same(c)))))},
        {"Mixed", mixed(s, -7, u, 2.5),
         R(L(P(P(same(s), word(static_cast<uint64_t>(-7))), P(same(u), word(rts::bits_of(2.5))))))},
        {"Rec", rts::con_words(3, {uint64_t{955}}, a), R(R(L(P(same(a), word(955)))))},
        {":+", rts::con(4, a, b), R(R(R(P(same(a), same(b)))))},
    };
    Value d = inst_Generic_Sample();
    for (const Row& row : rows) {
        // from reads the stored value into the sum-of-products tree, and matches compares that
        // tree with the expected Rep.
        Value r = from(d, row.value);
        EXPECT_TRUE(matches(row.rep, r)) << row.name;
        // to rebuilds a value from the representation, and the round trip must land on the same
        // constructor.
        EXPECT_TRUE(sameConstructor(row.value, to(d, r))) << row.name;
    }
}

TEST(Generics, OnlyStrictFieldsAreEvaluated) {
    Value d = inst_Generic_Sample();
    // from leaves lazy fields as stored.
    Value boom = failing();
    // All three of Three's fields are lazy, so from copies the failing values without forcing
    // them.
    Value r = from(d, rts::con(1, boom, boom, boom));
    EXPECT_TRUE(matches(L(R(P(same(boom), P(same(boom), same(boom))))), r));

    // to stores lazy fields unevaluated, and evaluates strict and unpacked ones as it builds.
    Value ok = to(d, G::R1(G::L1(pair(pair(VUX::Types::I_hash(1), VUX::Types::I_hash(2)),
                                      pair(boom, VUX::Types::D_hash(0.5))))));
    // Storage index 1 is u, because references are stored first (s at 0, u at 1), and it holds
    // boom untouched.
    EXPECT_TRUE(rts::same(rts::field(ok, 1), boom));
    // With bad 0, the strict field s fails; with bad 1, the unpacked Int field fails. Both must be
    // forced while to builds the value.
    for (int bad = 0; bad < 2; ++bad) {
        Value strictField = bad == 0 ? failing("strict") : VUX::Types::I_hash(1);
        Value wordField = bad == 1 ? failing("strict") : VUX::Types::I_hash(2);
        Value rep = G::R1(G::L1(pair(pair(strictField, wordField), pair(boom, VUX::Types::D_hash(0.5)))));
        try {
            to(d, rep);
            ADD_FAILURE() << "field " << bad << " not evaluated";
        } catch (const rts::Exception& e) {
            // The error raised is the field's own failure, not some other error.
            EXPECT_TRUE(is_failure(e, "strict")) << rts::display(e);
        }
    }
}

// A newtype's representation is its single field itself, so from and to hand back the identical
// value with no wrapper.
TEST(Generics, NewtypeIsItsField) {
    Value d = inst_Generic_Wrap();
    Value n = VUX::Types::I_hash(42);
    EXPECT_TRUE(rts::same(from(d, n), n));
    EXPECT_TRUE(rts::same(to(d, n), n));
}

TEST(Generics, WrongShapeIsAnError) {
    Value d = inst_Generic_Sample();
    // This path selects Rec but holds U1 where Rec needs a product of two fields.
    Value notAProduct = G::R1(G::R1(G::L1(G::U1())));  // Rec wants two fields
    // A product where the outermost sum is expected.
    Value notASum = pair(G::U1(), G::U1());
    // Zero's path is L1(L1(...)) with U1 inside. Here a third L1 stands where U1 should be.
    Value notUnit = G::L1(G::L1(G::L1(G::U1())));  // Zero wants U1
    // An empty Value() is rejected with the same message as a wrongly shaped one.
    for (const Value& bad : {notAProduct, notASum, notUnit, Value()}) {
        try {
            to(d, bad);
            ADD_FAILURE() << "accepted";
        } catch (const rts::Exception& e) {
            EXPECT_EQ(rts::display(e), "to: not a value of Sample");
        }
    }
    // Tag 9 is beyond the five constructors, tags 0 to 4. An empty reference and a function are
    // not data at all.
    for (const Value& bad : {rts::con(9), Value(), rts::fun<1>([](const Value& x) { return x; })}) {
        try {
            from(d, bad);
            ADD_FAILURE() << "accepted a tag beyond the constructors, an empty reference or a function";
        } catch (const rts::Exception& e) {
            EXPECT_EQ(rts::display(e), "from: not a value of Sample");
        }
    }
}

TEST(Generics, MetadataReadBack) {
    Datatype sample = metadata(meta_Sample());
    EXPECT_EQ(sample.name, "Sample");
    EXPECT_EQ(sample.module, "Test.Generics");
    EXPECT_EQ(sample.package, "vux-tests");
    EXPECT_FALSE(sample.newtype);
    EXPECT_EQ(constructorNames(sample), (std::vector<std::string>{"Zero", "Three", "Mixed", "Rec", ":+"}));
    EXPECT_EQ(sample.constructors[0].fixity, "Prefix");
    // The 5 is the precedence declared for :+, and the fixity text is "Infix" followed by two
    // numbers.
    EXPECT_EQ(sample.constructors[4].fixity, "Infix 1 5");  // RightAssociative
    EXPECT_FALSE(sample.constructors[2].record);
    EXPECT_TRUE(sample.constructors[3].record);
    EXPECT_EQ(selectorNames(sample.constructors[3]), (std::vector<std::string>{"label", "size"}));
    // Selectors of constructors without record syntax read back as empty names, one per field.
    EXPECT_EQ(selectorNames(sample.constructors[1]), (std::vector<std::string>{"", "", ""}));

    using SU = G::SourceUnpackedness;
    using SS = G::SourceStrictness;
    using DS = G::DecidedStrictness;
    // Mixed's selectors come in field order, not in storage order.
    const std::vector<Selector>& m = sample.constructors[2].selectors;
    ASSERT_EQ(m.size(), 4u);
    struct Expected {
        SU unpackedness;
        SS strictness;
        DS decided;
    } expected[] = {{SU::NoSourceUnpackedness, SS::SourceStrict, DS::DecidedStrict},
                    {SU::SourceUnpack, SS::SourceStrict, DS::DecidedUnpack},
                    {SU::NoSourceUnpackedness, SS::NoSourceStrictness, DS::DecidedLazy},
                    {SU::SourceUnpack, SS::SourceStrict, DS::DecidedUnpack}};
    for (size_t i = 0; i < m.size(); ++i) {
        EXPECT_EQ(m[i].unpackedness, expected[i].unpackedness) << i;
        EXPECT_EQ(m[i].strictness, expected[i].strictness) << i;
        EXPECT_EQ(m[i].decided, expected[i].decided) << i;
    }

    Datatype wrap = metadata(meta_Wrap());
    EXPECT_TRUE(wrap.newtype);
    ASSERT_EQ(wrap.constructors.size(), 1u);
    EXPECT_EQ(wrap.constructors[0].name, "Wrap");
    ASSERT_EQ(wrap.constructors[0].selectors.size(), 1u);
    // Wrap's field was declared lazy, and the newtype keeps it decided lazy.
    EXPECT_EQ(wrap.constructors[0].selectors[0].decided, DS::DecidedLazy);
}

}  // namespace
