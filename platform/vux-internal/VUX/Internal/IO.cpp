/*
 * Implements IO as state passing: an action is a one-argument function of a token, and sequencing
 * applies each action to that token in turn, so effects happen in program order. fmap, <*> and
 * liftA2 run their actions at once but return a delayed thunk, so the pure function is applied
 * only when the result is demanded. The Functor, Applicative and Monad instance records at the end
 * are assembled from these functions.
 */
#include "VUX/Internal/IO.h"

#include "VUX/Internal/Base.h"

namespace vux::VUX::Internal::IO {

using Record::fn;
using Record::ref;


// A nullary value with tag 0 that serves as the state token.
constinit const rts::StaticNullary realWorld_closure{0};

Value returnIO(Value x) {
    return rts::fun<1>([x](const Value&) { return x; });
}

Value bindIO(Value m, Value k) {
    return rts::fun<1>([m, k](const Value& s) {
        // m runs before k is applied, so its effects come first; k then gets both m's result and
        // the same token.
        Value r = rts::apply(m, s);
        return rts::apply(k, r, s);
    });
}

Value thenIO(Value m, Value k) {
    return rts::fun<1>([m, k](const Value& s) {
        // The result of m is dropped, but m still runs for its effects.
        rts::apply(m, s);
        return rts::apply(k, s);
    });
}

Value fmapIO(Value f, Value m) {
    return rts::fun<1>([f, m](const Value& s) {
        Value r = rts::apply(m, s);
        // f is not applied here: the action returns a thunk, so neither f nor m's result is forced
        // by fmap.
        return rts::delay([f, r]() { return rts::apply(f, r); });
    });
}

Value unsafePerformIO(Value m) {
    // m runs only when the returned value is forced, outside the ordering that token passing
    // gives.
    return rts::delay([m]() { return runIO(m); });
}

namespace {
Value fmap_fn(const Value& f, const Value& m) { return fmapIO(f, m); }
Value replace_fn(const Value& x, const Value& m) {
    return thenIO(m, returnIO(x));
}
Value pure_fn(const Value& x) { return returnIO(x); }
Value ap_fn(const Value& mf, const Value& mx) {
    return rts::fun<1>([mf, mx](const Value& s) {
        Value f = rts::apply(mf, s);
        // Both actions run, mf first, even if f never uses x.
        Value x = rts::apply(mx, s);
        return rts::delay([f, x]() { return rts::apply(f, x); });
    });
}
Value liftA2_fn(const Value& f, const Value& ma, const Value& mb) {
    return rts::fun<1>([f, ma, mb](const Value& s) {
        Value a = rts::apply(ma, s);
        Value b = rts::apply(mb, s);
        return rts::delay([f, a, b]() { return rts::apply(f, a, b); });
    });
}
Value then_fn(const Value& a, const Value& b) { return thenIO(a, b); }
Value before_fn(const Value& ma, const Value& mb) {
    return rts::fun<1>([ma, mb](const Value& s) {
        // mb runs after ma for its effects, but ma's result is what the action returns.
        Value a = rts::apply(ma, s);
        rts::apply(mb, s);
        return a;
    });
}
Value bind_fn(const Value& m, const Value& k) { return bindIO(m, k); }

}  // namespace

constinit const Record::Static<Base::C_Functor_class> inst_Functor_IO_closure{fn<&fmap_fn>, fn<&replace_fn>};
constinit const Record::Static<Base::C_Applicative_class> inst_Applicative_IO_closure{
    ref(inst_Functor_IO_closure), fn<&pure_fn>, fn<&ap_fn>, fn<&liftA2_fn>, fn<&then_fn>, fn<&before_fn>};
// return and >> reuse pure_fn and then_fn, so they behave exactly like pure and *>.
constinit const Record::Static<Base::C_Monad_class> inst_Monad_IO_closure{ref(inst_Applicative_IO_closure), fn<&bind_fn>,
                                                                     fn<&then_fn>, fn<&pure_fn>};

}  // namespace vux::VUX::Internal::IO
