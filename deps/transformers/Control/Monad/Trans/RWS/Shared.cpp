/*
 * Implements the reader-writer-state operations shared by the lazy and strict variants. A
 * computation maps the environment and the state to an inner computation of (result, state,
 * output). Steps without inner effects go through step; steps that reshape another computation's
 * triple go through rewrite. Bind appends the outputs of its two steps with mappendLazy after both
 * have run. The Match argument from each variant decides whether triples and pairs are forced when
 * taken apart.
 */
#include "Control/Monad/Trans/RWS/Shared.h"

#include "Control/Monad/Trans/Class.h"

namespace vux::Control::Monad::Trans::RWS::Shared {

using namespace Internal;

namespace {
// \r s -> return (g r s): a step that does not run the inner monad.
template <class G>
Value step(const Value& dMonad, G g) {
    // g must return the whole triple, including an output. Callers pass mempty, their own w, or
    // output taken from their input.
    return rts::fun<2>([dMonad, g](const Value& r, const Value& s) { return ret(dMonad, g(r, s)); });
}
// \r s -> m r s >>= \t -> return (g t): a step that rewrites the triple of m.
template <class G>
Value rewrite(const Value& dMonad, const Value& m, G g) {
    // The run of m is suspended and bound, and g gets the whole triple t. g matches t itself with
    // the variant's Match.
    return rts::fun<2>([dMonad, m, g](const Value& r, const Value& s) {
        return bind(dMonad, suspend(m, r, s),
                    rts::fun<1>([dMonad, g](const Value& t) { return ret(dMonad, g(t)); }));
    });
}
}  // namespace

Value evalRWS(const Value& m, const Value& r, const Value& s) {
    // The triple is suspended and only its fields are selected, so the pair can be built without
    // running m.
    Value t = suspend(m, r, s);
    return Tuple2(selectTripleField(t, 0), selectTripleField(t, 2));
}
Value execRWS(const Value& m, const Value& r, const Value& s) {
    Value t = suspend(m, r, s);
    // Field 1, the final state, takes the place of the result.
    return Tuple2(selectTripleField(t, 1), selectTripleField(t, 2));
}

Value monadRecord(Value dMonoid, Value dMonad, Match match) {
    // mempty is computed once, when the record is built, and each pure shares it as its output.
    Value pure = rts::fun<1>([dMonad, none = mempty(dMonoid)](const Value& a) {
        return step(dMonad, [a, none](const Value&, const Value& s) { return Tuple3(a, s, none); });
    });
    // m >>= k = \r s -> m r s >>= \(a, s', w) -> k a r s' >>= \(b, s'', w') -> return (b, s'', w <> w')
    Value bindFn = rts::fun<2>([dMonoid, dMonad, match](const Value& m, const Value& k) {
        return rts::fun<2>([dMonoid, dMonad, match, m, k](const Value& r, const Value& s) {
            // r is captured so that k's computation runs with the same environment as m.
            return bind(dMonad, suspend(m, r, s), rts::fun<1>([dMonoid, dMonad, match, k, r](const Value& t) {
                            // Under Match::Lazy the triple is matched irrefutably, so k can start
                            // before m's triple is evaluated. Under Match::Strict it is forced
                            // first.
                            auto [a, s1, w] = triple(t, match);
                            // s1, the state m left, goes to k.
                            Value next = suspend(k, a, r, s1);
                            return bind(dMonad, std::move(next),
                                        rts::fun<1>([dMonoid, dMonad, match, w = w](const Value& t2) {
                                            auto [b, s2, w1] = triple(t2, match);
                                            // m's output comes first. With w = [1] from m and w1 =
                                            // [2] from k, the output is [1,2].
                                            return ret(dMonad, Tuple3(b, s2, mappendLazy(dMonoid, w, w1)));
                                        }));
                        }));
        });
    });
    return Internal::monadRecord(std::move(pure), std::move(bindFn));
}

Value monadTransRecord(Value dMonoid, Match match) {
    // The superclass builds a fresh Monad record for each inner dictionary, with the same monoid
    // and match.
    Value superclass =
        rts::fun<1>([dMonoid, match](const Value& dMonad) { return monadRecord(dMonoid, dMonad, match); });
    // mempty is computed once per MonadTrans record and used as the output of every lifted
    // computation.
    Value lift = rts::fun<2>([none = mempty(dMonoid)](const Value& dMonad, const Value& m) {
        // The environment is ignored and the state passes through unchanged.
        return rts::fun<2>([dMonad, m, none](const Value&, const Value& s) {
            return bind(dMonad, m, rts::fun<1>([dMonad, s, none](const Value& a) {
                            return ret(dMonad, Tuple3(a, s, none));
                        }));
        });
    });
    return Class::C_MonadTrans(std::move(superclass), std::move(lift));
}

namespace {
Value component(const Value& dMonad, const Value& m, const Value& r, const Value& s, size_t i, Match match) {
    // Each step's triple is matched with the caller's Match before a field is chosen.
    return bind(dMonad, suspend(m, r, s), rts::fun<1>([dMonad, i, match](const Value& t) {
                    auto parts = triple(t, match);
                    // i is 0 for evalRWST, giving (result, output), and 1 for execRWST, giving
                    // (state, output).
                    return ret(dMonad, Tuple2(parts[i], parts[2]));
                }));
}
}  // namespace

Value evalRWST(const Value& dMonad, const Value& m, const Value& r, const Value& s, Match match) {
    return component(dMonad, m, r, s, 0, match);
}
Value execRWST(const Value& dMonad, const Value& m, const Value& r, const Value& s, Match match) {
    return component(dMonad, m, r, s, 1, match);
}

Value mapRWST(const Value& f, const Value& m) {
    // f receives the inner computation of m's triple suspended, and maps it as a whole.
    return rts::fun<2>([f, m](const Value& r, const Value& s) { return rts::apply(f, suspend(m, r, s)); });
}

Value withRWST(const Value& f, const Value& m) {
    return rts::fun<2>([f, m](const Value& r, const Value& s) {
        // p, suspended, is the (environment, state) pair for m; its fields are selected from it.
        Value p = suspend(f, r, s);
        return rts::apply(m, selectPairField(p, 0), selectPairField(p, 1));
    });
}

Value reader(const Value& dMonoid, const Value& dMonad, const Value& f) {
    return step(dMonad, [f, none = mempty(dMonoid)](const Value& r, const Value& s) {
        // f r is suspended, and the output is empty.
        return Tuple3(suspend(f, r), s, none);
    });
}

Value ask(const Value& dMonoid, const Value& dMonad) {
    return step(dMonad,
                [none = mempty(dMonoid)](const Value& r, const Value& s) { return Tuple3(r, s, none); });
}

Value local(const Value& f, const Value& m) {
    // Only the environment changes; the state reaches m as it is.
    return rts::fun<2>([f, m](const Value& r, const Value& s) { return rts::apply(m, suspend(f, r), s); });
}

Value writer(const Value& dMonad, const Value& p, Match match) {
    return step(dMonad, [p, match](const Value&, const Value& s) {
        // p supplies both the result and this step's output, which bind then appends to the
        // surrounding output.
        auto [a, w] = pair(p, match);
        return Tuple3(a, s, w);
    });
}

Value tell(const Value& dMonad, const Value& w) {
    // No monoid is needed because w is this step's whole output; bind combines it with the rest.
    return step(dMonad, [w](const Value&, const Value& s) { return Tuple3(unit(), s, w); });
}

Value listen(const Value& dMonad, const Value& m, Match match) {
    return rewrite(dMonad, m, [match](const Value& t) {
        auto [a, s, w] = triple(t, match);
        // w appears both in the result pair and as the output, so listening keeps m's output.
        return Tuple3(Tuple2(a, w), s, w);
    });
}

Value listens(const Value& dMonad, const Value& f, const Value& m, Match match) {
    return rewrite(dMonad, m, [f, match](const Value& t) {
        auto [a, s, w] = triple(t, match);
        // Only the reported copy is f w, suspended; the output is still w.
        return Tuple3(Tuple2(a, suspend(f, w)), s, w);
    });
}

Value pass(const Value& dMonad, const Value& m, Match match) {
    return rewrite(dMonad, m, [match](const Value& t) {
        auto [af, s, w] = triple(t, match);
        // The pair (a, f) comes from m's result, so which f is applied depends on m.
        auto [a, f] = pair(af, match);
        // f w replaces m's output. It is suspended, so f runs only when the output is demanded.
        return Tuple3(a, s, suspend(f, w));
    });
}

Value censor(const Value& dMonad, const Value& f, const Value& m, Match match) {
    return rewrite(dMonad, m, [f, match](const Value& t) {
        auto [a, s, w] = triple(t, match);
        // Like pass, but f is given directly rather than taken from m's result.
        return Tuple3(a, s, suspend(f, w));
    });
}

Value state(const Value& dMonoid, const Value& dMonad, const Value& f, Match match) {
    return step(dMonad, [f, match, none = mempty(dMonoid)](const Value&, const Value& s) {
        // Under the lazy match, f s is not evaluated until a or s1 is demanded.
        auto [a, s1] = pair(suspend(f, s), match);
        return Tuple3(a, s1, none);
    });
}

Value get(const Value& dMonoid, const Value& dMonad) {
    // The current state is both the result and the next state.
    return step(dMonad,
                [none = mempty(dMonoid)](const Value&, const Value& s) { return Tuple3(s, s, none); });
}

Value put(const Value& dMonoid, const Value& dMonad, const Value& s) {
    // The old state is discarded and the result is unit.
    return step(dMonad,
                [s, none = mempty(dMonoid)](const Value&, const Value&) { return Tuple3(unit(), s, none); });
}

Value modify(const Value& dMonoid, const Value& dMonad, const Value& f) {
    return step(dMonad, [f, none = mempty(dMonoid)](const Value&, const Value& s) {
        // f s is suspended, so the new state is evaluated only when used.
        return Tuple3(unit(), suspend(f, s), none);
    });
}

Value gets(const Value& dMonoid, const Value& dMonad, const Value& f) {
    return step(dMonad, [f, none = mempty(dMonoid)](const Value&, const Value& s) {
        // The projection f s is suspended, and the state is left as it was.
        return Tuple3(suspend(f, s), s, none);
    });
}

}  // namespace vux::Control::Monad::Trans::RWS::Shared
