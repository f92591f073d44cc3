/*
 * Implements the continuation-passing writer, in which a computation is a function of the output
 * accumulated so far. Each operation that adds output goes through `appending`: it runs an inner
 * start computation, combines w0 with the new output via `mappendStrict`, and returns (result,
 * combined output). `>>=` only hands the output from one step to the next, so outputs are combined
 * only where output is added. `listen`, `listens` and `censor` start their inner run from
 * `mempty`, and so does `pass` on its own. They can then see exactly the output that run produced
 * before appending it to the caller's w0.
 */
#include "Control/Monad/Trans/Writer/CPS.h"

#include "Control/Monad/Trans/Class.h"
#include "Data/Functor/Identity.h"

namespace vux::Control::Monad::Trans::Writer::CPS {

using namespace Internal;

namespace {
// \w0 -> m' >>= \p -> let (a, w) = p; wt = w0 <> f w in wt `seq` return (g a p, wt), where m' is
// `start(w0)`: the shape of every operation that appends the output of an inner run.
template <class Start, class Out, class Result>
Value appending(const Value& dMonoid, const Value& dMonad, Start start, Out out, Result result) {
    // start receives w0 so that writerT can ignore it and run m as given, while listen and censor
    // run from the empty output instead.
    return rts::fun<1>([dMonoid, dMonad, start, out, result](const Value& w0) {
        return bind(dMonad, start(w0), rts::fun<1>([dMonoid, dMonad, out, result, w0](const Value& p) {
                        // The inner pair is always split strictly here, so the inner step has
                        // finished before its output is combined.
                        auto [a, w] = pair(p, Match::Strict);
                        // w0 comes first: with list output, w0 = [1] and out(w) = [2] give [1,2].
                        Value wt = mappendStrict(dMonoid, w0, out(w));
                        // `result` sees both the split result a and the whole pair p. `first`
                        // keeps a, and listen keeps p.
                        return ret(dMonad, Tuple2(result(a, p), std::move(wt)));
                    }));
    });
}
Value same(const Value& w) { return w; }
Value first(const Value& a, const Value&) { return a; }
Value superclass(const Value& dMonad) { return inst_Monad_WriterT_CPS(dMonad); }
Value lift(const Value& dMonad, const Value& m) {
    return rts::fun<1>([dMonad, m](const Value& w) {
        return bind(dMonad, m,
                    rts::fun<1>([dMonad, w](const Value& a) { return ret(dMonad, Tuple2(a, w)); }));
    });
}
}  // namespace

Value writerT(const Value& dMonoid, const Value& dMonad, const Value& m) {
    return appending(
        dMonoid, dMonad, [m](const Value&) { return m; }, same, first);
}

// The run starts from the empty output, and the inner computation of the pair is returned
// unchanged.
Value runWriterT(const Value& dMonoid, const Value& m) { return rts::apply(m, mempty(dMonoid)); }

Value execWriterT(const Value& dMonoid, const Value& dMonad, const Value& m) {
    // The final pair is split strictly, and only its output is returned through the inner monad.
    return bind(dMonad, suspend(m, mempty(dMonoid)), rts::fun<1>([dMonad](const Value& p) {
                    return ret(dMonad, std::move(pair(p, Match::Strict)[1]));
                }));
}

Value execWriter(const Value& dMonoid, const Value& m) {
    return selectPairField(suspend(m, mempty(dMonoid)), 1);
}

Value inst_Monad_WriterT_CPS(const Value& dMonad) {
    Value pure = rts::fun<1>([dMonad](const Value& a) {
        return rts::fun<1>([dMonad, a](const Value& w) { return ret(dMonad, Tuple2(a, w)); });
    });
    // m >>= k = \w -> m w >>= \(a, w') -> k a w'
    Value bindFn = rts::fun<2>([dMonad](const Value& m, const Value& k) {
        return rts::fun<1>([dMonad, m, k](const Value& w) {
            // The running output w goes straight into m, and the pair m yields is split strictly,
            // so k receives an output value that has already been combined.
            return bind(dMonad, suspend(m, w), rts::fun<1>([k](const Value& p) {
                            auto [a, w1] = pair(p, Match::Strict);
                            return rts::apply(k, a, w1);
                        }));
        });
    });
    // Unlike the Shared writer, this record needs no Monoid: pure hands on the incoming output w
    // untouched.
    return Internal::monadRecord(std::move(pure), std::move(bindFn));
}

// A static MonadTrans record: lift pairs m's result with the incoming output unchanged, and the
// superclass entry builds the CPS Monad record.
constinit const VUX::Record::Static<Class::C_MonadTrans_class> inst_MonadTrans_WriterT_CPS_closure{
    VUX::Record::fn<&superclass>, VUX::Record::fn<&lift>};

Value writer(const Value& dMonoid, const Value& dMonad, const Value& p) {
    return rts::fun<1>([dMonoid, dMonad, p](const Value& w0) {
        // p is split strictly only when the computation runs, not when writer is called.
        auto [a, w] = pair(p, Match::Strict);
        Value wt = mappendStrict(dMonoid, w0, w);
        return ret(dMonad, Tuple2(a, std::move(wt)));
    });
}

Value tell(const Value& dMonoid, const Value& dMonad, const Value& w) {
    return rts::fun<1>([dMonoid, dMonad, w](const Value& w0) {
        Value wt = mappendStrict(dMonoid, w0, w);
        return ret(dMonad, Tuple2(unit(), std::move(wt)));
    });
}

namespace {
// Runs m from the empty output: the start of listen, pass and censor.
auto fromEmpty(const Value& dMonoid, const Value& m) {
    // mempty is computed once, when the start function is built, and every run shares it.
    return [m, none = mempty(dMonoid)](const Value&) { return suspend(m, none); };
}
}  // namespace

Value listen(const Value& dMonoid, const Value& dMonad, const Value& m) {
    return appending(dMonoid, dMonad, fromEmpty(dMonoid, m), same,
                     [](const Value&, const Value& p) { return p; });
}

Value listens(const Value& dMonoid, const Value& dMonad, const Value& f, const Value& m) {
    return appending(dMonoid, dMonad, fromEmpty(dMonoid, m), same, [f](const Value& a, const Value& p) {
        // p is forced to read its output field, and f is applied to that output suspended.
        return Tuple2(a, suspend(f, rts::field(rts::force(p), 1)));
    });
}

Value pass(const Value& dMonoid, const Value& dMonad, const Value& m) {
    // The result (a, f) is evaluated before the output is combined.
    return rts::fun<1>([dMonoid, dMonad, m, none = mempty(dMonoid)](const Value& w0) {
        // The inner run starts from the empty output, so w below is exactly what m produced.
        return bind(dMonad, suspend(m, none), rts::fun<1>([dMonoid, dMonad, w0](const Value& p) {
                        auto [af, w] = pair(p, Match::Strict);
                        // The result is split again into a and f. With strict matching this
                        // evaluates the result itself before any output is combined.
                        auto [a, f] = pair(af, Match::Strict);
                        // f is applied to m's own output, suspended, and the outcome is then
                        // appended strictly after w0.
                        Value wt = mappendStrict(dMonoid, w0, suspend(f, w));
                        return ret(dMonad, Tuple2(a, std::move(wt)));
                    }));
    });
}

Value censor(const Value& dMonoid, const Value& dMonad, const Value& f, const Value& m) {
    return appending(
        dMonoid, dMonad, fromEmpty(dMonoid, m), [f](const Value& w) { return suspend(f, w); }, first);
}

Value mapWriterT(const Value& dMonoid, const Value& dMonoid2, const Value& dMonad2, const Value& f,
                 const Value& m) {
    // m is run from the empty output under dMonoid. f turns that inner computation into one of the
    // new monad, and writerT then appends its output after the caller's output under dMonoid2.
    return writerT(dMonoid2, dMonad2, suspend(f, runWriterT(dMonoid, m)));
}

}  // namespace vux::Control::Monad::Trans::Writer::CPS
