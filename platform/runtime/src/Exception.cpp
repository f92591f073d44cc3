// Raising language exceptions and the runtime's own failures.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "ThreadState.h"
#include "rts/DataType.h"

namespace vux::rts {

namespace {
ExceptionHooks hooks;
}

// Maps each failure kind to fixed text; the trailing return covers a value outside the listed
// enumerators.
const char* rts_error_text(RtsError e) {
    switch (e) {
        case RtsError::NonTermination: return "<<loop>>";
        case RtsError::StackOverflow: return "stack overflow";
        case RtsError::HeapOverflow: return "heap overflow";
        case RtsError::Overflow: return "arithmetic overflow";
        case RtsError::Underflow: return "arithmetic underflow";
        case RtsError::DivideByZero: return "divide by zero";
        case RtsError::ThreadKilled: return "thread killed";
        case RtsError::CompactionFailed:
            return "compaction failed: cannot compact functions, mutable objects, weak references or thread "
                   "identities";
        case RtsError::None: return "exception";
    }
    return "an unknown runtime failure";
}

void set_exception_hooks(const ExceptionHooks& h) { hooks = h; }
const ExceptionHooks& exception_hooks() { return hooks; }

// Tries, in order, the stored text, the kind's fixed text when there is no value, the hook's
// rendering, and then a description of the value's shape; it answers empty only when building any
// of these throws.
std::string display(const Exception& e) noexcept {
    try {
        if (!e.text_.empty()) return e.text_;
        if (!e.value()) return rts_error_text(e.kind());
        if (hooks.display) {
            try {
                std::string text = hooks.display(e.value());
                // An empty rendering counts as a failure and falls through to the shape
                // description.
                if (!text.empty()) return text;
            } catch (...) {  // the value's own display failed: its shape is all there is to show
            }
        }
        return "an exception that cannot be shown: " + describe(e.value().get());
    } catch (...) {  // out of memory for the text
        return {};
    }
}

// Caches the displayed text in text_ so later calls reuse it; if display answers empty, the kind's
// fixed text is used without caching.
const char* Exception::what() const noexcept {
    if (text_.empty()) {
        try {
            text_ = display(*this);
        } catch (...) {
        }
    }
    return text_.empty() ? rts_error_text(kind_) : text_.c_str();
}

void raise(Value exception) { throw Exception(std::move(exception), RtsError::None, false); }
void raise_async(Value exception) { throw Exception(std::move(exception), RtsError::None, true); }

// Without a make hook the exception carries an empty Value, so display falls back to
// rts_error_text for its kind; stack and heap overflow are marked asynchronous.
void raise(RtsError kind) {
    Value v;
    if (hooks.make) v = hooks.make(kind);
    bool async = kind == RtsError::StackOverflow || kind == RtsError::HeapOverflow;
    throw Exception(std::move(v), kind, async);
}

void rethrow(const Exception& e) { throw e; }

namespace {
// For example, plural(1, "field") gives "1 field" and plural(3, "field") gives "3 fields".
std::string plural(unsigned n, const char* one) {
    return std::to_string(n) + " " + one + (n == 1 ? "" : "s");
}
}  // namespace

std::string describe(const Object* o) {
    if (o == nullptr) return "an empty reference (a null or moved-from Value)";
    switch (o->kind) {
        case Kind::Con: {
            std::string text = "a constructor with tag " + std::to_string(o->tag);
            // For example, tag 2 with three pointers and no words gives "a constructor with tag 2
            // and 3 fields".
            if (o->nwords == 0) return text + " and " + plural(o->nptrs, "field");
            return text + ", " + plural(o->nptrs, "field") + " and " + plural(o->nwords, "unboxed word");
        }
        case Kind::Fun: return "a function of " + plural(fun_info(const_cast<Object*>(o))->arity, "argument");
        // For a partial application the tag holds the number of arguments still missing.
        case Kind::Pap: return "a partial application missing " + plural(o->tag, "argument");
        case Kind::Thunk: {
            const uint64_t state = as_thunk(const_cast<Object*>(o))->state.load(std::memory_order_acquire);
            return (state & kThunkStateMask) == kEvaluated ? "a suspended computation that was not forced"
                                                           : "an unevaluated suspended computation";
        }
        case Kind::Bytes: return o->tag == 1 ? "a mutable byte array" : "a byte array";
        case Kind::MutVar: return "a mutable reference";
        case Kind::Opaque:
            return std::string("a runtime object (") + reinterpret_cast<const OpaqueObject*>(o)->info->name +
                   ")";
    }
    return "an object of unknown kind " + std::to_string(static_cast<unsigned>(o->kind));
}

// The formatted expectation is cut to fit the 256-byte buffer, and the call never returns because
// raise_error always throws.
void unexpected(const Object* found, const char* expected, ...) {
    char what[256];
    va_list args;
    va_start(args, expected);
    std::vsnprintf(what, sizeof what, expected, args);
    va_end(args);
    raise_error(std::string("expected ") + what + ", got " + describe(found));
}

// Passing expected as an argument to "%s" keeps any percent sign in it from being read as a format
// directive.
void not_of_type(const Object* found, const char* expected) { unexpected(found, "%s", expected); }

void raise_error(std::string text) {
    Value v;
    // The text goes into the exception whether or not the hook builds a value, so display shows it
    // first.
    if (hooks.make_error) v = hooks.make_error(text);
    throw Exception(std::move(v), std::move(text));
}

// Prints the location and aborts instead of throwing, so no handler can intercept a failed check.
void assert_failed(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: runtime check failed: %s\n", file, line, what);
    std::abort();
}

void stack_overflow_cold() { raise(RtsError::StackOverflow); }

}  // namespace vux::rts
