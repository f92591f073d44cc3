// Deep evaluation reaches every element, in constant stack, and stops at the first failure.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Control/DeepSeq.h"
#include "Testing.h"
#include "VUX/Tuple.h"

using namespace vux;

using namespace Control::DeepSeq;
using rts::Value;

namespace {

TEST(DeepSeq, ForcesEveryElement) {
    Value d = inst_NFData_List(inst_NFData_Scalar());
    vux::testing::Counter c;
    Value xs = vux::testing::list({vux::testing::counting(c, VUX::Types::I_hash(1)), VUX::Types::I_hash(2)});
    Value r = force(d, xs);
    EXPECT_EQ(c.count(), 1);
    EXPECT_TRUE(same(r, rts::force(xs)));
    // A failing element anywhere makes deepseq fail; the second component is not returned.
    Value bad = vux::testing::list({VUX::Types::I_hash(1), vux::testing::failing()});
    EXPECT_THROW(deepseq(d, bad, VUX::Types::I_hash(0)), rts::Exception);
    Value nested = inst_NFData_Maybe(inst_NFData_Tuple2(inst_NFData_Scalar(), d));
    Value m = rts::con(1, rts::con(0, VUX::Types::I_hash(1), bad));
    EXPECT_THROW(rnf(nested, m), rts::Exception);
}

// rnf walks a long list to its very end: the last element, a suspended computation, is run once,
// and a failing last element makes rnf fail.
TEST(DeepSeq, LongListsToTheEndInConstantStack) {
    auto longList = [](Value last) {
        Value xs = VUX::Types::Cons(std::move(last), VUX::Types::Nil());
        for (int i = 0; i < 3000000; ++i) xs = VUX::Types::Cons(VUX::Types::I_hash(i), std::move(xs));
        return xs;
    };
    Value d = inst_NFData_List(inst_NFData_List(inst_NFData_Scalar()));
    vux::testing::Counter c;
    EXPECT_NO_THROW(rnf(
        d, VUX::Types::Cons(longList(vux::testing::counting(c, VUX::Types::I_hash(-1))), VUX::Types::Nil())));
    EXPECT_EQ(c.count(), 1);
    try {
        rnf(d, VUX::Types::Cons(longList(vux::testing::failing()), VUX::Types::Nil()));
        ADD_FAILURE() << "rnf stopped before the failing last element";
    } catch (const rts::Exception& e) {
        EXPECT_TRUE(vux::testing::is_failure(e));
    }
}

// rnf of a Maybe, an Either or a pair reads the value's constructor: anything else is refused with
// the type it expected, never read as Nothing or Left.
TEST(DeepSeq, ValuesOfAnotherTypeAreRefused) {
    struct Instance {
        const char* name;
        Value record;
        const char* expected;
        const char* sameShape;  // the wrong value of the instance's own shape, accepted
    };
    const Value scalar = inst_NFData_Scalar();
    const Instance instances[] = {{"Maybe", inst_NFData_Maybe(scalar), "expected a Maybe", ""},
                                  {"Either", inst_NFData_Either(scalar, scalar), "expected an Either", ""},
                                  {"pair", inst_NFData_Tuple2(scalar, scalar), "expected a pair", "a pair"}};
    for (const Instance& instance : instances)
        for (const auto& [name, valueBound] : vux::testing::wrong_values()) {
            const auto& value = valueBound;  // a lambda captures it, which clang 14 cannot do with a binding
            if (name == instance.sameShape) continue;
            vux::testing::expect_refused(std::string("rnf of ") + instance.name + " given " + name,
                                         [&] { rnf(instance.record, value); }, instance.expected);
        }
}

}  // namespace
