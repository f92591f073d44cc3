/*
 * Implements the Read class: it builds Read records from parsers, combines lexeme-level parsers
 * that return every possible parse, provides the whole-input readers read, readMaybe and
 * readEither, and defines the instances for built-in types. A Parser runs with a precedence and an
 * input and appends each (value, rest) pair it finds to a Parses vector, so an ambiguous parse is
 * kept as several entries until completeParses counts them. readRecord turns parsers into the four
 * C_Read fields, and readPrecOf and readListPrecOf turn a record back into a Parser. The instance
 * parsers are built once in function-local statics and reach their records through
 * staticReadRecord.
 */
#include "VUX/Internal/Read.h"

#include <cmath>
#include <limits>

#include "Data/Either.h"
#include "VUX/Internal/Derived.h"
#include "VUX/Internal/Err.h"
#include "VUX/Internal/Int.h"
#include "VUX/Internal/List.h"
#include "VUX/Internal/Maybe.h"
#include "VUX/Internal/Show.h"
#include "VUX/Internal/Word.h"
#include "VUX/Num/Integer.h"
#include "VUX/Num/Natural.h"
#include "VUX/Tuple.h"
#include "VUX/Types.h"

namespace vux::VUX::Internal::Read {

using namespace VUX::Types;
using rts::force;
namespace ReadP = Text::ParserCombinators::ReadP;
namespace ReadPrec = Text::ParserCombinators::ReadPrec;
namespace I = VUX::Num::Integer;

// ---------------------------------------------------------------------------------------------
// Records

Value readRecord(const Parser& p, const Parser& listP) {
    // The same converted parser fills the first and third fields; the second field is the list
    // parser run as a function from string to parses.
    Value readPrec = ReadPrec::toReadPrec(p);
    Value readListPrec = ReadPrec::toReadPrec(listP);
    return C_Read(readPrec, ReadP::readP_to_S(listP), readPrec, readListPrec);
}

// Without an explicit list parser, lists are read by list(p): bracketed, comma-separated elements,
// optionally in parentheses.
Value readRecord(const Parser& p) { return readRecord(p, list(p)); }

// The user's readsPrec function keeps the first field as given, while the Parser made from it once
// backs readList, readPrec and readListPrec.
Value readsPrecRecord(Value readsPrec) {
    Parser p = ReadPrec::readS_to_Prec(readsPrec);
    Parser listP = list(p);
    return C_Read(std::move(readsPrec), ReadP::readP_to_S(listP), ReadPrec::toReadPrec(p),
                  ReadPrec::toReadPrec(listP));
}

// With mandatory set, paren demands one pair of parentheses and parens inside it allows more;
// without it, zero or more pairs are accepted.
Value readParen(bool mandatory, Value g) {
    Parser inner = ReadP::readS_to_P(std::move(g));
    return ReadP::readP_to_S(mandatory ? paren(parens(inner)) : parens(inner));
}

// The lambda holds its own copy of dRead, so the record stays alive as long as the parser; the
// readPrec field is fetched again on each run.
Parser readPrecOf(Value dRead) {
    return Parser([dRead](int64_t d, const Value& in, Parses& out) {
        ReadPrec::runReadPrec(readPrec(dRead), d, in, out);
    });
}

Parser readListPrecOf(Value dRead) {
    return Parser([dRead](int64_t d, const Value& in, Parses& out) {
        ReadPrec::runReadPrec(readListPrec(dRead), d, in, out);
    });
}

// The precedence is boxed with Show::precBox so it can be passed as a runtime argument to the
// record's function.
Value readsPrec(const Value& dRead, int64_t d, const Value& input) {
    return rts::apply(readsPrec(dRead), Show::precBox(d), input);
}

Value readList(const Value& dRead, const Value& input) { return rts::apply(readList(dRead), input); }

// ---------------------------------------------------------------------------------------------
// Building blocks

namespace {
bool isLexeme(const Lex::Token& t, uint8_t kind, std::string_view text) {
    return t.kind == kind && t.text == text;
}

// The input after the lexeme `text` of kind `kind`, or nothing when another lexeme comes next.
bool skipLexeme(const Value& in, uint8_t kind, std::string_view text, Value& rest) {
    Lex::Token tok;
    return Lex::lexToken(in, tok, rest) && isLexeme(tok, kind, text);
}
}  // namespace

Parser lexP() { return ReadP::lexeme(); }
Parser expectP(Lex::Token l) { return ReadP::expect(std::move(l)); }
Parser expectP(uint8_t kind, std::string_view text) {
    // The text is copied into a std::string because the string_view argument need not outlive the
    // returned parser; a successful match yields Unit.
    return Parser([kind, text = std::string(text)](int64_t, const Value& in, Parses& out) {
        Value rest;
        if (skipLexeme(in, kind, text, rest)) out.push_back({VUX::Tuple::Unit(), std::move(rest)});
    });
}

namespace {
// The parses of `inner` (run at 0 after the "(") that a ")" closes, moved to `out`. Around nested
// parentheses every level closes the parses of all the levels inside it.
void closeParen(Parses&& inner, Parses& out) {
    // The reserve covers the worst case, in which every inner parse is closed by a ")".
    out.reserve(out.size() + inner.size());
    for (Parse& r : inner) {
        Value rest;
        if (skipLexeme(r.rest, Lex::Punc_tag, ")", rest))
            out.push_back({std::move(r.value), std::move(rest)});
    }
}

// First p is tried on the input as it stands, at d. If the input starts with "(", the same
// procedure runs at precedence 0 on what follows, and only inner parses closed by ")" are kept.
// For example, on "(5)" a number parser fails at the top level, the inner run yields 5 with rest
// ")", and closing it yields 5 with rest "". The recursion depth grows with the number of leading
// parentheses, which is why stack_check is called at each level.
void parensRun(const Parser& p, int64_t d, const Value& in, Parses& out) {
    rts::stack_check();
    p.run(d, in, out);
    Value rest;
    if (!skipLexeme(in, Lex::Punc_tag, "(", rest)) return;
    Parses inner;
    parensRun(p, 0, rest, inner);
    closeParen(std::move(inner), out);
}

// Works like parensRun but lexes the token once and hands it to k; k also sees a "(" token itself,
// which the tuple reader relies on.
void parensLexemeRun(const LexemeReader& k, int64_t d, const Value& in, Parses& out) {
    rts::stack_check();
    Lex::Token tok;
    Value rest;
    if (!Lex::lexToken(in, tok, rest)) return;
    k(d, tok, rest, out);
    if (!isLexeme(tok, Lex::Punc_tag, "(")) return;
    Parses inner;
    parensLexemeRun(k, 0, rest, inner);
    closeParen(std::move(inner), out);
}
}  // namespace

// Exactly one pair of parentheses; the inner parser runs at 0 whatever the outer precedence is.
Parser paren(Parser p) {
    return Parser([p](int64_t, const Value& in, Parses& out) {
        Value rest;
        if (skipLexeme(in, Lex::Punc_tag, "(", rest)) closeParen(p.parse(0, rest), out);
    });
}

Parser parens(Parser p) {
    return Parser([p](int64_t d, const Value& in, Parses& out) { parensRun(p, d, in, out); });
}

Parser parensLexeme(LexemeReader k) {
    return Parser([k](int64_t d, const Value& in, Parses& out) { parensLexemeRun(k, d, in, out); });
}

// Only identifier and symbol tokens are considered, and every pair whose name matches yields a
// parse, so repeated names produce several parses.
Parser choose(std::vector<std::pair<std::string, Value>> pairs) {
    return Parser([pairs](int64_t, const Value& in, Parses& out) {
        Lex::Token tok;
        Value rest;
        if (!Lex::lexToken(in, tok, rest) || (tok.kind != Lex::Ident_tag && tok.kind != Lex::Symbol_tag))
            return;
        for (const auto& [name, value] : pairs)
            if (tok.text == name) out.push_back({value, rest});
    });
}

// Reads "name = value", with the value parsed at the caller's precedence.
Parser readField(std::string name, Parser value) {
    return Parser([name, value](int64_t d, const Value& in, Parses& out) {
        Value afterName, afterEq;
        if (skipLexeme(in, Lex::Ident_tag, name, afterName) &&
            skipLexeme(afterName, Lex::Punc_tag, "=", afterEq))
            value.run(d, afterEq, out);
    });
}

// keep is false, so the matched punctuation adds nothing to the collected values.
Step lexemeStep(uint8_t kind, std::string_view text) { return Step{expectP(kind, text), 0, false}; }

namespace {
struct Open {
    std::vector<Value> values;
    Value rest;
};
}  // namespace

// Advances every alternative together, one step at a time; each Open is a partial parse holding
// its kept values and its remaining input. done is called once for each alternative that survives
// all the steps, with the kept values in step order.
void sequence(const std::vector<Step>& steps, const Value& input,
              const std::function<void(std::vector<Value>& values, Value rest)>& done) {
    std::vector<Open> open;
    open.push_back({{}, input});
    for (const Step& s : steps) {
        std::vector<Open> next;
        for (Open& o : open) {
            Parses rs = s.parser.parse(s.prec, o.rest);
            for (size_t i = 0; i < rs.size(); ++i) {
                // Only the last branch moves the values; the others copy them. For example, a step
                // with 3 parses makes 2 copies and 1 move.
                Open g{i + 1 == rs.size() ? std::move(o.values) : o.values, std::move(rs[i].rest)};
                if (s.keep) g.values.push_back(std::move(rs[i].value));
                next.push_back(std::move(g));
            }
        }
        open = std::move(next);
        // Once no alternative survives, the function stops early and done is never called.
        if (open.empty()) return;
    }
    for (Open& o : open) done(o.values, std::move(o.rest));
}

// `list`: "[" then "]", or elements separated by "," then "]" (the repetition runs as a loop).
Parser list(Parser elem) {
    // After "[", either "]" directly yields Nil, or one or more elements separated by "," run up
    // to "]"; parens lets the whole list sit inside parentheses.
    Parser close = expectP(Lex::Punc_tag, "]");
    Parser elems = ReadP::sepBy1Till(ReadPrec::reset(std::move(elem)), expectP(Lex::Punc_tag, ","), close);
    Parser rest = ReadP::alt(ReadP::then(close, ReadP::result(Nil())), std::move(elems));
    return parens(ReadP::then(expectP(Lex::Punc_tag, "["), std::move(rest)));
}

// A leading "-" is accepted only at d <= 6. At d = 7, "-5" yields nothing, but "(-5)" works
// because parensLexeme reads inside parentheses at 0. The token after "-" is converted and each
// resulting value is negated, with the rest taken after both tokens.
Parser readNumber(std::function<void(const Lex::Token&, std::vector<Value>&)> convert,
                  std::function<Value(const Value&)> negate) {
    return parensLexeme(
        [convert, negate](int64_t d, const Lex::Token& first, const Value& rest, Parses& out) {
            std::vector<Value> values;
            if (isLexeme(first, Lex::Symbol_tag, "-")) {
                if (d > 6) return;
                Lex::Token tok;
                Value after;
                if (!Lex::lexToken(rest, tok, after)) return;
                convert(tok, values);
                for (const Value& v : values) out.push_back({negate(v), after});
                return;
            }
            convert(first, values);
            for (Value& v : values) out.push_back({std::move(v), rest});
        });
}

// ---------------------------------------------------------------------------------------------
// Whole readers

Value reads(const Value& dRead, const Value& input) { return readsPrec(dRead, 0, input); }

namespace {
constexpr std::string_view kNoParse = "Prelude.read: no parse";
constexpr std::string_view kAmbiguous = "Prelude.read: ambiguous parse";

// The values of the parses that take the whole input up to trailing white space: none, one, or
// two (the second only to say there are several).
std::vector<Value> completeParses(const Value& dRead, const Value& input) {
    // The parser runs at precedence 0, only parses whose rest is white space count, and the scan
    // stops at the second one.
    Parses all = readPrecOf(dRead).parse(0, input);
    std::vector<Value> complete;
    for (Parse& r : all) {
        if (!Lex::onlySpaces(r.rest)) continue;
        complete.push_back(std::move(r.value));
        if (complete.size() == 2) break;
    }
    return complete;
}
}  // namespace

Value readEither(const Value& dRead, const Value& input) {
    std::vector<Value> vs = completeParses(dRead, input);
    // Exactly one complete parse gives Right; zero gives the no-parse message and two give the
    // ambiguous one.
    if (vs.size() == 1) return Data::Either::Right(vs[0]);
    return Data::Either::Left(List::fromBytes(vs.empty() ? kNoParse : kAmbiguous));
}

Value readMaybe(const Value& dRead, const Value& input) {
    std::vector<Value> vs = completeParses(dRead, input);
    return vs.size() == 1 ? Maybe::Just(vs[0]) : Maybe::Nothing();
}

Value read(const Value& dRead, const Value& input) {
    std::vector<Value> vs = completeParses(dRead, input);
    // Applies the same rule as readEither, but raises the message instead of returning it.
    if (vs.size() != 1) Err::errorWithoutStackTrace(List::fromBytes(vs.empty() ? kNoParse : kAmbiguous));
    return vs[0];
}

constinit const rts::StaticFun reads_closure{rts::static_fun_info<&reads>};
constinit const rts::StaticFun readEither_closure{rts::static_fun_info<&readEither>};
constinit const rts::StaticFun readMaybe_closure{rts::static_fun_info<&readMaybe>};
constinit const rts::StaticFun read_closure{rts::static_fun_info<&read>};

// ---------------------------------------------------------------------------------------------
// Instances

namespace {

// Integral types of a fixed width: the low bits of the literal's value.
template <Value (*Box)(uint64_t)>
const Parser& fixedParser() {
    // The parser is built once, on the first call, and is heap-allocated and never deleted, so the
    // reference stays usable even during static destruction. There is one static per Box
    // instantiation.
    static const Parser& p = *new Parser(readNumber(
        [](const Lex::Token& t, std::vector<Value>& out) {
            if (t.kind != Lex::Number_tag) return;
            if (auto w = Lex::numberToWord64(t.text)) out.push_back(Box(*w));
        },
        [](const Value& v) { return Box(0 - rts::word(force(v), 0)); }));
    return p;
}
// The conversion to int64_t is modular, so 2^64 - 1 becomes -1.
Value boxInt(uint64_t w) { return I_hash(static_cast<int64_t>(w)); }
Value boxWord(uint64_t w) { return W_hash(w); }
template <int Bits>
Value boxIntN(uint64_t w) {
    return Int::intN<Bits>(static_cast<int64_t>(w));
}
template <int Bits>
Value boxWordN(uint64_t w) {
    return Word::wordN<Bits>(w);
}

void integerOf(const Lex::Token& t, std::vector<Value>& out) {
    if (t.kind != Lex::Number_tag) return;
    // Tokens that are not numbers, or that numberToInteger rejects, yield no parse.
    if (auto i = Lex::numberToInteger(t.text)) out.push_back(std::move(*i));
}
const Parser& integerParser() {
    static const Parser& p =
        *new Parser(readNumber(&integerOf, [](const Value& v) { return I::integerNegate(v); }));
    return p;
}
// Natural: an Integer that is not negative.
const Parser& naturalParser() {
    // Keeps only the Integer parses whose value is not negative and converts each of them to a
    // Natural, keeping its rest.
    static const Parser& p = *new Parser(Parser([](int64_t d, const Value& in, Parses& out) {
        for (Parse& r : integerParser().parse(d, in)) {
            if (I::integerIsNegative_hash(r.value)) continue;
            out.push_back({I::integerToNatural(r.value), std::move(r.rest)});
        }
    }));
    return p;
}

template <class T>
void floatingOf(const Lex::Token& t, std::vector<Value>& out) {
    T x;
    if (t.kind == Lex::Number_tag) {
        if constexpr (std::is_same_v<T, double>)
            x = Lex::numberToDouble(t.text);
        else
            x = Lex::numberToFloat(t.text);
    } else if (t.kind == Lex::Ident_tag && t.text == "NaN") {
        x = std::numeric_limits<T>::quiet_NaN();
    } else if (t.kind == Lex::Ident_tag && t.text == "Infinity") {
        x = std::numeric_limits<T>::infinity();
    } else {
        return;
    }
    if constexpr (std::is_same_v<T, double>)
        out.push_back(D_hash(x));
    else
        out.push_back(F_hash(x));
}
const Parser& doubleParser() {
    static const Parser& p = *new Parser(
        readNumber(&floatingOf<double>, [](const Value& v) { return D_hash(-doubleOf(force(v))); }));
    return p;
}
const Parser& floatParser() {
    static const Parser& p = *new Parser(
        readNumber(&floatingOf<float>, [](const Value& v) { return F_hash(-floatOf(force(v))); }));
    return p;
}

// Parsers that take one lexeme of a kind and give a value made from it, in parentheses or not.
Parser literalOf(uint8_t kind) {
    // Accepts a token of the given kind and yields the token's own value; the precedence is
    // ignored.
    return parensLexeme([kind](int64_t, const Lex::Token& t, const Value& rest, Parses& out) {
        if (t.kind == kind) out.push_back({t.value, rest});
    });
}
const Parser& charParser() {
    static const Parser& p = *new Parser(literalOf(Lex::Char_tag));
    return p;
}
// A string: a string literal, or a list of characters.
const Parser& stringParser() {
    // Both a string literal and a bracketed list of characters are accepted, and ReadP::alt keeps
    // the parses of both.
    static const Parser& p = *new Parser(ReadP::alt(literalOf(Lex::String_tag), list(charParser())));
    return p;
}

const Parser& boolParser() {
    // parens lets the constructor name appear inside any number of parentheses, such as "(True)".
    static const Parser& p = *new Parser(parens(choose({{"False", False()}, {"True", True()}})));
    return p;
}
const Parser& orderingParser() {
    static const Parser& p = *new Parser(parens(choose({{"LT", LT()}, {"EQ", EQ()}, {"GT", GT()}})));
    return p;
}
// "()": the parentheses are the value's own.
const Parser& unitParser() {
    // paren consumes the "(" and ")" that make up the value itself, and parens outside it allows
    // extra pairs, as in "(())".
    static const Parser& p = *new Parser(parens(paren(ReadP::result(VUX::Tuple::Unit()))));
    return p;
}

}  // namespace

constinit const VUX::Record::Static<C_Read_class> inst_Read_Int_closure =
    staticReadRecord<&fixedParser<&boxInt>>();
constinit const VUX::Record::Static<C_Read_class> inst_Read_Word_closure =
    staticReadRecord<&fixedParser<&boxWord>>();
constinit const VUX::Record::Static<C_Read_class> inst_Read_Int8_closure =
    staticReadRecord<&fixedParser<&boxIntN<8>>>();
constinit const VUX::Record::Static<C_Read_class> inst_Read_Int16_closure =
    staticReadRecord<&fixedParser<&boxIntN<16>>>();
constinit const VUX::Record::Static<C_Read_class> inst_Read_Int32_closure =
    staticReadRecord<&fixedParser<&boxIntN<32>>>();
constinit const VUX::Record::Static<C_Read_class> inst_Read_Int64_closure =
    staticReadRecord<&fixedParser<&boxIntN<64>>>();
constinit const VUX::Record::Static<C_Read_class> inst_Read_Word8_closure =
    staticReadRecord<&fixedParser<&boxWordN<8>>>();
constinit const VUX::Record::Static<C_Read_class> inst_Read_Word16_closure =
    staticReadRecord<&fixedParser<&boxWordN<16>>>();
constinit const VUX::Record::Static<C_Read_class> inst_Read_Word32_closure =
    staticReadRecord<&fixedParser<&boxWordN<32>>>();
constinit const VUX::Record::Static<C_Read_class> inst_Read_Word64_closure =
    staticReadRecord<&fixedParser<&boxWordN<64>>>();
constinit const VUX::Record::Static<C_Read_class> inst_Read_Integer_closure =
    staticReadRecord<&integerParser>();
constinit const VUX::Record::Static<C_Read_class> inst_Read_Natural_closure =
    staticReadRecord<&naturalParser>();
constinit const VUX::Record::Static<C_Read_class> inst_Read_Double_closure =
    staticReadRecord<&doubleParser>();
constinit const VUX::Record::Static<C_Read_class> inst_Read_Float_closure = staticReadRecord<&floatParser>();
// The Char record's list parser is stringParser, so a list of Char can be read from a string
// literal.
constinit const VUX::Record::Static<C_Read_class> inst_Read_Char_closure =
    staticReadRecord<&charParser, &stringParser>();
constinit const VUX::Record::Static<C_Read_class> inst_Read_Bool_closure = staticReadRecord<&boolParser>();
constinit const VUX::Record::Static<C_Read_class> inst_Read_Ordering_closure =
    staticReadRecord<&orderingParser>();
constinit const VUX::Record::Static<C_Read_class> inst_Read_Unit_closure = staticReadRecord<&unitParser>();

// Elements are read with the element type's readListPrec; the same parser fills readPrec, and
// list(elems) reads lists of such lists.
Value inst_Read_List(Value d) {
    Parser elems = readListPrecOf(d);
    return readRecord(elems, list(elems));
}

Value inst_Read_Maybe(Value d) {
    return Derived::deriveRead({{"Nothing"}, {"Just", {Derived::readOnly(std::move(d))}}});
}

Value inst_Read_Either(Value a, Value b) {
    return Derived::deriveRead(
        {{"Left", {Derived::readOnly(std::move(a))}}, {"Right", {Derived::readOnly(std::move(b))}}});
}

// After the "(" token, the steps read component, ",", component and so on, then ")". Components
// are read at precedence 0 and only their values are kept. An empty vector leaves just the ")"
// step, so "()" reads as a tuple with no slots.
Value inst_Read_Tuple(std::vector<Value> components) {
    std::vector<Step> steps;
    for (const Value& c : components) {
        if (!steps.empty()) steps.push_back(lexemeStep(Lex::Punc_tag, ","));
        steps.push_back(Step{readPrecOf(c), 0, true});
    }
    steps.push_back(lexemeStep(Lex::Punc_tag, ")"));
    Parser tuple = parensLexeme([steps](int64_t, const Lex::Token& first, const Value& rest, Parses& out) {
        if (!isLexeme(first, Lex::Punc_tag, "(")) return;
        sequence(steps, rest, [&out](std::vector<Value>& vs, Value after) {
            rts::Object* t = rts::alloc_con(VUX::Tuple::Tuple_tag, static_cast<uint8_t>(vs.size()), 0);
            // detach hands each value's reference straight to the slot, so the counts need no
            // adjusting.
            for (size_t i = 0; i < vs.size(); ++i) rts::con_slots(t)[i].ref = vs[i].detach();
            out.push_back({Value::adopt(t), std::move(after)});
        });
    });
    return readRecord(tuple);
}

Value inst_Read_Tuple2(Value a, Value b) { return inst_Read_Tuple({std::move(a), std::move(b)}); }
Value inst_Read_Tuple3(Value a, Value b, Value c) {
    return inst_Read_Tuple({std::move(a), std::move(b), std::move(c)});
}

}  // namespace vux::VUX::Internal::Read
