// Masking states and catch#.
#include "rts/Mask.h"

#include "ThreadState.h"

namespace vux::rts {

namespace detail {

// Swaps in the new masking state and returns the one it replaced, for leave_masking_state to
// restore later. No safe point is taken here, so entering a mask never raises a pending exception.
MaskingState exchange_masking_state(MaskingState state) {
    ThreadState* ts = thread_state();
    auto previous = static_cast<MaskingState>(ts->mask);
    ts->mask = static_cast<uint8_t>(state);
    return previous;
}

void leave_masking_state(MaskingState previous) {
    ThreadState* ts = thread_state();
    ts->mask = static_cast<uint8_t>(previous);
    // An asynchronous exception that was queued while masked is raised only when the restored
    // state is unmasked.
    if (previous == MaskingState::Unmasked) async_safe_point(ts);
}

// Entering an unmasked region is itself a safe point.
void entered_unmasked() { async_safe_point(thread_state()); }

}  // namespace detail

MaskingState masking_state() { return static_cast<MaskingState>(thread_state()->mask); }

// Returns the raw mask byte: 0 unmasked, 1 uninterruptible, 2 interruptible.
int64_t getMaskingState_hash() { return thread_state()->mask; }

Value maskAsyncExceptions_hash(const Value& action) {
    return with_masking_state(MaskingState::MaskedInterruptible, [&] { return run_io(action); });
}

Value maskUninterruptible_hash(const Value& action) {
    return with_masking_state(MaskingState::MaskedUninterruptible, [&] { return run_io(action); });
}

Value unmaskAsyncExceptions_hash(const Value& action) {
    return with_masking_state(MaskingState::Unmasked, [&] { return run_io(action); });
}

Value catch_hash(const Value& action, const Value& handler) {
    return catch_exception([&] { return run_io(action); },
                           [&](const Exception& e) -> Value {
                               // A runtime failure raised before the base layer registered its
                               // maker has no language value to hand to a handler.
                               if (!e.value()) rethrow(e);
                               // The handler is run as an IO action, given the exception's value
                               // and the world token.
                               return apply(handler, e.value(), realWorld_hash());
                           });
}

}  // namespace vux::rts
