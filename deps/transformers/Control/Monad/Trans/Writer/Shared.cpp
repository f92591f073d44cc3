/*
 * Implements the shared lazy and strict writer, in which a computation is the inner computation of
 * (result, output) itself. Most operations reduce to `mapResult`: an inner bind followed by a
 * return of a rewritten pair. `match` decides whether each pair is split lazily or by evaluating
 * it. The output combination in `>>=` uses `mappendLazy`, with the first step's output before the
 * second's.
 */
#include "Control/Monad/Trans/Writer/Shared.h"

#include "Control/Monad/Trans/Class.h"

namespace vux::Control::Monad::Trans::Writer::Shared {

using namespace Internal;

namespace {
// m >>= \p -> return (g p): the shape of the operations that rewrite a result.
template <class G>
Value mapResult(const Value& dMonad, const Value& m, G g) {
    // g receives the pair produced by m, and its value becomes the new result through the inner
    // return.
    return bind(dMonad, m, rts::fun<1>([dMonad, g](const Value& p) { return ret(dMonad, g(p)); }));
}
}  // namespace

Value monadRecord(Value dMonoid, Value dMonad, Match match) {
    // mempty is computed once here and shared by every use of pure.
    Value none = mempty(dMonoid);
    Value pure = rts::fun<1>([dMonad, none](const Value& a) { return ret(dMonad, Tuple2(a, none)); });
    // m >>= k: run m, then k a; the output is w <> w'.
    Value bindFn = rts::fun<2>([dMonoid, dMonad, match](const Value& m, const Value& k) {
        // m runs first, and its pair p is split as `match` says.
        return bind(dMonad, m, rts::fun<1>([dMonoid, dMonad, k, match](const Value& p) {
                        auto [a, w] = pair(p, match);
                        // k a runs next, and only its pair q is rewritten, so the combined output
                        // waits until both steps have run.
                        return mapResult(dMonad, suspend(k, a), [dMonoid, match, w = w](const Value& q) {
                            auto [b, w1] = pair(q, match);
                            // The outputs are kept in order: m's output [1] and k's output [2]
                            // give [1,2].
                            return Tuple2(b, mappendLazy(dMonoid, w, w1));
                        });
                    }));
    });
    return Internal::monadRecord(std::move(pure), std::move(bindFn));
}

Value monadTransRecord(Value dMonoid, Match match) {
    Value superclass =
        rts::fun<1>([dMonoid, match](const Value& dMonad) { return monadRecord(dMonoid, dMonad, match); });
    // `lift` reuses the mempty computed when the record is built and pairs each result of m with
    // it.
    Value lift = rts::fun<2>([none = mempty(dMonoid)](const Value& dMonad, const Value& m) {
        return mapResult(dMonad, m, [none](const Value& a) { return Tuple2(a, none); });
    });
    return Class::C_MonadTrans(std::move(superclass), std::move(lift));
}

// The pair p becomes the step's (result, output) unchanged.
Value writer(const Value& dMonad, const Value& p) { return ret(dMonad, p); }
Value tell(const Value& dMonad, const Value& w) { return ret(dMonad, Tuple2(unit(), w)); }

Value listen(const Value& dMonad, const Value& m, Match match) {
    return mapResult(dMonad, m, [match](const Value& p) {
        auto [a, w] = pair(p, match);
        // The output w appears both inside the new result and as the output, so listen adds no
        // output of its own.
        return Tuple2(Tuple2(a, w), w);
    });
}

Value listens(const Value& dMonad, const Value& f, const Value& m, Match match) {
    return mapResult(dMonad, m, [f, match](const Value& p) {
        auto [a, w] = pair(p, match);
        return Tuple2(Tuple2(a, suspend(f, w)), w);
    });
}

Value pass(const Value& dMonad, const Value& m, Match match) {
    return mapResult(dMonad, m, [match](const Value& p) {
        auto [af, w] = pair(p, match);
        // The result is split again, with the same match, into the value a and the function f.
        auto [a, f] = pair(af, match);
        return Tuple2(a, suspend(f, w));
    });
}

Value censor(const Value& dMonad, const Value& f, const Value& m, Match match) {
    return mapResult(dMonad, m, [f, match](const Value& p) {
        auto [a, w] = pair(p, match);
        return Tuple2(a, suspend(f, w));
    });
}

Value execWriterT(const Value& dMonad, const Value& m, Match match) {
    // Only the output field is kept. With strict matching the whole pair is evaluated first.
    return mapResult(dMonad, m, [match](const Value& p) { return std::move(pair(p, match)[1]); });
}

}  // namespace vux::Control::Monad::Trans::Writer::Shared
