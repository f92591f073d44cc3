/*
 * Implements the basic combinators and the Functor, Applicative, Monad, Semigroup and Monoid
 * records for lists, functions, non-empty lists and unit. Each combinator is a plain C++ function
 * wrapped in an rts::StaticFun so that language code can apply it. The *Record builders take the
 * essential operations and derive the other methods as closures that capture them. The static
 * instances list their fields in the order VUX_CLASS declares them, and ref(...) links a subclass
 * record to its superclass record. Wherever an argument is itself an application, it is wrapped in
 * rts::delay, so nothing is computed until it is forced.
 */
#include "VUX/Internal/Base.h"

#include <memory>

#include "VUX/Internal/Err.h"
#include "VUX/Internal/List.h"
#include "VUX/Internal/Real.h"
#include "VUX/Tuple.h"
#include "VUX/Types.h"

namespace vux::VUX::Internal::Base {

// The type representation of the module, which tcPtr hangs from with kind Type -> Type.
VUX_DEFINE_MODULE(trModule, VUX_PACKAGE_ID, "VUX.Internal.Base");
VUX_DEFINE_TYCON(tcPtr, trModule, "Ptr", 0, VUX::Types::kindTypeToType);

using namespace VUX::Types;
using Record::fn;
using Record::ref;
using rts::force;

// ---------------------------------------------------------------------------------------------
// Combinators

namespace {
Value id_fn(const Value& x) { return x; }
Value const_fn(const Value& x, const Value&) { return x; }
// g x is only suspended, so an f that ignores its argument never calls g.
Value dot_fn(const Value& f, const Value& g, const Value& x) {
    return rts::apply(f, rts::delay([g, x]() { return rts::apply(g, x); }));
}
Value flip_fn(const Value& f, const Value& x, const Value& y) { return rts::apply(f, y, x); }
Value fst_fn(const Value& p) { return fst(p); }
Value snd_fn(const Value& p) { return snd(p); }
Value dollar_fn(const Value& f, const Value& x) { return rts::apply(f, x); }
}  // namespace

// These closures are constinit, so they already exist before any dynamic initializer runs, and the
// static records below can refer to them.
constinit const rts::StaticFun id_closure{rts::static_fun_info<&id_fn>};
constinit const rts::StaticFun const__closure{rts::static_fun_info<&const_fn>};
constinit const rts::StaticFun op_dot_closure{rts::static_fun_info<&dot_fn>};
constinit const rts::StaticFun flip_closure{rts::static_fun_info<&flip_fn>};
constinit const rts::StaticFun fst_closure{rts::static_fun_info<&fst_fn>};
constinit const rts::StaticFun snd_closure{rts::static_fun_info<&snd_fn>};
constinit const rts::StaticFun op_dollar_closure{rts::static_fun_info<&dollar_fn>};

// This supplies two of dot_fn's three arguments, giving a partial application that does nothing
// until x arrives.
Value op_dot(Value f, Value g) { return rts::apply(op_dot_closure.value(), f, g); }
Value const_(Value x) { return rts::apply(const__closure.value(), x); }
// force_as brings the pair to weak head normal form and raises on any other shape; the component
// itself is returned unforced.
Value fst(const Value& p) { return rts::field(rts::force_as(VUX::Tuple::Tuple2_type, p), 0); }
Value snd(const Value& p) { return rts::field(rts::force_as(VUX::Tuple::Tuple2_type, p), 1); }

Value fix(const Value& f) {
    // x = f x. The suspended computation finds itself through a slot that does not count: the
    // slot lives in the computation's own captures, so it is only read while the computation runs,
    // when x is alive. A counted reference is made only when f is applied, so the knot exists only
    // when f's result really holds its argument; x left unevaluated, or f ignoring its argument,
    // leaves no cycle.
    auto self = std::make_shared<rts::Object*>(nullptr);
    // *self is still null when the suspension is built, but it is set before x is returned, and
    // the suspension can run only after someone forces x, so the slot is always filled when it is
    // read.
    Value x = rts::delay([f, self]() { return rts::apply(f, Value::share(*self)); });
    *self = x.get();
    return x;
}

// ---------------------------------------------------------------------------------------------
// Calling through records

Value fmap(const Value& d, const Value& f, const Value& x) { return rts::apply(fmap(d), f, x); }
// Each overload takes the method out of the record with the one-argument accessor and applies it
// to the remaining arguments.
Value pure(const Value& d, const Value& x) { return rts::apply(pure(d), x); }
Value op_gt_gt_eq(const Value& d, const Value& m, const Value& k) { return rts::apply(op_gt_gt_eq(d), m, k); }
Value op_gt_gt(const Value& d, const Value& m, const Value& k) { return rts::apply(op_gt_gt(d), m, k); }
Value return_(const Value& d, const Value& x) { return rts::apply(return_(d), x); }
Value op_lt_gt(const Value& d, const Value& a, const Value& b) { return rts::apply(op_lt_gt(d), a, b); }

// ---------------------------------------------------------------------------------------------
// Records from essential operations

Value functorRecord(Value fmap) {
    // x <$ m is computed as fmap (const x) m with the captured fmap, so both methods of the record
    // go through the same fmap.
    Value replace = rts::fun<2>([fmap](const Value& x, const Value& m) { return rts::apply(fmap, const_(x), m); });
    return C_Functor(std::move(fmap), std::move(replace));
}

Value applicativeRecord(Value dF, Value pure, Value ap) {
    Value liftA2 = rts::fun<3>([dF, ap](const Value& f, const Value& a, const Value& b) {
        // liftA2 f a b = ap (fmap f a) b, using the fmap of the given Functor record dF.
        return rts::apply(ap, rts::apply(fmap(dF), f, a), b);
    });
    Value then = rts::fun<2>([dF, ap](const Value& a, const Value& b) {
        // Every element of a is replaced by id, so the <*> passes b's results through while
        // keeping a's effects or shape.
        return rts::apply(ap, rts::apply(op_lt_dollar(dF), id_closure.value(), a), b);
    });
    Value before = rts::fun<2>([liftA2](const Value& a, const Value& b) {
        // This uses the liftA2 built just above, not one from a record, so <* follows the given
        // ap.
        return rts::apply(liftA2, const__closure.value(), a, b);
    });
    return C_Applicative(std::move(dF), std::move(pure), std::move(ap), std::move(liftA2), std::move(then),
                         std::move(before));
}

Value monadRecord(Value dA, Value bind) {
    // m >> k is computed as bind m (const k), which discards the bound value.
    Value then = rts::fun<2>([bind](const Value& m, const Value& k) { return rts::apply(bind, m, const_(k)); });
    // return is read from dA's pure once, when the record is built.
    Value ret = pure(dA);
    return C_Monad(std::move(dA), std::move(bind), std::move(then), std::move(ret));
}

namespace {
// sconcat (a :| as) = go a as where go b (c:cs) = b <> go c cs; go b [] = b
Value sconcatWith(const Value& op, const Value& ne) {
    // Only the :| cell and the outermost cell of its tail are forced here; when the tail is empty,
    // a is returned as it is and op is never called.
    const Value& n = forceNonEmpty(ne);
    Value a = rts::field(n, 0);
    const Value& rest = VUX::Types::forceList(rts::field(n, 1));
    if (rest->tag == Nil_tag) return a;
    // The rest of the list is rebuilt as a non-empty list inside a suspension, so the fold is
    // right-nested and lazy: 1 :| [2,3] with + gives 1 + (2 + 3), and the inner sum is computed
    // only if op forces it.
    Value tail = rts::delay([op, r = rest]() {
        return sconcatWith(op, op_colon_bar(rts::field(r, 0), rts::field(r, 1)));
    });
    return rts::apply(op, a, tail);
}
}  // namespace

Value semigroupRecord(Value op) {
    Value sconcat = rts::fun<1>([op](const Value& ne) { return sconcatWith(op, ne); });
    // Per Real::stimesByDoubling, n <= 0 raises and larger n is reached by repeated doubling with
    // op.
    Value stimes = rts::fun<3>([op](const Value& dI, const Value& n, const Value& x) {
        return Real::stimesByDoubling(op, dI, n, x);
    });
    return C_Semigroup(std::move(op), std::move(sconcat), std::move(stimes));
}

Value monoidRecord(Value dS, Value mempty) {
    // mappend is the Semigroup record's <>, and mconcat [a,b] = a <> (b <> mempty).
    Value mappend = op_lt_gt(dS);
    Value mconcat = rts::fun<1>([mappend, mempty](const Value& xs) { return List::foldr(mappend, mempty, xs); });
    return C_Monoid(std::move(dS), std::move(mempty), std::move(mappend), std::move(mconcat));
}

// Both defaults fetch <> from the record they are given; the static instances below pass
// themselves in as that record.
Value default_sconcat(const Value& dSemigroup, const Value& ne) { return sconcatWith(op_lt_gt(dSemigroup), ne); }
Value default_stimes(const Value& dSemigroup, const Value& dIntegral, const Value& n, const Value& x) {
    return Real::stimesByDoubling(op_lt_gt(dSemigroup), dIntegral, n, x);
}

// ---------------------------------------------------------------------------------------------
// Lists

namespace {
Value list_fmap(const Value& f, const Value& xs) { return List::map(f, xs); }
Value list_replace(const Value& x, const Value& xs) { return List::map(const_(x), xs); }
// pure x = [x].
Value list_pure(const Value& x) { return Cons(x, Nil()); }
Value list_bind(const Value& xs, const Value& k) { return List::concatMap(k, xs); }
Value list_ap(const Value& fs, const Value& xs) {
    // fs is the outer loop: [f,g] <*> [1,2] = [f 1, f 2, g 1, g 2].
    return List::concatMap(rts::fun<1>([xs](const Value& f) { return List::map(f, xs); }), fs);
}
Value list_liftA2(const Value& f, const Value& xs, const Value& ys) {
    return List::concatMap(rts::fun<1>([f, ys](const Value& x) { return List::map(rts::apply(f, x), ys); }), xs);
}
Value list_then(const Value& xs, const Value& ys) {
    // ys is repeated once for each element of xs: [1,2] *> "ab" = "abab", and an empty xs gives
    // [].
    return List::concatMap(rts::fun<1>([ys](const Value&) { return ys; }), xs);
}
Value list_before(const Value& xs, const Value& ys) {
    // Each x is repeated once for each element of ys: [1,2] <* "ab" = [1,1,2,2].
    return List::concatMap(rts::fun<1>([ys](const Value& x) { return List::map(const_(x), ys); }), xs);
}
Value list_append(const Value& a, const Value& b) { return List::op_plus_plus(a, b); }
Value list_mconcat(const Value& xss) { return List::concat(xss); }
}  // namespace

constinit const Record::Static<C_Functor_class> inst_Functor_List_closure{fn<&list_fmap>, fn<&list_replace>};
constinit const Record::Static<C_Applicative_class> inst_Applicative_List_closure{
    ref(inst_Functor_List_closure), fn<&list_pure>, fn<&list_ap>, fn<&list_liftA2>, fn<&list_then>,
    fn<&list_before>};
// The >> field reuses list_then and the return field reuses list_pure, since these behave the same
// as *> and pure.
constinit const Record::Static<C_Monad_class> inst_Monad_List_closure{ref(inst_Applicative_List_closure),
                                                                      fn<&list_bind>, fn<&list_then>, fn<&list_pure>};
constinit const Record::Static<C_Semigroup_class> inst_Semigroup_List_closure{
    fn<&list_append>, fn<&default_sconcat, &inst_Semigroup_List_closure>,
    fn<&default_stimes, &inst_Semigroup_List_closure>};
constinit const Record::Static<C_Monoid_class> inst_Monoid_List_closure{
    ref(inst_Semigroup_List_closure), ref(Nil_closure), fn<&list_append>, fn<&list_mconcat>};

// ---------------------------------------------------------------------------------------------
// Functions r -> a

namespace {
// fmap over functions is composition: fmap f g = f . g.
Value fn_fmap(const Value& f, const Value& g) { return op_dot(f, g); }
Value fn_replace(const Value& x, const Value&) { return const_(x); }
Value fn_pure(const Value& x) { return const_(x); }
// (f <*> g) r = f r (g r)
Value fn_ap(const Value& f, const Value& g) {
    return rts::fun<1>([f, g](const Value& r) {
        // g r is suspended, so an f that ignores its second argument never evaluates g.
        return rts::apply(f, r, rts::delay([g, r]() { return rts::apply(g, r); }));
    });
}
Value fn_liftA2(const Value& h, const Value& f, const Value& g) {
    return rts::fun<1>([h, f, g](const Value& r) {
        return rts::apply(h, rts::delay([f, r]() { return rts::apply(f, r); }),
                          rts::delay([g, r]() { return rts::apply(g, r); }));
    });
}
// (f *> g) r = g r: with no effects to combine, f is never applied.
Value fn_then(const Value&, const Value& g) { return g; }
Value fn_before(const Value& f, const Value&) { return f; }
// (m >>= k) r = k (m r) r
Value fn_bind(const Value& m, const Value& k) {
    return rts::fun<1>([m, k](const Value& r) {
        // m r is suspended, and the same r is also passed to k as its second argument.
        return rts::apply(k, rts::delay([m, r]() { return rts::apply(m, r); }), r);
    });
}
}  // namespace

constinit const Record::Static<C_Functor_class> inst_Functor_Function_closure{fn<&fn_fmap>, fn<&fn_replace>};
constinit const Record::Static<C_Applicative_class> inst_Applicative_Function_closure{
    ref(inst_Functor_Function_closure), fn<&fn_pure>, fn<&fn_ap>, fn<&fn_liftA2>, fn<&fn_then>, fn<&fn_before>};
constinit const Record::Static<C_Monad_class> inst_Monad_Function_closure{
    ref(inst_Applicative_Function_closure), fn<&fn_bind>, fn<&fn_then>, fn<&fn_pure>};

// ---------------------------------------------------------------------------------------------
// Non-empty lists and unit

namespace {
Value ne_fmap(const Value& f, const Value& ne) {
    // Only the outer :| cell is forced; mapping the head and mapping the tail are both suspended.
    const Value& n = forceNonEmpty(ne);
    return op_colon_bar(rts::delay([f, h = rts::field(n, 0)]() { return rts::apply(f, h); }),
                        rts::delay([f, t = rts::field(n, 1)]() { return List::map(f, t); }));
}
Value ne_replace(const Value& x, const Value& ne) { return ne_fmap(const_(x), ne); }
// (a :| as) <> (b :| bs) = a :| (as ++ b : bs)
Value ne_append(const Value& l, const Value& r) {
    // Only the left cell is forced; r is forced once the tail is demanded. For example, (1:|[2])
    // <> (3:|[4]) = 1 :| [2,3,4].
    const Value& a = forceNonEmpty(l);
    return op_colon_bar(rts::field(a, 0), rts::delay([t = rts::field(a, 1), r]() {
                            const Value& b = forceNonEmpty(r);
                            return List::op_plus_plus(t, Cons(rts::field(b, 0), rts::field(b, 1)));
                        }));
}

// The unit methods never force their arguments, and unit_stimes returns unit even when n <= 0.
Value unit_append(const Value&, const Value&) { return VUX::Tuple::Unit(); }
Value unit_sconcat(const Value&) { return VUX::Tuple::Unit(); }
Value unit_stimes(const Value&, const Value&, const Value&) { return VUX::Tuple::Unit(); }
Value unit_mconcat(const Value&) { return VUX::Tuple::Unit(); }
}  // namespace

constinit const Record::Static<C_Functor_class> inst_Functor_NonEmpty_closure{fn<&ne_fmap>, fn<&ne_replace>};
constinit const Record::Static<C_Semigroup_class> inst_Semigroup_NonEmpty_closure{
    fn<&ne_append>, fn<&default_sconcat, &inst_Semigroup_NonEmpty_closure>,
    fn<&default_stimes, &inst_Semigroup_NonEmpty_closure>};
constinit const Record::Static<C_Semigroup_class> inst_Semigroup_Unit_closure{fn<&unit_append>, fn<&unit_sconcat>,
                                                                              fn<&unit_stimes>};
// mempty is the unit value itself.
constinit const Record::Static<C_Monoid_class> inst_Monoid_Unit_closure{
    ref(inst_Semigroup_Unit_closure), ref(VUX::Tuple::Unit_closure), fn<&unit_append>, fn<&unit_mconcat>};

}  // namespace vux::VUX::Internal::Base
