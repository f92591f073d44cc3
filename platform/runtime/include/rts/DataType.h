// Reading a caller's value by its constructor: every value is an untyped rts::Value, so a value of
// one type can arrive where another is expected. A data type is described once, by the fields of
// each of its constructors in tag order, and every read by tag of a value a caller supplies (an
// argument, a field of one, the result of a caller's function or action) goes through the type's
// checked reader. A value that is not one of the type's constructors with exactly its fields raises
// "expected <the type>, got <what it is>" instead of being read as some constructor.
//
//     inline constexpr rts::DataType Ordering_type{"an Ordering", {{}, {}, {}}};
//     inline constexpr rts::DataType Either_type{"an Either (Left or Right)", {{1}, {1}}};
//     switch (rts::force_tag(Ordering_type, v)) { ... }     // forces, checks, gives the tag
//     const Value& e = rts::force_as(Either_type, v);      // forces, checks, gives the constructor
//
// A check compares the header's shape (kind, tag, fields) with the type's: for up to three
// constructors against constants, one compare each; for more, against the tag's entry of the
// type's table. It replaces the tag compare a read makes anyway. Values of the same shape (an `I#`
// and a `D#`) cannot be told apart: a type is its shapes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rts/Eval.h"
#include "rts/Object.h"

namespace vux::rts {

// The fields of one constructor: its references, then its unboxed words.
struct ConFields {
    uint8_t refs = 0;
    uint8_t words = 0;
};

// Raises "expected <expected>, got <found described>". Out of line and cold.
[[noreturn]] RTS_COLD void not_of_type(const Object* found, const char* expected);

template <size_t N>
struct DataType {
    static_assert(N >= 1 && N <= 256, "a data type has 1 to 256 constructors");
    const char* expected;  // the text of the error, with its article: "an Ordering"
    uint32_t shapes[N];    // shape_of each constructor, by tag

    consteval DataType(const char* what, const ConFields (&cons)[N]) : expected(what), shapes{} {
        for (size_t tag = 0; tag < N; ++tag)
            shapes[tag] = con_shape(static_cast<uint8_t>(tag), cons[tag].refs, cons[tag].words);
    }

    static constexpr size_t constructors = N;

    // Whether an evaluated object is one of the type's constructors with its fields.
    RTS_INLINE bool holds(const Object* o) const {
        const uint32_t shape = shape_of(o);
        if constexpr (N <= 3) {  // a compare each, against constants once inlined
            bool found = false;
            for (size_t tag = 0; tag < N; ++tag) found |= shape == shapes[tag];
            return found;
        } else {
            const uint8_t tag = o->tag;
            return tag < N && shapes[tag] == shape;
        }
    }
};

// An enumeration: N constructors without fields.
template <size_t N>
consteval DataType<N> enumeration(const char* expected) {
    ConFields cons[N] = {};
    return DataType<N>(expected, cons);
}

// An evaluated value (a constructor already forced), checked to be of the type.
template <size_t N>
RTS_INLINE const Value& check_as(const DataType<N>& type, const Value& v) {
    if (RTS_UNLIKELY(v.get() == nullptr || !type.holds(v.get()))) not_of_type(v.get(), type.expected);
    return v;
}
template <size_t N>
const Value& check_as(const DataType<N>& type, Value&& v) = delete;  // would outlive the temporary

// A value forced to weak head normal form, checked to be of the type. An empty reference names the
// type too (the test folds into force's own).
template <size_t N>
RTS_INLINE const Value& force_as(const DataType<N>& type, const Value& v) {
    if (RTS_UNLIKELY(v.get() == nullptr)) not_of_type(nullptr, type.expected);
    const Value& c = force(v);
    if (RTS_UNLIKELY(!type.holds(c.get()))) not_of_type(c.get(), type.expected);
    return c;
}
template <size_t N>
const Value& force_as(const DataType<N>& type, Value&& v) = delete;  // would outlive the temporary

// The tag of a value forced and checked to be of the type.
template <size_t N>
RTS_INLINE uint8_t force_tag(const DataType<N>& type, const Value& v) {
    return force_as(type, v)->tag;
}
// The tag of an evaluated value checked to be of the type.
template <size_t N>
RTS_INLINE uint8_t tag_as(const DataType<N>& type, const Value& v) {
    return check_as(type, v)->tag;
}

}  // namespace vux::rts
