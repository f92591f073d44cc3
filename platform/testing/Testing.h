// Helpers for tests of every library: values that fail when demanded, computations that count
// their runs, conversions between std::string and character lists (which forward to the base
// layer's, VUX/Internal/List.h), and values of the wrong type with the check that they are refused.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "VUX/Types.h"
#include "rts/rts.h"

// Defined when the build runs under AddressSanitizer, whose instrumented memory is larger and
// whose quarantine holds freed memory a while: tests of peak memory scale themselves by it.
#if defined(__SANITIZE_ADDRESS__)
#define VUX_TESTING_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VUX_TESTING_ASAN 1
#endif
#endif

namespace vux::testing {

using rts::Value;

// A suspended computation that raises a language exception (runtime kind: none) when demanded.
// Its exception value is a unique marker, so a test can tell which failing value was demanded.
Value failing(const std::string& label = "failing value demanded");
// Whether `e` came from a `failing(label)` value.
bool is_failure(const rts::Exception& e, const std::string& label = "failing value demanded");

// A suspended computation of `result` that counts how often its code ran.
struct Counter {
    std::shared_ptr<std::atomic<int>> runs = std::make_shared<std::atomic<int>>(0);
    int count() const { return runs->load(); }
};
Value counting(const Counter& counter, Value result);

// A list of characters, one per byte (code points 0 to 255), fully built.
Value str(const std::string& s);
// A list of characters from UTF-8 text.
Value utf8(const std::string& s);
// A character list forced to the end; every code point below 256 becomes one byte, others are
// written as UTF-8.
std::string to_string(const Value& chars);
// The code points of a character list, forced to the end.
std::vector<uint32_t> code_points(const Value& chars);

// Field i of a constructor, as a copy: the constructor may be a temporary, which rts::field refuses.
inline Value field_of(const Value& con, size_t i) { return rts::field(con, i); }

// The text of the language exception that `f` raises, as the exception is displayed, or
// "no error" when `f` returns.
std::string exception_text(const rts::Exception& e);
template <class F>
std::string failure(F&& f) {
    try {
        f();
    } catch (const rts::Exception& e) {
        return exception_text(e);
    }
    return "no error";
}

// Runs `body`, which must raise an rts::Exception whose text contains `expected`; `what` names the
// case in a failure's message. Inline: gtest is linked into each test program, not into this library.
inline void expect_refused(const std::string& what, const std::function<void()>& body,
                           const std::string& expected) {
    SCOPED_TRACE(what);
    const std::string text = failure(body);
    EXPECT_NE(text.find(expected), std::string::npos) << text;
}

// Values of other types that a caller can pass by mistake, each with its description: a
// fieldless constructor of tag 200, a pair, a list cell, a function, a boxed Int, a boxed Double
// and an empty reference. New values on every call; a test appends values of its own.
std::vector<std::pair<std::string, Value>> wrong_values();

// An operation on one value, named, for tables of operations that must refuse a wrong value.
using Operation = std::pair<const char*, std::function<void(const Value&)>>;
// Gives `value` (described as `name`) to each operation, every one of which must raise naming
// `expected`.
inline void expect_each_refused(std::span<const Operation> operations, const std::string& name,
                                const Value& value, const std::string& expected) {
    for (const Operation& operation : operations)
        expect_refused(std::string(operation.first) + " of " + name, [&] { operation.second(value); }, expected);
}

// A list of the given values, and the values of a list forced to its end (elements unevaluated).
Value list(const std::vector<Value>& items);
std::vector<Value> items(const Value& list);

// Lists of boxed Ints.
Value ints(const std::vector<int64_t>& xs);
std::vector<int64_t> int_values(const Value& list);

// Runs `body` on a new POSIX thread with a stack of `stack_bytes`, made without the runtime (so
// the runtime has not seen it when `body` starts), and waits for it. `body` must not throw.
void run_on_new_pthread(const std::function<void()>& body, size_t stack_bytes);

// How far the process's peak resident size rose above its resident size at the start while
// `work` ran, in bytes. The peak is reset first, so what ran before does not hide it.
size_t resident_now();
size_t resident_peak();
void reset_resident_peak();
template <class F>
size_t peak_growth(F&& work) {
    reset_resident_peak();
    size_t before = resident_now();
    work();
    size_t peak = resident_peak();
    return peak > before ? peak - before : 0;
}

// A fresh directory under /tmp, removed with everything in it when the object goes.
class TempDirectory {
  public:
    TempDirectory();
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;
    const std::string& path() const { return path_; }
    // The path of `name` inside the directory.
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

}  // namespace vux::testing

namespace vux::rts {
// Shows values in test failures by their address and kind.
void PrintTo(const Value& v, std::ostream* os);
}  // namespace vux::rts
