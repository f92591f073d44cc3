// Documents under hostile use: deep compositions on an ordinary thread end in the catchable
// stack-overflow exception, values of the wrong type give an error or a wrong text, extreme
// styles cost no memory, and rendering produces its first characters before the rest is demanded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Control/DeepSeq.h"
#include "Data/Either.h"
#include "DocGen.h"
#include "PrettyTesting.h"
#include "Text/PrettyPrint/Annotated/Drovane/Surface.h"
#include "Text/PrettyPrint/Annotated/DrovaneClass.h"
#include "Text/PrettyPrint/Drovane.h"
#include "VUX/Classes.h"
#include "VUX/Internal/List.h"
#include "VUX/Internal/Maybe.h"
#include "VUX/Tuple.h"
#include "rts/Stack.h"

using namespace vux;

using namespace pretty_testing;
using VUX::Types::F_hash;

namespace {

constexpr int64_t kDepth = 100'000;

// Runs `body` with the calling thread's stack limited to a quarter megabyte below this frame.
void onSmallStack(const std::function<void()>& body) {
    struct Limit {
        uintptr_t previous = rts::limit_stack_depth(256 * 1024);
        ~Limit() { rts::restore_stack_limit(previous); }
    } limit;
    body();
}

// The runtime kind of the exception `body` raises (None when it raises none).
rts::RtsError raisedKind(const std::function<void()>& body) {
    try {
        body();
    } catch (const rts::Exception& e) {
        return e.kind();
    }
    return rts::RtsError::None;
}

// At most `n` characters from the front of a rendered text; nothing after them is demanded.
std::string front(Value text, size_t n) {
    std::string out;
    while (out.size() < n) {
        const Value& cell = rts::force(text);
        if (cell->tag == VUX::Types::Nil_tag) break;
        out.push_back(static_cast<char>(VUX::Types::charOf(rts::force(rts::field(cell, 0)))));
        Value next = rts::field(cell, 1);
        text = std::move(next);
    }
    return out;
}
std::string whole(const Value& text) { return front(text, SIZE_MAX); }

Value renderWith(const Value& mode, Value lineLength, Value ribbons, const Value& doc) {
    return D::renderStyle(D::Style(mode, std::move(lineLength), std::move(ribbons)), doc);
}

// ---------------------------------------------------------------------------------------------
// Deep compositions

struct DeepCase {
    const char* name;
    std::function<Value()> build;
    std::function<std::string()> expected;
};

Value leftChain(Value (*compose)(const Value&, const Value&)) {
    Value acc = t("a");
    for (int64_t i = 1; i < kDepth; ++i) acc = compose(acc, t("b"));
    return acc;
}

const DeepCase kDeepCases[] = {
    {"NestedBrackets",
     [] {
         Value acc = t("x");
         for (int64_t i = 0; i < kDepth; ++i) acc = D::brackets(acc);
         return acc;
     },
     [] { return std::string(kDepth, '[') + "x" + std::string(kDepth, ']'); }},
    {"LeftBesideChain", [] { return leftChain(&D::op_lt_gt); },
     [] { return "a" + std::string(kDepth - 1, 'b'); }},
    {"LeftSpacedChain", [] { return leftChain(&D::op_lt_plus_gt); },
     [] {
         std::string s = "a";
         for (int64_t i = 1; i < kDepth; ++i) s += " b";
         return s;
     }},
    {"LeftAboveChain", [] { return leftChain(&D::op_dollar_dollar); },
     [] {
         std::string s = "a";
         for (int64_t i = 1; i < kDepth; ++i) s += "\nb";
         return s;
     }},
};

class Deep : public ::testing::TestWithParam<DeepCase> {};

TEST_P(Deep, OverflowsCatchablyOnASmallStackAndRendersOnTheLargeOne) {
    const DeepCase& dc = GetParam();
    Value doc = dc.build();
    onSmallStack(
        [&] { EXPECT_EQ(raisedKind([&] { whole(D::render(doc)); }), rts::RtsError::StackOverflow); });
    // The thread works on, and the same document renders where the stack is large enough.
    EXPECT_EQ(whole(D::render(t("ok"))), "ok");
    std::string text;
    rts::run_on_large_stack([&] { text = whole(D::render(doc)); });
    EXPECT_EQ(text, dc.expected());
}

// On the thread's own stack, without a lowered limit: the text, or the exception, never a crash.
TEST_P(Deep, NeverCrashesOnTheThreadsOwnStack) {
    const DeepCase& dc = GetParam();
    std::string text;
    rts::RtsError kind = raisedKind([&] { text = whole(D::render(dc.build())); });
    if (kind == rts::RtsError::None)
        EXPECT_EQ(text, dc.expected());
    else
        EXPECT_EQ(kind, rts::RtsError::StackOverflow);
}

INSTANTIATE_TEST_SUITE_P(HundredThousand, Deep, ::testing::ValuesIn(kDeepCases),
                         [](const ::testing::TestParamInfo<DeepCase>& info) {
                             return std::string(info.param.name);
                         });

// sep and fill skip the empty documents in front of a list without taking stack.
TEST(LeadingEmpties, SixtyThousandAreSkippedOnASmallStack) {
    struct Case {
        const char* name;
        Value (*separate)(const Value&);
        const char* expected;
    };
    const Case cases[] = {
        {"sep", &D::sep, "a b"}, {"cat", &D::cat, "ab"}, {"fsep", &D::fsep, "a b"}, {"fcat", &D::fcat, "ab"}};
    std::vector<Value> members(60'000, D::empty());
    members.push_back(t("a"));
    members.push_back(t("b"));
    Value list = VUX::Internal::List::fromValues(members);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        onSmallStack([&] { text = whole(D::render(c.separate(list))); });
        EXPECT_EQ(text, c.expected);
    }
}

// ---------------------------------------------------------------------------------------------
// Values of the wrong type

TEST(Misuse, ADocumentWhereAListIsExpectedRaisesAnError) {
    struct Case {
        const char* name;
        std::function<Value(const Value&)> use;
    };
    const Case cases[] = {
        {"sep", [](const Value& d) { return D::sep(d); }},
        {"fcat", [](const Value& d) { return D::fcat(d); }},
        {"hsep", [](const Value& d) { return D::hsep(d); }},
        {"vcat", [](const Value& d) { return D::vcat(d); }},
        {"punctuate", [](const Value& d) { return D::vcat(D::punctuate(D::comma(), d)); }},
        {"text", [](const Value& d) { return D::text(d); }},
        {"zeroWidthText", [](const Value& d) { return D::zeroWidthText(d); }},
    };
    const Value notLists[] = {t("x"), D::nest(I(2), t("x")), D::op_dollar_dollar(t("x"), t("y"))};
    for (const Case& c : cases) {
        for (const Value& d : notLists) {
            SCOPED_TRACE(c.name);
            auto error = errorOf([&] { whole(D::render(c.use(d))); });
            ASSERT_TRUE(error.has_value());
            EXPECT_NE(error->message.find("expected a list"), std::string::npos) << error->message;
        }
    }
}

TEST(Misuse, ValuesOfOtherTypesWhereADocumentIsExpectedRaiseAnError) {
    const Value notDocuments[] = {
        VUX::Types::Cons(I(1), I(2)),                       // a pair-like value with a document's tag
        D::Style(D::PageMode_closure.value(), I(1), I(2)),  // three fields, tag 0
        VUX::Types::I_hash(7),                              // a number
        VUX::Types::Cons(t("x"), VUX::Types::Nil()),        // a list of documents
    };
    const std::function<Value(const Value&)> uses[] = {
        [](const Value& v) { return v; },
        [](const Value& v) { return D::op_lt_gt(t("a"), v); },
        [](const Value& v) { return D::op_dollar_dollar(v, t("a")); },
        [](const Value& v) {
            return D::sep(docs({t("a"), v}));
        },
    };
    for (const Value& v : notDocuments) {
        for (const auto& use : uses) {
            auto error = errorOf([&] { whole(D::render(use(v))); });
            ASSERT_TRUE(error.has_value());
            EXPECT_NE(error->message.find("expected a document"), std::string::npos) << error->message;
        }
    }
}

// A list member that is an empty reference (a default-constructed or moved-from Value), first or
// after another document, in every list operation.
TEST(Misuse, AnEmptyReferenceInAListRaisesAnError) {
    for (const pretty_gen::ListOperation& op : pretty_gen::kListOperations) {
        for (const Value& members : {docs({Value()}), docs({Value(), t("a")}), docs({t("a"), Value()})}) {
            SCOPED_TRACE(op.name);
            auto error = errorOf([&] { whole(D::render(op.apply(members))); });
            ASSERT_TRUE(error.has_value());
            EXPECT_NE(error->message.find("an empty reference"), std::string::npos) << error->message;
        }
    }
}

// A value of another type wherever the module reads one: an argument, a field of one (a node's
// document, element or flag, an element's text details, a style's mode) or the result of a
// caller's function. Every row runs with each of the values below that is not of its type's shapes
// and must raise an exception whose text names the type expected.

// The shared wrong values and a document's `$$` node.
std::vector<std::pair<std::string, Value>> wrongValues() {
    auto values = vux::testing::wrong_values();
    values.push_back({"a document $$ node", D::op_dollar_dollar(t("a"), t("b"))});
    return values;
}

struct WrongValueRow {
    const char* name;
    std::function<void(const Value&)> use;
    const char* expected;                     // the text after "expected "
    std::vector<std::string> sameShape = {};  // the values of the type's shapes, which cannot be told apart
};

namespace AC = Text::PrettyPrint::Annotated::DrovaneClass;
namespace P = Text::PrettyPrint::Drovane;
using VUX::Internal::Maybe::Just;
using VUX::Types::Nil;

Value scalars() { return Control::DeepSeq::inst_NFData_Scalar(); }
Value styleOf(const Value& mode) { return D::Style(mode, I(80), F_hash(1.5f)); }
Value renderIn(const Value& mode, const Value& doc) { return D::renderStyle(styleOf(mode), doc); }
void rendered(const Value& doc) { whole(D::render(doc)); }
// A document of one element; the text "ab" in front of a document, as the nodes themselves, so that
// what follows the text is evaluated when the renderer reaches it.
Value elementDoc(const Value& element) { return D::TextBeside(element, D::Empty()); }
Value textElement(const std::string& s) {
    return D::NoAnnot_hash(D::Str(vux::testing::str(s)), static_cast<int64_t>(s.size()));
}
Value afterText(const Value& doc) { return D::TextBeside(textElement("ab"), doc); }
Value detailsDoc(const Value& details) { return elementDoc(D::NoAnnot_hash(details, 1)); }
// A caller's function of one or two arguments answering w.
Value answering(const Value& w) { return rts::fun<1>([w](const Value&) { return w; }); }
Value answering2(const Value& w) { return rts::fun<2>([w](const Value&, const Value&) { return w; }); }
bool equal(const Value& dEq, const Value& x, const Value& y) {
    return VUX::Record::test(VUX::Classes::op_eq_eq(dEq), x, y);
}
void prettyShown(const Value& dPretty, const Value& x) { whole(AC::prettyShow(dPretty, x)); }
void shown(const Value& dShow, const Value& x) { whole(VUX::Internal::Show::show(dShow, x)); }

std::vector<WrongValueRow> wrongValueRows() {
    using rts::force;
    const Value page = D::PageMode_closure.value();
    const Value oneLine = D::OneLineMode_closure.value();
    const Value left = D::LeftMode_closure.value();
    const Value intPretty = AC::inst_Pretty_Int();
    const Value intEq = VUX::Classes::inst_Eq_Int();
    const std::vector<std::string> node = {"a document $$ node"};            // a document is of the type
    const std::vector<std::string> box = {"a boxed Int", "a boxed Double"};  // of the shape of Chr c
    return {
        // Documents, as arguments and as the fields of nodes.
        {"render", [](const Value& w) { rendered(w); }, "a document", node},
        {"render in OneLineMode", [=](const Value& w) { whole(renderIn(oneLine, w)); }, "a document", node},
        {"<> of a text and it", [](const Value& w) { rendered(D::op_lt_gt(t("a"), w)); }, "a document", node},
        {"$+$ of it and a text", [](const Value& w) { rendered(D::op_dollar_plus_dollar(w, t("a"))); },
         "a document", node},
        {"parens", [](const Value& w) { rendered(D::parens(w)); }, "a document", node},
        {"doubleQuotes", [](const Value& w) { rendered(D::doubleQuotes(w)); }, "a document", node},
        {"the plain front's brackets", [](const Value& w) { whole(P::render(P::brackets(w))); }, "a document",
         node},
        {"isEmpty", [](const Value& w) { force(D::isEmpty(w)); }, "a document", node},
        {"nest", [](const Value& w) { rendered(D::nest(I(2), w)); }, "a document", node},
        {"hang", [](const Value& w) { rendered(D::hang(w, I(2), t("a"))); }, "a document", node},
        {"a member of sep", [](const Value& w) { rendered(D::sep(docs({t("a"), w}))); }, "a document", node},
        {"a member of fsep", [](const Value& w) { rendered(D::fsep(docs({t("a"), w}))); }, "a document",
         node},
        {"sconcat",
         [](const Value& w) { rendered(D::sconcat(VUX::Internal::Base::op_colon_bar(t("a"), docs({w})))); },
         "a document", node},
        {"annotate", [](const Value& w) { rendered(D::annotate(I(1), w)); }, "a document", node},
        {"renderSpans", [](const Value& w) { force(D::renderSpans(w)); }, "a document", node},
        {"fmap", [](const Value& w) { force(D::fmapDoc(answering(I(1)), w)); }, "a document", node},
        {"rnf", [](const Value& w) { force(D::rnfDoc(scalars(), w)); }, "a document", node},
        {"the document of a NilAbove", [](const Value& w) { rendered(D::NilAbove(w)); }, "a document", node},
        {"an alternative of a Union", [](const Value& w) { rendered(D::Union(w, t("a"))); }, "a document",
         node},
        {"the document of a Nest", [](const Value& w) { rendered(D::Nest_hash(2, w)); }, "a document", node},
        {"the document a caller's pPrint answers",
         [](const Value& w) {
             Value dA = AC::prettyRecord(Value(), answering(w), Value());
             prettyShown(AC::inst_Pretty_Maybe(dA), Just(I(1)));
         },
         "a document", node},
        // Elements and their text details.
        {"an element", [](const Value& w) { rendered(elementDoc(w)); }, "an AnnotDetails"},
        {"an element after text", [](const Value& w) { rendered(afterText(elementDoc(w))); },
         "an AnnotDetails"},
        {"an element in OneLineMode", [=](const Value& w) { whole(renderIn(oneLine, elementDoc(w))); },
         "an AnnotDetails"},
        {"an element in LeftMode", [=](const Value& w) { whole(renderIn(left, afterText(elementDoc(w)))); },
         "an AnnotDetails"},
        {"an element handed on to a caller's text function",
         [=](const Value& w) {
             force(D::fullRender(oneLine, I(80), F_hash(1.5f), answering2(Nil()), Nil(), elementDoc(w)));
         },
         "an AnnotDetails"},
        {"an element in a choice of sep",
         [](const Value& w) { rendered(D::sep(docs({elementDoc(w), t("b")}))); }, "an AnnotDetails"},
        {"an element in a run of fsep words",
         [](const Value& w) { rendered(D::fsep(docs({t("a"), t("b"), elementDoc(w)}))); }, "an AnnotDetails"},
        {"an element of renderSpans", [](const Value& w) { force(D::renderSpans(afterText(elementDoc(w)))); },
         "an AnnotDetails"},
        {"an element of renderDecorated",
         [](const Value& w) { whole(D::renderDecorated(answering(Nil()), answering(Nil()), elementDoc(w))); },
         "an AnnotDetails"},
        {"an element of rnf", [](const Value& w) { force(D::rnfDoc(scalars(), elementDoc(w))); },
         "an AnnotDetails"},
        {"an element of fmap",
         [](const Value& w) { force(D::rnfDoc(scalars(), D::fmapDoc(answering(I(1)), elementDoc(w)))); },
         "an AnnotDetails"},
        {"== of AnnotDetails",
         [=](const Value& w) { equal(D::inst_Eq_AnnotDetails(intEq), w, D::AnnotStart()); },
         "an AnnotDetails"},
        {"text details", [](const Value& w) { rendered(detailsDoc(w)); }, "a TextDetails", box},
        {"text details after text", [](const Value& w) { rendered(afterText(detailsDoc(w))); },
         "a TextDetails", box},
        {"text details in the plain front",
         [](const Value& w) { whole(P::render(afterText(detailsDoc(w)))); }, "a TextDetails", box},
        {"text details in OneLineMode", [=](const Value& w) { whole(renderIn(oneLine, detailsDoc(w))); },
         "a TextDetails", box},
        {"text details of renderDecorated",
         [](const Value& w) { whole(D::renderDecorated(answering(Nil()), answering(Nil()), detailsDoc(w))); },
         "a TextDetails", box},
        {"txtPrinter", [](const Value& w) { whole(D::txtPrinter(w, Nil())); }, "a TextDetails", box},
        {"== of TextDetails", [](const Value& w) { equal(D::inst_Eq_TextDetails(), D::Str(t("a")), w); },
         "a TextDetails", box},
        {"rnf of TextDetails", [](const Value& w) { force(D::rnfTextDetails(w)); }, "a TextDetails", box},
        // The derived text forms check their values themselves, naming the type by its first constructor.
        {"show of TextDetails", [](const Value& w) { shown(D::inst_Show_TextDetails(), w); },
         "a constructor of the type of Chr", box},
        {"show of AnnotDetails",
         [](const Value& w) { shown(D::inst_Show_AnnotDetails(VUX::Internal::Show::inst_Show_Int()), w); },
         "a constructor of the type of AnnotStart"},
        // Flags: the Bool of a node, an argument, what a caller's equality answers.
        {"the flag of a Beside node", [](const Value& w) { rendered(D::Beside(t("a"), w, t("b"))); },
         "a Bool"},
        {"the flag of an Above node in rnf",
         [](const Value& w) { force(D::rnfDoc(scalars(), D::Above(t("a"), w, t("b")))); }, "a Bool"},
        {"maybeParens's flag", [](const Value& w) { rendered(D::maybeParens(w, t("a"))); }, "a Bool"},
        {"what the == of annotations answers",
         [](const Value& w) {
             Value dEq = VUX::Classes::C_Eq(answering2(w), answering2(w));
             equal(D::inst_Eq_AnnotDetails(dEq), D::AnnotEnd(I(1)), D::AnnotEnd(I(1)));
         },
         "a Bool"},
        // Styles and modes.
        {"a style's mode", [](const Value& w) { whole(renderIn(w, t("a"))); }, "a Mode"},
        {"a style's mode in the plain front",
         [](const Value& w) { whole(P::renderStyle(styleOf(w), t("a"))); }, "a Mode"},
        {"fullRenderAnn's mode",
         [](const Value& w) {
             whole(D::fullRenderAnn(w, I(80), F_hash(1.5f), D::renderChunk_closure.value(), Nil(), t("a")));
         },
         "a Mode"},
        {"== of Modes", [=](const Value& w) { equal(D::inst_Eq_Mode(), page, w); }, "a Mode"},
        {"== of Styles of modes", [](const Value& w) { equal(D::inst_Eq_Style(), D::style(), styleOf(w)); },
         "a Mode"},
        {"renderStyle", [](const Value& w) { whole(D::renderStyle(w, t("a"))); }, "a Style"},
        {"the plain front's renderStyle", [](const Value& w) { whole(P::renderStyle(w, t("a"))); },
         "a Style"},
        {"mode", [](const Value& w) { force(D::mode(w)); }, "a Style"},
        {"ribbonsPerLine", [](const Value& w) { force(D::ribbonsPerLine(w)); }, "a Style"},
        {"== of Styles", [](const Value& w) { equal(D::inst_Eq_Style(), w, D::style()); }, "a Style"},
        {"show of a Mode", [](const Value& w) { shown(D::inst_Show_Mode(), w); },
         "a constructor of the type of PageMode"},
        {"show of a Style", [](const Value& w) { shown(D::inst_Show_Style(), w); },
         "a constructor of the type of Style"},
        // Spans.
        {"spanStart", [](const Value& w) { force(D::spanStart(w)); }, "a Span"},
        {"spanAnnotation", [](const Value& w) { force(D::spanAnnotation(w)); }, "a Span"},
        {"fmap of a Span", [](const Value& w) { force(D::fmapSpan(answering(I(1)), w)); }, "a Span"},
        {"== of Spans", [=](const Value& w) { equal(D::inst_Eq_Span(intEq), D::Span_hash(0, 1, I(1)), w); },
         "a Span"},
        {"show of a Span",
         [](const Value& w) { whole(D::showsSpan(VUX::Internal::Show::inst_Show_Int(), 0, w, Nil())); },
         "a Span"},
        {"sOffset", [](const Value& w) { force(D::sOffset(w)); }, "a Spans"},
        {"sOutput", [](const Value& w) { force(D::sOutput(w)); }, "a Spans"},
        // The Pretty class's instances, and its record itself.
        {"prettyShow given another value as its record", [](const Value& w) { prettyShown(w, I(1)); },
         "a record of class Pretty"},
        {"prettyShow of a Bool", [](const Value& w) { prettyShown(AC::inst_Pretty_Bool(), w); }, "a Bool"},
        {"prettyShow of an Ordering", [](const Value& w) { prettyShown(AC::inst_Pretty_Ordering(), w); },
         "an Ordering"},
        {"prettyShow of a Maybe", [=](const Value& w) { prettyShown(AC::inst_Pretty_Maybe(intPretty), w); },
         "a Maybe"},
        {"prettyShow of an Either",
         [=](const Value& w) { prettyShown(AC::inst_Pretty_Either(intPretty, intPretty), w); }, "an Either"},
        {"prettyShow of a pair",
         [=](const Value& w) { prettyShown(AC::inst_Pretty_Tuple(intPretty, intPretty), w); }, "a pair",
         {"a pair"}},
        {"prettyShow of a 4-tuple",
         [=](const Value& w) {
             prettyShown(AC::inst_Pretty_Tuple(intPretty, intPretty, intPretty, intPretty), w);
         },
         "a tuple of 4 components"},
        {"the precedence of a Maybe",
         [=](const Value& w) {
             rendered(AC::pPrintPrec(AC::inst_Pretty_Maybe(intPretty), I(0), w, Just(I(1))));
         },
         "a Ratio", {"a pair"}},
        {"the precedence of an Either",
         [=](const Value& w) {
             Value dEither = AC::inst_Pretty_Either(intPretty, intPretty);
             rendered(AC::pPrintPrec(dEither, I(0), w, Data::Either::Left(I(1))));
         },
         "a Ratio", {"a pair"}},
    };
}

TEST(Misuse, AValueOfAnotherTypeRaisesAnErrorNamingTheTypeExpected) {
    for (const WrongValueRow& row : wrongValueRows()) {
        for (const auto& [name, value] : wrongValues()) {
            const auto& same = row.sameShape;
            if (std::find(same.begin(), same.end(), name) != same.end()) continue;
            SCOPED_TRACE(std::string(row.name) + ", given " + name);
            try {
                row.use(value);
                ADD_FAILURE() << "no exception";
            } catch (const rts::Exception& e) {
                // The type's text goes on with its constructors in parentheses, or with ", got". An
                // empty reference may be refused by a first force, before any type is known.
                const std::string what = e.what();
                const std::string expected = std::string("expected ") + row.expected;
                const bool firstForce = what.find("expected a value, got an empty reference") == 0;
                EXPECT_TRUE(what.find(expected + " (") != std::string::npos ||
                            what.find(expected + ", got") != std::string::npos ||
                            (!value && firstForce))
                    << what;
            }
        }
    }
}

// The renderer's own text writes ahead of demand, but what comes before a value of another type
// comes out before its error, as with the walk a chunk at a time (a caller's text function).
TEST(Misuse, TheTextBeforeAValueOfAnotherTypeComesOutFirst) {
    const Value wrongs[] = {VUX::Tuple::Tuple2(I(1), I(2)), rts::con(200)};
    const Value caller = rts::fun<2>([](const Value& details, const Value& rest) {
        return D::txtPrinter(details, rest);
    });
    for (const Value& w : wrongs) {
        const std::pair<Value, const char*> docs[] = {{afterText(elementDoc(w)), "expected an AnnotDetails"},
                                                      {afterText(detailsDoc(w)), "expected a TextDetails"}};
        for (const auto& [doc, expected] : docs) {
            for (bool own : {true, false}) {
                SCOPED_TRACE(std::string(expected) + (own ? ", own text" : ", a caller's text function"));
                Value text = own ? D::render(doc)
                                 : D::fullRender(D::PageMode_closure.value(), I(80), F_hash(1.5f), caller,
                                                 VUX::Types::Nil(), doc);
                EXPECT_EQ(front(text, 2), "ab");
                auto error = errorOf([&] { whole(text); });
                ASSERT_TRUE(error.has_value());
                EXPECT_NE(error->message.find(expected), std::string::npos) << error->message;
            }
        }
    }
}

// A choice decided before an element of another type is reached never reads it: the preferred
// line is found not to fit well before it, and the other alternative does not hold it. Where the
// line fits up to it, the test reads it.
TEST(Misuse, AnElementOfAnotherTypeInAnAlternativeNotTakenIsNotRead) {
    Value line = D::TextBeside(textElement(std::string(30, 'x')), elementDoc(VUX::Tuple::Tuple2(I(1), I(2))));
    Value doc = D::Union(line, t("short"));
    auto renderedAt = [&](int64_t width) {
        return whole(D::renderStyle(D::Style(D::PageMode_closure.value(), I(width), F_hash(1.0f)), doc));
    };
    EXPECT_EQ(renderedAt(10), "short");
    auto error = errorOf([&] { renderedAt(80); });
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->message.find("expected an AnnotDetails"), std::string::npos) << error->message;
}

// A float read as an Int gives an absurd but finite number: the text stays right, or is merely
// wrong, and nothing is built that the output does not need.
TEST(Misuse, AFloatWhereAnIntIsExpectedGivesAWrongTextNotAnExhaustedMemory) {
    Value doc = D::op_dollar_dollar(t("a"), t("b"));
    for (const Value& mode : {D::PageMode_closure.value(), D::ZigZagMode_closure.value()})
        EXPECT_EQ(whole(renderWith(mode, F_hash(80.0f), F_hash(1.5f), doc)), "a\nb");
    // A nest of about a billion columns: its first characters are spaces, produced on demand.
    EXPECT_EQ(front(D::render(D::nest(F_hash(2.5f), t("x"))), 64), std::string(64, ' '));
}

// ---------------------------------------------------------------------------------------------
// Extreme styles

TEST(Styles, HugeLinesAndTinyRibbonsCostNoMemoryInPageMode) {
    struct Case {
        const char* name;
        int64_t lineLength;
        float ribbons;
        const char* expected;  // a negative ribbon leaves no room on any line
    };
    const Case cases[] = {{"HundredMillion", 100'000'000, 1.5f, "x y"},
                          {"LargestInt", INT64_MAX, 1.5f, "x y"},
                          {"TinyNegativeRibbons", 100, -FLT_MIN, "x\ny"},
                          {"LargestIntTinyNegativeRibbons", INT64_MAX, -FLT_TRUE_MIN, "x\ny"},
                          {"LargestIntTinyRibbons", INT64_MAX, FLT_TRUE_MIN, "x y"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint64_t before = rts::thread_allocated_bytes();
        std::string text = whole(renderWith(D::PageMode_closure.value(), I(c.lineLength), F_hash(c.ribbons),
                                            D::sep(docs({t("x"), t("y")}))));
        EXPECT_EQ(text, c.expected);
        EXPECT_LT(rts::thread_allocated_bytes() - before, 1u << 20);
    }
}

// ---------------------------------------------------------------------------------------------
// Incremental rendering

// The text of the front of a document comes out before a later part, which fails when demanded,
// is evaluated: composing and reducing do not evaluate what follows ahead of the output.
TEST(Incremental, FirstCharactersComeOutBeforeAFailingLaterPart) {
    using VUX::Types::Cons;
    Value bad = vux::testing::failing();
    // A document whose first chunk is "def" and whose rest fails.
    Value partial = D::TextBeside(D::NoAnnot_hash(D::Str(vux::testing::str("def")), 3), bad);
    struct Case {
        const char* name;
        Value doc;
    };
    const Case cases[] = {
        {"<>", D::op_lt_gt(t("abc"), partial)},
        {"<+>", D::op_lt_plus_gt(t("abc"), partial)},
        {"$$", D::op_dollar_dollar(t("abc"), partial)},
        {"NestedBeside", D::op_lt_gt(t("ab"), D::op_lt_gt(t("c"), partial))},
        {"BesideOfAbove", D::op_lt_gt(D::op_dollar_dollar(t("abc"), t("d")), partial)},
        {"hcatOfAFailingList", D::hcat(Cons(t("abc"), bad))},
        {"vcatOfAFailingList", D::vcat(Cons(t("abc"), Cons(t("def"), bad)))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Value text = D::render(c.doc);
        EXPECT_EQ(front(text, 3), "abc");
        try {
            whole(text);
            ADD_FAILURE() << "the failing part was never demanded";
        } catch (const rts::Exception& e) {
            EXPECT_TRUE(vux::testing::is_failure(e));
        }
    }
}

}  // namespace
