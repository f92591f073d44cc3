// Annotated rendering: spans with exact offsets and lengths, decorations in document order, the
// monadic form's calls, and the underflow errors.
#include <chrono>

#include "PrettyTesting.h"
#include "Text/PrettyPrint/Annotated/Drovane/Surface.h"
#include "VUX/Internal/Base.h"
#include "VUX/Internal/List.h"
#include "VUX/Tuple.h"

using namespace vux;

using namespace pretty_testing;
using vux::testing::str;
using vux::testing::to_string;

namespace {

// One span as plain integers, so rows compare with == and gtest can print a differing list. start
// is the span's offset in the rendered output and length its layout width. The "layout width" row
// shows that both count layout columns, not characters. annotation is the Int that was annotated.
struct SpanRow {
    int64_t start, length, annotation;
    bool operator==(const SpanRow&) const = default;
};
std::ostream& operator<<(std::ostream& os, const SpanRow& s) {
    return os << "{" << s.start << "," << s.length << "," << s.annotation << "}";
}

struct Spans {
    std::string output;
    std::vector<SpanRow> spans;
};
// Forces the pair that renderSpans returns. It reads the output as a string, then walks the span
// list and forces each annotation to an Int. A document with a failing annotation therefore throws
// here, so AnnotationValuesStayUnevaluated reads renderSpans directly.
Spans spansOf(const Value& doc) {
    Value pair = D::renderSpans(doc);
    const Value& p = rts::force(pair);
    Spans r{to_string(rts::field(p, 0)), {}};
    for (const Value& s : vux::testing::items(rts::field(p, 1)))
        r.spans.push_back({VUX::Types::intOf(D::spanStart(s)), VUX::Types::intOf(D::spanLength(s)),
                           VUX::Types::intOf(rts::force(D::spanAnnotation(s)))});
    return r;
}

Value ann(int64_t a, const Value& d) { return D::annotate(I(a), d); }
Value nest(int64_t k, const Value& d) { return D::nest(I(k), d); }

}  // namespace

TEST(RenderSpans, OffsetsAndLengthsOfNestedRegions) {
    struct Row {
        const char* name;
        std::function<Value()> doc;
        std::string output;
        std::vector<SpanRow> spans;
    };
    // Offsets count every output column, line feeds and indentation included. In "across a line
    // break" the output is "z\na\n  bc". The region starts after "z\n" at 2 and covers "a", "\n",
    // "  " and "bc": 1+1+2+2 = 6. In "siblings in order" hsep puts one space between members, so
    // the starts are 0, 2 and 4.
    const Row rows[] = {
        {"no annotations", [] { return D::op_lt_plus_gt(t("ab"), t("c")); }, "ab c", {}},
        {"outer and inner", [] { return ann(1, D::op_lt_gt(t("x"), ann(2, t("y")))); }, "xy", {{0, 2, 1}, {1, 1, 2}}},
        {"same start: outer first", [] { return ann(1, ann(2, t("ab"))); }, "ab", {{0, 2, 1}, {0, 2, 2}}},
        {"around empty", [] { return D::hcat(docs({t("ab"), ann(7, D::empty()), t("c")})); }, "abc", {{2, 0, 7}}},
        {"space before region", [] { return D::op_lt_plus_gt(t("a"), ann(3, t("bc"))); }, "a bc", {{2, 2, 3}}},
        {"layout width, not characters",
         [] { return D::op_lt_gt(ann(1, D::sizedText(I(5), str("ab"))), ann(2, D::zeroWidthText(str("zz")))); },
         "abzz",
         {{0, 5, 1}, {5, 0, 2}}},
        // The region holds "a", the line feed, two columns of indentation and "bc".
        {"across a line break", [] { return D::op_dollar_dollar(t("z"), ann(5, D::op_dollar_plus_dollar(t("a"), nest(2, t("bc"))))); },
         "z\na\n  bc",
         {{2, 6, 5}}},
        {"siblings in order", [] { return D::hsep(docs({ann(1, t("a")), ann(2, t("b")), ann(3, t("c"))})); }, "a b c",
         {{0, 1, 1}, {2, 1, 2}, {4, 1, 3}}},
    };
    // Each row's lambda runs twice, once for the spans and once for D::render. This checks that
    // renderSpans produces the same text as the plain renderer.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Spans s = spansOf(row.doc());
        EXPECT_EQ(s.output, row.output);
        EXPECT_EQ(s.spans, row.spans);
        EXPECT_EQ(s.output, to_string(D::render(row.doc())));
    }
}

TEST(RenderSpans, AnnotationValuesStayUnevaluated) {
    // The annotation fails when forced. The span's length can still be read, which shows that
    // renderSpans keeps annotations suspended.
    Value pair = D::renderSpans(D::annotate(vux::testing::failing(), t("x")));
    std::vector<Value> spans = vux::testing::items(rts::field(rts::force(pair), 1));
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(VUX::Types::intOf(D::spanLength(spans[0])), 1);
    EXPECT_THROW(rts::force(D::spanAnnotation(spans[0])), rts::Exception);
}

// Mapping over the spans that renderSpans returns: fmap maps the annotation (when demanded) and
// keeps both offsets; <$ puts another annotation in place.
TEST(RenderSpans, SpansMapOverTheirAnnotations) {
    // The output is "abcde". Region 7 covers "cde" as {2,3,7}, and region 8 covers "e" as {4,1,8}.
    Value doc = D::op_lt_gt(t("ab"), ann(7, D::op_lt_gt(t("cd"), ann(8, t("e")))));
    Value pair = D::renderSpans(doc);
    const std::vector<SpanRow> rendered = spansOf(doc).spans;
    ASSERT_EQ(rendered.size(), 2u);
    // times10 forces its argument; boom fails whenever it is applied.
    Value times10 = rts::fun<1>([](const Value& a) { return I(VUX::Types::intOf(rts::force(a)) * 10); });
    Value boom = rts::fun<1>([](const Value&) -> Value { return vux::testing::failing(); });
    const Value& dFunctor = D::inst_Functor_Span();
    std::vector<Value> spans = vux::testing::items(rts::field(rts::force(pair), 1));
    // Both fmap times10 and <$ -1 must keep each span's start and length and change only its
    // annotation.
    for (size_t i = 0; i < spans.size(); ++i) {
        struct Mapped {
            Value span;
            int64_t annotation;
        } rows[] = {{VUX::Internal::Base::fmap(dFunctor, times10, spans[i]), rendered[i].annotation * 10},
                    {rts::apply(VUX::Internal::Base::op_lt_dollar(dFunctor), I(-1), spans[i]), -1}};
        for (const Mapped& m : rows) {
            EXPECT_EQ(VUX::Types::intOf(D::spanStart(m.span)), rendered[i].start);
            EXPECT_EQ(VUX::Types::intOf(D::spanLength(m.span)), rendered[i].length);
            EXPECT_EQ(VUX::Types::intOf(rts::force(D::spanAnnotation(m.span))), m.annotation);
        }
        // The function runs only when the annotation is demanded.
        Value deferred = VUX::Internal::Base::fmap(dFunctor, boom, spans[i]);
        EXPECT_EQ(VUX::Types::intOf(D::spanStart(deferred)), rendered[i].start);
        EXPECT_THROW(rts::force(D::spanAnnotation(deferred)), rts::Exception);
    }
}

TEST(RenderSpans, StartWithoutEndUnderflowsEndWithoutStartIsDropped) {
    // Raw constructors build a start marker with no matching end. renderSpans raises an error for
    // it, and the call stack must name the error site in the library's source and its package.
    Value unbalanced = D::TextBeside(D::AnnotStart(), t("x"));
    auto err = errorOf([&] { D::renderSpans(unbalanced); });
    ASSERT_TRUE(err);
    EXPECT_EQ(err->message, "renderSpans: stack underflow");
    EXPECT_NE(err->callStack.find("error, called at libraries/vux-pretty/src/Text/PrettyPrint/Annotated/Drovane/Annotated.cpp:"),
              std::string::npos)
        << err->callStack;
    EXPECT_NE(err->callStack.find(" in vux-pretty-"), std::string::npos) << err->callStack;

    // The reverse case, an end marker with no start, is not an error: the text renders and no span
    // is produced.
    Spans s = spansOf(D::TextBeside(D::AnnotEnd(I(9)), t("x")));
    EXPECT_EQ(s.output, "x");
    EXPECT_TRUE(s.spans.empty());
}

namespace {
// Turns an Int annotation into a tag string, for example 3 into "<3>" or "</3>". These serve as
// the start and end decorations.
Value bracketed(const char* open, const char* close) {
    return rts::fun<1>([open, close](const Value& a) {
        return str(open + std::to_string(VUX::Types::intOf(rts::force(a))) + close);
    });
}
}  // namespace

TEST(RenderDecorated, InsertsStringsInDocumentOrderAndKeepsLineBreaks) {
    Value start = bracketed("<", ">");
    Value end = bracketed("</", ">");
    Value d = D::op_dollar_dollar(ann(1, t("a")), nest(2, ann(2, D::op_dollar_plus_dollar(t("b"), t("c")))));
    EXPECT_EQ(to_string(D::render(d)), "a b\n  c");
    // Region 2 spans the line break, so its end tag comes after the indented "c".
    EXPECT_EQ(to_string(D::renderDecorated(start, end, d)), "<1>a</1> <2>b\n  c</2>");

    // Decorations take no room: a filled paragraph breaks where the undecorated one does.
    std::vector<Value> words;
    // fsep fills 40 annotated words. The plain render must break at least once, and removing every
    // tag from the decorated render must give back the plain text. So decorations take no width
    // when lines are broken.
    for (int i = 0; i < 40; ++i) words.push_back(ann(i, t("word")));
    Value para = D::fsep(vux::testing::list(words));
    std::string plain = to_string(D::render(para));
    std::string decorated = to_string(D::renderDecorated(start, end, para));
    ASSERT_NE(plain.find('\n'), std::string::npos);
    std::string stripped;
    // The loop jumps to the tag's closing '>' and then ++i steps past it. Words are plain letters,
    // so no '<' inside the text is mistaken for a tag.
    for (size_t i = 0; i < decorated.size(); ++i) {
        if (decorated[i] == '<') {
            i = decorated.find('>', i);
            continue;
        }
        stripped.push_back(decorated[i]);
    }
    EXPECT_EQ(stripped, plain);
}

TEST(RenderDecorated, UnderflowAndLaziness) {
    Value start = bracketed("<", ">");
    Value end = bracketed("</", ">");
    auto err = errorOf([&] { D::renderDecorated(start, end, D::TextBeside(D::AnnotStart(), t("x"))); });
    ASSERT_TRUE(err);
    EXPECT_EQ(err->message, "renderDecorated: stack underflow");
    // The decoration functions run only when their text is reached.
    Value failingEnd = rts::fun<1>([](const Value&) -> Value { return vux::testing::failing(); });
    // Only the end decoration fails. The first character 'a' is produced, and the failure shows up
    // only when the string is forced past region 1's "c".
    Value out = D::renderDecorated(start, failingEnd, D::op_lt_gt(t("ab"), ann(1, t("c"))));
    const Value& first = rts::force(out);
    EXPECT_EQ(VUX::Types::charOf(rts::force(rts::field(first, 0))), 'a');
    EXPECT_THROW(to_string(out), rts::Exception);
}

namespace {
// A monad whose action is the list of calls it records; `>>` appends. Only `>>` may be used: the
// other fields fail when demanded.
Value recordingMonad() {
    // >> is list append, so a whole rendering's action is the concatenation of every recorded
    // call, in the order the renderer sequenced them.
    Value then = rts::fun<2>([](const Value& m, const Value& k) { return VUX::Internal::List::op_plus_plus(m, k); });
    return VUX::Internal::Base::C_Monad(vux::testing::failing(), vux::testing::failing(), then,
                                        vux::testing::failing());
}
// One recorded call: the tag and the argument (an Int annotation or a string).
Value call(const std::string& tag, bool annotation) {
    // The flag chooses how the argument is read: as an Int annotation, or as a string of text.
    return rts::fun<1>([tag, annotation](const Value& x) {
        std::string arg = annotation ? std::to_string(VUX::Types::intOf(rts::force(x))) : to_string(x);
        return VUX::Types::Cons(str(tag + ":" + arg), VUX::Types::Nil());
    });
}
std::vector<std::string> calls(const Value& action) {
    std::vector<std::string> r;
    for (const Value& c : vux::testing::items(action)) r.push_back(to_string(c));
    return r;
}
}  // namespace

TEST(RenderDecoratedM, CallsInDocumentOrderWithIndentationAndLineBreaks) {
    Value d = D::op_dollar_plus_dollar(ann(1, t("ab")), nest(2, D::op_lt_gt(t("c"), ann(2, D::char_(VUX::Types::C_hash('d'))))));
    Value end = VUX::Types::Cons(str("end"), VUX::Types::Nil());
    Value action = D::renderDecoratedM(recordingMonad(), call("S", true), call("E", true), call("T", false), end, d);
    // Text calls start with an empty string. The line feed and the two columns of indentation are
    // separate text calls. The end action comes last.
    std::vector<std::string> expected = {"T:", "S:1", "T:ab", "E:1", "T:\n", "T:  ", "T:c", "S:2", "T:d", "E:2", "end"};
    EXPECT_EQ(calls(action), expected);

    // The monadic form reports an unmatched start marker with the same message as renderDecorated.
    auto err = errorOf([&] {
        D::renderDecoratedM(recordingMonad(), call("S", true), call("E", true), call("T", false), end,
                            D::TextBeside(D::AnnotStart(), t("x")));
    });
    ASSERT_TRUE(err);
    EXPECT_EQ(err->message, "renderDecorated: stack underflow");
}

// A million one-character annotated chunks on the large stack. The output length must be n, and
// span i must start at i with length 1, in list order.
TEST(RenderSpans, AMillionAnnotatedChunksOnTheLargeStack) {
    constexpr int64_t n = 1000000;
    bool done = false;
    rts::run_on_large_stack([&] {
        // hcat of n annotated one-character chunks, built on demand.
        struct Gen {
            static Value from(int64_t i) {
                // Each tail is delayed, so list cells are built only as hcat and the renderer walk
                // them.
                if (i == n) return VUX::Types::Nil();
                return VUX::Types::Cons(D::annotate(I(i), D::char_(VUX::Types::C_hash('a' + i % 26))),
                                        rts::delay([i] { return from(i + 1); }));
            }
        };
        Value doc = D::hcat(Gen::from(0));
        Value pair = D::renderSpans(doc);
        const Value& p = rts::force(pair);
        EXPECT_EQ(VUX::Internal::List::length(rts::field(p, 0)), n);
        int64_t count = 0;
        bool ordered = true;
        Value cur = rts::field(p, 1);
        for (;;) {
            const Value& c = rts::force(cur);
            if (c->tag == VUX::Types::Nil_tag) break;
            const Value& s = rts::field(c, 0);
            ordered = ordered && VUX::Types::intOf(D::spanStart(s)) == count &&
                      VUX::Types::intOf(D::spanLength(s)) == 1;
            ++count;
            // The tail is copied out before cur is overwritten, because c and its field refer into
            // the value cur holds.
            Value next = rts::field(c, 1);
            cur = std::move(next);
        }
        EXPECT_EQ(count, n);
        EXPECT_TRUE(ordered);
        done = true;
    });
    EXPECT_TRUE(done);
}
