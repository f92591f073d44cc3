// Reduction to the normal form: the unreduced compositions Beside and Above become a tree of
// elements, line breaks, nests, alternatives and empty sets, built on demand.
//
// Positions are relative: every sub-document has a reference column, where it starts a line when
// it starts one. Descending past an element or a nest, the reduction corrects the pending
// indentation of what it attaches by the element's width or the nest's amount.
#include "Text/PrettyPrint/Annotated/Drovane/Internal.h"
#include "rts/Profiling.h"

#include <algorithm>
#include <optional>
#include <vector>

VUX_MODULE("Text.PrettyPrint.Annotated.Drovane");

namespace vux::Text::PrettyPrint::Annotated::Drovane {

using namespace VUX::Types;
using detail::addSat;
using detail::flagOf;
using detail::forceDoc;
using detail::later;
using detail::layoutError;
using detail::notADocument;
using detail::subSat;
using rts::field;
using rts::force;

Value reduceDoc(const Value& d) {
    VUX_FUNCTION;
    rts::stack_check();
    const Value& dv = forceDoc(d);
    switch (dv->tag) {
        case Beside_tag:
            return beside(field(dv, 0), field(dv, 1), later([q = field(dv, 2)] { return reduceDoc(q); }));
        case Above_tag:
            return above(field(dv, 0), field(dv, 1), later([q = field(dv, 2)] { return reduceDoc(q); }));
        default: return dv;
    }
}

Value above(const Value& p, const Value& g, const Value& q) {
    VUX_FUNCTION;
    rts::stack_check();
    const Value& pv = forceDoc(p);
    switch (pv->tag) {
        case Above_tag:
            return above(field(pv, 0), field(pv, 1), later([q1 = field(pv, 2), g, q] { return above(q1, g, q); }));
        case Beside_tag: return aboveNest(reduceDoc(pv), g, 0, later([q] { return reduceDoc(q); }));
        default: return aboveNest(pv, g, 0, later([q] { return reduceDoc(q); }));
    }
}

// Layers of compositions.
//
// aboveNest and beside walk a reduced document and attach a continuation at its end. Composed
// naively, a tower of compositions passes every line of its innermost document through one
// suspended walk per enclosing level. Instead one walk carries the continuations of all the levels
// it has taken over, as a chain of frames: when a walk meets the not-yet-run suspended step of an
// inner walk, it takes that step's document, and the inner frames followed by its own. Each
// frame is one layer, A (aboveNest g k q) or B (beside g q), applied in chain order; where the
// document ends, the first frame's continuation is applied and the result is walked by the rest of
// the chain, as the separate layers would have done, so the outcome and the evaluation of every
// document part are those of the layers.
//
// Offsets: the walk carries K, the pending offset of the first A frame of its chain from the
// current column. Every A frame after it keeps its offset from the A frame before it, which stays
// constant while both layers see the same columns; B frames do not move the columns.
//
// A third layer, S, is the separating or filling step of a list of one document, which has
// nothing to attach: it gives the document's own nodes, but drops the nests that directly follow
// an element on its first line (the step that places the rest of a line ignores them) and ends
// where the first line does (at a line break, and in the second alternative of a choice): there
// its frames are dropped from the chain. An S frame is a B frame whose continuation is Empty,
// marked as stripping. A nest stripped under an A frame would still move that layer's columns, so
// no A frame ever stands before an S frame in a chain: such chains are left to the separate
// layers.

namespace {

enum FrameBits : uint64_t {
    kBeside = 1,
    kChainHasBeside = 2,
    kChainHasAbove = 4,
    kStrip = 8,
    kChainHasStrip = 16
};
// The kinds of frame, as their own bits.
enum FrameKind : uint64_t { kAboveFrame = 0, kBesideFrame = kBeside, kStripFrame = kBeside | kStrip };
enum FrameWord { kOffset = 0, kFirstAboveOffset = 1, kBits = 2 };
enum FrameField { kFrameFlag = 0, kFrameDoc = 1, kFrameNext = 2 };

constinit const rts::StaticCon<0, 3> noFrames{0, rts::word_slot(0), rts::word_slot(0), rts::word_slot(0)};

uint64_t bitsOf(const Value& f) { return rts::word(f, kBits); }
bool isLastFrame(const Value& f) { return f->nptrs == 0; }
bool isBesideFrame(const Value& f) { return bitsOf(f) & kBeside; }
bool isStripFrame(const Value& f) { return bitsOf(f) & kStrip; }
FrameKind kindOf(const Value& f) { return static_cast<FrameKind>(bitsOf(f) & (kBeside | kStrip)); }
bool chainHasStrip(const Value& f) { return bitsOf(f) & kChainHasStrip; }
bool chainHasBeside(const Value& f) { return bitsOf(f) & kChainHasBeside; }
bool chainHasAbove(const Value& f) { return bitsOf(f) & kChainHasAbove; }
int64_t frameOffset(const Value& f) { return rts::int_word(f, kOffset); }
// The offset of the chain's first A frame from the A frame before the chain.
int64_t firstAboveOffset(const Value& f) { return rts::int_word(f, kFirstAboveOffset); }

// Takes q and next over: a frame is usually built on a chain or a document just made.
Value frame(FrameKind kind, const Value& g, Value q, int64_t offset, Value next) {
    uint64_t own = kind == kAboveFrame    ? kChainHasAbove
                   : kind == kBesideFrame ? kChainHasBeside
                                          : kChainHasStrip;
    uint64_t bits = kind | own | (bitsOf(next) & ~(kBeside | kStrip));
    int64_t firstAbove = kind != kAboveFrame ? firstAboveOffset(next) : offset;
    return rts::con_words(0, {static_cast<uint64_t>(offset), static_cast<uint64_t>(firstAbove), bits}, g,
                          std::move(q), std::move(next));
}
Value aboveFrame(const Value& g, const Value& q) { return frame(kAboveFrame, g, q, 0, noFrames.value()); }
Value besideFrame(const Value& g, const Value& q) { return frame(kBesideFrame, g, q, 0, noFrames.value()); }
// The frame of the step of a list of one document; its flag says whether the list is filled, for
// the step's own errors.
Value stripFrame(bool filling) {
    return frame(kStripFrame, filling ? True() : False(), Empty(), 0, noFrames.value());
}

// The chain without its S frames, for what follows the first line: the frames up to the last S
// frame are copied, in a loop (a chain can be as long as the compositions are deep), and the
// rest is shared.
Value withoutStripFrames(const Value& frames) {
    if (!chainHasStrip(frames)) return frames;
    std::vector<const Value*> kept;  // read in place: frames holds the chain
    const Value* f = &frames;
    for (; chainHasStrip(*f); f = &field(*f, kFrameNext))
        if (!isStripFrame(*f)) kept.push_back(f);
    Value chain = *f;
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
        const Value& k = **it;
        chain = frame(kindOf(k), field(k, kFrameFlag), field(k, kFrameDoc), frameOffset(k), std::move(chain));
    }
    return chain;
}

// The internal error of a step of one document that meets an unreduced composition.
[[noreturn]] void stripStepError(const Value& frames, bool isAbove) {
    if (flagOf(field(frames, kFrameFlag))) layoutError(isAbove ? "fill1 Above" : "fill1 Beside");
    layoutError(isAbove ? "sep1 Above" : "sep1 Beside");
}

Value walk(const Value& p, const Value& frames, int64_t k);
Value walkAfterText(const Value& p, const Value& frames, int64_t k);

// A suspended walk: of the rest after an element (AfterText), of any other part, or of the
// reduction of p (Reduced, the rest of an annotation).
enum class StepKind : uint8_t { Walk, AfterText, Reduced };

struct Step {
    Value p, frames;
    int64_t k;
    StepKind kind;
    Value operator()() const {
        switch (kind) {
            case StepKind::Walk: return walk(p, frames, k);
            case StepKind::AfterText: return walkAfterText(p, frames, k);
            case StepKind::Reduced: return walk(reduceDoc(p), frames, k);
        }
        __builtin_unreachable();
    }
};

Value suspend(Value p, const Value& frames, int64_t k, StepKind kind) {
    return rts::delay(Step{std::move(p), frames, k, kind});
}

// Whether p is a suspended step not yet run (which the walk may take over).
bool isPendingStep(const Value& p) {
    rts::Object* o = p.get();
    if (o->kind != rts::Kind::Thunk) return false;
    rts::ThunkObject* t = rts::as_thunk(o);
    return t->info == &rts::ThunkOf<Step>::info &&
           t->state.load(std::memory_order_acquire) == rts::kUnevaluated;
}

// Whether a step's result is known not to be Empty without running it: the rest of an
// annotation ends with its end marker.
bool neverEmpty(const Step& step) {
    const Value& f = step.frames;
    return step.kind == StepKind::Reduced && isBesideFrame(f) &&
           detail::isEvaluatedDoc(field(f, kFrameDoc), TextBeside_tag);
}

// Frames copied to take over a step at most; a longer chain is walked as a separate layer.
constexpr int kMaxCopiedFrames = 8;
// Offsets beyond this are left to the separate layers, whose saturating arithmetic they need.
constexpr int64_t kMaxJoinedOffset = int64_t(1) << 40;
bool joinable(int64_t k) { return k <= kMaxJoinedOffset && k >= -kMaxJoinedOffset; }

// The frames of `inner` (walked with offset innerK) followed by `outer` (walked with offset
// outerK), and the offset to walk them with; nothing if they cannot be joined cheaply and exactly.
struct Joined {
    Value frames;
    int64_t k;
};
// The frames to copy are read in place: `inner` and `outer` hold their chains.
std::optional<Joined> joinFrames(const Value& inner, int64_t innerK, const Value& outer, int64_t outerK) {
    if (!joinable(innerK) || !joinable(outerK)) return std::nullopt;
    const Value* copied[2 * kMaxCopiedFrames];
    int n = 0;
    // The inner frames, and the offset of their last A frame from the current column.
    bool innerHasAbove = false;
    int64_t lastAbove = innerK;
    for (const Value* f = &inner; !isLastFrame(*f); f = &field(*f, kFrameNext)) {
        if (n == kMaxCopiedFrames) return std::nullopt;
        if (!isBesideFrame(*f)) {
            if (innerHasAbove) {
                if (!joinable(frameOffset(*f))) return std::nullopt;
                lastAbove += frameOffset(*f);
            }
            innerHasAbove = true;
        }
        copied[n++] = f;
    }
    if (!innerHasAbove) lastAbove = 0;
    // An A frame must not come before an S frame (see above).
    if (innerHasAbove && chainHasStrip(outer)) return std::nullopt;
    // The outer frames up to their first A frame, whose offset then counts from lastAbove.
    const Value* tail = &outer;
    int nInner = n;
    if (innerHasAbove && chainHasAbove(outer)) {
        for (;;) {
            if (n == 2 * kMaxCopiedFrames) return std::nullopt;
            bool isAbove = !isBesideFrame(*tail);
            copied[n++] = tail;
            tail = &field(*tail, kFrameNext);
            if (isAbove) break;
        }
    }
    Value joined = *tail;
    for (int i = n; i-- > 0;) {
        const Value& f = *copied[i];
        int64_t offset = i >= nInner && !isBesideFrame(f) ? outerK - lastAbove : frameOffset(f);
        joined = frame(kindOf(f), field(f, kFrameFlag), field(f, kFrameDoc), offset, std::move(joined));
    }
    return Joined{std::move(joined), innerHasAbove ? innerK : outerK};
}

// Takes over the steps suspended in p while there are some that can be: p, frames and k then
// describe the joined walk, and afterText whether it is the rest after an element. Nothing if the
// first step cannot be taken over: the walk is then p, frames and k as they are.
struct Walk {
    Value p, frames;
    int64_t k;
    bool afterText;
};
std::optional<Walk> takeOver(const Value& p0, const Value& frames0, int64_t k0, bool afterText0) {
    std::optional<Walk> w;
    for (;;) {
        const Value& p = w ? w->p : p0;
        if (!isPendingStep(p)) break;
        Walk next;
        bool reduce;
        {
            // The step's arguments are read in place while p is held as a forcing thread would
            // hold it, so that no other thread runs the step (and lets go of them) meanwhile; p is
            // left as it was, for whoever demands it later.
            rts::UnrunHold hold(p.get());
            if (!hold) break;
            const Step& step = *rts::thunk_storage<Step>(p.get());
            bool afterText = w ? w->afterText : afterText0;
            bool stepAfterText = step.kind == StepKind::AfterText;
            // The rest after an element tests for the end of the line; a step of the other mode
            // can be taken over only when that test cannot succeed, and not under an S frame,
            // which must see whether the step's result starts with a nest.
            const Value& outer = w ? w->frames : frames0;
            if (stepAfterText != afterText && !(afterText && neverEmpty(step) && !chainHasStrip(outer)))
                break;
            std::optional<Joined> joined = joinFrames(step.frames, step.k, outer, w ? w->k : k0);
            if (!joined) break;
            reduce = step.kind == StepKind::Reduced;
            next = Walk{step.p, std::move(joined->frames), joined->k, stepAfterText};
        }
        w = std::move(next);  // p is given back before the walk lets go of it
        if (reduce) {
            w->p = reduceDoc(w->p);
            break;
        }
    }
    return w;
}

// The offset of the next A frame once the first frame of the chain has been applied.
int64_t offsetAfterFirst(const Value& frames, int64_t k) {
    if (isBesideFrame(frames)) return k;
    const Value& rest = field(frames, kFrameNext);
    return chainHasAbove(rest) ? addSat(k, firstAboveOffset(rest)) : 0;
}

Value nilAboveNestPlain(const Value& g, int64_t k, const Value& q);
Value nilBesidePlain(const Value& g, const Value& q);

// Applies the frames' continuations at the end of the walked document (at the end of a line's
// text when afterText): each layer's result is handed to the next, an Empty one to the next
// layer's own end.
Value applyEnd(const Value& frames0, int64_t k, bool afterText) {
    const Value* frames = &frames0;  // read in place: frames0 holds the chain
    for (;;) {
        const Value& g = field(*frames, kFrameFlag);
        const Value& q = field(*frames, kFrameDoc);
        bool beside = isBesideFrame(*frames);
        Value v;  // the layer's result, unless that is q itself (a beside layer's own end)
        if (afterText) v = beside ? nilBesidePlain(g, q) : nilAboveNestPlain(g, k, q);
        else if (!beside) v = mkNest(k, q);
        const Value& rest = field(*frames, kFrameNext);
        if (isLastFrame(rest)) {
            if (v) return v;
            return q;
        }
        k = offsetAfterFirst(*frames, k);
        const Value& vv = forceDoc(v ? v : q);
        if (vv->tag != Empty_tag) return walk(vv, rest, k);
        frames = &rest;
    }
}

RTS_INLINE Value walkPart(const Value& p, const Value& frames, int64_t k);

// The two alternatives of a choice, suspended. The cases below are out of line, so that the frame
// of the walk, which recurses along nests and line breaks, holds none of their temporaries.
__attribute__((noinline)) Value walkChoice(const Value& pv, const Value& frames, int64_t k) {
    Value first = suspend(field(pv, 0), frames, k, StepKind::Walk);
    if (!chainHasStrip(frames)) return Union(std::move(first), suspend(field(pv, 1), frames, k, StepKind::Walk));
    // The second alternative is past the first line of an S layer.
    Value second = withoutStripFrames(frames);
    return Union(std::move(first),
                 isLastFrame(second) ? field(pv, 1) : suspend(field(pv, 1), second, k, StepKind::Walk));
}

// A line break under S frames: it ends the first line of their layers, which are dropped.
__attribute__((noinline)) Value walkLineBreakUnderS(const Value& pv, const Value& frames, int64_t k) {
    Value below = withoutStripFrames(frames);
    if (isLastFrame(below)) return pv;
    return NilAbove(chainHasBeside(below) ? walk(field(pv, 0), below, k)
                                          : suspend(field(pv, 0), below, k, StepKind::Walk));
}

// The joined walk, out of line so that the frame walk makes per level of the compositions it
// recurses into holds no copy of its arguments.
__attribute__((noinline)) Value walkTakenOver(const Value& p, const Value& frames, int64_t k) {
    std::optional<Walk> w = takeOver(p, frames, k, false);  // stays a walk of a whole part
    if (!w) return walkPart(p, frames, k);
    return walkPart(w->p, w->frames, w->k);
}

Value walk(const Value& p, const Value& frames, int64_t k) {
    if (isPendingStep(p)) return walkTakenOver(p, frames, k);
    return walkPart(p, frames, k);
}

// A walk of a whole part with nothing left to take over at its start.
RTS_INLINE Value walkPart(const Value& p, const Value& frames, int64_t k) {
    rts::stack_check();
    const Value& pv = forceDoc(p);
    // Layers of beside compute nests and line breaks at once, those of aboveNest defer them.
    bool eager = chainHasBeside(frames);
    switch (pv->tag) {
        case NoDoc_tag: return NoDoc();
        case Union_tag: return walkChoice(pv, frames, k);
        case Empty_tag: return applyEnd(frames, k, false);
        case Nest_tag: {
            int64_t n = nestAmount(pv);
            int64_t k1 = subSat(k, n);
            return Nest_hash(n, eager ? walk(field(pv, 0), frames, k1)
                                      : suspend(field(pv, 0), frames, k1, StepKind::Walk));
        }
        case NilAbove_tag:
            if (chainHasStrip(frames)) return walkLineBreakUnderS(pv, frames, k);
            return NilAbove(eager ? walk(field(pv, 0), frames, k)
                                  : suspend(field(pv, 0), frames, k, StepKind::Walk));
        case TextBeside_tag: {
            const Value& s = field(pv, 0);
            return rts::con(TextBeside_tag, s,
                            suspend(field(pv, 1), frames, subSat(k, elementWidth(s)), StepKind::AfterText));
        }
        case Beside_tag: {
            if (isStripFrame(frames)) stripStepError(frames, false);
            if (!isBesideFrame(frames)) layoutError("aboveNest Beside");
            const Value& g = field(frames, kFrameFlag);
            const Value& g1 = field(pv, 1);
            if (flagOf(g1) != flagOf(g)) return walk(reduceDoc(pv), frames, k);
            Value q = beside(field(pv, 2), g, field(frames, kFrameDoc));
            return walk(field(pv, 0), frame(kBesideFrame, g1, std::move(q), 0, field(frames, kFrameNext)), k);
        }
        case Above_tag:
            if (isStripFrame(frames)) stripStepError(frames, true);
            if (!isBesideFrame(frames)) layoutError("aboveNest Above");
            return walk(reduceDoc(pv), frames, k);
    }
    notADocument(pv);
}

// The rest p after an element, evaluated: the end of the line's text if it is Empty, p walked
// otherwise; under an S frame the nests at its start are dropped first.
Value walkRestAfterText(const Value& p, const Value& frames, int64_t k) {
    const Value* rest = &forceDoc(p);  // read in place: p holds the nodes reached from it
    if (chainHasStrip(frames))
        while ((*rest)->tag == Nest_tag) rest = &forceDoc(field(*rest, 0));
    if ((*rest)->tag == Empty_tag) return applyEnd(frames, k, true);
    return walkPart(*rest, frames, k);
}

// The rest after an element, taking over the steps suspended in it first.
Value walkAfterText(const Value& p, const Value& frames, int64_t k) {
    if (!isPendingStep(p)) return walkRestAfterText(p, frames, k);
    std::optional<Walk> w = takeOver(p, frames, k, true);
    if (!w) return walkRestAfterText(p, frames, k);
    if (w->afterText) return walkRestAfterText(w->p, w->frames, w->k);
    return walk(w->p, w->frames, w->k);
}

// The nodes are read in place, taking no counts: q holds the ones reached from it, and a forced
// field keeps its result while it lives.
Value nilBesidePlain(const Value& g, const Value& q) {
    const Value* cur = &q;
    for (;;) {
        const Value& qv = forceDoc(*cur);
        if (qv->tag == Empty_tag) return Empty();
        if (qv->tag == Nest_tag) {
            cur = &field(qv, 0);
            continue;
        }
        if (flagOf(g)) return rts::con(TextBeside_tag, spaceText(), qv);
        return qv;
    }
}

Value nilAboveNestPlain(const Value& g, int64_t k, const Value& q) {
    const Value* cur = &q;  // read in place, as in nilBesidePlain
    for (;;) {
        const Value& qv = forceDoc(*cur);
        if (qv->tag == Empty_tag) return Empty();
        if (qv->tag == Nest_tag) {
            k = addSat(k, nestAmount(qv));
            cur = &field(qv, 0);
            continue;
        }
        if (!flagOf(g) && k > 0) return rts::con(TextBeside_tag, NoAnnot_hash(Str(indent(k)), k), qv);
        // qv is evaluated and neither a nest nor Empty: nesting it forces nothing and raises
        // nothing, so it is done at once instead of kept suspended under the line break.
        return NilAbove(k == 0 || qv->tag == NoDoc_tag ? qv : Nest_hash(k, qv));
    }
}

}  // namespace

Value aboveNest(const Value& p, const Value& g, int64_t k, const Value& q) {
    VUX_FUNCTION;
    return walk(p, aboveFrame(g, q), k);
}

Value nilAboveNest(const Value& g, int64_t k, const Value& q) {
    VUX_FUNCTION;
    return nilAboveNestPlain(g, k, q);
}

Value beside(const Value& p, const Value& g, const Value& q) {
    VUX_FUNCTION;
    return walk(p, besideFrame(g, q), 0);
}

Value detail::separateAlone(bool filling, const Value& p) { return walk(p, stripFrame(filling), 0); }

Value nilBeside(const Value& g, const Value& q) {
    VUX_FUNCTION;
    return nilBesidePlain(g, q);
}

namespace detail {
Value suspendedBesideOfReduced(const Value& d, const Value& g, const Value& q) {
    return suspend(d, besideFrame(g, q), 0, StepKind::Reduced);
}
}  // namespace detail

Value mkNest(int64_t k, const Value& d) {
    VUX_FUNCTION;
    const Value* cur = &d;  // read in place: d holds the nodes reached from it
    for (;;) {
        const Value& dv = forceDoc(*cur);
        switch (dv->tag) {
            case Nest_tag: {
                k = addSat(k, nestAmount(dv));
                cur = &field(dv, 0);
                continue;
            }
            case NoDoc_tag:
            case Empty_tag: return dv;
            default:
                if (k == 0) return dv;
                return Nest_hash(k, dv);
        }
    }
}

Value mkUnion(const Value& p, const Value& q) {
    VUX_FUNCTION;
    const Value& pv = forceDoc(p);
    if (pv->tag == Empty_tag) return Empty();
    return Union(pv, q);
}

Value oneLiner(const Value& d) {
    VUX_FUNCTION;
    const Value* cur = &d;  // read in place: d holds the nodes reached from it
    for (;;) {
        const Value& dv = forceDoc(*cur);
        switch (dv->tag) {
            case NoDoc_tag:
            case Empty_tag: return dv;
            case NilAbove_tag: return NoDoc();
            case TextBeside_tag: {
                const Value& rest = field(dv, 1);
                // A last element is its own one-line form: shared instead of rebuilt.
                if (detail::isEvaluatedDoc(rest, Empty_tag)) return dv;
                return rts::con(TextBeside_tag, field(dv, 0), later([rest] { return oneLiner(rest); }));
            }
            case Nest_tag:
                return Nest_hash(nestAmount(dv), later([inner = field(dv, 0)] { return oneLiner(inner); }));
            case Union_tag:
                cur = &field(dv, 0);
                continue;
            case Above_tag: layoutError("oneLiner Above");
            case Beside_tag: layoutError("oneLiner Beside");
            default: notADocument(dv);
        }
    }
}

namespace {
// The last layout whose first line a choice found to fit, and the width it fits in, kept only
// while a fits test runs on this thread. Forcing the rest of a line inside a test makes the
// choices of that line, each testing the rest of the line again: a test that reaches a layout
// already found to fit in at most its remaining width has its answer (the test is monotone in
// the width and reads only immutable nodes), so a line is walked once instead of once per choice.
// The layout's reference is counted (as a Value, through rts::as_value_mut), so its address
// cannot be reused while it is kept; the record is plain so that reading it costs no call.
struct ProvenFit {
    rts::Object* layout;
    int64_t width;
    int running;
};
constinit thread_local ProvenFit provenFit __attribute__((tls_model("initial-exec"))) = {nullptr, 0, 0};

// Counts a running test; the last one to end lets go of the layout.
class FitsTestScope {
  public:
    explicit FitsTestScope(ProvenFit& proven) : proven_(proven) { ++proven_.running; }
    ~FitsTestScope() { leave(proven_); }
    static void leave(ProvenFit& proven) {
        if (--proven.running == 0) rts::as_value_mut(proven.layout) = Value();
    }
    FitsTestScope(const FitsTestScope&) = delete;
    FitsTestScope& operator=(const FitsTestScope&) = delete;

  private:
    ProvenFit& proven_;
};
}  // namespace

void detail::noteFits(const Value& layout, int64_t width) {
    ProvenFit& proven = provenFit;
    if (proven.running == 0) return;  // no test could use it
    rts::as_value_mut(proven.layout) = layout;
    proven.width = width;
}

detail::FitsTestAhead::FitsTestAhead() { ++provenFit.running; }
detail::FitsTestAhead::~FitsTestAhead() { FitsTestScope::leave(provenFit); }

bool fits(int64_t n, const Value& d) {
    VUX_FUNCTION;
    ProvenFit& proven = provenFit;
    FitsTestScope scope(proven);
    // Walks by reference, taking no counts: every node met stays reachable from `d`, which the
    // caller holds, and forcing a field never replaces it.
    const Value* cur = &d;
    for (;;) {
        if (n < 0) return false;
        const Value& dv = forceDoc(*cur);
        if (dv.get() == proven.layout && n >= proven.width) return true;
        switch (dv->tag) {
            case Empty_tag:
            case NilAbove_tag: return true;
            case NoDoc_tag: return false;
            case TextBeside_tag: {
                n = subSat(n, elementWidth(field(dv, 0)));
                cur = &field(dv, 1);
                continue;
            }
            case Union_tag: layoutError("fits Union");
            case Nest_tag: layoutError("fits Nest");
            case Above_tag: layoutError("fits Above");
            case Beside_tag: layoutError("fits Beside");
            default: notADocument(dv);
        }
    }
}

bool nonEmptySet(const Value& d) {
    VUX_FUNCTION;
    const Value* cur = &d;  // read in place: d holds the nodes reached from it
    for (;;) {
        const Value& dv = forceDoc(*cur);
        switch (dv->tag) {
            case NoDoc_tag: return false;
            case Union_tag:
            case Empty_tag:
            case NilAbove_tag: return true;
            case TextBeside_tag:
                cur = &field(dv, 1);
                continue;
            case Nest_tag:
                cur = &field(dv, 0);
                continue;
            case Above_tag: layoutError("nonEmptySet Above");
            case Beside_tag: layoutError("nonEmptySet Beside");
            default: notADocument(dv);
        }
    }
}

namespace {
constinit const rts::StaticCon<0, 1> spaceChar{C_hash_tag, rts::word_slot(' ')};
constinit const rts::StaticCon<2, 0> oneSpace{Cons_tag, rts::ref_slot(spaceChar.object()),
                                              rts::ref_slot(Nil_closure.object())};
}  // namespace

Value indent(int64_t n) {
    VUX_FUNCTION;
    if (n <= 0) return Nil();
    if (n == 1) return oneSpace.value();
    // A block of spaces is built at once; a longer indentation continues lazily block by block,
    // so an enormous nest amount costs only the spaces a reader consumes.
    constexpr int64_t block = 256;
    Value spaces = n > block ? later([n] { return indent(n - block); }) : Nil();
    for (int64_t i = std::min(n, block); i > 0; --i) spaces = Cons(spaceChar.value(), std::move(spaces));
    return spaces;
}

}  // namespace vux::Text::PrettyPrint::Annotated::Drovane
