/*
 * Builds the state-transformer operations as language functions of the starting state. Each one
 * takes the inner Monad record `dMonad` and returns a one-argument function that, given a state,
 * yields an inner computation of the pair (result, new state). `bindState` chains two such steps
 * through the inner `bind` and splits each step's pair with `pair(p, match)`. The lazy and strict
 * variants therefore differ only in the `Match` that `monadRecord` or the run functions pass down.
 * `component`, `evalState` and `execState` run a computation from a given state and pick one field
 * of the final pair.
 */
#include "Control/Monad/Trans/State/Shared.h"

namespace vux::Control::Monad::Trans::State::Shared {

using namespace Internal;

namespace {
// m >>= k = \s -> m s >>= \p -> k (fst p) (snd p), the pair matched as `match` says.
Value bindState(const Value& dMonad, const Value& m, const Value& k, Match match) {
    // The outer one-argument function delays all work until a state is supplied, so building `m
    // >>= k` runs neither m nor k.
    return rts::fun<1>([dMonad, m, k, match](const Value& s) {
        // `suspend(m, s)` gives the inner bind the application of m to s without running it here.
        // The continuation receives p, the pair produced by the first step.
        return bind(dMonad, suspend(m, s), rts::fun<1>([k, match](const Value& p) {
                        // With Match::Lazy the result and state are taken without evaluating p, so
                        // k can start before the first step's pair is known. With Match::Strict p
                        // is evaluated first.
                        auto [a, s1] = pair(p, match);
                        return rts::apply(k, a, s1);
                    }));
    });
}

// Index i selects the field of the final pair: 0 gives the result (evalStateT) and 1 gives the
// final state (execStateT).
Value component(const Value& dMonad, const Value& m, const Value& s, size_t i, Match match) {
    return bind(dMonad, suspend(m, s), rts::fun<1>([dMonad, i, match](const Value& p) {
                    return ret(dMonad, std::move(pair(p, match)[i]));
                }));
}
}  // namespace

Value monadRecord(Value dMonad, Match match) {
    // `pure a` leaves the state as it is: with a = 7 and state 3 it yields return (7, 3). Only the
    // bind below depends on `match`.
    Value pure = rts::fun<1>([dMonad](const Value& a) {
        return rts::fun<1>([dMonad, a](const Value& s) { return ret(dMonad, Tuple2(a, s)); });
    });
    Value bindFn = rts::fun<2>(
        [dMonad, match](const Value& m, const Value& k) { return bindState(dMonad, m, k, match); });
    return Internal::monadRecord(std::move(pure), std::move(bindFn));
}

Value lift(const Value& dMonad, const Value& m) {
    return rts::fun<1>([dMonad, m](const Value& s) {
        // The state s captured by the outer function is paired with m's result, so lift never
        // changes the state.
        return bind(dMonad, m,
                    rts::fun<1>([dMonad, s](const Value& a) { return ret(dMonad, Tuple2(a, s)); }));
    });
}

Value state(const Value& dMonad, const Value& f) {
    // The whole pair is `f s` passed through `suspend`, so f is not applied while this step runs.
    return rts::fun<1>([dMonad, f](const Value& s) { return ret(dMonad, suspend(f, s)); });
}

Value get(const Value& dMonad) {
    return rts::fun<1>([dMonad](const Value& s) { return ret(dMonad, Tuple2(s, s)); });
}

Value put(const Value& dMonad, const Value& s) {
    // The incoming state is ignored, and s becomes the new state whatever came before.
    return rts::fun<1>([dMonad, s](const Value&) { return ret(dMonad, Tuple2(unit(), s)); });
}

Value modify(const Value& dMonad, const Value& f) {
    // The new state is `f s` passed through `suspend`, so f is not applied when the step runs,
    // unlike modify_prime.
    return rts::fun<1>([dMonad, f](const Value& s) { return ret(dMonad, Tuple2(unit(), suspend(f, s))); });
}

Value modify_prime(const Value& dMonad, const Value& f) {
    // get >>= \s -> put $! f s
    return rts::fun<1>([dMonad, f](const Value& s) {
        // The old state goes through the inner return and bind first, so f is applied only when
        // the inner monad runs this continuation.
        return bind(dMonad, ret(dMonad, s), rts::fun<1>([dMonad, f](const Value& old) {
                        // `rts::force` evaluates the new state before the pair is returned, so
                        // later steps receive a computed value rather than a chain of pending
                        // applications of f.
                        Value next = rts::force(rts::apply(f, old));
                        return ret(dMonad, Tuple2(unit(), std::move(next)));
                    }));
    });
}

Value gets(const Value& dMonad, const Value& f) {
    // The state is passed on unchanged, and only the result is `f s`, suspended.
    return rts::fun<1>([dMonad, f](const Value& s) { return ret(dMonad, Tuple2(suspend(f, s), s)); });
}

Value mapStateT(const Value& f, const Value& m) {
    // f receives the whole inner computation of the pair for the state s, so it can change both
    // the result and the inner monad.
    return rts::fun<1>([f, m](const Value& s) { return rts::apply(f, suspend(m, s)); });
}

Value withStateT(const Value& f, const Value& m) {
    // f rewrites the state before m sees it. The rewritten state is passed to m suspended.
    return rts::fun<1>([f, m](const Value& s) { return rts::apply(m, suspend(f, s)); });
}

Value evalStateT(const Value& dMonad, const Value& m, const Value& s, Match match) {
    return component(dMonad, m, s, 0, match);
}
Value execStateT(const Value& dMonad, const Value& m, const Value& s, Match match) {
    return component(dMonad, m, s, 1, match);
}

// No Monad record is needed here: over Identity, applying m to s gives the pair itself.
Value evalState(const Value& m, const Value& s) { return selectPairField(suspend(m, s), 0); }
Value execState(const Value& m, const Value& s) { return selectPairField(suspend(m, s), 1); }

}  // namespace vux::Control::Monad::Trans::State::Shared
