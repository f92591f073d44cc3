// Language exceptions in C++: one exception type carries the language's exception value.
//
// The runtime sits below the library that defines the exception types, so the failures it raises
// itself (non-termination, stack overflow, arithmetic...) are its own kinds. When the base layer
// is loaded it registers a maker that turns each kind into the language's exception value; from
// then on a handler sees only language values and never the difference.
#pragma once

#include <exception>
#include <string>

#include "rts/Object.h"

namespace vux::rts {

// The failures the runtime raises itself, with their standard texts.
enum class RtsError : uint8_t {
    NonTermination,    // "<<loop>>"
    StackOverflow,     // "stack overflow"
    HeapOverflow,      // "heap overflow"
    Overflow,          // "arithmetic overflow"
    Underflow,         // "arithmetic underflow"
    DivideByZero,      // "divide by zero"
    ThreadKilled,      // "thread killed" (killThread)
    CompactionFailed,  // "compaction failed: ..." (a value a compact region cannot hold)
    None,              // not a runtime failure
};
const char* rts_error_text(RtsError e);

class Exception : public std::exception {
  public:
    Exception(Value value, RtsError kind, bool async)
        : value_(std::move(value)), kind_(kind), async_(async) {}
    // An exception whose text is known when it is raised (a caller's mistake found by a check).
    Exception(Value value, std::string text)
        : value_(std::move(value)), kind_(RtsError::None), async_(false), text_(std::move(text)) {}
    // The language's exception value; null for a runtime failure raised before any maker was
    // registered.
    const Value& value() const { return value_; }
    // Which runtime failure this is, or RtsError::None for any other exception.
    RtsError kind() const { return kind_; }
    // Asynchronous exceptions (stack and heap overflow, exceptions thrown to a thread) leave a
    // suspended computation that they interrupt unevaluated, so it runs again on the next demand.
    bool is_async() const { return async_; }
    // Never empty.
    const char* what() const noexcept override;

  private:
    friend std::string display(const Exception& e) noexcept;
    Value value_;
    RtsError kind_;
    bool async_;
    mutable std::string text_;
};

// Raising: never returns. Cold and out of line so throwing code is not copied into callers.
[[noreturn]] void raise(Value exception);
[[noreturn]] void raise_async(Value exception);
[[noreturn]] void raise(RtsError kind);
[[noreturn]] void rethrow(const Exception& e);
// Raises an error with this text (an `ErrorCall` once the base layer is loaded): a caller's
// mistake that the code found, or a request the system refused (a thread it cannot create).
// Value checks go through rts::unexpected (rts/Object.h).
[[noreturn]] RTS_COLD void raise_error(std::string text);

// Hooks that the base layer installs when it is loaded.
struct ExceptionHooks {
    // The language value for a runtime failure.
    Value (*make)(RtsError kind) = nullptr;
    // The text of an exception value (`displayException`).
    std::string (*display)(const Value& exception) = nullptr;
    // The language value of an error with this text (`ErrorCall`), for a caller's mistake.
    Value (*make_error)(const std::string& text) = nullptr;
};
void set_exception_hooks(const ExceptionHooks& hooks);
const ExceptionHooks& exception_hooks();

// The text of an exception: the text it was raised with, the base layer's display, or the runtime
// failure's text. Never empty and never throws: a value that cannot be shown is described by its
// shape.
std::string display(const Exception& e) noexcept;

// What a value is, in words, for messages: "a constructor with tag 3 and 1 field", "a function of
// 2 arguments", "an empty reference (a null or moved-from Value)". Reads only the header.
std::string describe(const Object* o);

}  // namespace vux::rts
