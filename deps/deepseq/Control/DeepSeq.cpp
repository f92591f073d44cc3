/*
 * Evaluates values to normal form through NFData records, each a one-argument function returning
 * unit. rnf applies such a record. deepseq and force evaluate that result before returning. The
 * instances for lists, Maybe, Either and pairs walk the value, apply the element instances and
 * force each of their results.
 */
#include "Control/DeepSeq.h"

#include "Data/Either.h"
#include "VUX/Internal/Maybe.h"
#include "VUX/Tuple.h"
#include "VUX/Types.h"

namespace vux::Control::DeepSeq {

using namespace VUX::Types;

// The record is itself the function, so applying it is the whole of rnf.
Value rnf(const Value& d, const Value& x) { return rts::apply(d, x); }

Value deepseq(const Value& d, const Value& a, Value b) {
    // The unit result is forced so the walk actually runs before b is returned.
    rts::force(rnf(d, a));
    return b;
}

Value force(const Value& d, const Value& x) {
    rts::force(rnf(d, x));
    // The walk has already evaluated x, so this force only returns the evaluated value.
    return rts::force(x);
}

namespace {
Value rnfScalar(const Value& x) {
    // For a scalar, evaluating to the outer constructor is already full evaluation.
    rts::force(x);
    return VUX::Tuple::Unit();
}
}  // namespace

constinit const rts::StaticFun inst_NFData_Scalar_closure{rts::static_fun_info<&rnfScalar>};
// A function has no structure to walk, so forcing it is all that is done.
constinit const rts::StaticFun inst_NFData_Function_closure{rts::static_fun_info<&rnfScalar>};

Value inst_NFData_List(Value dElem) {
    return rts::fun<1>([dElem](const Value& xs) -> Value {
        Value cur = xs;
        for (;;) {
            // The loop walks the list without recursion, so a long list does not deepen the stack.
            // next is copied before cur is reassigned, because c refers to the cell that cur
            // holds.
            const Value& c = VUX::Types::forceList(cur);
            if (c->tag == Nil_tag) return VUX::Tuple::Unit();
            rts::force(rts::apply(dElem, rts::field(c, 0)));
            Value next = rts::field(c, 1);
            cur = std::move(next);
        }
    });
}

Value inst_NFData_Maybe(Value dElem) {
    return rts::fun<1>([dElem](const Value& m) -> Value {
        const Value& v = VUX::Internal::Maybe::forceMaybe(m);
        if (v->tag == VUX::Internal::Maybe::Just_tag) rts::force(rts::apply(dElem, rts::field(v, 0)));
        return VUX::Tuple::Unit();
    });
}

Value inst_NFData_Either(Value dLeft, Value dRight) {
    return rts::fun<1>([dLeft, dRight](const Value& e) -> Value {
        const Value& v = Data::Either::forceEither(e);
        // Both constructors keep their payload in field 0, so the tag only picks which instance is
        // applied.
        rts::force(rts::apply(v->tag == Data::Either::Left_tag ? dLeft : dRight, rts::field(v, 0)));
        return VUX::Tuple::Unit();
    });
}

Value inst_NFData_Tuple2(Value a, Value b) {
    return rts::fun<1>([a, b](const Value& p) -> Value {
        const Value& v = rts::force_as(VUX::Tuple::Tuple2_type, p);
        rts::force(rts::apply(a, rts::field(v, 0)));
        rts::force(rts::apply(b, rts::field(v, 1)));
        return VUX::Tuple::Unit();
    });
}

}  // namespace vux::Control::DeepSeq
