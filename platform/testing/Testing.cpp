/*
 * Implements the test helpers declared in Testing.h. Failing and counting values are suspended
 * computations built with rts::delay. Failure markers are byte arrays carrying their label, so
 * is_failure can read it back and compare. The character-list and list conversions forward to the
 * List layer, the memory probes read /proc/self/status and reset the peak through
 * /proc/self/clear_refs, and a temporary directory is made with mkdtemp and removed depth first
 * with nftw. PrintTo lets gtest print a Value by its kind and address.
 */
#include "Testing.h"

#include <ftw.h>
#include <pthread.h>
#include <stdlib.h>
#include "VUX/Internal/Exception.h"
#include "VUX/Internal/List.h"
#include "VUX/Tuple.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace vux::testing {

using namespace VUX::Types;
namespace List = VUX::Internal::List;

namespace {
// Failure markers are byte arrays holding the label, so a test can read back which one it was.
Value marker(const std::string& label) { return rts::byte_array_from(label.data(), label.size()); }
}  // namespace

Value failing(const std::string& label) {
    // The lambda holds its own copy of the label, so the value stays usable after the caller's
    // string is gone; the raise happens only when the value is forced.
    return rts::delay([label]() -> Value { rts::raise(marker(label)); });
}

bool is_failure(const rts::Exception& e, const std::string& label) {
    const Value& v = e.value();
    // A null value, or an exception value that is not a byte array, is never a marker; otherwise
    // the bytes must equal the label exactly, so "abc" does not match "abcd".
    if (!v || v->kind != rts::Kind::Bytes) return false;
    return std::string(reinterpret_cast<const char*>(rts::bytes_data(v)), rts::bytes_length(v)) == label;
}

Value counting(const Counter& counter, Value result) {
    // The lambda copies the shared pointer, so the thunk and every copy of the Counter share one
    // atomic count.
    return rts::delay([runs = counter.runs, result = std::move(result)]() -> Value {
        ++*runs;
        return result;
    });
}

namespace {
// A field of /proc/self/status given in kB ("VmRSS:", "VmHWM:"), in bytes.
size_t statusBytes(const char* field) {
    // Every line is scanned and the last match wins, so a missing field yields 0; for "VmRSS:
    // 1234 kB" strtoull skips the spaces, stops at " kB" and gives 1234, so the result is 1263616
    // bytes.
    FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr) throw std::runtime_error("cannot read /proc/self/status");
    char line[256];
    size_t kb = 0;
    size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, n) == 0) kb = std::strtoull(line + n, nullptr, 10);
    std::fclose(f);
    return kb * 1024;
}
}  // namespace

size_t resident_now() { return statusBytes("VmRSS:"); }
size_t resident_peak() { return statusBytes("VmHWM:"); }
void reset_resident_peak() {
    FILE* f = std::fopen("/proc/self/clear_refs", "w");
    // Writing "5" to clear_refs resets the kernel's peak resident size to the current one. A
    // failure to open, to write, or to close (where buffered output is flushed) all end in the
    // exception.
    bool reset = f != nullptr && std::fputs("5", f) >= 0;
    if (f != nullptr && std::fclose(f) != 0) reset = false;
    if (!reset) throw std::runtime_error("cannot reset the peak resident size");
}

std::string exception_text(const rts::Exception& e) {
    return VUX::Internal::Exception::displaySomeException(VUX::Internal::Exception::exceptionValue(e));
}

Value str(const std::string& s) { return List::fromBytes(s); }
Value utf8(const std::string& s) { return List::fromUtf8(s); }
std::vector<uint32_t> code_points(const Value& chars) { return List::codePoints(chars); }

std::string to_string(const Value& chars) {
    std::string out;
    for (uint32_t cp : code_points(chars)) {
        // Code points below 256 go out as one raw byte rather than UTF-8, so U+00E9 becomes the
        // single byte 0xE9 while U+0100 becomes two UTF-8 bytes.
        if (cp < 0x100)
            out.push_back(static_cast<char>(cp));
        else
            out += List::toUtf8(List::fromValues({List::boxChar(cp)}));
    }
    return out;
}

Value list(const std::vector<Value>& xs) { return List::fromValues(xs); }
std::vector<Value> items(const Value& l) { return List::toValues(l); }

Value ints(const std::vector<int64_t>& xs) {
    Value acc = Nil();
    // Consing from the back keeps the order of xs: for {1, 2} acc becomes Cons(2, Nil) and then
    // Cons(1, Cons(2, Nil)); the `i-- > 0` test runs no iterations on an empty vector and never
    // wraps below zero.
    for (size_t i = xs.size(); i-- > 0;) acc = Cons(I_hash(xs[i]), std::move(acc));
    return acc;
}

std::vector<std::pair<std::string, Value>> wrong_values() {
    return {{"a fieldless constructor of tag 200", rts::con(200)},
            {"a pair", VUX::Tuple::Tuple2(I_hash(1), I_hash(2))},
            {"a list cell", Cons(I_hash(1), Nil())},
            {"a function", rts::fun<1>([](const Value& v) { return v; })},
            {"a boxed Int", I_hash(7)},
            {"a boxed Double", D_hash(0.5)},
            {"an empty reference", Value()}};
}

std::vector<int64_t> int_values(const Value& l) {
    std::vector<int64_t> out;
    for (const Value& v : items(l)) out.push_back(intOf(rts::force(v)));
    return out;
}

void run_on_new_pthread(const std::function<void()>& body, size_t stack_bytes) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, stack_bytes);
    auto start = [](void* f) -> void* {
        (*static_cast<const std::function<void()>*>(f))();
        return nullptr;
    };
    pthread_t thread;
    // Passing the address of `body` holds up only because pthread_join below waits for the thread
    // before `body` can go out of scope; the const_cast is needed because pthread hands the
    // argument over as a plain void*.
    int rc = pthread_create(&thread, &attr, start, const_cast<std::function<void()>*>(&body));
    pthread_attr_destroy(&attr);
    if (rc != 0) throw std::runtime_error("pthread_create failed");
    pthread_join(thread, nullptr);
}

TempDirectory::TempDirectory() {
    // mkdtemp overwrites the XXXXXX in place, so afterwards `pattern` holds the created path.
    char pattern[] = "/tmp/vux-test-XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDirectory::~TempDirectory() {
    auto remove = [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); };
    // FTW_DEPTH visits a directory's contents before the directory itself, so remove finds it
    // empty; FTW_PHYS removes symbolic links instead of following them. The result is not checked,
    // so a failure leaves files behind.
    nftw(path_.c_str(), remove, 16, FTW_DEPTH | FTW_PHYS);
}

}  // namespace vux::testing

namespace vux::rts {
void PrintTo(const Value& v, std::ostream* os) {
    if (!v) {
        *os << "<null>";
        return;
    }
    // Indexed by the integer value of the Kind, so the order of these names must follow the order
    // of rts::Kind.
    static const char* kinds[] = {"Con", "Fun", "Pap", "Thunk", "Bytes", "MutVar", "Opaque"};
    *os << kinds[static_cast<int>(v->kind)] << "@" << static_cast<const void*>(v.get());
    if (v->kind == Kind::Con) *os << " tag " << int(v->tag);
}
}  // namespace vux::rts
