// Generic representations of the coverage records: a hash is its word, a tick-count record its
// module list, a module record the product of its four fields; and their metadata.
#include <gtest/gtest.h>

#include "GenericsTesting.h"
#include "Testing.h"
#include "Trace/Cover/Tix.h"
#include "Trace/Cover/Util.h"
#include "VUX/Types.h"

using namespace vux;

using namespace vux::testing::generics;
using rts::Value;
using vux::testing::failing;
using vux::testing::str;
namespace Tix = Trace::Cover::Tix;
namespace Util = Trace::Cover::Util;

namespace {

// Each row pairs a value with its type's Generic instance and the shape its representation must
// match; `from` is checked against that shape, then `to` must turn the representation back into
// the value.
TEST(Generic, EveryConstructorThereAndBack) {
    // 4294967295 is 2^32 − 1, the largest Word32, so the hash's word sits at the top of its range
    // and the round trip must keep it without wrapping.
    Value hash = Util::Hash(4294967295u);
    Value name = str("Main"), ticks = VUX::Types::I_hash(3), counts = vux::testing::ints({0, 12, 1});
    // The module's four fields are name, hash, ticks and counts in that order; the TixModule row
    // expects them nested as ((name, hash), (ticks, counts)).
    Value module = Tix::TixModule(name, hash, ticks, counts);
    Value modules = vux::testing::list({module});
    struct Row {
        const char* what;
        Value dGeneric;
        Value value;
        Rep rep;
    } rows[] = {
        // from and to leave the word unchanged: the representation is the hash itself.
        {"Hash", Util::inst_Generic_Hash(), hash, same(hash)},
        {"Tix", Tix::inst_Generic_Tix(), Tix::Tix(modules), same(modules)},
        {"TixModule", Tix::inst_Generic_TixModule(), module,
         P(P(same(name), same(hash)), P(same(ticks), same(counts)))},
    };
    for (const Row& row : rows) {
        Value r = from(row.dGeneric, row.value);
        EXPECT_TRUE(matches(row.rep, r)) << row.what;
        Value back = to(row.dGeneric, r);
        // A value with pointer fields is rebuilt by `to`, so only its constructor is compared; the
        // hash has none, so what comes back must be `rts::same` as the value given.
        if (row.value->nptrs > 0)
            EXPECT_TRUE(sameConstructor(row.value, back)) << row.what;
        else
            EXPECT_TRUE(rts::same(back, row.value)) << row.what;
    }
}

// Every field is `failing()`, which raises when forced, so both directions pass only if neither
// `from` nor `to` evaluates a field; each of the four fields must come back as the same value.
TEST(Generic, ModuleFieldsStayUnevaluated) {
    Value boom = failing();
    Value r = from(Tix::inst_Generic_TixModule(), Tix::TixModule(boom, boom, boom, boom));
    EXPECT_TRUE(matches(P(P(same(boom), same(boom)), P(same(boom), same(boom))), r));
    Value back = to(Tix::inst_Generic_TixModule(), r);
    for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(rts::same(rts::field(back, i), boom)) << i;
}

// One row per type: its name, its module, its constructor, whether it is a newtype, and how many
// fields it has; the package checked below is the same for all three.
TEST(Generic, Metadata) {
    struct Row {
        Value meta;
        std::string name, module, constructor;
        bool newtype;
        size_t fields;
    } rows[] = {
        {Util::meta_Hash(), "Hash", "Trace.Cover.Util", "Hash", true, 1},
        {Tix::meta_Tix(), "Tix", "Trace.Cover.Tix", "Tix", false, 1},
        {Tix::meta_TixModule(), "TixModule", "Trace.Cover.Tix", "TixModule", false, 4},
    };
    for (const Row& row : rows) {
        Datatype d = metadata(row.meta);
        EXPECT_EQ(d.name, row.name);
        EXPECT_EQ(d.module, row.module);
        EXPECT_EQ(d.package, "vux-cover-0.7.0.2-c685");
        EXPECT_EQ(d.newtype, row.newtype) << row.name;
        ASSERT_EQ(d.constructors.size(), 1u);
        const Constructor& c = d.constructors[0];
        EXPECT_EQ(c.name, row.constructor);
        EXPECT_EQ(c.fixity, "Prefix");
        EXPECT_FALSE(c.record) << row.name;  // positional, though TixModule has accessor functions
        ASSERT_EQ(c.selectors.size(), row.fields);
        for (const Selector& s : c.selectors) {
            EXPECT_EQ(s.name, "");
            // Each selector is unnamed, carries no strictness annotation and is decided lazy,
            // which matches the fields left unevaluated in ModuleFieldsStayUnevaluated.
            EXPECT_EQ(s.strictness, G::SourceStrictness::NoSourceStrictness);
            EXPECT_EQ(s.decided, G::DecidedStrictness::DecidedLazy);
        }
    }
}

}  // namespace
