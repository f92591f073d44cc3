/*
 * Implements the base library's Maybe functions and its Functor, Applicative, Monad, Semigroup and
 * Monoid instances. Most functions force their Maybe argument with forceMaybe and branch on the
 * tag: Nothing returns Nothing or the default, and Just hands on its field. Where the result
 * applies a function to the contents, the application is wrapped in rts::delay, so the Just cell
 * is built at once and the call runs only when its contents are forced. The Applicative record
 * holds the Functor record, and the Monad record holds the Applicative one.
 */
#include "VUX/Internal/Maybe.h"

#include "VUX/Internal/Base.h"
#include "VUX/Types.h"

namespace vux::VUX::Internal::Maybe {

using namespace VUX::Internal::Base;
namespace Record = VUX::Record;
using VUX::Record::fn;
using VUX::Record::ref;

constinit const rts::StaticNullary Nothing_closure{Nothing_tag};

Value maybe(Value n, const Value& f, const Value& m) {
    const Value& v = forceMaybe(m);
    if (v->tag == Nothing_tag) return n;
    return rts::apply(f, rts::field(v, 0));
}

Value fromMaybe(Value d, const Value& m) {
    const Value& v = forceMaybe(m);
    return v->tag == Nothing_tag ? d : rts::field(v, 0);
}

bool isJust(const Value& m) { return forceMaybe(m)->tag == Just_tag; }

std::optional<Value> toOptional(const Value& m) {
    const Value& v = forceMaybe(m);
    if (v->tag == Nothing_tag) return std::nullopt;
    return rts::field(v, 0);
}

namespace {
Value fmap_fn(const Value& f, const Value& m) {
    const Value& v = forceMaybe(m);
    if (v->tag == Nothing_tag) return Nothing();
    // The field is captured by value, so the suspension keeps its own reference to the contents.
    return Just(rts::delay([f, x = rts::field(v, 0)]() { return rts::apply(f, x); }));
}
Value replace_fn(const Value& x, const Value& m) {
    return forceMaybe(m)->tag == Nothing_tag ? Nothing() : Just(x);
}
Value pure_fn(const Value& x) { return Just(x); }
Value ap_fn(const Value& mf, const Value& mx) {
    const Value& f = forceMaybe(mf);
    if (f->tag == Nothing_tag) return Nothing();
    // Just f <*> mx is computed as fmap f mx, so mx is forced only when mf is Just.
    return fmap_fn(rts::field(f, 0), mx);
}
Value liftA2_fn(const Value& g, const Value& ma, const Value& mb) {
    const Value& a = forceMaybe(ma);
    if (a->tag == Nothing_tag) return Nothing();
    const Value& b = forceMaybe(mb);
    if (b->tag == Nothing_tag) return Nothing();
    return Just(rts::delay([g, x = rts::field(a, 0), y = rts::field(b, 0)]() { return rts::apply(g, x, y); }));
}
Value then_fn(const Value& ma, const Value& mb) {
    // mb is returned as it stands, unforced. The Monad record reuses this function.
    return forceMaybe(ma)->tag == Nothing_tag ? Nothing() : mb;
}
Value before_fn(const Value& ma, const Value& mb) {
    const Value& a = forceMaybe(ma);
    if (a->tag == Nothing_tag) return Nothing();
    // Both are forced, but a's contents are kept: for example, Just 1 <* Just 2 gives Just 1.
    return forceMaybe(mb)->tag == Nothing_tag ? Nothing() : a;
}
Value bind_fn(const Value& m, const Value& k) {
    const Value& v = forceMaybe(m);
    if (v->tag == Nothing_tag) return Nothing();
    return rts::apply(k, rts::field(v, 0));
}
}  // namespace

constinit const Record::Static<C_Functor_class> inst_Functor_Maybe_closure{fn<&fmap_fn>, fn<&replace_fn>};
constinit const Record::Static<C_Applicative_class> inst_Applicative_Maybe_closure{
    ref(inst_Functor_Maybe_closure), fn<&pure_fn>, fn<&ap_fn>, fn<&liftA2_fn>, fn<&then_fn>, fn<&before_fn>};
constinit const Record::Static<C_Monad_class> inst_Monad_Maybe_closure{ref(inst_Applicative_Maybe_closure), fn<&bind_fn>,
                                                                     fn<&then_fn>, fn<&pure_fn>};

// Nothing is the unit; Just a <> Just b = Just (a <> b).
Value inst_Semigroup_Maybe(Value dS) {
    Value op = rts::fun<2>([dS](const Value& ma, const Value& mb) -> Value {
        const Value& a = forceMaybe(ma);
        // b is forced only when a is Just. If either side is Nothing, the other side is returned
        // unchanged.
        if (a->tag == Nothing_tag) return mb;
        const Value& b = forceMaybe(mb);
        if (b->tag == Nothing_tag) return a;
        return Just(rts::delay([dS, x = rts::field(a, 0), y = rts::field(b, 0)]() {
            return op_lt_gt(dS, x, y);
        }));
    });
    return semigroupRecord(std::move(op));
}

// mempty is Nothing, paired with the Semigroup record built from the same dS.
Value inst_Monoid_Maybe(Value dS) { return monoidRecord(inst_Semigroup_Maybe(std::move(dS)), Nothing()); }

}  // namespace vux::VUX::Internal::Maybe
