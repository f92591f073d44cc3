/*
 * Turns the front of a character list into one token. lexToken skips white space and picks a
 * branch by the first character: punctuation, a character or string literal, an identifier, a
 * symbol or a number. It reports the token with the rest of the list after it. A Cursor walks the
 * list in place, and both literal readers decode backslash sequences through escape. Numbers keep
 * only their text, which the numberTo functions convert later, and lexemeValue and tokenOf map
 * between a Token and the language's Lexeme value.
 */
#include "VUX/Internal/Text/Read/Lex.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "VUX/Internal/List.h"
#include "VUX/Num/Integer.h"
#include "VUX/Tuple.h"
#include "VUX/Types.h"

namespace vux::VUX::Internal::Text::Read::Lex {

using namespace VUX::Types;
using List::fromBytes;
using rts::force;
namespace I = VUX::Num::Integer;

constinit const rts::StaticNullary EOF_closure{EOF_tag};

namespace {

// A position in a character list. Cells are borrowed from the list the reader was given, which
// the caller holds for the whole read, so walking costs no reference counting.
class Cursor {
  public:
    // The first cell is loaded at once, so end() and ch() are valid right after construction; load
    // forces each cell and character as the cursor reaches it.
    explicit Cursor(const Value& list) : pos_(&list) { load(); }
    bool end() const { return cell_ == nullptr; }
    uint32_t ch() const { return ch_; }
    void advance() {
        pos_ = &rts::field(*cell_, 1);
        load();
    }
    // The character after the current one (0 at the end), without moving.
    uint32_t peekNext() const {
        // Copying a Cursor copies only pointers, so a copy can read ahead and be dropped, or be
        // assigned back to commit what it read.
        Cursor c = *this;
        c.advance();
        return c.end() ? 0 : c.ch();
    }
    Value rest() const { return *pos_; }

  private:
    void load() {
        const Value& c = VUX::Types::forceList(*pos_);
        if (c->tag == Nil_tag) {
            cell_ = nullptr;
            return;
        }
        cell_ = &c;
        ch_ = charOf(force(rts::field(c, 0)));
    }
    const Value* pos_;
    const Value* cell_ = nullptr;
    uint32_t ch_ = 0;
};

// White space is the ASCII space, tab through carriage return, and 0xA0.
bool isSpace(uint32_t c) { return c == ' ' || (c >= '\t' && c <= '\r') || c == 0xA0; }
bool isDigit(uint32_t c) { return c >= '0' && c <= '9'; }
bool isOctDigit(uint32_t c) { return c >= '0' && c <= '7'; }
bool isHexDigit(uint32_t c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isAlpha(uint32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isIdStart(uint32_t c) { return isAlpha(c) || c == '_'; }
bool isIdChar(uint32_t c) { return isAlpha(c) || isDigit(c) || c == '_' || c == '\''; }
// The c != 0 test is needed because strchr would find the string's terminating null for 0.
bool isPuncChar(uint32_t c) {
    return c < 128 && c != 0 && std::strchr(",;()[]{}`", static_cast<int>(c)) != nullptr;
}
bool isSymbolChar(uint32_t c) {
    return c < 128 && c != 0 && std::strchr("!@#$%&*+./<=>?\\^|:-~", static_cast<int>(c)) != nullptr;
}
uint32_t digitValue(uint32_t c) {
    if (isDigit(c)) return c - '0';
    // Only called on characters already checked as digits of their base; OR-ing 0x20 maps 'A'..'F'
    // to 'a'..'f', e.g. 'B' gives 11.
    return (c | 0x20) - 'a' + 10;
}

void skipWhite(Cursor& c) {
    while (!c.end() && isSpace(c.ch())) c.advance();
}

template <class Pred>
void munchInto(Cursor& c, std::string& text, Pred pred) {
    while (!c.end() && pred(c.ch())) {
        text.push_back(static_cast<char>(c.ch()));
        c.advance();
    }
}

constexpr uint32_t kMaxChar = 0x10FFFF;

// The ASCII control names of escapes, with their codes ("SOH" is tried before "SO").
struct AsciiName {
    const char* name;
    uint32_t code;
};
// Taken in this order with the first prefix match winning, so each three-letter name precedes the
// two-letter name that is its prefix.
constexpr AsciiName kAsciiNames[] = {
    {"NUL", 0},  {"SOH", 1},  {"STX", 2},  {"ETX", 3},  {"EOT", 4},  {"ENQ", 5},   {"ACK", 6},
    {"BEL", 7},  {"DLE", 16}, {"DC1", 17}, {"DC2", 18}, {"DC3", 19}, {"DC4", 20},  {"NAK", 21},
    {"SYN", 22}, {"ETB", 23}, {"CAN", 24}, {"SUB", 26}, {"ESC", 27}, {"DEL", 127}, {"BS", 8},
    {"HT", 9},   {"LF", 10},  {"VT", 11},  {"FF", 12},  {"CR", 13},  {"SO", 14},   {"SI", 15},
    {"EM", 25},  {"FS", 28},  {"GS", 29},  {"RS", 30},  {"US", 31},  {"SP", 32}};

// A numeric escape in the given base (at least one digit); -1 when above the largest character.
int64_t numericEscape(Cursor& c, uint32_t base) {
    auto isBaseDigit = [base](uint32_t ch) {
        return base == 8 ? isOctDigit(ch) : base == 16 ? isHexDigit(ch) : isDigit(ch);
    };
    if (c.end() || !isBaseDigit(c.ch())) return -1;
    uint64_t v = 0;
    bool tooBig = false;
    while (!c.end() && isBaseDigit(c.ch())) {
        v = v * base + digitValue(c.ch());
        // Past the largest character the value is pinned at kMaxChar + 1, so the remaining digits
        // are still consumed without overflow; e.g. decimal 1114112 gives -1.
        if (v > kMaxChar) {
            tooBig = true;
            v = kMaxChar + 1;
        }
        c.advance();
    }
    return tooBig ? -1 : static_cast<int64_t>(v);
}

// The character of an escape whose backslash is already read; -1 when it is not an escape.
int64_t escape(Cursor& c) {
    if (c.end()) return -1;
    uint32_t ch = c.ch();
    static constexpr char kSingle[] = "abfnrtv\\\"'";
    static constexpr uint32_t kSingleCodes[] = {7, 8, 12, 10, 13, 9, 11, '\\', '"', '\''};
    for (size_t i = 0; kSingle[i]; ++i) {
        if (ch == static_cast<uint32_t>(kSingle[i])) {
            c.advance();
            return kSingleCodes[i];
        }
    }
    // A control escape: '^' then '@' through '_' gives 0 through 31, e.g. ^A is 1 and ^[ is 27.
    if (ch == '^') {
        c.advance();
        if (c.end() || c.ch() < '@' || c.ch() > '_') return -1;
        uint32_t code = c.ch() - '@';
        c.advance();
        return code;
    }
    // Decimal digits begin the number themselves, while 'o' and 'x' are markers that are skipped
    // first.
    if (isDigit(ch)) return numericEscape(c, 10);
    if (ch == 'o' || ch == 'x') {
        c.advance();
        return numericEscape(c, ch == 'o' ? 8 : 16);
    }
    // An ASCII name: the longest name that the next characters spell.
    char ahead[4] = {};
    Cursor probe = c;
    // Up to three characters below 128 go into ahead, zero-padded, so strncmp stops at a mismatch
    // or at the padding.
    for (int i = 0; i < 3 && !probe.end() && probe.ch() < 128; ++i, probe.advance())
        ahead[i] = static_cast<char>(probe.ch());
    for (const AsciiName& n : kAsciiNames) {
        size_t len = std::strlen(n.name);
        if (std::strncmp(ahead, n.name, len) == 0) {
            // Only the matched name is consumed: with input SOX, SOH fails, SO matches and X is
            // left.
            for (size_t i = 0; i < len; ++i) c.advance();
            return n.code;
        }
    }
    return -1;
}

bool lexCharLiteral(Cursor& c, Token& tok) {
    c.advance();  // the opening quote
    // An empty literal '' is rejected.
    if (c.end() || c.ch() == '\'') return false;
    int64_t code;
    if (c.ch() == '\\') {
        c.advance();
        code = escape(c);
        if (code < 0) return false;
    } else {
        code = c.ch();
        c.advance();
    }
    if (c.end() || c.ch() != '\'') return false;
    c.advance();
    tok.kind = Char_tag;
    tok.value = List::boxChar(static_cast<uint32_t>(code));
    return true;
}

bool lexStringLiteral(Cursor& c, Token& tok) {
    c.advance();  // the opening quote
    List::ListBuilder chars;
    for (;;) {
        if (c.end()) return false;
        uint32_t ch = c.ch();
        if (ch == '"') break;
        if (ch != '\\') {
            chars.pushChar(ch);
            c.advance();
            continue;
        }
        c.advance();
        if (c.end()) return false;
        // \& adds no character to the string.
        if (c.ch() == '&') {  // the empty escape
            c.advance();
            continue;
        }
        // A gap is a backslash, white space and another backslash, and adds nothing; anything else
        // after the white space fails the literal.
        if (isSpace(c.ch())) {  // a gap: white space up to the next backslash
            skipWhite(c);
            if (c.end() || c.ch() != '\\') return false;
            c.advance();
            continue;
        }
        int64_t code = escape(c);
        if (code < 0) return false;
        chars.pushChar(static_cast<uint32_t>(code));
    }
    c.advance();  // the closing quote
    tok.kind = String_tag;
    tok.value = chars.finish(Nil());
    return true;
}

void lexNumber(Cursor& c, std::string& text) {
    // OR-ing 0x20 accepts either case of marker; peekNext gives 0 at the end, which matches
    // neither.
    uint32_t marker = c.peekNext() | 0x20;
    if (c.ch() == '0' && (marker == 'x' || marker == 'o')) {
        Cursor probe = c;
        probe.advance();
        uint32_t m = probe.ch();
        probe.advance();
        auto digit = marker == 'x' ? isHexDigit : isOctDigit;
        // The prefix is taken only when a digit of its base follows, so "0xg" lexes as "0" and
        // leaves "xg" for the next token.
        if (!probe.end() && digit(probe.ch())) {
            text.push_back('0');
            text.push_back(static_cast<char>(m));
            c = probe;
            munchInto(c, text, digit);
            return;
        }
    }
    munchInto(c, text, isDigit);
    // A dot joins the number only with a digit after it, so "1.foo" lexes as "1".
    if (!c.end() && c.ch() == '.' && isDigit(c.peekNext())) {
        text.push_back('.');
        c.advance();
        munchInto(c, text, isDigit);
    }
    if (!c.end() && (c.ch() | 0x20) == 'e') {
        // The exponent is read on a probe and committed only when digits follow, so "1e" or "2e+"
        // lexes just the leading digits.
        Cursor probe = c;
        std::string exp(1, static_cast<char>(probe.ch()));
        probe.advance();
        if (!probe.end() && (probe.ch() == '-' || probe.ch() == '+')) {
            exp.push_back(static_cast<char>(probe.ch()));
            probe.advance();
        }
        if (!probe.end() && isDigit(probe.ch())) {
            munchInto(probe, exp, isDigit);
            text += exp;
            c = probe;
        }
    }
}

bool isReservedOp(std::string_view s) {
    // A symbol run equal to one of these is Punc rather than Symbol; "=>" is reserved, "==>" is
    // not.
    static constexpr std::string_view kReserved[] = {"..", "::", "=", "\\", "|", "<-", "->", "@", "~", "=>"};
    for (std::string_view r : kReserved)
        if (s == r) return true;
    return false;
}

}  // namespace

bool lexToken(const Value& input, Token& tok, Value& rest) {
    Cursor c(input);
    skipWhite(c);
    // tok may be reused, so text and value are reset before any branch fills them.
    tok.text.clear();
    tok.value = Value();
    if (c.end()) {
        // End of input is a successful token, EOF, whose rest is the list's final Nil.
        tok.kind = EOF_tag;
        rest = c.rest();
        return true;
    }
    uint32_t ch = c.ch();
    if (isPuncChar(ch)) {
        tok.kind = Punc_tag;
        tok.text.push_back(static_cast<char>(ch));
        c.advance();
    } else if (ch == '\'') {
        if (!lexCharLiteral(c, tok)) return false;
    } else if (ch == '"') {
        if (!lexStringLiteral(c, tok)) return false;
    } else if (isIdStart(ch)) {
        tok.kind = Ident_tag;
        munchInto(c, tok.text, isIdChar);
    } else if (isSymbolChar(ch)) {
        munchInto(c, tok.text, isSymbolChar);
        tok.kind = isReservedOp(tok.text) ? Punc_tag : Symbol_tag;
    } else if (isDigit(ch)) {
        tok.kind = Number_tag;
        lexNumber(c, tok.text);
    } else {
        // Any other first character fails, as does a malformed literal, and tok is then only
        // partly set.
        return false;
    }
    rest = c.rest();
    return true;
}

Value skipSpaces(const Value& input) {
    Cursor c(input);
    skipWhite(c);
    return c.rest();
}

bool onlySpaces(const Value& input) {
    Cursor c(input);
    skipWhite(c);
    return c.end();
}

Value lexemeValue(const Token& tok) {
    switch (tok.kind) {
        case Char_tag: return Char(tok.value);
        case String_tag: return String(tok.value);
        case EOF_tag: return EOF_();
        // Other kinds hold their text as a character list under the token's kind as constructor
        // tag.
        default: return rts::con(tok.kind, fromBytes(tok.text));
    }
}

Token tokenOf(const Value& lexeme) {
    const Value& l = rts::force_as(Lexeme_type, lexeme);
    Token tok;
    // Reverses lexemeValue: Char and String keep their field as the value, EOF has no field, and
    // the others get their text back as UTF-8.
    tok.kind = l->tag;
    if (l->tag == Char_tag || l->tag == String_tag)
        tok.value = rts::field(l, 0);
    else if (l->tag != EOF_tag)
        tok.text = List::toUtf8(rts::field(l, 0));
    return tok;
}

bool sameLexeme(const Token& a, const Token& b) {
    if (a.kind != b.kind) return false;
    // Characters compare by code, strings by List::eqString, the other kinds by text.
    if (a.kind == Char_tag) return charOf(force(a.value)) == charOf(force(b.value));
    if (a.kind == String_tag) return List::eqString(a.value, b.value);
    return a.text == b.text;
}

// ---------------------------------------------------------------------------------------------
// Numbers

namespace {

struct Radix {
    uint32_t base;
    std::string_view digits;  // without the 0x/0o prefix
};

// The base and digits of an integral literal; nullopt for one with a fraction or exponent.
std::optional<Radix> integralDigits(std::string_view text) {
    // E.g. "0x1F" gives base 16 and digits "1F", "017" base 10 and "017", and "1.5" or "2e3"
    // nullopt.
    if (text.size() > 2 && text[0] == '0' && (text[1] | 0x20) == 'x') return Radix{16, text.substr(2)};
    if (text.size() > 2 && text[0] == '0' && (text[1] | 0x20) == 'o') return Radix{8, text.substr(2)};
    if (text.find_first_of(".eE") != std::string_view::npos) return std::nullopt;
    return Radix{10, text};
}

// The value of hexadecimal or octal digits as bytes, least significant first: each digit gives its
// bits from the last digit on, so the work is linear in the number of digits.
std::vector<uint8_t> littleEndianBytes(std::string_view digits, unsigned bitsPerDigit) {
    std::vector<uint8_t> bytes;
    bytes.reserve(digits.size() * bitsPerDigit / 8 + 1);
    uint32_t pending = 0;  // bits not yet stored, the lowest first
    unsigned held = 0;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        // Trace "1ff" at 4 bits per digit: the two f's fill the byte 0xFF, then the 1 is held as 4
        // bits and stored as a last byte 0x01, together 0x1FF.
        pending |= digitValue(static_cast<unsigned char>(*it)) << held;
        held += bitsPerDigit;
        for (; held >= 8; held -= 8, pending >>= 8) bytes.push_back(static_cast<uint8_t>(pending));
    }
    if (held > 0) bytes.push_back(static_cast<uint8_t>(pending));
    return bytes;
}

}  // namespace

std::optional<uint64_t> numberToWord64(std::string_view text) {
    auto r = integralDigits(text);
    if (!r) return std::nullopt;
    uint64_t v = 0;
    for (char ch : r->digits) v = v * r->base + digitValue(static_cast<unsigned char>(ch));
    return v;
}

std::optional<Value> numberToInteger(std::string_view text) {
    auto r = integralDigits(text);
    if (!r) return std::nullopt;
    // Decimal digits go to integerFromDecimal; hexadecimal and octal digits are packed into bytes
    // at 4 or 3 bits a digit.
    if (r->base == 10) return I::integerFromDecimal(r->digits);
    std::vector<uint8_t> bytes = littleEndianBytes(r->digits, r->base == 16 ? 4 : 3);
    return I::integerFromAddr_hash(bytes.size(), bytes.data(), 0);
}

namespace {

// Whether a decimal literal that does not fit the format is too large (rather than too small).
bool decimalOverflows(std::string_view text) {
    size_t e = text.find_first_of("eE");
    std::string_view mantissa = text.substr(0, e);
    int64_t exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view ex = text.substr(e + 1);
        bool neg = !ex.empty() && ex[0] == '-';
        if (!ex.empty() && (ex[0] == '-' || ex[0] == '+')) ex.remove_prefix(1);
        for (char ch : ex) {
            exponent = exponent * 10 + (ch - '0');
            // Capping the exponent near 2^40 keeps it from overflowing int64 on a very long
            // exponent.
            if (exponent > (int64_t(1) << 40)) break;
        }
        if (neg) exponent = -exponent;
    }
    // The position of the first non-zero digit relative to the decimal point.
    size_t dot = mantissa.find('.');
    std::string_view whole = mantissa.substr(0, dot);
    size_t firstNonZero = whole.find_first_not_of('0');
    int64_t magnitude;
    if (firstNonZero != std::string_view::npos) {
        // E.g. "123e400": the whole part has 3 digits from the first non-zero, 3 + 400 > 0, so too
        // large.
        magnitude = static_cast<int64_t>(whole.size() - firstNonZero);
    } else {
        std::string_view frac = dot == std::string_view::npos ? std::string_view() : mantissa.substr(dot + 1);
        size_t nz = frac.find_first_not_of('0');
        if (nz == std::string_view::npos) return false;  // zero
        // E.g. "0.00012e-400": three leading zeros give -3, and -3 - 400 is not above 0, so too
        // small.
        magnitude = -static_cast<int64_t>(nz);
    }
    return magnitude + exponent > 0;
}

template <class T>
T numberTo(std::string_view text) {
    // Hexadecimal and octal literals go through an Integer, since from_chars here reads only
    // decimal text.
    if (auto r = integralDigits(text); r && r->base != 10) {
        Value i = *numberToInteger(text);
        if constexpr (std::is_same_v<T, double>)
            return I::integerToDouble_hash(i);
        else
            return I::integerToFloat_hash(i);
    }
    T x{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), x);
    (void)end;
    // from_chars reports out of range without saying which way, so decimalOverflows chooses
    // between infinity and zero.
    if (ec == std::errc::result_out_of_range)
        return decimalOverflows(text) ? std::numeric_limits<T>::infinity() : T(0);
    return x;
}

}  // namespace

double numberToDouble(std::string_view text) { return numberTo<double>(text); }
float numberToFloat(std::string_view text) { return numberTo<float>(text); }

// ---------------------------------------------------------------------------------------------
// The language's lex

Value lex(const Value& input) {
    Token tok;
    Value rest;
    // A failed lex gives the empty list, a successful one a single (Lexeme, rest) pair.
    if (!lexToken(input, tok, rest)) return Nil();
    return Cons(VUX::Tuple::Tuple2(lexemeValue(tok), std::move(rest)), Nil());
}

constinit const rts::StaticFun lex_closure{rts::static_fun_info<&lex>};

}  // namespace vux::VUX::Internal::Text::Read::Lex
