// Reading Natural and Integer values as signed magnitudes, and building them back in canonical
// form. Internal to vux-bignum.
#pragma once

#include "Limbs.h"
#include "VUX/Num/Integer.h"
#include "VUX/Num/Natural.h"

namespace vux::VUX::Num::detail {

// An `IP` or `IN` holds its magnitude in one of two forms. Inline: a constructor without
// references whose first word is the limb count and whose next words are the limbs; the object
// keeps the size it was allocated with, so words beyond the count may follow (zero). Or as a
// reference to a byte array: magnitudes of more than kInlineLimbs limbs, and those taken from a
// Natural or given as a BigNat#. Arithmetic builds its results inline, so a big result is one
// allocation.
inline constexpr size_t kInlineLimbs = 254;  // the count and the limbs within a header's 255 words

// Whether an evaluated value is an `IP` or `IN` holding its limbs inline: a constructor of tag 1
// or 2, without references, with at least one word, whose first word (the count) is at least 1 and
// below its number of words. Its shape less that of an inline `IP` of one word leaves, for such a
// value only, nothing but the tag's low bit and, from bit 24, the number of words less one (none
// of the others, and no borrow out of the low 32 bits), so the check takes a subtraction, a mask
// and the count's compare. The count is read before the words are known not to be 0: every object
// takes at least two words, so that read stays within it.
inline constexpr uint64_t kInlineBigBase = rts::con_shape(Integer::IP_tag, 0, 1);
inline constexpr uint64_t kInlineBigMask = 0xffffffff00fffeffu;
RTS_INLINE uint64_t inline_big_head(uint32_t shape) { return (shape - kInlineBigBase) & kInlineBigMask; }
RTS_INLINE bool inline_count_fits(uint64_t count, uint32_t shape) {
    return count - 1 < ((shape - kInlineBigBase) >> 24);
}
RTS_INLINE bool is_inline_big(const Value& i) {
    const uint32_t shape = rts::shape_of(i.get());
    return inline_big_head(shape) == 0 && inline_count_fits(rts::con_slots(i.get())[0].word, shape);
}
RTS_INLINE bool are_inline_bigs(const Value& a, const Value& b) {
    return is_inline_big(a) && is_inline_big(b);
}
// Whether an evaluated value is an Integer in any of its forms.
RTS_INLINE bool is_integer(const Value& i) {
    const uint32_t shape = rts::shape_of(i.get());
    return shape == Integer::fast::kSmallShape || shape == rts::con_shape(Integer::IP_tag, 1, 0) ||
           shape == rts::con_shape(Integer::IN_tag, 1, 0) || is_inline_big(i);
}
// Operands of an out-of-line path, evaluated by the caller: raises unless both are Integers.
RTS_INLINE void check_integers(const Value& a, const Value& b) {
    if (RTS_UNLIKELY(!is_integer(a))) Integer::notAnInteger(a.get());
    if (RTS_UNLIKELY(!is_integer(b))) Integer::notAnInteger(b.get());
}

// The magnitude of an evaluated `IP` or `IN` that holds its limbs inline.
RTS_INLINE Limbs inline_magnitude(const Value& i) {
    const rts::Slot* s = rts::con_slots(i.get());
    return {reinterpret_cast<const Limb*>(s + 1), static_cast<size_t>(s[0].word)};
}
// The magnitude of an evaluated `IP` or `IN`, in either form.
RTS_INLINE Limbs integer_magnitude(const Value& i) {
    if (i->nptrs == 0) return inline_magnitude(i);
    return view(rts::as_value(rts::con_slots(i.get())[0].ref));
}

// A new `IP` or `IN` (by `tag`) with room for `cap` limbs inline (1 <= cap <= kInlineLimbs), its
// count not yet written. Unowned: for a caller that cannot fail before it counts the limbs, as
// GMP's mpn functions do not.
RTS_INLINE rts::Object* alloc_inline_magnitude(size_t cap, uint8_t tag) {
    return rts::alloc_con(tag, 0, static_cast<uint8_t>(cap + 1));
}
// The same from the calling thread's free list, or null when that has no block at hand: for a
// path that then goes out of line to alloc_inline_magnitude, so as to keep no value across a call.
RTS_INLINE rts::Object* take_inline_magnitude(size_t cap, uint8_t tag) {
    return rts::try_alloc_con(tag, 0, static_cast<uint8_t>(cap + 1));
}
RTS_INLINE Limb* inline_limbs(rts::Object* o) { return reinterpret_cast<Limb*>(rts::con_slots(o) + 1); }
RTS_INLINE void set_inline_count(rts::Object* o, size_t n) { rts::con_slots(o)[0].word = n; }

// A new `IP` (or `IN` when negative) with room for `cap` limbs inline (1 <= cap <= kInlineLimbs),
// which the caller writes through data() before finish().
class InlineMagnitude {
  public:
    RTS_INLINE InlineMagnitude(size_t cap, bool negative)
        : InlineMagnitude(alloc_inline_magnitude(cap, negative ? Integer::IN_tag : Integer::IP_tag), cap, negative) {}
    // Takes over such an object, made with alloc_inline_magnitude.
    RTS_INLINE InlineMagnitude(rts::Object* obj, size_t cap, bool negative)
        : obj_(Value::adopt(obj)), cap_(cap), negative_(negative) {}
    InlineMagnitude(const InlineMagnitude&) = delete;
    InlineMagnitude& operator=(const InlineMagnitude&) = delete;

    RTS_INLINE Limb* data() { return inline_limbs(obj_.get()); }
    // The canonical Integer of the first `n` limbs (trimmed): a small one when the value fits,
    // else this object (or an exact copy, when the value uses less than half of it).
    Value finish(size_t n);
    // This object, holding `n` limbs: canonical, too big for a small integer, and with the words
    // beyond them zero.
    RTS_INLINE Value seal(size_t n) {
        set_inline_count(obj_.get(), n);
        return std::move(obj_);
    }

  private:
    Value obj_;
    size_t cap_;
    bool negative_;
};

// Natural and Integer operands a caller supplies, evaluated and checked.
RTS_INLINE void load_natural(Operand& o, const Value& n) {
    const Value& nat = Natural::forceNatural(n);
    if (nat->tag == Natural::NS_tag)
        o.set_word(rts::word(nat, 0));
    else
        o.set_limbs(view(rts::field(nat, 0)), false);
}
RTS_INLINE void load_integer(Operand& o, const Value& v) {
    const Value& i = Integer::forceInteger(v);
    if (Integer::fast::is_small(i))
        o.set_int(Integer::fast::small(i));
    else
        o.set_limbs(integer_magnitude(i), i->tag == Integer::IN_tag);
}

// The first n limbs of the buffer (trimmed) as a Natural / as an Integer of the given sign.
Value natural_result(LimbBuf& buf, size_t n);
Value integer_result(LimbBuf& buf, size_t n, bool negative);
// A canonical Integer from a magnitude given as a view (copied when it is big).
Value integer_from_limbs(Limbs mag, bool negative);
Value natural_from_limbs(Limbs mag);

template <class Op>
Value natural_build(size_t cap, Op&& op) {
    LimbBuf buf(cap);
    size_t n = op(buf.data());
    return natural_result(buf, n);
}
// A result of at most `cap` limbs that `op` writes: inline when it can be.
template <class Op>
Value integer_build(size_t cap, bool negative, Op&& op) {
    if (cap != 0 && cap <= kInlineLimbs) {
        InlineMagnitude m(cap, negative);
        size_t n = op(m.data());
        return m.finish(n);
    }
    LimbBuf buf(cap);
    size_t n = op(buf.data());
    return integer_result(buf, n, negative);
}

RTS_INLINE size_t max_size(Limbs a, Limbs b) { return a.n > b.n ? a.n : b.n; }
RTS_INLINE size_t min_size(Limbs a, Limbs b) { return a.n < b.n ? a.n : b.n; }

}  // namespace vux::VUX::Num::detail
