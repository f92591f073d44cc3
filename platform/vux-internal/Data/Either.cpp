/*
 * Either's instances work on an Either forced to its constructor. A Left ends the operation and is
 * returned as it is; a Right's field goes on to the function or to the next argument. The Functor,
 * Applicative and Monad records are built at compile time, and each holds a ref to the record
 * below it.
 */
#include "Data/Either.h"

#include "VUX/Internal/Base.h"

namespace vux::Data::Either {

using namespace VUX::Internal::Base;
namespace Record = VUX::Record;
using VUX::Record::fn;
using VUX::Record::ref;

Value either(const Value& f, const Value& g, const Value& e) {
    const Value& v = forceEither(e);
    // The tag picks `f` for a Left and `g` for a Right, and the chosen function is applied to the
    // one field.
    return rts::apply(v->tag == Left_tag ? f : g, rts::field(v, 0));
}

namespace {
Value fmap_fn(const Value& f, const Value& e) {
    const Value& v = forceEither(e);
    if (v->tag == Left_tag) return v;
    // The mapped value is delayed, so `f` runs only when the new Right's field is forced. A Left
    // comes back unchanged, without a copy.
    return Right(rts::delay([f, x = rts::field(v, 0)]() { return rts::apply(f, x); }));
}
Value replace_fn(const Value& x, const Value& e) {
    const Value& v = forceEither(e);
    return v->tag == Left_tag ? v : Right(x);
}
Value pure_fn(const Value& x) { return Right(x); }
Value ap_fn(const Value& ef, const Value& ex) {
    const Value& f = forceEither(ef);
    if (f->tag == Left_tag) return f;
    // A Left function stops here and `ex` is never forced; otherwise the function inside the Right
    // is mapped over `ex`.
    return fmap_fn(rts::field(f, 0), ex);
}
Value liftA2_fn(const Value& g, const Value& ea, const Value& eb) {
    const Value& a = forceEither(ea);
    if (a->tag == Left_tag) return a;
    // `eb` is forced only once `ea` is a Right, so the first Left in argument order wins.
    const Value& b = forceEither(eb);
    if (b->tag == Left_tag) return b;
    return Right(rts::delay([g, x = rts::field(a, 0), y = rts::field(b, 0)]() { return rts::apply(g, x, y); }));
}
Value then_fn(const Value& ea, const Value& eb) {
    const Value& a = forceEither(ea);
    return a->tag == Left_tag ? a : eb;
}
Value before_fn(const Value& ea, const Value& eb) {
    const Value& a = forceEither(ea);
    if (a->tag == Left_tag) return a;
    const Value& b = forceEither(eb);
    // `<*`: a Left in either argument is the result, but when both are Right the first one is
    // kept.
    return b->tag == Left_tag ? b : a;
}
Value bind_fn(const Value& e, const Value& k) {
    const Value& v = forceEither(e);
    if (v->tag == Left_tag) return v;
    return rts::apply(k, rts::field(v, 0));
}
// Left _ <> b = b; a <> _ = a
Value append_fn(const Value& ea, const Value& eb) {
    const Value& a = forceEither(ea);
    return a->tag == Left_tag ? eb : a;
}
Value sconcat_fn(const Value& ne) {
    const Value& n = forceNonEmpty(ne);
    Value cur = rts::field(n, 0);
    Value rest = rts::field(n, 1);
    for (;;) {
        // The walk returns the first Right and forces the elements only up to it. If there is
        // none, the last element, a Left, is the result.
        if (forceEither(cur)->tag == Right_tag) return cur;
        const Value& r = VUX::Types::forceList(rest);
        if (r->tag == VUX::Types::Nil_tag) return cur;
        Value next = rts::field(r, 0), after = rts::field(r, 1);
        // `r` refers into `rest`, so both fields are copied out before `rest` is overwritten.
        cur = std::move(next);
        rest = std::move(after);
    }
}
}  // namespace

constinit const Record::Static<C_Functor_class> inst_Functor_Either_closure{fn<&fmap_fn>, fn<&replace_fn>};
constinit const Record::Static<C_Applicative_class> inst_Applicative_Either_closure{
    ref(inst_Functor_Either_closure), fn<&pure_fn>, fn<&ap_fn>, fn<&liftA2_fn>, fn<&then_fn>, fn<&before_fn>};
constinit const Record::Static<C_Monad_class> inst_Monad_Either_closure{ref(inst_Applicative_Either_closure), fn<&bind_fn>,
                                                                     fn<&then_fn>, fn<&pure_fn>};
// `stimes` is the default, given this same record as its Semigroup instance.
constinit const Record::Static<C_Semigroup_class> inst_Semigroup_Either_closure{
    fn<&append_fn>, fn<&sconcat_fn>, fn<&default_stimes, &inst_Semigroup_Either_closure>};

}  // namespace vux::Data::Either
