/*
 * Implements the continuation-passing reader-writer-state transformer. Each computation takes the
 * environment, the state and the output accumulated so far. Steps that never run the inner monad
 * go through step. Steps that run another computation and add its output go through appending,
 * which matches the triple strictly and combines the output with mappendStrict at once. Bind
 * threads the accumulator straight into the continuation without combining anything. The run
 * functions seed the accumulator with mempty.
 */
#include "Control/Monad/Trans/RWS/CPS.h"

#include "Control/Monad/Trans/Class.h"
#include "Data/Functor/Identity.h"

namespace vux::Control::Monad::Trans::RWS::CPS {

using namespace Internal;

namespace {
// \r s w -> return (g r s w): a step that does not run the inner monad.
template <class G>
Value step(const Value& dMonad, G g) {
    // The returned function takes r, s and the current output w. g must build the whole triple and
    // pass w on itself, because the inner monad only wraps g's result.
    return rts::fun<3>(
        [dMonad, g](const Value& r, const Value& s, const Value& w) { return ret(dMonad, g(r, s, w)); });
}

// \r s w0 -> start r s >>= \t -> let (a, s', w) = t; wt = w0 <> out w in wt `seq` return (g a t, s', wt):
// every operation that appends the output of an inner run.
template <class Start, class Out, class Result>
Value appending(const Value& dMonoid, const Value& dMonad, Start start, Out out, Result result) {
    // start runs an inner computation from its own empty output. Its output w is then appended to
    // the caller's w0, so the inner run never sees w0.
    return rts::fun<3>(
        [dMonoid, dMonad, start, out, result](const Value& r, const Value& s, const Value& w0) {
            return bind(dMonad, start(r, s), rts::fun<1>([dMonoid, dMonad, out, result, w0](const Value& t) {
                            // The strict match forces the inner triple before the output is
                            // combined.
                            auto [a, s1, w] = triple(t, Match::Strict);
                            // out shapes only the part being appended. For lists, with w0 = [1]
                            // and w = [2] and out = same, wt is [1,2].
                            Value wt = mappendStrict(dMonoid, w0, out(w));
                            // result sees the inner output w as produced, not the combined wt;
                            // listen depends on this.
                            return ret(dMonad, Tuple3(result(a, w), s1, std::move(wt)));
                        }));
        });
}
// Runs m from the empty output: the start of listen, pass and censor.
auto fromEmpty(const Value& dMonoid, const Value& m) {
    // mempty is computed once, when the start function is built. Every run of that start then
    // begins m from the same empty output.
    return [m, none = mempty(dMonoid)](const Value& r, const Value& s) { return suspend(m, r, s, none); };
}
// Identity on output; appending uses it where the inner output is appended unchanged.
Value same(const Value& w) { return w; }
// Keeps the result and drops the output; it serves as the result function when the caller's answer
// is just a.
Value first(const Value& a, const Value&) { return a; }

Value superclass(const Value& dMonad) { return inst_Monad_RWST_CPS(dMonad); }
Value lift(const Value& dMonad, const Value& m) {
    // The environment is ignored, and the state and accumulated output pass through unchanged
    // around the inner result a.
    return rts::fun<3>([dMonad, m](const Value&, const Value& s, const Value& w) {
        return bind(dMonad, m,
                    rts::fun<1>([dMonad, s, w](const Value& a) { return ret(dMonad, Tuple3(a, s, w)); }));
    });
}

Value component(const Value& dMonoid, const Value& dMonad, const Value& m, const Value& r, const Value& s,
                size_t i) {
    // m starts from the empty output, so the returned output is only what m produced.
    return bind(dMonad, suspend(m, r, s, mempty(dMonoid)), rts::fun<1>([dMonad, i](const Value& t) {
                    // Strict match: the triple is evaluated before a field is chosen.
                    auto parts = triple(t, Match::Strict);
                    // i is 0 for evalRWST, giving (result, output), and 1 for execRWST, giving
                    // (state, output); index 2 is always the output.
                    return ret(dMonad, Tuple2(parts[i], parts[2]));
                }));
}
}  // namespace

Value rwsT(const Value& dMonoid, const Value& dMonad, const Value& f) {
    // f r s yields the inner computation of (a, s', w). appending adds w to the accumulator with
    // same and keeps a with first.
    return appending(
        dMonoid, dMonad, [f](const Value& r, const Value& s) { return suspend(f, r, s); }, same, first);
}

Value runRWST(const Value& dMonoid, const Value& m, const Value& r, const Value& s) {
    // The third argument is the starting output, so a run begins with no output.
    return rts::apply(m, r, s, mempty(dMonoid));
}
Value evalRWST(const Value& dMonoid, const Value& dMonad, const Value& m, const Value& r, const Value& s) {
    return component(dMonoid, dMonad, m, r, s, 0);
}
Value execRWST(const Value& dMonoid, const Value& dMonad, const Value& m, const Value& r, const Value& s) {
    return component(dMonoid, dMonad, m, r, s, 1);
}

Value rws(const Value& dMonoid, const Value& f) {
    // Identity supplies the inner monad, so the inner computation of rwsT is the triple itself.
    return rwsT(dMonoid, Data::Functor::Identity::inst_Monad_Identity(), f);
}
Value evalRWS(const Value& dMonoid, const Value& m, const Value& r, const Value& s) {
    Value t = suspend(m, r, s, mempty(dMonoid));
    // With Identity as the inner monad, the suspended run is the triple, so its fields can be
    // selected straight from it.
    return Tuple2(selectTripleField(t, 0), selectTripleField(t, 2));
}
Value execRWS(const Value& dMonoid, const Value& m, const Value& r, const Value& s) {
    Value t = suspend(m, r, s, mempty(dMonoid));
    // Same as evalRWS, but field 1 (the final state) takes the place of the result.
    return Tuple2(selectTripleField(t, 1), selectTripleField(t, 2));
}

Value inst_Monad_RWST_CPS(const Value& dMonad) {
    Value pure = rts::fun<1>([dMonad](const Value& a) {
        // pure leaves the state and the accumulated output untouched.
        return step(dMonad, [a](const Value&, const Value& s, const Value& w) { return Tuple3(a, s, w); });
    });
    // m >>= k = \r s w -> m r s w >>= \(a, s', w') -> k a r s' w'
    Value bindFn = rts::fun<2>([dMonad](const Value& m, const Value& k) {
        return rts::fun<3>([dMonad, m, k](const Value& r, const Value& s, const Value& w) {
            // The caller's output w goes into m's run, and the output w1 that m returns becomes
            // k's starting output. Bind itself never appends; only tell, writer and appending do.
            return bind(dMonad, suspend(m, r, s, w), rts::fun<1>([k, r](const Value& t) {
                            // Strict match: m's triple is forced before k runs.
                            auto [a, s1, w1] = triple(t, Match::Strict);
                            return rts::apply(k, a, r, s1, w1);
                        }));
        });
    });
    return Internal::monadRecord(std::move(pure), std::move(bindFn));
}

constinit const VUX::Record::Static<Class::C_MonadTrans_class> inst_MonadTrans_RWST_CPS_closure{
    VUX::Record::fn<&superclass>, VUX::Record::fn<&lift>};

Value mapRWST(const Value& dMonoid, const Value& dMonoid2, const Value& dMonad2, const Value& f,
              const Value& m) {
    // m runs under dMonoid from its own empty output, and f maps that whole inner computation to
    // the new monad. Its w' is then appended under dMonoid2 to the outer accumulator, so the two
    // monoids are never mixed.
    return appending(
        dMonoid2, dMonad2,
        [dMonoid, f, m](const Value& r, const Value& s) { return suspend(f, runRWST(dMonoid, m, r, s)); },
        same, first);
}

Value withRWST(const Value& f, const Value& m) {
    return rts::fun<3>([f, m](const Value& r, const Value& s, const Value& w) {
        // f r s gives the pair (environment, state) that m runs with. The pair is suspended and
        // its fields selected from it, and the accumulator w passes through.
        Value p = suspend(f, r, s);
        return rts::apply(m, selectPairField(p, 0), selectPairField(p, 1), w);
    });
}

Value reader(const Value& dMonad, const Value& f) {
    // f r is suspended, so the environment is not evaluated until the result is demanded.
    return step(dMonad,
                [f](const Value& r, const Value& s, const Value& w) { return Tuple3(suspend(f, r), s, w); });
}
Value ask(const Value& dMonad) {
    return step(dMonad, [](const Value& r, const Value& s, const Value& w) { return Tuple3(r, s, w); });
}
// Only the environment changes; the state and output reach m as they are.
Value local(const Value& f, const Value& m) {
    return rts::fun<3>([f, m](const Value& r, const Value& s, const Value& w) {
        return rts::apply(m, suspend(f, r), s, w);
    });
}

Value writer(const Value& dMonoid, const Value& dMonad, const Value& p) {
    return rts::fun<3>([dMonoid, dMonad, p](const Value&, const Value& s, const Value& w0) {
        // p is matched strictly, so the pair is evaluated before the output is appended.
        auto [a, w] = pair(p, Match::Strict);
        // For lists, with w0 = [1] and p = (x, [2]), the step returns (x, s, [1,2]).
        Value wt = mappendStrict(dMonoid, w0, w);
        return ret(dMonad, Tuple3(a, s, std::move(wt)));
    });
}

Value tell(const Value& dMonoid, const Value& dMonad, const Value& w) {
    return rts::fun<3>([dMonoid, dMonad, w](const Value&, const Value& s, const Value& w0) {
        // The append is evaluated now, so output does not pile up as unevaluated appends across
        // many tells.
        Value wt = mappendStrict(dMonoid, w0, w);
        return ret(dMonad, Tuple3(unit(), s, std::move(wt)));
    });
}

Value listen(const Value& dMonoid, const Value& dMonad, const Value& m) {
    // m runs from empty, so the result pair reports only m's own output, while the same output is
    // still appended. For example, w0 = [1] and m telling [2] give result (a, [2]) and output
    // [1,2].
    return appending(dMonoid, dMonad, fromEmpty(dMonoid, m), same,
                     [](const Value& a, const Value& w) { return Tuple2(a, w); });
}

Value listens(const Value& dMonoid, const Value& dMonad, const Value& f, const Value& m) {
    // Like listen, but the reported output is f w, suspended; the appended output is still w
    // unchanged.
    return appending(dMonoid, dMonad, fromEmpty(dMonoid, m), same,
                     [f](const Value& a, const Value& w) { return Tuple2(a, suspend(f, w)); });
}

// This cannot use appending, because the output transform f comes out of m's own result and is not
// known in advance.
Value pass(const Value& dMonoid, const Value& dMonad, const Value& m) {
    // The result (a, f) is evaluated before the output is combined.
    return rts::fun<3>(
        [dMonoid, dMonad, start = fromEmpty(dMonoid, m)](const Value& r, const Value& s, const Value& w0) {
            return bind(dMonad, start(r, s), rts::fun<1>([dMonoid, dMonad, w0](const Value& t) {
                            auto [af, s1, w] = triple(t, Match::Strict);
                            auto [a, f] = pair(af, Match::Strict);
                            // f changes only m's own output; the earlier output w0 is kept as it
                            // was.
                            Value wt = mappendStrict(dMonoid, w0, suspend(f, w));
                            return ret(dMonad, Tuple3(a, s1, std::move(wt)));
                        }));
        });
}

Value censor(const Value& dMonoid, const Value& dMonad, const Value& f, const Value& m) {
    // f is applied to m's output before it is appended, and m's result is kept by first.
    return appending(
        dMonoid, dMonad, fromEmpty(dMonoid, m), [f](const Value& w) { return suspend(f, w); }, first);
}

Value state(const Value& dMonad, const Value& f) {
    return step(dMonad, [f](const Value&, const Value& s, const Value& w) {
        // The lazy match means f s is not evaluated when the triple is built; a and s1 are read
        // from it on demand.
        auto [a, s1] = pair(suspend(f, s), Match::Lazy);
        return Tuple3(a, s1, w);
    });
}
Value get(const Value& dMonad) {
    // The current state serves as both the result and the state passed on.
    return step(dMonad, [](const Value&, const Value& s, const Value& w) { return Tuple3(s, s, w); });
}
Value put(const Value& dMonad, const Value& s) {
    // The old state is dropped and the result is unit.
    return step(dMonad, [s](const Value&, const Value&, const Value& w) { return Tuple3(unit(), s, w); });
}
Value modify(const Value& dMonad, const Value& f) {
    return step(dMonad, [f](const Value&, const Value& s, const Value& w) {
        // f s is suspended, so the new state is evaluated only when it is used.
        return Tuple3(unit(), suspend(f, s), w);
    });
}
Value gets(const Value& dMonad, const Value& f) {
    // The projection f s is suspended, and the state is unchanged.
    return step(dMonad,
                [f](const Value&, const Value& s, const Value& w) { return Tuple3(suspend(f, s), s, w); });
}

}  // namespace vux::Control::Monad::Trans::RWS::CPS
