/*
 * Strict byte strings as a BS cell holding a byte array and two words, the offset and the length.
 * Every reader goes through view, which forces the value and yields the slice as a string_view;
 * results are built with fromBytes or BS. Empty results from fromBytes and the handle reads share
 * one constant. The handle readers fill a fresh uninitialised array, then shrink and freeze it
 * before wrapping it; the IO forms wait until the action runs. One three-way comparison backs both
 * the Eq and the Ord records, and showsBytes backs Show.
 */
#include "Data/ByteString.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "VUX/Internal/Err.h"
#include "VUX/Internal/Handle.h"
#include "VUX/Internal/IO.h"
#include "VUX/Internal/IOError.h"
#include "VUX/Internal/List.h"
#include "VUX/Internal/OrdRecord.h"
#include "VUX/Internal/Show.h"
#include "VUX/Tuple.h"
#include "VUX/Types.h"

namespace vux::Data::ByteString {

using VUX::Types::Nil;

// The words go in the order view reads them: word 0 is the offset and word 1 is the length. The
// byte array is reference field 0.
Value BS(Value bytes, uint64_t offset, uint64_t length) {
    const uint64_t words[2] = {offset, length};
    return rts::con_words(BS_tag, words, std::move(bytes));
}

std::string_view view(const Value& bs) {
    const Value& v = rts::force_as(ByteString_type, bs);
    const Value& bytes = rts::field(v, 0);
    // The slice starts offset bytes into the array; offset 3 and length 2 over "abcdef" give "de".
    return {reinterpret_cast<const char*>(rts::bytes_data(bytes)) + rts::word(v, 0), rts::word(v, 1)};
}

// One empty value is built once and shared, so fromBytes and the handle reads allocate no
// zero-length array per call.
RTS_CONSTANT(empty_constant) { return BS(rts::byte_array_from("", 0), 0, 0); }

Value empty() { return Value(empty_constant.get()); }

Value fromBytes(std::string_view bytes) {
    if (bytes.empty()) return empty();
    return BS(rts::byte_array_from(bytes.data(), bytes.size()), 0, bytes.size());
}

Value pack(const Value& word8s) {
    std::string bytes;
    Value cur = word8s;
    // Walks the list in a loop, forcing each cell and moving cur to the tail, so a long list uses
    // no stack. Every element is forced and decoded by word8Of, which reads word 0.
    for (;;) {
        const Value& cell = VUX::Types::forceList(cur);
        if (cell->tag == VUX::Types::Nil_tag) break;
        bytes.push_back(static_cast<char>(word8Of(rts::force(rts::field(cell, 0)))));
        // The tail is copied into next before cur is replaced, because cell and its field are
        // references into the value that cur holds.
        Value next = rts::field(cell, 1);
        cur = std::move(next);
    }
    return fromBytes(bytes);
}

namespace {
// The bytes from `from` on, one list cell at a time.
Value unpackFrom(Value bs, uint64_t from) {
    // Each cell is a suspended computation holding the byte string and a position. Forcing it
    // reads one byte and suspends the rest, so cells are built only as they are demanded.
    return rts::delay([bs = std::move(bs), from]() -> Value {
        std::string_view bytes = view(bs);
        // A position at or past the end ends the list, so an empty byte string unpacks to Nil at
        // once.
        if (from >= bytes.size()) return Nil();
        return VUX::Types::Cons(W8_hash(static_cast<uint8_t>(bytes[from])), unpackFrom(bs, from + 1));
    });
}
}  // namespace

Value unpack(Value bs) { return unpackFrom(std::move(bs), 0); }

int64_t length(const Value& bs) { return static_cast<int64_t>(view(bs).size()); }
bool null(const Value& bs) { return view(bs).empty(); }

uint8_t index(const Value& bs, int64_t i) {
    std::string_view bytes = view(bs);
    if (i < 0)
        VUX::Internal::Err::errorWithoutStackTrace(
            VUX::Internal::List::fromBytes("Data.ByteString.index: negative index: " + std::to_string(i)));
    // This unsigned comparison comes after the negative check, so the cast cannot wrap. With
    // length 4 and i 4, the message reads "index too large: 4, length = 4".
    if (static_cast<uint64_t>(i) >= bytes.size())
        VUX::Internal::Err::errorWithoutStackTrace(
            VUX::Internal::List::fromBytes("Data.ByteString.index: index too large: " + std::to_string(i) +
                                           ", length = " + std::to_string(bytes.size())));
    return static_cast<uint8_t>(bytes[static_cast<size_t>(i)]);
}

Value append(const Value& a, const Value& b) {
    std::string_view x = view(a), y = view(b);
    // An empty side returns the other byte string itself, evaluated and sharing its array.
    if (x.empty()) return Value(rts::force(b));
    if (y.empty()) return Value(rts::force(a));
    // Otherwise one new array of the combined size is filled with both slices and frozen before
    // wrapping, so the result shares neither input's array.
    Value out = rts::new_byte_array_uninit(x.size() + y.size());
    std::memcpy(rts::bytes_data(out), x.data(), x.size());
    std::memcpy(rts::bytes_data(out) + x.size(), y.data(), y.size());
    rts::freeze_byte_array(out);
    return BS(std::move(out), 0, x.size() + y.size());
}

// The function pointer lets one loop join any list whose elements can be viewed as bytes. The
// whole list and every element are evaluated before returning.
std::string joinedBytes(const Value& list, std::string_view (*viewOf)(const Value&)) {
    std::string bytes;
    Value cur = list;
    for (;;) {
        const Value& cell = VUX::Types::forceList(cur);
        if (cell->tag == VUX::Types::Nil_tag) return bytes;
        bytes.append(viewOf(rts::field(cell, 0)));
        Value next = rts::field(cell, 1);
        cur = std::move(next);
    }
}

// The joined bytes are gathered in a std::string and copied once more into a fresh array. An empty
// list, or a list of empty strings, gives the shared empty value.
Value concat(const Value& bss) { return fromBytes(joinedBytes(bss, &view)); }

bool any(const Value& p, const Value& bs) {
    std::string_view bytes = view(bs);
    for (char c : bytes) {
        // Each byte is boxed as W8# and passed to p. The loop stops at the first True, so later
        // bytes are never offered to p.
        Value r = rts::apply(p, W8_hash(static_cast<uint8_t>(c)));
        if (rts::force_tag(VUX::Types::Bool_type, r) == VUX::Types::True_tag) return true;
    }
    return false;
}

Value packCString(const char* p) { return fromBytes(std::string_view(p, std::strlen(p))); }

// The copy is made only when the action runs. The address is boxed as a tag-0 constructor holding
// one word, and the action runs inside the callback, so the copy outlives it.
Value useAsCString_io(Value bs, Value action) {
    return VUX::Internal::IO::io([bs = std::move(bs), action = std::move(action)]() -> Value {
        return useAsCString(bs, [&](const char* p) {
            Value ptr = rts::con_word(0, reinterpret_cast<uintptr_t>(p));
            return VUX::Internal::IO::runIO(rts::apply(action, ptr));
        });
    });
}

Value hGetNow(const Value& h, int64_t n, bool some) {
    // some picks both the reader (hGetBufSome takes what is available, hGetBuf fills up to n) and
    // the location named in errors.
    const char* location = some ? "Data.ByteString.hGetSome" : "Data.ByteString.hGet";
    if (n < 0)
        VUX::Internal::IOError::throwIOError(
            VUX::Internal::IOError::mkIOErrorText(VUX::Internal::IOError::InvalidArgument_tag, location,
                                                  "illegal ByteString size " + std::to_string(n)));
    // A count of 0 returns without touching the handle.
    if (n == 0) return empty();
    Value bytes = rts::new_byte_array_uninit(static_cast<size_t>(n));
    using VUX::Internal::Handle::hGetBuf;
    using VUX::Internal::Handle::hGetBufSome;
    size_t got = (some ? hGetBufSome : hGetBuf)(h, rts::bytes_data(bytes), static_cast<size_t>(n));
    // Zero bytes read means end of input, answered with the shared empty value. Otherwise the
    // array is shrunk to the count read and frozen; n 4096 with 100 bytes left gives a 100-byte
    // array.
    if (got == 0) return empty();
    rts::shrink_byte_array(bytes, got);
    rts::freeze_byte_array(bytes);
    return BS(std::move(bytes), 0, got);
}

namespace {
// What the handle's file probably still holds: the size of a regular file past the descriptor's
// offset, and room for what the handle may have buffered; a guess for anything else.
size_t expectedRest(const Value& h) {
    // 64 KiB of slack covers bytes the handle may already hold in its buffer. It is the whole
    // guess for non-regular files and for a failed fstat.
    constexpr size_t kSlack = 64 * 1024;
    int fd = VUX::Internal::Handle::handleFd(h);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return kSlack;
    off_t at = lseek(fd, 0, SEEK_CUR);
    // A 1,000,000-byte file with the offset at 200,000 gives 800,000 + 65,536 = 865,536 bytes. At
    // or past the end, only the slack is left.
    return (at >= 0 && st.st_size > at ? static_cast<size_t>(st.st_size - at) : 0) + kSlack;
}

// A mutable copy of the first `used` bytes of `bytes`, in an array of `capacity` bytes.
Value regrown(const Value& bytes, size_t used, size_t capacity) {
    // Past used, the new array is uninitialised; the read loop keeps writing from used on.
    Value bigger = rts::new_byte_array_uninit(capacity);
    std::memcpy(rts::bytes_data(bigger), rts::bytes_data(bytes), used);
    return bigger;
}
}  // namespace

// Reads straight into one array sized after the file, so a regular file is read with one large
// read and never copied.
Value hGetContentsNow(const Value& h) {
    size_t capacity = expectedRest(h);
    Value bytes = rts::new_byte_array_uninit(capacity);
    size_t used = 0;
    // Reads until hGetBufSome returns 0 at end of input; each read fills at most the room that is
    // left.
    while (size_t got =
               VUX::Internal::Handle::hGetBufSome(h, rts::bytes_data(bytes) + used, capacity - used)) {
        used += got;
        // When the array is full, capacity doubles and the used bytes are copied over, so copying
        // stays linear in total.
        if (used == capacity) bytes = regrown(bytes, used, capacity *= 2);
    }
    // The handle is closed once the end is reached, before the result is built.
    VUX::Internal::IO::runIO(VUX::Internal::Handle::hClose(h));
    if (used == 0) return empty();
    // A small or shrunk file does not keep a block sized after the guess.
    if (used <= capacity / 2) return fromBytes({reinterpret_cast<const char*>(rts::bytes_data(bytes)), used});
    // More than half is used here, so the array is shrunk in place and frozen rather than copied.
    rts::shrink_byte_array(bytes, used);
    rts::freeze_byte_array(bytes);
    return BS(std::move(bytes), 0, used);
}

void hPutNow(const Value& h, const Value& bs) {
    std::string_view bytes = view(bs);
    // An empty byte string never reaches the handle.
    if (!bytes.empty()) VUX::Internal::Handle::hPutBuf(h, bytes.data(), bytes.size());
}

Value hGet(Value h, Value n) {
    // n is forced only when the action runs, so a bad count raises its error then, not when hGet
    // is applied.
    return VUX::Internal::IO::io(
        [h = std::move(h), n = std::move(n)] { return hGetNow(h, VUX::Types::intOf(rts::force(n)), false); });
}
Value hGetSome(Value h, Value n) {
    return VUX::Internal::IO::io(
        [h = std::move(h), n = std::move(n)] { return hGetNow(h, VUX::Types::intOf(rts::force(n)), true); });
}
Value hGetContents(Value h) {
    return VUX::Internal::IO::io([h = std::move(h)] { return hGetContentsNow(h); });
}
Value hPut(Value h, Value bs) {
    return VUX::Internal::IO::io([h = std::move(h), bs = std::move(bs)]() -> Value {
        hPutNow(h, bs);
        return VUX::Tuple::Unit();
    });
}

// memcmp compares bytes as unsigned char, which matches the Word8 order. With n 0, memcmp is
// skipped. "ab" against "abc" compares equal over 2 bytes, then gives -1.
int compareBytes(std::string_view a, std::string_view b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    int c = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
    if (c != 0) return c;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

int compareByteString(const Value& a, const Value& b) { return compareBytes(view(a), view(b)); }

Value showsBytes(std::string_view bytes, Value s) {
    return VUX::Internal::Show::showStringLiteral(VUX::Internal::List::fromBytes(bytes), std::move(s));
}

namespace {
// The precedence argument is ignored, since a string literal never needs parentheses.
Value showsByteString(int64_t, const Value& bs, Value s) { return showsBytes(view(bs), std::move(s)); }
}  // namespace

// Eq and Ord both come from compareByteString, and the Ord record refers to this Eq record. In
// Show below, show and showList are the class defaults, given the Show record itself.
constinit const VUX::Record::Static<VUX::Classes::C_Eq_class> inst_Eq_ByteString_closure =
    VUX::Internal::OrdRecord::eqRecord<&compareByteString>();
constinit const VUX::Record::Static<VUX::Classes::C_Ord_class> inst_Ord_ByteString_closure =
    VUX::Internal::OrdRecord::ordRecord<&inst_Eq_ByteString_closure, &compareByteString>();
constinit const VUX::Record::Static<VUX::Internal::Show::C_Show_class> inst_Show_ByteString_closure{
    VUX::Record::fn<&VUX::Internal::Show::showsPrecWith<&showsByteString>>,
    VUX::Record::fn<&VUX::Internal::Show::default_show, &inst_Show_ByteString_closure>,
    VUX::Record::fn<&VUX::Internal::Show::default_showList, &inst_Show_ByteString_closure>};

}  // namespace vux::Data::ByteString
