/*
 * Turns one constructor description into a derived Show and Read record. makeTable builds a shared
 * table of constructors, each with its name, its lexed name, its fixity, whether it is a record,
 * and the object layout of its fields. showsCon writes a value from that table. readerOf builds a
 * parser from the same table, and build or construct turn the parsed fields into an object. derive
 * makes the table once and uses it for both records. layoutOf, fieldOf and construct also serve
 * code outside this file that needs a constructor's object layout.
 */
#include "VUX/Internal/Derived.h"

#include <memory>

#include "VUX/Internal/Float.h"
#include "VUX/Internal/List.h"
#include "VUX/Internal/Num.h"
#include "VUX/Internal/Read.h"
#include "VUX/Internal/Show.h"
#include "VUX/Types.h"

namespace vux::VUX::Internal::Derived {

using namespace VUX::Types;
using List::prependBytes;
using rts::force;
namespace Lex = Text::Read::Lex;
using Read::Parse;
using Read::Parser;
using Read::Parses;

namespace {

// ---------------------------------------------------------------------------------------------
// The table made from a description: where each field sits in the object.

struct FieldInfo {
    // An empty name marks a positional field. showsCon only reads the names when the constructor's
    // record flag is set.
    std::string name;  // empty for a positional field
    Forms type;
};

struct ConInfo {
    std::string name;
    // tokenOfName sets this once, so that reading compares lexemes with sameLexeme rather than raw
    // text.
    Lex::Token nameToken;  // the lexeme that the name reads as
    // The fixity from the description. It is -1 for prefix and record constructors.
    int infix = -1;
    bool record = false;
    // Starts true and stays true only while every field is Rep::Boxed. One Strict or unboxed field
    // makes build suspend construction.
    bool lazy = true;  // every field a lazy reference: built at once when read
    Layout layout;
    std::vector<FieldInfo> fields;
    // Built once in makeTable with rts::con(tag). Reading returns this shared value instead of
    // allocating.
    Value nullary;  // the one value of a constructor without fields
};

using Table = std::vector<ConInfo>;

// An unboxed field is shown and read through the forms of its boxed type, because fieldOf hands
// words out boxed. Boxed and Strict fields keep the forms the description gave.
Forms repForms(Rep rep, const Forms& given) {
    switch (rep) {
        case Rep::Boxed:
        case Rep::Strict: return given;
        case Rep::Int: return Derived::Int();
        case Rep::Word: return Derived::Word();
        case Rep::Char: return Derived::Char();
        case Rep::Double: return Derived::Double();
        case Rep::Float: return Derived::Float();
    }
    return given;
}

// If the name cannot be lexed, the token only carries the name as text.
Lex::Token tokenOfName(const std::string& name) {
    Lex::Token tok;
    Value rest;
    if (!Lex::lexToken(List::fromBytes(name), tok, rest)) tok.text = name;
    return tok;
}

// Each constructor's tag is its position t, narrowed to uint8_t. The record flag is overwritten
// for every field, so the constructor's last field decides it.
std::shared_ptr<const Table> makeTable(std::vector<Con> cons) {
    auto table = std::make_shared<Table>();
    for (size_t t = 0; t < cons.size(); ++t) {
        Con& c = cons[t];
        ConInfo info;
        info.name = c.name;
        info.nameToken = tokenOfName(c.name);
        info.infix = c.infix;
        std::vector<Rep> reps;
        for (Field& f : c.fields) {
            reps.push_back(f.rep);
            info.lazy = info.lazy && f.rep == Rep::Boxed;
            info.record = f.name != nullptr;
            info.fields.push_back({f.name ? f.name : "", repForms(f.rep, f.type)});
        }
        info.layout = layoutOf(static_cast<uint8_t>(t), reps);
        if (c.fields.empty()) info.nullary = rts::con(info.layout.tag);
        table->push_back(std::move(info));
    }
    return table;
}

// ---------------------------------------------------------------------------------------------
// Writing

// Field i of the evaluated value v at precedence fd in front of t, written when reached.
Value fieldText(const ConInfo& c, size_t i, const Value& v, int64_t fd, Value t) {
    // fieldOf runs now, while v is already evaluated. The Show call on the field waits until the
    // text is consumed up to this point.
    return rts::delay([d = c.fields[i].type.show, fd, x = fieldOf(c.layout, v, i), t]() {
        return rts::apply(Show::showsPrec(d), Show::precBox(fd), x, t);
    });
}

inline Value consChar(uint32_t c, Value s) { return Cons(List::boxChar(c), std::move(s)); }

// The constructor of v, evaluated (or an empty reference). Anything but a constructor of the type
// with exactly its fields (an empty reference, a function, a tag beyond the type's constructors,
// other fields) raises: a value of another type is not shown as one of this type.
// `expected` is what the error names.
const ConInfo& constructorOf(const Table& table, const Value& v, const std::string& expected) {
    // The field counts must match the tag's layout exactly. This check keeps fieldOf from reading
    // slots that the object does not have.
    const rts::Object* o = v.get();
    if (RTS_UNLIKELY(o == nullptr || o->kind != rts::Kind::Con || o->tag >= table.size() ||
                     o->nptrs != table[o->tag].layout.nrefs || o->nwords != table[o->tag].layout.nwords))
        rts::unexpected(o, "%s", expected.c_str());
    return table[o->tag];
}

// Builds the text right to left, each piece prepended to s. For an infix constructor with fixity 6
// at d = 7, paren holds, giving "(" left " name " right ")", with both fields written at
// precedence 7.
Value showsCon(const Table& table, const std::string& expected, int64_t d, const Value& x, Value s) {
    const Value& v = x ? force(x) : x;
    const ConInfo& c = constructorOf(table, v, expected);
    if (c.fields.empty()) return prependBytes(c.name, std::move(s));
    if (c.infix >= 0 && c.fields.size() == 2) {
        bool paren = d > c.infix;
        Value t = paren ? consChar(')', std::move(s)) : std::move(s);
        t = fieldText(c, 1, v, c.infix + 1, std::move(t));
        t = consChar(' ', prependBytes(c.name, consChar(' ', std::move(t))));
        t = fieldText(c, 0, v, c.infix + 1, std::move(t));
        return paren ? consChar('(', std::move(t)) : t;
    }
    // A prefix or record application takes parentheses at precedence 11 and above. For example,
    // Box 1 [] is written "(Box 1 [])" as an argument and "Box 1 []" at top level.
    bool paren = d >= 11;
    Value t = paren ? consChar(')', std::move(s)) : std::move(s);
    if (c.record) {
        t = consChar('}', std::move(t));
        // Goes backwards so that each prepend lands in front of the later fields. The result reads
        // "C {f = v, g = w}", with ", " only before the second and later fields.
        for (size_t i = c.fields.size(); i-- > 0;) {
            t = prependBytes(" = ", fieldText(c, i, v, 0, std::move(t)));
            t = prependBytes(c.fields[i].name, std::move(t));
            if (i > 0) t = prependBytes(", ", std::move(t));
        }
        t = prependBytes(" {", std::move(t));
    } else {
        for (size_t i = c.fields.size(); i-- > 0;) t = consChar(' ', fieldText(c, i, v, 11, std::move(t)));
    }
    t = prependBytes(c.name, std::move(t));
    return paren ? consChar('(', std::move(t)) : t;
}

// ---------------------------------------------------------------------------------------------
// Reading

// The constructor c of the values read (one per field, in order): built at once when every
// field is lazy, else suspended, so that evaluating strict and unboxed fields waits until the
// value is used.
Value build(const std::shared_ptr<const Table>& table, const ConInfo& c, std::vector<Value>& values) {
    // Only fields that are all lazy are built at once, since no value needs forcing. Otherwise the
    // suspension takes ownership of the values, and the captured table keeps the layout pointer
    // valid.
    if (c.lazy) return construct(c.layout, values);
    return rts::delay(
        [table, layout = &c.layout, vs = std::move(values)]() mutable { return construct(*layout, vs); });
}

// Prefix fields are read at precedence 11. Record fields are read at 0, wrapped in "{", ",", "}"
// lexeme steps in declaration order.
std::vector<Read::Step> fieldSteps(const ConInfo& c) {
    std::vector<Read::Step> steps;
    if (!c.record) {
        for (const FieldInfo& f : c.fields) steps.push_back({Read::readPrecOf(f.type.read), 11, true});
        return steps;
    }
    steps.push_back(Read::lexemeStep(Lex::Punc_tag, "{"));
    for (size_t i = 0; i < c.fields.size(); ++i) {
        if (i > 0) steps.push_back(Read::lexemeStep(Lex::Punc_tag, ","));
        steps.push_back(
            {Read::readField(c.fields[i].name, Read::readPrecOf(c.fields[i].type.read)), 0, true});
    }
    steps.push_back(Read::lexemeStep(Lex::Punc_tag, "}"));
    return steps;
}

struct Reader {
    std::shared_ptr<const Table> table;
    std::vector<std::vector<Read::Step>> steps;  // per constructor

    // The forms that start with the constructor's name.
    void byName(int64_t d, const Lex::Token& first, const Value& rest, Parses& out) const {
        for (const ConInfo& c : *table) {
            // Infix constructors are left to infix(). A nullary name is accepted at any
            // precedence.
            if (c.infix >= 0 || !Lex::sameLexeme(first, c.nameToken)) continue;
            if (c.fields.empty()) {
                out.push_back({c.nullary, rest});
            } else if (d <= (c.record ? 11 : 10)) {
                Read::sequence(steps[c.layout.tag], rest, [&](std::vector<Value>& vs, Value after) {
                    out.push_back({build(table, c, vs), std::move(after)});
                });
            }
        }
    }
    // The infix forms: left field, name, right field.
    void infix(int64_t d, const Value& in, Parses& out) const {
        for (const ConInfo& c : *table) {
            // An infix form is tried only at precedence up to its fixity. For example, fixity 5 is
            // read at d = 5 but not at d = 6. Both operands are read at fixity + 1.
            if (c.infix < 0 || d > c.infix) continue;
            std::vector<Read::Step> s = {{Read::readPrecOf(c.fields[0].type.read), c.infix + 1, true},
                                         {Read::expectP(c.nameToken), 0, false},
                                         {Read::readPrecOf(c.fields[1].type.read), c.infix + 1, true}};
            Read::sequence(s, in, [&](std::vector<Value>& vs, Value after) {
                out.push_back({build(table, c, vs), std::move(after)});
            });
        }
    }
};

// The Reader is shared by the closures, so the table and per-constructor steps live as long as the
// parser. The infix alternative is added only when some constructor is infix.
Parser readerOf(std::shared_ptr<const Table> table) {
    auto reader = std::make_shared<Reader>();
    reader->table = table;
    bool anyInfix = false;
    for (const ConInfo& c : *table) {
        reader->steps.push_back(fieldSteps(c));
        anyInfix = anyInfix || c.infix >= 0;
    }
    Parser prefix = Read::parensLexeme([reader](int64_t d, const Lex::Token& first, const Value& rest,
                                                Parses& out) { reader->byName(d, first, rest, out); });
    if (!anyInfix) return prefix;
    Parser infix([reader](int64_t d, const Value& in, Parses& out) { reader->infix(d, in, out); });
    return Text::ParserCombinators::ReadP::alt(std::move(prefix), Read::parens(std::move(infix)));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Object layout

Layout layoutOf(uint8_t tag, const std::vector<Rep>& fields) {
    // nrefs and nwords count up separately as each field is placed. For example, Boxed, Int,
    // Strict, Double gives ref 0, word 0, ref 1, word 1, with nrefs = 2 and nwords = 2.
    Layout layout;
    layout.tag = tag;
    for (Rep rep : fields) {
        bool ref = rep == Rep::Boxed || rep == Rep::Strict;
        layout.places.push_back({rep, ref, ref ? layout.nrefs++ : layout.nwords++});
    }
    return layout;
}

Value fieldOf(const Layout& layout, const Value& v, size_t i) {
    const Layout::Place& p = layout.places[i];
    // A word field is boxed in a fresh single-word constructor with tag 0.
    return p.ref ? rts::field(v, p.slot) : rts::con_word(0, rts::word(v, p.slot));
}

Value construct(const Layout& layout, std::vector<Value>& values) {
    rts::Object* o = rts::alloc_con(layout.tag, layout.nrefs, layout.nwords);
    rts::Slot* slots = rts::con_slots(o);
    // Reference slots are nulled before adopt, so that if a force below raises, releasing obj
    // frees only the references already stored.
    for (uint8_t i = 0; i < layout.nrefs; ++i) slots[i].ref = nullptr;
    Value obj = Value::adopt(o);  // frees the fields set so far if a field fails
    for (size_t i = 0; i < layout.places.size(); ++i) {
        const Layout::Place& p = layout.places[i];
        if (!p.ref)
            slots[layout.nrefs + p.slot].word = rts::word(force(values[i]), 0);
        else if (p.rep == Rep::Strict)
            slots[p.slot].ref = Value(force(values[i])).detach();
        else
            slots[p.slot].ref = values[i].detach();
    }
    return obj;
}

namespace {
// The Show record of the table's type, named `type` (or null) in the error for another value.
Value showRecordOf(std::shared_ptr<const Table> table, const char* type) {
    // Chooses the text for a value of another type: the given type name, a note about an empty
    // type, or the first constructor's name.
    std::string expected = type != nullptr ? std::string("a value of type ") + type
                           : table->empty() ? std::string("no value (a type without constructors)")
                                            : "a constructor of the type of " + table->front().name;
    return Show::showRecord(
        rts::fun<3>([table = std::move(table), expected](const Value& d, const Value& x, const Value& s) {
            return showsCon(*table, expected, intOf(force(d)), x, s);
        }));
}
}  // namespace

Value deriveShow(std::vector<Con> cons, const char* type) {
    return showRecordOf(makeTable(std::move(cons)), type);
}

Value deriveRead(std::vector<Con> cons) { return Read::readRecord(readerOf(makeTable(std::move(cons)))); }

// The Show and Read records share one table here. deriveShow and deriveRead each build their own.
Forms derive(std::vector<Con> cons, const char* type) {
    std::shared_ptr<const Table> table = makeTable(std::move(cons));
    Value show = showRecordOf(table, type);
    return {std::move(show), Read::readRecord(readerOf(table))};
}

// ---------------------------------------------------------------------------------------------
// Forms of the basic and compound types

Forms Int() { return {Show::inst_Show_Int(), Read::inst_Read_Int()}; }
Forms Word() { return {Show::inst_Show_Word(), Read::inst_Read_Word()}; }
Forms Integer() { return {Num::inst_Show_Integer(), Read::inst_Read_Integer()}; }
Forms Natural() { return {Num::inst_Show_Natural(), Read::inst_Read_Natural()}; }
Forms Double() { return {Float::inst_Show_Double(), Read::inst_Read_Double()}; }
Forms Float() { return {Float::inst_Show_Float(), Read::inst_Read_Float()}; }
Forms Char() { return {Show::inst_Show_Char(), Read::inst_Read_Char()}; }
Forms String() { return listOf(Char()); }
Forms Bool() { return {Show::inst_Show_Bool(), Read::inst_Read_Bool()}; }
Forms Ordering() { return {Show::inst_Show_Ordering(), Read::inst_Read_Ordering()}; }
Forms Unit() { return {Show::inst_Show_Unit(), Read::inst_Read_Unit()}; }

namespace {
// Applies the instance functions to the records present.
template <class S, class R>
Forms lifted(bool haveShow, bool haveRead, S show, R read) {
    Forms f;
    if (haveShow) f.show = show();
    if (haveRead) f.read = read();
    return f;
}
}  // namespace

Forms listOf(const Forms& e) {
    return lifted(
        bool(e.show), bool(e.read), [&] { return Show::inst_Show_List(e.show); },
        [&] { return Read::inst_Read_List(e.read); });
}

Forms maybeOf(const Forms& x) {
    return lifted(
        bool(x.show), bool(x.read), [&] { return Show::inst_Show_Maybe(x.show); },
        [&] { return Read::inst_Read_Maybe(x.read); });
}

// Either needs both parameters' records for a side to exist.
Forms eitherOf(const Forms& a, const Forms& b) {
    return lifted(
        a.show && b.show, a.read && b.read, [&] { return Show::inst_Show_Either(a.show, b.show); },
        [&] { return Read::inst_Read_Either(a.read, b.read); });
}

// A tuple gets a side only if every component has that record. The vectors are filled with every
// component, empty ones included, but only used when complete.
Forms tupleOf(std::initializer_list<Forms> components) {
    std::vector<Value> shows, reads;
    bool haveShow = true, haveRead = true;
    for (const Forms& c : components) {
        shows.push_back(c.show);
        reads.push_back(c.read);
        haveShow = haveShow && c.show;
        haveRead = haveRead && c.read;
    }
    return lifted(
        haveShow, haveRead, [&] { return Show::inst_Show_Tuple(shows); },
        [&] { return Read::inst_Read_Tuple(reads); });
}

}  // namespace vux::VUX::Internal::Derived
