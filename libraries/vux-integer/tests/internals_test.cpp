// The legacy big-integer interface: every operation against the same computation through GMP's
// mpz layer on random operands, the argument orders, the pattern synonyms, the failure answers of
// the modular operations, the raising operations and the bounds of the limb readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "MpzOracle.h"
#include "Testing.h"
#include "VUX/Integer/GMP/Internals.h"
#include "VUX/Internal/IO.h"
#include "VUX/Num/BigNat.h"
#include "VUX/Num/Integer.h"
#include "VUX/Num/Natural.h"
#include "rts/Bytes.h"
#include "rts/Profiling.h"

using namespace vux;

namespace {

using namespace VUX::Integer::GMP::Internals;
using bignum_test::Mpz;
namespace I = VUX::Num::Integer;
namespace T = VUX::Types;
using VUX::Internal::IO::runIO;

// ---------------------------------------------------------------------------------------------
// Conversions between mpz and the values of the interface

Value bigNatOf(mpz_srcptr z) { return BN_hash(bignum_test::bignat_of(z)); }
// Builds the BigNat through bigNatOf, so fixed test values go through the same conversion as the
// random operands. For example, 5 becomes a one-limb BigNat holding 5.
Value bigNatOfWord(unsigned long v) {
    Mpz z;
    mpz_set_ui(z, v);
    return bigNatOf(z);
}
// The decimal text is parsed by Mpz. This serves numbers too wide for a word, such as 2^128 in the
// subtraction tests.
Value bigNatOfDecimal(const char* decimal) { return bigNatOf(Mpz(decimal)); }

// Decimal text of a result; a BigNat that is not canonical is reported as such.
std::string textOfBigNat(const Value& bigNat) {
    // unBigNat forces the result and checks that it is a BigNat, so a value of another type raises
    // here rather than being printed.
    const Value& limbs = unBigNat(bigNat);
    // A result outside the canonical form could still convert to the right number. The check comes
    // first so that such a result gives text that cannot equal the reference.
    if (!bignum_test::magnitude_canonical(limbs, 0)) return "non-canonical BigNat";
    Mpz z;
    bignum_test::set_from_bignat(z, limbs);
    return z.str();
}
std::string textOfInteger(const Value& i) {
    // A non-canonical Integer, such as one built with the wrong constructor for its size, is
    // reported in the same way instead of being compared by value.
    if (!bignum_test::integer_canonical(i)) return "non-canonical Integer";
    return bignum_test::mpz_of_integer(i).str();
}
// The Bool is forced first, so a lazily built answer is evaluated before its constructor is read.
std::string textOfBool(const Value& b) { return T::isTrue(rts::force(b)) ? "True" : "False"; }
std::string textOfOrdering(const Value& o) {
    // The constructor tag indexes the names, so Ordering's constructors are taken to have tags 0,
    // 1 and 2 in the order LT, EQ, GT.
    static const char* const names[] = {"LT", "EQ", "GT"};
    return names[rts::force(o)->tag];
}
// Only the sign of the comparison counts, because mpz_cmp may answer any negative or positive
// value, not just -1 and 1.
std::string textOfOrdering(int c) { return c < 0 ? "LT" : c == 0 ? "EQ" : "GT"; }
// Gives the same spelling as textOfBool, so the interface's Bool and GMP's int-as-bool compare as
// equal text.
std::string bits(bool b) { return b ? "True" : "False"; }

// The text a computation gives, or that of the exception it raises.
std::string attempt(const std::function<std::string()>& f) {
    try {
        return f();
    } catch (const rts::Exception& e) {
        return "raised " + rts::display(e);
    }
}

// The number of digits of |z| in a base, exactly (mpz_sizeinbase may answer one more).
uint64_t digits(mpz_srcptr z, int base) {
    // Zero counts as no digits here, while mpz_sizeinbase answers 1 for zero.
    if (mpz_sgn(z) == 0) return 0;
    Mpz a;
    mpz_abs(a, z);
    // mpz_sizeinbase is exact for power-of-two bases but may be one too large for others. The
    // count is corrected against base^(n-1). For example, 99 in base 10 may give n = 3; then power
    // is 10^2 = 100, and since 99 < 100 the answer is 2.
    uint64_t n = mpz_sizeinbase(a, base);
    Mpz power;
    mpz_ui_pow_ui(power, static_cast<unsigned long>(base), n - 1);
    return mpz_cmp(a, power) < 0 ? n - 1 : n;
}

// The bytes of |z|, least (big_endian false) or most significant first, without zero padding.
std::vector<uint8_t> bytesOf(mpz_srcptr z, bool big_endian) {
    // Rounds the bit length up to whole bytes. For example, 256 has 9 bits and needs (9 + 7) / 8 =
    // 2 bytes.
    size_t count = (mpz_sizeinbase(z, 2) + 7) / 8;
    // mpz_sizeinbase answers 1 for zero, which would give one byte. The vector is sized 0 instead,
    // so zero has no bytes.
    std::vector<uint8_t> out(mpz_sgn(z) == 0 ? 0 : count);
    // Order 1 puts the most significant byte first and -1 the least significant. The one-byte word
    // size makes the endian argument irrelevant. mpz_export writes the absolute value, so a
    // negative z gives the bytes of |z|.
    if (!out.empty()) mpz_export(out.data(), &count, big_endian ? 1 : -1, 1, 0, 0, z);
    return out;
}
// Two lowercase digits per byte, high nibble first. For example, {0x01, 0xAB} gives "01ab". This
// lets byte strings be compared as text.
std::string hexOf(const std::vector<uint8_t>& bytes) {
    std::string s;
    for (uint8_t b : bytes) {
        static const char* const hex = "0123456789abcdef";
        s += hex[b >> 4];
        s += hex[b & 15];
    }
    return s;
}

// ---------------------------------------------------------------------------------------------
// The differential table

// One set of random operands: two naturals, two integers, a word, a bit index and a base.
struct Operands {
    // The GMP numbers and their interface counterparts A, B, X and Y are built from the same
    // values, so every case can compute both sides from one draw.
    Mpz a, b, x, y;
    // The word operand of the word variants. randomOperands gives it edge values as well as
    // ordinary ones.
    uint64_t w = 0;
    // The bit index of the bit operations and shifts. Its lowest bit also picks the byte order in
    // the import and export cases.
    int64_t bit = 0;
    // The base of the digit counts. It is kept between 2 and 62, the bases mpz_sizeinbase accepts.
    int base = 2;
    Value A, B, X, Y;
    // b, or 1 in its place when it is zero (divisors).
    Mpz bNonZero;
    Value BNonZero;
    // The word counterpart of bNonZero: w, or 1 when w is zero, for the word divisions.
    uint64_t wNonZero = 1;

    // Printed with a failing assertion so the operands that caused a mismatch can be seen.
    std::string describe() const {
        return "a=" + a.str() + " b=" + b.str() + " x=" + x.str() + " y=" + y.str() +
               " w=" + std::to_string(w) + " bit=" + std::to_string(bit) + " base=" + std::to_string(base);
    }
};

// a and b take the absolute value of their draws because they become BigNats. x and y keep their
// signs as Integers.
Operands randomOperands(bignum_test::RandomOperands& random) {
    Operands o;
    mpz_abs(o.a, random.next());
    mpz_abs(o.b, random.next());
    mpz_set(o.x, random.next());
    mpz_set(o.y, random.next());
    // The word comes from three shapes: 0 to 2 in one branch, the largest word or one less in
    // another, and a full 64-bit value built from two 32-bit halves in the rest. This way zero and
    // the top of the range come up often.
    switch (random.below(4)) {
        case 0: o.w = random.below(3); break;
        case 1: o.w = ~uint64_t(0) - random.below(2); break;
        default: o.w = (uint64_t(random.below(1ul << 32)) << 32) | random.below(1ul << 32); break;
    }
    // Each operation that takes a bit index gets the same index, cast to mp_bitcnt_t on the GMP
    // side.
    o.bit = static_cast<int64_t>(random.below(5100));
    // 2 plus a draw below 61 stays inside 2 to 62.
    o.base = 2 + static_cast<int>(random.below(61));
    o.A = bigNatOf(o.a);
    o.B = bigNatOf(o.b);
    o.X = bignum_test::integer_of(o.x);
    o.Y = bignum_test::integer_of(o.y);
    // The divisor is swapped for 1 only when b is zero, so the division cases never hit a zero
    // divisor. Dividing by zero has no differential case.
    mpz_set(o.bNonZero, o.b);
    if (mpz_sgn(o.b) == 0) mpz_set_ui(o.bNonZero, 1);
    o.BNonZero = bigNatOf(o.bNonZero);
    // Chosen the same way for the word divisions, so quotRemBigNatWord and remBigNatWord always
    // have a divisor.
    o.wNonZero = o.w == 0 ? 1 : o.w;
    return o;
}

// What the interface answered, and what GMP computes for it.
struct Outcome {
    // Both sides are kept as text, so results of different kinds (BigNats, pairs, words, Bools,
    // byte dumps) compare in one way and show readably when they differ.
    std::string ours, reference;
};
struct Case {
    const char* name;
    // Computes both answers from the same operands. The test compares the two texts for each case.
    std::function<Outcome(const Operands&)> run;
};

// Wraps a word as an Mpz for the reference side of the word operations.
Mpz ui(uint64_t v) {
    Mpz z;
    mpz_set_ui(z, v);
    return z;
}
Mpz absOf(mpz_srcptr z) {
    Mpz r;
    mpz_abs(r, z);
    return r;
}
// Limb 0, or 0 for zero, which has no limbs. It models the low 64 bits that bigNatToWord and
// bigNatToInt answer.
uint64_t lowWord(mpz_srcptr z) { return mpz_size(z) ? mpz_getlimbn(z, 0) : 0; }

// b^e mod |m| as the interface defines it: 0 without a modulus or without an inverse for e < 0.
std::string powModReference(mpz_srcptr b, mpz_srcptr e, mpz_srcptr m) {
    // The modulus is |m|. A zero modulus answers 0 before GMP is called.
    Mpz modulus = absOf(m), r;
    if (mpz_sgn(modulus) == 0) return "0";
    // mpz_powm accepts a negative exponent only when b has an inverse modulo the modulus. The
    // inverse is therefore looked for first, and its absence answers 0, as the interface does. For
    // example, 2^-1 mod 4 answers 0.
    if (mpz_sgn(e) < 0) {
        Mpz inverse;
        // A modulus of 1 answers 0 before mpz_invert is consulted.
        if (mpz_cmp_ui(modulus, 1) == 0) return "0";
        if (!mpz_invert(inverse, b, modulus)) return "0";
    }
    mpz_powm(r, b, e, modulus);
    return r.str();
}
// A modulus of 0 or 1, or an x without an inverse, answers 0. For example, 4 modulo 6 gives 0, and
// 3 modulo -7 uses modulus 7 and gives 5.
std::string recipModReference(mpz_srcptr x, mpz_srcptr m) {
    Mpz modulus = absOf(m), r;
    if (mpz_cmp_ui(modulus, 1) <= 0 || !mpz_invert(r, x, modulus)) return "0";
    return r.str();
}

// Runs an import from memory; the bytes of |z| in the flag's order.
template <class Import>
std::string importedFrom(mpz_srcptr z, int64_t flag, Import&& import) {
    // flag != 0 means most significant byte first, matching the interface's flag. Negative numbers
    // are exported by magnitude, so the reference is |z|.
    std::vector<uint8_t> bytes = bytesOf(z, flag != 0);
    bytes.push_back(0xAB);  // a byte past the count, which must not be read
    // The import is handed the vector with the sentinel byte included. It must be told one less
    // than the vector's size.
    return import(bytes, flag);
}

// Runs an export into a buffer and answers its count and the bytes written.
template <class Export>
std::string exportedTo(Export&& doExport) {
    // Every byte starts as 0xEE. The export may fill up to 699 bytes and still leave a sentinel
    // byte to inspect.
    std::vector<uint8_t> buffer(700, 0xEE);
    // The count is what the export answered, not what it wrote. The check below ties the two
    // together at the byte just past the count.
    uint64_t count = doExport(buffer);
    // A count at or past the buffer's end, or a changed byte right after the count, means the
    // export wrote more than it reported. Only that one following byte is inspected.
    if (count >= buffer.size() || buffer[count] != 0xEE) return "wrote past its count";
    // The result has the form "count:hex" so it compares directly with expectedExport. For
    // example, 256 little-endian gives "2:0001".
    return std::to_string(count) + ":" + hexOf(std::vector<uint8_t>(buffer.begin(), buffer.begin() + count));
}
// The reference in the same form. Zero gives "0:", since bytesOf answers no bytes for it.
std::string expectedExport(mpz_srcptr z, bool big_endian) {
    std::vector<uint8_t> bytes = bytesOf(z, big_endian);
    return std::to_string(bytes.size()) + ":" + hexOf(bytes);
}

// offset bytes of filler 0x5A come before the number. An import that ignored its offset would read
// the filler and give a different value.
Value byteArrayOf(const std::vector<uint8_t>& bytes, size_t offset) {
    std::vector<uint8_t> padded(offset, 0x5A);
    padded.insert(padded.end(), bytes.begin(), bytes.end());
    return rts::byte_array_from(padded.data(), padded.size());
}

// Each case returns its own answer and GMP's. The names are the interface's operation names, which
// the failing assertion prints.
std::vector<Case> differentialCases() {
    using O = const Operands&;
    // Helpers shared by the cases. The lambdas that use them capture copies with [=].
    auto bn = [](const Value& v) { return textOfBigNat(v); };
    auto in = [](const Value& v) { return textOfInteger(v); };
    // Runs a three-operand mpz function such as mpz_gcd or mpz_add into a fresh result and answers
    // its decimal text.
    auto op2 = [](void (*f)(mpz_ptr, mpz_srcptr, mpz_srcptr), mpz_srcptr p, mpz_srcptr q) {
        Mpz r;
        f(r, p, q);
        return r.str();
    };
    return {
        // Integers
        {"isValidInteger#",
         [](O o) {
             // A valid Integer answers 1, so the reference is fixed. A wrongly built Integer from
             // integer_of would show here.
             return Outcome{std::to_string(isValidInteger_hash(o.X)), "1"};
         }},
        {"gcdInteger",
         [=](O o) {
             // GMP's gcd and lcm are never negative. Signed operands therefore also check that the
             // interface drops the signs.
             return Outcome{in(gcdInteger(o.X, o.Y)), op2(mpz_gcd, o.x, o.y)};
         }},
        {"lcmInteger",
         [=](O o) {
             return Outcome{in(lcmInteger(o.X, o.Y)), op2(mpz_lcm, o.x, o.y)};
         }},
        {"sqrInteger",
         [=](O o) {
             return Outcome{in(sqrInteger(o.X)), op2(mpz_mul, o.x, o.x)};
         }},
        {"gcdExtInteger",
         [=](O o) {
             // The cofactor is not unique, so it is checked by its defining property rather than
             // compared with a GMP value.
             auto [g, s] = gcdExtInteger(o.X, o.Y);
             // The gcd, and a cofactor s of x for which g - s x is a multiple of y.
             Mpz rest = bignum_test::mpz_of_integer(g), sx;
             mpz_mul(sx, bignum_test::mpz_of_integer(s), o.x);
             mpz_sub(rest, rest, sx);
             // With y = 0 the rest must be exactly 0. Otherwise it must be a multiple of y. For
             // example, x = 12, y = 18, g = 6, s = -1 gives a rest of 6 - (-12) = 18, a multiple
             // of 18.
             bool cofactor = mpz_sgn(o.y) == 0 ? mpz_sgn(rest) == 0 : mpz_divisible_p(rest, o.y) != 0;
             return Outcome{in(g) + (cofactor ? "" : " with a wrong cofactor"), op2(mpz_gcd, o.x, o.y)};
         }},
        {"wordToNegInteger",
         [=](O o) {
             // The reference is -w. A word of 0 gives 0, and the largest word gives -(2^64 - 1),
             // which needs more than an Int.
             Mpz r = ui(o.w);
             mpz_neg(r, r);
             return Outcome{in(wordToNegInteger(o.w)), r.str()};
         }},
        {"bigNatToInteger",
         [=](O o) {
             return Outcome{in(bigNatToInteger(o.A)), o.a.str()};
         }},
        {"bigNatToNegInteger",
         [=](O o) {
             Mpz r;
             mpz_neg(r, o.a);
             return Outcome{in(bigNatToNegInteger(o.A)), r.str()};
         }},
        {"sizeInBaseInteger",
         [](O o) {
             // The digits of |x|. A negative x must count like its magnitude, and zero gives 0.
             return Outcome{std::to_string(sizeInBaseInteger(o.X, o.base)),
                            std::to_string(digits(o.x, o.base))};
         }},
        {"powModInteger",
         [=](O o) {
             // The exponent kept to a few hundred bits so the table stays fast; sign as drawn.
             Mpz e;
             // mpz_tdiv_q_2exp rounds toward zero, so dropping the low bits keeps the sign and
             // leaves about the top 300 bits. For example, a 1000-bit y is shifted right by 700.
             mpz_tdiv_q_2exp(e, o.y, mpz_sizeinbase(o.y, 2) > 300 ? mpz_sizeinbase(o.y, 2) - 300 : 0);
             Value E = bignum_test::integer_of(e);
             return Outcome{in(powModInteger(o.X, E, o.Y)), powModReference(o.x, e, o.y)};
         }},
        {"recipModInteger",
         [=](O o) {
             return Outcome{in(recipModInteger(o.X, o.Y)), recipModReference(o.x, o.y)};
         }},
        {"importIntegerFromAddr",
         [=](O o) {
             // An Integer import gives the magnitude, so the reference is |x| and a negative draw
             // must come back positive.
             return Outcome{importedFrom(o.x, o.bit & 1,
                                         [&](const std::vector<uint8_t>& bytes, int64_t flag) {
                                             // The size leaves out the sentinel byte that
                                             // importedFrom appended, so reading it would change
                                             // the result.
                                             return in(runIO(importIntegerFromAddr(bytes.data(),
                                                                                   bytes.size() - 1, flag)));
                                         }),
                            absOf(o.x).str()};
         }},
        {"exportIntegerToAddr",
         [](O o) {
             int64_t flag = o.bit & 1;
             return Outcome{
                 exportedTo([&](std::vector<uint8_t>& buf) {
                     // runIO runs the action. The boxed Word it yields is forced and unboxed to
                     // the byte count.
                     return T::wordOf(rts::force(runIO(exportIntegerToAddr(o.X, buf.data(), flag))));
                 }),
                 expectedExport(absOf(o.x), flag != 0)};
         }},
        {"exportIntegerToMutableByteArray",
         [](O o) {
             int64_t flag = o.bit & 1;
             // A 1000-byte array with the export starting at offset 3. Only the count bytes from
             // that offset are compared with the reference.
             Value array = rts::new_byte_array(1000);
             uint64_t count =
                 T::wordOf(rts::force(runIO(exportIntegerToMutableByteArray(o.X, array, 3, flag))));
             std::vector<uint8_t> written(rts::bytes_data(array) + 3, rts::bytes_data(array) + 3 + count);
             return Outcome{std::to_string(count) + ":" + hexOf(written),
                            expectedExport(absOf(o.x), flag != 0)};
         }},
        {"importIntegerFromByteArray",
         [=](O o) {
             // The byte order flag comes from the bit index's lowest bit, as in the other byte
             // cases.
             int64_t flag = o.bit & 1;
             std::vector<uint8_t> bytes = bytesOf(o.x, flag != 0);
             // Five filler bytes come before the number, and the import is told to start at offset
             // 5.
             Value array = byteArrayOf(bytes, 5);
             return Outcome{in(importIntegerFromByteArray(array, 5, bytes.size(), flag)), absOf(o.x).str()};
         }},

        // Natural numbers
        {"isValidBigNat#",
         [](O o) {
             // Same fixed reference as isValidInteger#: a BigNat built by bigNatOf must be valid.
             return Outcome{std::to_string(isValidBigNat_hash(o.A)), "1"};
         }},
        {"plusBigNat",
         [=](O o) {
             // BigNat sums across limb boundaries come from random operands of varying size.
             return Outcome{bn(plusBigNat(o.A, o.B)), op2(mpz_add, o.a, o.b)};
         }},
        {"plusBigNatWord",
         [=](O o) {
             // With the largest words this also exercises a carry out of the low limb.
             return Outcome{bn(plusBigNatWord(o.A, o.w)), op2(mpz_add, o.a, ui(o.w))};
         }},
        {"minusBigNat",
         [=](O o) {
             // The larger minus the smaller (underflow has a test of its own).
             bool ordered = mpz_cmp(o.a, o.b) >= 0;
             const Value& big = ordered ? o.A : o.B;
             const Value& small = ordered ? o.B : o.A;
             Mpz r;
             mpz_sub(r, ordered ? o.a : o.b, ordered ? o.b : o.a);
             return Outcome{bn(minusBigNat(big, small)), r.str()};
         }},
        {"minusBigNatWord",
         [=](O o) {
             // When a < w, a fits in one limb, so lowWord(a) is a itself and the result is 0. For
             // example, a = 5 and w = 9 subtract 5 from 5.
             uint64_t w = mpz_cmp(o.a, ui(o.w)) >= 0 ? o.w : lowWord(o.a);
             return Outcome{bn(minusBigNatWord(o.A, w)), op2(mpz_sub, o.a, ui(w))};
         }},
        {"timesBigNat",
         [=](O o) {
             return Outcome{bn(timesBigNat(o.A, o.B)), op2(mpz_mul, o.a, o.b)};
         }},
        {"timesBigNatWord",
         [=](O o) {
             return Outcome{bn(timesBigNatWord(o.A, o.w)), op2(mpz_mul, o.a, ui(o.w))};
         }},
        {"sqrBigNat",
         [=](O o) {
             return Outcome{bn(sqrBigNat(o.A)), op2(mpz_mul, o.a, o.a)};
         }},
        {"quotRemBigNat",
         [=](O o) {
             // Truncated quotient and remainder of naturals, compared with GMP's tdiv pair.
             auto [q, r] = quotRemBigNat(o.A, o.BNonZero);
             return Outcome{bn(q) + " " + bn(r),
                            op2(mpz_tdiv_q, o.a, o.bNonZero) + " " + op2(mpz_tdiv_r, o.a, o.bNonZero)};
         }},
        {"quotRemBigNatWord",
         [=](O o) {
             // The remainder comes back as a raw word, not a BigNat, so it is printed with
             // std::to_string.
             auto [q, r] = quotRemBigNatWord(o.A, o.wNonZero);
             Mpz w = ui(o.wNonZero);
             return Outcome{bn(q) + " " + std::to_string(r),
                            op2(mpz_tdiv_q, o.a, w) + " " + op2(mpz_tdiv_r, o.a, w)};
         }},
        {"quotBigNat",
         [=](O o) {
             return Outcome{bn(quotBigNat(o.A, o.BNonZero)), op2(mpz_tdiv_q, o.a, o.bNonZero)};
         }},
        {"quotBigNatWord",
         [=](O o) {
             return Outcome{bn(quotBigNatWord(o.A, o.wNonZero)), op2(mpz_tdiv_q, o.a, ui(o.wNonZero))};
         }},
        {"remBigNat",
         [=](O o) {
             return Outcome{bn(remBigNat(o.A, o.BNonZero)), op2(mpz_tdiv_r, o.a, o.bNonZero)};
         }},
        {"remBigNatWord",
         [=](O o) {
             return Outcome{std::to_string(remBigNatWord(o.A, o.wNonZero)),
                            op2(mpz_tdiv_r, o.a, ui(o.wNonZero))};
         }},
        {"gcdBigNat",
         [=](O o) {
             return Outcome{bn(gcdBigNat(o.A, o.B)), op2(mpz_gcd, o.a, o.b)};
         }},
        {"gcdBigNatWord",
         [=](O o) {
             // gcd(a, 0) is a itself, which a word result cannot hold beyond one limb.
             if (o.w == 0 && mpz_size(o.a) > 1)
                 return Outcome{attempt([&] { return std::to_string(gcdBigNatWord(o.A, o.w)); }),
                                "raised arithmetic overflow"};
             // When a has at most one limb, gcd(a, 0) is a itself and fits the word result.
             // Otherwise GMP's gcd of a and w is at most w.
             return Outcome{std::to_string(gcdBigNatWord(o.A, o.w)), op2(mpz_gcd, o.a, ui(o.w))};
         }},
        {"shiftRBigNat",
         [=](O o) {
             Mpz r;
             // Shifting right by at least a's bit length gives 0, which must be the canonical
             // zero.
             mpz_tdiv_q_2exp(r, o.a, static_cast<mp_bitcnt_t>(o.bit));
             return Outcome{bn(shiftRBigNat(o.A, o.bit)), r.str()};
         }},
        {"shiftLBigNat",
         [=](O o) {
             Mpz r;
             // A left shift by up to 5099 bits adds many zero limbs below a's limbs.
             mpz_mul_2exp(r, o.a, static_cast<mp_bitcnt_t>(o.bit));
             return Outcome{bn(shiftLBigNat(o.A, o.bit)), r.str()};
         }},
        {"clearBitBigNat",
         [=](O o) {
             Mpz r(o.a);
             // Clearing a bit above a's top bit leaves a unchanged, and the result must stay
             // canonical.
             mpz_clrbit(r, static_cast<mp_bitcnt_t>(o.bit));
             return Outcome{bn(clearBitBigNat(o.A, o.bit)), r.str()};
         }},
        {"complementBitBigNat",
         [=](O o) {
             Mpz r(o.a);
             // Complementing a bit beyond the top grows the number. Complementing its top bit may
             // shrink it by limbs.
             mpz_combit(r, static_cast<mp_bitcnt_t>(o.bit));
             return Outcome{bn(complementBitBigNat(o.A, o.bit)), r.str()};
         }},
        {"setBitBigNat",
         [=](O o) {
             Mpz r(o.a);
             // Setting a bit far above a's top bit adds limbs with zeros between.
             mpz_setbit(r, static_cast<mp_bitcnt_t>(o.bit));
             return Outcome{bn(setBitBigNat(o.A, o.bit)), r.str()};
         }},
        {"andBigNat",
         [=](O o) {
             // The result may be much shorter than either operand, which tests that high zero
             // limbs are trimmed.
             return Outcome{bn(andBigNat(o.A, o.B)), op2(mpz_and, o.a, o.b)};
         }},
        {"orBigNat",
         [=](O o) {
             return Outcome{bn(orBigNat(o.A, o.B)), op2(mpz_ior, o.a, o.b)};
         }},
        {"xorBigNat",
         [=](O o) {
             // Equal operands give 0, which must come back as the canonical zero.
             return Outcome{bn(xorBigNat(o.A, o.B)), op2(mpz_xor, o.a, o.b)};
         }},
        {"bitBigNat",
         [=](O o) {
             Mpz r;
             // The reference is 2^bit, made by setting one bit in a zero mpz.
             mpz_setbit(r, static_cast<mp_bitcnt_t>(o.bit));
             return Outcome{bn(bitBigNat(o.bit)), r.str()};
         }},
        {"testBitBigNat",
         [](O o) {
             // The index can exceed a's bits, so the answer False for bits beyond the limbs is
             // exercised too.
             return Outcome{textOfBool(testBitBigNat(o.A, o.bit)),
                            bits(mpz_tstbit(o.a, static_cast<mp_bitcnt_t>(o.bit)))};
         }},
        {"popCountBigNat",
         [](O o) {
             return Outcome{std::to_string(popCountBigNat(o.A)), std::to_string(mpz_popcount(o.a))};
         }},
        {"sizeofBigNat#",
         [](O o) {
             // The limb count is compared with mpz_size. Zero has 0 limbs.
             return Outcome{std::to_string(sizeofBigNat_hash(o.A)), std::to_string(mpz_size(o.a))};
         }},
        {"indexBigNat#",
         [](O o) {
             // Zero has no limb to index. Indexing outside the limbs raises, which the Limbs test
             // covers, so both sides give the same placeholder.
             if (mpz_size(o.a) == 0) return Outcome{"no limbs", "no limbs"};
             // The bit index is reduced modulo the limb count to a valid index. For example, bit 5
             // with 3 limbs reads limb 2.
             auto i = static_cast<GmpSize_hash>(static_cast<uint64_t>(o.bit) % mpz_size(o.a));
             return Outcome{std::to_string(indexBigNat_hash(o.A, i)), std::to_string(mpz_getlimbn(o.a, i))};
         }},
        {"isZeroBigNat",
         [](O o) {
             return Outcome{textOfBool(isZeroBigNat(o.A)), bits(mpz_sgn(o.a) == 0)};
         }},
        {"compareBigNat",
         [](O o) {
             return Outcome{textOfOrdering(compareBigNat(o.A, o.B)), textOfOrdering(mpz_cmp(o.a, o.b))};
         }},
        {"compareBigNatWord",
         [](O o) {
             return Outcome{textOfOrdering(compareBigNatWord(o.A, o.w)),
                            textOfOrdering(mpz_cmp(o.a, ui(o.w)))};
         }},
        {"eqBigNatWord#",
         [](O o) {
             // std::to_string of a bool gives "1" or "0", matching the 1 or 0 the unboxed
             // comparison returns.
             return Outcome{std::to_string(eqBigNatWord_hash(o.A, o.w)),
                            std::to_string(mpz_cmp(o.a, ui(o.w)) == 0)};
         }},
        {"eqBigNatWord",
         [](O o) {
             return Outcome{textOfBool(eqBigNatWord(o.A, o.w)), bits(mpz_cmp(o.a, ui(o.w)) == 0)};
         }},
        {"eqBigNat#",
         [](O o) {
             return Outcome{std::to_string(eqBigNat_hash(o.A, o.B)), std::to_string(mpz_cmp(o.a, o.b) == 0)};
         }},
        {"eqBigNat",
         [](O o) {
             return Outcome{textOfBool(eqBigNat(o.A, o.B)), bits(mpz_cmp(o.a, o.b) == 0)};
         }},
        {"gtBigNatWord#",
         [](O o) {
             // True only when a > w. A multi-limb a always compares greater than any word.
             return Outcome{std::to_string(gtBigNatWord_hash(o.A, o.w)),
                            std::to_string(mpz_cmp(o.a, ui(o.w)) > 0)};
         }},
        {"wordToBigNat",
         [=](O o) {
             return Outcome{bn(wordToBigNat(o.w)), ui(o.w).str()};
         }},
        {"wordToBigNat2",
         [=](O o) {
             // Uses a's low limb as the low word, so the result spans two limbs whenever w is not
             // zero.
             uint64_t lo = lowWord(o.a);
             // The reference is w * 2^64 + lo. For example, w = 1 and lo = 2 give
             // 18446744073709551618.
             Mpz r = ui(o.w);
             mpz_mul_2exp(r, r, 64);
             mpz_add(r, r, ui(lo));
             return Outcome{bn(wordToBigNat2(o.w, lo)), r.str()};
         }},
        {"bigNatToInt",
         [](O o) {
             // bigNatToInt takes the low 64 bits as a signed value. For example, a low limb of
             // 2^63 reads as INT64_MIN.
             return Outcome{std::to_string(bigNatToInt(o.A)),
                            std::to_string(static_cast<int64_t>(lowWord(o.a)))};
         }},
        {"bigNatToWord",
         [](O o) {
             return Outcome{std::to_string(bigNatToWord(o.A)), std::to_string(lowWord(o.a))};
         }},
        {"byteArrayToBigNat#",
         [=](O o) {
             // The limbs of a with two zero limbs after them, read with and without those.
             std::vector<uint64_t> words(mpz_size(o.a) + 2, 0);
             // The limbs are written least significant first, as a BigNat holds them. The last two
             // words stay zero.
             for (size_t i = 0; i < mpz_size(o.a); ++i) words[i] = mpz_getlimbn(o.a, i);
             // The byte length is eight bytes per word, limbs included along with the two zero
             // words.
             Value array = rts::byte_array_from(words.data(), words.size() * 8);
             // Reading all n words includes two high zero limbs, which the result must trim to be
             // canonical. Reading n - 2 words gives exactly a's limbs. For a = 0, n - 2 is 0, and
             // nothing is read.
             auto n = static_cast<GmpSize_hash>(words.size());
             return Outcome{
                 bn(byteArrayToBigNat_hash(array, n)) + " " + bn(byteArrayToBigNat_hash(array, n - 2)),
                 o.a.str() + " " + o.a.str()};
         }},
        {"sizeInBaseBigNat",
         [](O o) {
             // The base stays in 2 to 62, so these cases never raise. Bases 0 and 1 have a test of
             // their own.
             return Outcome{std::to_string(sizeInBaseBigNat(o.A, o.base)),
                            std::to_string(digits(o.a, o.base))};
         }},
        {"sizeInBaseWord#",
         [](O o) {
             // The digits of a single word, compared with the same exact count used for BigNats.
             return Outcome{std::to_string(sizeInBaseWord_hash(o.w, o.base)),
                            std::to_string(digits(ui(o.w), o.base))};
         }},
        {"importBigNatFromAddr",
         [=](O o) {
             // A BigNat import must give back a exactly, read in the byte order chosen by the
             // flag.
             return Outcome{importedFrom(o.a, o.bit & 1,
                                         [&](const std::vector<uint8_t>& bytes, int64_t flag) {
                                             return bn(runIO(
                                                 importBigNatFromAddr(bytes.data(), bytes.size() - 1, flag)));
                                         }),
                            o.a.str()};
         }},
        {"exportBigNatToAddr",
         [](O o) {
             int64_t flag = o.bit & 1;
             return Outcome{
                 exportedTo([&](std::vector<uint8_t>& buf) {
                     // Same check as the Integer export: count and bytes, with nothing written
                     // past the count.
                     return T::wordOf(rts::force(runIO(exportBigNatToAddr(o.A, buf.data(), flag))));
                 }),
                 expectedExport(o.a, flag != 0)};
         }},
        {"importBigNatFromByteArray",
         [=](O o) {
             // Like the Integer case, but at offset 9 with nine filler bytes before the number.
             int64_t flag = o.bit & 1;
             std::vector<uint8_t> bytes = bytesOf(o.a, flag != 0);
             Value array = byteArrayOf(bytes, 9);
             return Outcome{bn(importBigNatFromByteArray(array, 9, bytes.size(), flag)), o.a.str()};
         }},
        {"exportBigNatToMutableByteArray",
         [](O o) {
             int64_t flag = o.bit & 1;
             // The export starts at offset 7 of a 1000-byte array. Only count bytes from that
             // offset are read back.
             Value array = rts::new_byte_array(1000);
             uint64_t count =
                 T::wordOf(rts::force(runIO(exportBigNatToMutableByteArray(o.A, array, 7, flag))));
             std::vector<uint8_t> written(rts::bytes_data(array) + 7, rts::bytes_data(array) + 7 + count);
             return Outcome{std::to_string(count) + ":" + hexOf(written), expectedExport(o.a, flag != 0)};
         }},
    };
}

// A fixed seed makes the draws repeatable, so a failure can be run again. Each of the 300 rounds
// runs every case on one set of operands.
TEST(Differential, EveryOperationAgreesWithGmpOnRandomOperands) {
    bignum_test::RandomOperands random(20261210);
    std::vector<Case> cases = differentialCases();
    for (int round = 0; round < 300; ++round) {
        Operands o = randomOperands(random);
        for (const Case& c : cases) {
            Outcome r = c.run(o);
            // ASSERT_EQ stops at the first disagreement and names the case and the operands.
            ASSERT_EQ(r.ours, r.reference) << c.name << " with " << o.describe();
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Pattern synonyms

// Which synonym matches an Integer, and what it carries.
std::string matched(const Value& integer) {
    // Tries S#, then Jp#, then Jn#, each through the previous matcher's failure branch. A
    // matcher's result type is that of its fail, so the innermost failure spells out std::string
    // to keep all branches the same type.
    return matchS_hash(
        integer, [](int64_t i) { return "S# " + std::to_string(i); },
        [&] {
            return matchJp_hash(
                integer, [](const Value& bn) { return "Jp# " + textOfBigNat(bn); },
                [&] {
                    return matchJn_hash(
                        integer, [](const Value& bn) { return "Jn# " + textOfBigNat(bn); },
                        [] { return std::string("no match"); });
                });
        });
}

TEST(PatternSynonyms, EachMatchesExactlyItsConstructor) {
    const struct {
        Value integer;
        const char* expected;
    } cases[] = {
        {I::IS(-7), "S# -7"},
        {I::IS(INT64_MIN), "S# -9223372036854775808"},
        {bignum_test::integer_of(Mpz("9223372036854775808")), "Jp# 9223372036854775808"},
        {bignum_test::integer_of(Mpz("-18446744073709551617")), "Jn# 18446744073709551617"},
        {rts::delay([] { return I::IS(3); }), "S# 3"},  // the matcher forces the Integer
    };
    // Each Integer must match exactly one synonym, the first in the chain that fits.
    for (const auto& c : cases) EXPECT_EQ(matched(c.integer), c.expected);
}

TEST(PatternSynonyms, BuildersWrapWithoutNormalising) {
    // Jp# keeps the IP constructor even for a magnitude that would fit in IS, so builders can make
    // non-canonical Integers.
    Value five = Jp_hash(bigNatOfWord(5));
    EXPECT_EQ(rts::force(five)->tag, I::IP_tag) << "a small magnitude stays IP";
    EXPECT_EQ(matched(five), "Jp# 5");
    // A zero magnitude under Jn# still gives IN.
    EXPECT_EQ(rts::force(Jn_hash(zeroBigNat()))->tag, I::IN_tag);
    Value small = S_hash(42);
    // S# builds an Integer that reads back as its machine integer.
    EXPECT_EQ(I::integerToInt_hash(small), 42);
    EXPECT_THROW(Jp_hash(vux::testing::failing()), rts::Exception) << "the builder forces its BigNat";
}

// ---------------------------------------------------------------------------------------------
// Argument orders: each case gives a different answer when two arguments trade places.

TEST(ArgumentOrders, AreTheInterfacesOwn) {
    // Each check gives a different answer with its arguments swapped. 255 in base 16 is "ff", two
    // digits, while 16 in base 255 is one digit.
    EXPECT_EQ(sizeInBaseInteger(I::IS(255), 16), 2u);
    // The digit count ignores the sign: |-1000| has 4 decimal digits.
    EXPECT_EQ(sizeInBaseInteger(I::IS(-1000), 10), 4u);
    // hi comes first: 1 * 2^64 + 2. Swapping would give 2 * 2^64 + 1.
    EXPECT_EQ(textOfBigNat(wordToBigNat2(1, 2)), "18446744073709551618");
    const uint8_t bytes[] = {0x01, 0x02, 0x03};
    // The bytes 01 02 03 with a size of 2 read 0x0201 = 513 least significant first. With flag 1
    // they read 0x0102 = 258.
    EXPECT_EQ(textOfInteger(runIO(importIntegerFromAddr(bytes, 2, 0))), "513");
    EXPECT_EQ(textOfInteger(runIO(importIntegerFromAddr(bytes, 2, 1))), "258");
    // Three bytes least significant first give 0x030201 = 197121.
    EXPECT_EQ(textOfBigNat(runIO(importBigNatFromAddr(bytes, 3, 0))), "197121");
    Value array = rts::byte_array_from(bytes, 3);
    // From offset 1, two bytes give {02, 03}: 0x0302 = 770 least significant first, or 0x0203 =
    // 515 with flag 1.
    EXPECT_EQ(textOfBigNat(importBigNatFromByteArray(array, 1, 2, 0)), "770");  // offset 1, two bytes
    EXPECT_EQ(textOfInteger(importIntegerFromByteArray(array, 1, 2, 1)), "515");
    // The cofactor belongs to the first argument: 12 * -1 = -12, which is 6 less 18.
    auto [g, s] = gcdExtInteger(I::IS(12), I::IS(18));
    EXPECT_EQ(textOfInteger(g), "6");
    EXPECT_EQ(textOfInteger(s), "-1");  // 12 * -1 + 18 * 1 = 6: the cofactor of the first argument
    // 3 shifted left by 4 is 48, while 4 shifted by 3 would be 32. 17 mod 5 is 2, while 5 mod 17
    // would be 5.
    EXPECT_EQ(textOfBigNat(shiftLBigNat(bigNatOfWord(3), 4)), "48");
    EXPECT_EQ(remBigNatWord(bigNatOfWord(17), 5), 2u);
}

TEST(ArgumentOrders, BigNatsAreForcedFromLeftToRight) {
    try {
        // Both arguments raise when forced, so the exception seen shows which one was forced
        // first.
        plusBigNat(vux::testing::failing("left"), vux::testing::failing("right"));
        FAIL() << "no exception";
    } catch (const rts::Exception& e) {
        // The label must be "left": the first BigNat argument is unboxed before the second.
        EXPECT_TRUE(vux::testing::is_failure(e, "left"));
    }
}

// ---------------------------------------------------------------------------------------------
// The modular operations answer 0 where there is no result.

TEST(Modular, AnswerZeroWithoutAResult) {
    const struct {
        Value answer;
        const char* expected;
    } cases[] = {
        {powModInteger(I::IS(2), I::IS(10), I::IS(0)), "0"},       // no modulus
        {powModInteger(I::IS(2), I::IS(-1), I::IS(4)), "0"},       // 2 has no inverse modulo 4
        {powModInteger(I::IS(3), I::IS(-1), I::IS(7)), "5"},       // the inverse itself
        {powModInteger(I::IS(2), I::IS(10), I::IS(-1000)), "24"},  // the modulus's absolute value
        {powModInteger(I::IS(-2), I::IS(3), I::IS(5)), "2"},       // never negative
        {recipModInteger(I::IS(4), I::IS(6)), "0"},                // no inverse
        {recipModInteger(I::IS(3), I::IS(1)), "0"},
        {recipModInteger(I::IS(3), I::IS(0)), "0"},
        {recipModInteger(I::IS(3), I::IS(-7)), "5"},
    };
    for (const auto& c : cases) EXPECT_EQ(textOfInteger(c.answer), c.expected);
    // rts::same compares identity. The zero-modulus answer must be the shared zero object itself,
    // not just a zero.
    EXPECT_TRUE(rts::same(powModInteger(I::IS(1), I::IS(1), I::IS(0)), I::integerZero())) << "the static 0";
}

// ---------------------------------------------------------------------------------------------
// Subtraction below zero

std::string raisedText(const std::function<void()>& f) {
    // Answers the displayed exception, or "nothing raised", so the expected messages can be
    // compared whole.
    try {
        f();
    } catch (const rts::Exception& e) {
        return rts::display(e);
    }
    return "nothing raised";
}

TEST(Subtraction, BelowZeroRaisesUnderflowWithTheSubtractionsCallStack) {
    const std::string stack =
        "CallStack (from HasCallStack):\n"
        "  throw, called at libraries/vux-integer/src/VUX/Integer/GMP/Internals:";
    const std::string in = " in vux-integer-1.1-4538:VUX.Integer.GMP.Internals";
    // The text includes the call stack with the source position of each raising site. The two
    // subtraction functions have different positions, so each raises from its own site.
    EXPECT_EQ(raisedText([] { minusBigNat(bigNatOfWord(3), bigNatOfWord(5)); }),
              "arithmetic underflow\n" + stack + "247:23" + in);
    EXPECT_EQ(raisedText([] { minusBigNatWord(bigNatOfWord(3), 5); }),
              "arithmetic underflow\n" + stack + "253:23" + in);
    // Subtracting 1 from zero is the smallest underflow, and it also comes from minusBigNatWord's
    // site.
    EXPECT_EQ(raisedText([] { minusBigNatWord(zeroBigNat(), 1); }),
              "arithmetic underflow\n" + stack + "253:23" + in);
    // Equal operands, here 2^128 twice, give 0 and do not raise.
    EXPECT_EQ(textOfBigNat(minusBigNat(bigNatOfDecimal("340282366920938463463374607431768211456"),
                                       bigNatOfDecimal("340282366920938463463374607431768211456"))),
              "0");
    // A word equal to the BigNat gives 0 rather than underflowing.
    EXPECT_EQ(textOfBigNat(minusBigNatWord(bigNatOfWord(7), 7)), "0");
}

TEST(Subtraction, TheUnderflowIsOneSharedValue) {
    // An empty Value marks that nothing was raised. The ASSERT_TRUE checks rule that out before
    // identities are compared.
    auto raised = [](const std::function<void()>& f) -> Value {
        try {
            f();
        } catch (const rts::Exception& e) {
            return e.value();
        }
        return Value();
    };
    Value first = raised([] { minusBigNat(bigNatOfWord(1), bigNatOfWord(2)); });
    Value second = raised([] { minusBigNat(bigNatOfWord(10), bigNatOfDecimal("100000000000000000000000")); });
    ASSERT_TRUE(first);
    // Different operands to minusBigNat yield one identical exception value.
    EXPECT_TRUE(rts::same(first, second)) << "the exception comes from one constant";
    Value other = raised([] { minusBigNatWord(bigNatOfWord(1), 2); });
    ASSERT_TRUE(other);
    // minusBigNatWord's underflow is a different object from minusBigNat's, though its text starts
    // the same.
    EXPECT_FALSE(rts::same(first, other)) << "each subtraction has its own";
}

// ---------------------------------------------------------------------------------------------
// Bases of digit counts, limb bounds and small cases

TEST(DigitCounts, ABaseBelowTwoRaisesTheSameErrorForWordsAndBigNats) {
    // The reference error comes from a BigNat in base 1. Every other base-0 or base-1 call must
    // give exactly this text.
    std::string expected = raisedText([] { sizeInBaseBigNat(bigNatOfWord(10), 1); });
    ASSERT_NE(expected, "nothing raised");
    // Zero in base 0 raises as well. The base is checked even though zero's digit count would
    // otherwise be 0.
    EXPECT_EQ(raisedText([] { sizeInBaseBigNat(zeroBigNat(), 0); }), expected);
    // Words raise the same error as BigNats for both bad bases, whatever the word, zero included.
    for (uint64_t w : {uint64_t(0), uint64_t(1), uint64_t(255), ~uint64_t(0)})
        for (int64_t base : {0, 1})
            EXPECT_EQ(raisedText([&] { sizeInBaseWord_hash(w, base); }), expected)
                << w << " in base " << base;
    EXPECT_EQ(sizeInBaseWord_hash(0, 10), 0u);
    EXPECT_EQ(sizeInBaseWord_hash(255, 16), 2u);
    // The all-ones word has 64 binary digits.
    EXPECT_EQ(sizeInBaseWord_hash(~uint64_t(0), 2), 64u);
    // The base is taken as a word, so -1 becomes 2^64 - 1. 255 is below it, so it has one digit.
    EXPECT_EQ(sizeInBaseWord_hash(255, -1), 1u) << "a negative base is a huge word";
    EXPECT_EQ(sizeInBaseBigNat(zeroBigNat(), 10), 0u);
}

TEST(Limbs, AnIndexOutsideTheLimbsRaisesAClearError) {
    // Limb 0 and limb 1 are both 1, so index 1 reads 1.
    Value two = bigNatOfDecimal("18446744073709551617");  // 2^64 + 1: two limbs
    EXPECT_EQ(sizeofBigNat_hash(two), 2);
    EXPECT_EQ(indexBigNat_hash(two, 1), 1u);
    const struct {
        Value n;
        GmpSize_hash index;
        const char* message;
    } cases[] = {
        {two, 2, "indexBigNat#: limb index 2 is outside the 2 limbs of the number"},
        {two, -1, "indexBigNat#: limb index -1 is outside the 2 limbs of the number"},
        {zeroBigNat(), 0, "indexBigNat#: limb index 0 is outside the 0 limbs of the number"},
    };
    for (const auto& c : cases) {
        std::string text = raisedText([&] { indexBigNat_hash(c.n, c.index); });
        // Only the message's first line is compared exactly. The rest must contain the call stack
        // of the error call.
        EXPECT_EQ(text.substr(0, text.find('\n')), c.message);
        EXPECT_NE(text.find("CallStack (from HasCallStack):\n  error, called at libraries/vux-integer/"),
                  std::string::npos)
            << text;
    }
}

TEST(Limbs, SmallCases) {
    // The largest word fills one limb completely.
    Value full = wordToBigNat(~uint64_t(0));
    EXPECT_EQ(sizeofBigNat_hash(zeroBigNat()), 0);
    EXPECT_EQ(popCountBigNat(zeroBigNat()), 0);
    EXPECT_EQ(popCountBigNat(full), 64);
    EXPECT_EQ(textOfBool(testBitBigNat(full, 63)), "True");
    // Bit 64 lies past the only limb, so it reads False rather than raising. -1 also reads False.
    EXPECT_EQ(textOfBool(testBitBigNat(full, 64)), "False");
    EXPECT_EQ(textOfBool(testBitBigNat(full, -1)), "False");
    EXPECT_EQ(textOfBool(testBitBigNat(bigNatOfWord(5), 0)), "True");
    EXPECT_EQ(textOfBool(eqBigNatWord(zeroBigNat(), 0)), "True");
    EXPECT_EQ(textOfBool(eqBigNatWord(bigNatOfWord(7), 7)), "True");
    // 2^64 has a low limb of 0 but is not zero, so the comparison must look at more than limb 0.
    EXPECT_EQ(textOfBool(eqBigNatWord(bitBigNat(64), 0)), "False");
    EXPECT_EQ(textOfBool(eqBigNatWord(zeroBigNat(), 1)), "False");
    EXPECT_EQ(textOfBigNat(oneBigNat()), "1");
    // zeroBigNat answers one shared object each time, not a fresh zero.
    EXPECT_TRUE(rts::same(zeroBigNat(), zeroBigNat())) << "one shared constant";
}

TEST(Bytes, TheFlagReversesTheByteOrder) {
    Value n = bigNatOfDecimal("1234567890123456789012345678901234567890");
    uint8_t little[32] = {}, big[32] = {};
    // Flag 7, like any nonzero flag, selects most significant first. Both exports must give the
    // same count, with the bytes in reverse order.
    uint64_t count = T::wordOf(rts::force(runIO(exportBigNatToAddr(n, little, 0))));
    ASSERT_EQ(T::wordOf(rts::force(runIO(exportBigNatToAddr(n, big, 7)))), count);
    for (uint64_t i = 0; i < count; ++i) EXPECT_EQ(little[i], big[count - 1 - i]) << i;
    EXPECT_EQ(textOfBigNat(runIO(importBigNatFromAddr(little, count, 0))), textOfBigNat(n));
    // A negative flag is also nonzero and reads most significant first.
    EXPECT_EQ(textOfBigNat(runIO(importBigNatFromAddr(big, count, -3))), textOfBigNat(n));
    uint8_t untouched = 0x77;
    // Zero exports no bytes and answers 0, leaving the byte at the address unchanged.
    EXPECT_EQ(T::wordOf(rts::force(runIO(exportBigNatToAddr(zeroBigNat(), &untouched, 0)))), 0u);
    EXPECT_EQ(untouched, 0x77);
}

TEST(Bytes, ActionsDoNothingUntilRun) {
    uint8_t buffer[8] = {};
    // Building the action writes nothing. Only runIO performs the export.
    Value action = exportBigNatToAddr(bigNatOfWord(0xFF), buffer, 0);
    EXPECT_EQ(buffer[0], 0);
    runIO(action);
    // 0xFF is one byte, so flag 0 puts it at buffer[0].
    EXPECT_EQ(buffer[0], 0xFF);
}

// ---------------------------------------------------------------------------------------------
// Values of another type where a BigNat or an Integer is expected

struct Misuse {
    // The name used in failure messages.
    const char* name;
    // A call that passes the wrong value where a BigNat or Integer is expected.
    std::function<void(const Value&)> run;
    // The text the raised error must contain.
    const char* expected;
};
// An Integer's IS has the shape of every box of one word: a boxed Int or Double cannot be told
// from it.
bool isWordBox(const std::string& what) { return what == "a boxed Int" || what == "a boxed Double"; }

// The shared wrong values and a constructor of tag 5 with three fields.
std::vector<std::pair<std::string, Value>> wrongValues() {
    auto values = vux::testing::wrong_values();
    // A constructor whose tag and arity match no BigNat, since BN# is tag 0 with one field.
    values.push_back({"a constructor of tag 5 with three fields",
                      rts::con(5, T::I_hash(1), T::I_hash(2), T::I_hash(3))});
    return values;
}

// Runs each misuse with each wrong value. Word boxes are skipped for Integer operations, where
// they cannot be told from IS.
void expectEachRaises(const std::vector<Misuse>& cases, bool wordBoxesAreOfTheType = false) {
    for (const Misuse& m : cases) {
        for (const auto& [what, wBound] : wrongValues()) {
            const auto& w = wBound;  // a lambda captures it, which clang 14 cannot do with a binding
            if (wordBoxesAreOfTheType && isWordBox(what)) continue;
            vux::testing::expect_refused(std::string(m.name) + " given " + what, [&] { m.run(w); },
                                         m.expected);
        }
    }
}

TEST(WrongValues, EveryBigNatOperationRaisesNamingBigNatAndWritesNothing) {
    // Sentinel bytes and a fresh array. After all misuses, both must be unchanged, showing that
    // the check raises before anything is written.
    uint8_t buffer[8] = {0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77};
    Value bytes = rts::new_byte_array(8);
    // A valid operand fills the other position, so only the wrong value can be refused. plusBigNat
    // tests the first position and minusBigNat the second.
    const Value one = oneBigNat();
    expectEachRaises({
        {"the first operand of plusBigNat", [&](const Value& w) { plusBigNat(w, one); }, "expected a BigNat"},
        {"the second operand of minusBigNat", [&](const Value& w) { minusBigNat(one, w); },
         "expected a BigNat"},
        {"timesBigNatWord", [](const Value& w) { timesBigNatWord(w, 3); }, "expected a BigNat"},
        {"quotRemBigNat", [&](const Value& w) { quotRemBigNat(one, w); }, "expected a BigNat"},
        {"testBitBigNat", [](const Value& w) { testBitBigNat(w, 0); }, "expected a BigNat"},
        {"popCountBigNat", [](const Value& w) { popCountBigNat(w); }, "expected a BigNat"},
        {"sizeofBigNat#", [](const Value& w) { sizeofBigNat_hash(w); }, "expected a BigNat"},
        {"indexBigNat#", [](const Value& w) { indexBigNat_hash(w, 0); }, "expected a BigNat"},
        {"eqBigNatWord", [](const Value& w) { eqBigNatWord(w, 0); }, "expected a BigNat"},
        {"compareBigNat", [&](const Value& w) { compareBigNat(w, one); }, "expected a BigNat"},
        {"isValidBigNat#", [](const Value& w) { isValidBigNat_hash(w); }, "expected a BigNat"},
        {"bigNatToInteger", [](const Value& w) { bigNatToInteger(w); }, "expected a BigNat"},
        {"Jp#", [](const Value& w) { Jp_hash(w); }, "expected a BigNat"},
        {"sizeInBaseBigNat", [](const Value& w) { sizeInBaseBigNat(w, 10); }, "expected a BigNat"},
        {"exportBigNatToAddr", [&](const Value& w) { runIO(exportBigNatToAddr(w, buffer, 0)); },
         "expected a BigNat"},
        {"exportBigNatToMutableByteArray",
         [&](const Value& w) { runIO(exportBigNatToMutableByteArray(w, bytes, 0, 1)); }, "expected a BigNat"},
    });
    for (uint8_t b : buffer) EXPECT_EQ(b, 0x77);
    // The fresh array is expected to read as zeros throughout.
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(rts::bytes_data(bytes)[i], 0);
}

TEST(WrongValues, EveryIntegerOperationRaisesNamingIntegerAndWritesNothing) {
    uint8_t buffer[8] = {0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77};
    Value bytes = rts::new_byte_array(8);
    // The failure branch of each matcher. A wrong value must raise before either branch is chosen.
    auto noMatch = [] { return std::string("no match"); };
    std::vector<Misuse> cases = {
        {"S#",
         [&](const Value& w) {
             matchS_hash(
                 w, [](int64_t) { return std::string("S#"); }, noMatch);
         },
         "expected an Integer"},
        {"Jp#",
         [&](const Value& w) {
             matchJp_hash(
                 w, [](const Value&) { return std::string("Jp#"); }, noMatch);
         },
         "expected an Integer"},
        {"Jn#",
         [&](const Value& w) {
             matchJn_hash(
                 w, [](const Value&) { return std::string("Jn#"); }, noMatch);
         },
         "expected an Integer"},
        {"isValidInteger#", [](const Value& w) { isValidInteger_hash(w); }, "expected an Integer"},
        {"gcdInteger", [](const Value& w) { gcdInteger(I::IS(4), w); }, "expected an Integer"},
        {"sqrInteger", [](const Value& w) { sqrInteger(w); }, "expected an Integer"},
        {"sizeInBaseInteger", [](const Value& w) { sizeInBaseInteger(w, 10); }, "expected an Integer"},
        {"powModInteger", [](const Value& w) { powModInteger(I::IS(2), I::IS(3), w); },
         "expected an Integer"},
        {"exportIntegerToAddr", [&](const Value& w) { runIO(exportIntegerToAddr(w, buffer, 0)); },
         "expected an Integer"},
        {"exportIntegerToMutableByteArray",
         [&](const Value& w) { runIO(exportIntegerToMutableByteArray(w, bytes, 0, 0)); },
         "expected an Integer"},
    };
    // true skips boxed Int and Double, which share IS's shape.
    expectEachRaises(cases, true);
    for (uint8_t b : buffer) EXPECT_EQ(b, 0x77);
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(rts::bytes_data(bytes)[i], 0);
}

#ifdef VUX_PROFILING
TEST(Profiling, TheModuleRegistersItsCentresAtLoad) {
    std::vector<std::string> centres, stacks;
    // Collects this module's registered labels, split by kind into cost centres and cost-centre
    // stacks.
    for (const auto& r : rts::prof::registrations()) {
        if (r.module != "VUX.Integer.GMP.Internals") continue;
        (r.kind == rts::prof::ListKind::CostCentres ? centres : stacks) = r.labels;
    }
    ASSERT_FALSE(centres.empty());
    // "CAF" is registered first, before the operation labels.
    EXPECT_EQ(centres[0], "CAF");
    for (const char* label : {"S#", "powModInteger", "indexBigNat#", "popCountBigNat", "exportBigNatToAddr",
                              "minusBigNatUnderflow", "zeroBigNat"})
        EXPECT_NE(std::find(centres.begin(), centres.end(), label), centres.end()) << label;
    // The stacks are compared as an exact ordered list, unlike the centres, where only membership
    // is checked.
    EXPECT_EQ(stacks, (std::vector<std::string>{"CAF", "minusBigNatUnderflow", "minusBigNatWordUnderflow",
                                                "zeroBigNat", "oneBigNat"}));
    // One call to popCountBigNat must add exactly one entry to its centre's totals.
    uint64_t before = rts::prof::totals_of("VUX.Integer.GMP.Internals", "popCountBigNat").entries;
    popCountBigNat(bigNatOfWord(3));
    EXPECT_EQ(rts::prof::totals_of("VUX.Integer.GMP.Internals", "popCountBigNat").entries, before + 1);
}
#else  // the plain variant
// Without profiling, no module registers anything.
TEST(Plain, RegistersNothing) { EXPECT_TRUE(rts::prof::registrations().empty()); }
#endif

}  // namespace
