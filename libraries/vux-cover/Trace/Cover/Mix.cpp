/*
 * Gives coverage box labels (BoxLabel, CondBox) their ordering, hashing, text and type forms,
 * builds a forest of labelled source spans, and reads and writes module-information records.
 * createMixEntryDom turns an entry list into Node trees by span containment, converts them to
 * Data.Tree values and checks the result with isGoodForest. mixCreate shows a Mix record into a
 * file named by mixName. readMix looks for that file in each directory, parses it, and for a
 * tix-module request also checks the hash. If the copies it finds differ, readMix stops with an
 * error.
 */
#include "Trace/Cover/Mix.h"

#include <memory>
#include <vector>

#include "Data/Either.h"
#include "Data/Time/Clock.h"
#include "Data/Time/Format.h"
#include "Data/Tree.h"
#include "System/FilePath/Posix.h"
#include "System/IO.h"
#include "Trace/Cover/Tix.h"
#include "Trace/Cover/Util.h"
#include "VUX/Internal/Err.h"
#include "VUX/Internal/IO.h"
#include "VUX/Internal/List.h"
#include "VUX/Internal/Maybe.h"
#include "VUX/Internal/OrdRecord.h"
#include "VUX/Internal/Read.h"
#include "VUX/Internal/Show.h"
#include "VUX/Internal/Stack.h"
#include "VUX/Tuple.h"
#include "VUX/Types.h"
#include "rts/Profiling.h"

VUX_MODULE("Trace.Cover.Mix");

namespace vux::Trace::Cover::Mix {

using Util::Span;
using VUX::Types::Cons;
using VUX::Types::Nil;

// One static closure per CondBox constructor, listed as GuardBinBox, CondBinBox, QualBinBox.
constinit const rts::StaticNullary CondBox_closure_tbl[3] = {rts::StaticNullary(GuardBinBox_tag),
                                                             rts::StaticNullary(CondBinBox_tag),
                                                             rts::StaticNullary(QualBinBox_tag)};

namespace {
// `error msg` with the one call-stack entry of its place in this module.
[[noreturn]] void errorAt(Value message, int64_t line, int64_t startCol, int64_t endCol) {
    Util::errorIn("Trace.Cover.Mix", "libraries/vux-cover/Trace/Cover/Mix", std::move(message), line,
                  startCol, endCol);
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Box labels: equality and order

namespace {
using VUX::Types::Bool_type;

// Gives -1, 0 or 1; for example a=3 and b=1 gives 1 - 0 = 1.
int compareTags(uint8_t a, uint8_t b) { return (a > b) - (a < b); }
// Two values of an enumeration, forced from the left and checked.
template <const auto& Type>
int compareEnumerations(const Value& x, const Value& y) {
    const uint8_t a = rts::force_tag(Type, x);
    return compareTags(a, rts::force_tag(Type, y));
}

int compareNames(const Value& x, const Value& y) {
    // Compares the names through the list-of-list-of-Char Ord instance. Subtracting EQ's tag from
    // the resulting Ordering's tag gives a value whose sign is the result, in the same convention
    // as compareTags.
    Value order = rts::apply(VUX::Classes::compare(VUX::Classes::inst_Ord_List_List_Char()), x, y);
    return rts::force(order)->tag - VUX::Types::EQ_tag;
}

// Orders labels by constructor first, so any ExpBox sorts before any BinBox when their tags are in
// that order. Equal constructors are then compared field by field from the left.
int compareBoxLabel(const Value& x, const Value& y) {
    const Value& a = rts::force_as(BoxLabel_type, x);
    const Value& b = rts::force_as(BoxLabel_type, y);
    if (int c = compareTags(a->tag, b->tag)) return c;
    switch (a->tag) {
        case ExpBox_tag: return compareEnumerations<Bool_type>(rts::field(a, 0), rts::field(b, 0));
        case TopLevelBox_tag:
        case LocalBox_tag: return compareNames(rts::field(a, 0), rts::field(b, 0));
        case BinBox_tag: break;
    }
    // BinBox only: the CondBox decides, and the Bool breaks a tie.
    if (int c = compareEnumerations<CondBox_type>(rts::field(a, 0), rts::field(b, 0))) return c;
    return compareEnumerations<Bool_type>(rts::field(a, 1), rts::field(b, 1));
}
}  // namespace

using VUX::Internal::OrdRecord::eqRecord;
using VUX::Internal::OrdRecord::ordRecord;
// Both Eq and Ord come from the one three-way comparison, so == and compare cannot disagree. Each
// Ord record points at its Eq record.
constinit const VUX::Record::Static<VUX::Classes::C_Eq_class> inst_Eq_BoxLabel_closure =
    eqRecord<&compareBoxLabel>();
constinit const VUX::Record::Static<VUX::Classes::C_Ord_class> inst_Ord_BoxLabel_closure =
    ordRecord<&inst_Eq_BoxLabel_closure, &compareBoxLabel>();
constinit const VUX::Record::Static<VUX::Classes::C_Eq_class> inst_Eq_CondBox_closure =
    eqRecord<&compareEnumerations<CondBox_type>>();
constinit const VUX::Record::Static<VUX::Classes::C_Ord_class> inst_Ord_CondBox_closure =
    ordRecord<&inst_Eq_CondBox_closure, &compareEnumerations<CondBox_type>>();

// ---------------------------------------------------------------------------------------------
// Box labels: text forms

namespace Derived = VUX::Internal::Derived;
// BinBox shows and reads its first field through forms_CondBox, so the two text forms share one
// spelling of the condition constructors.
VUX_DERIVE_TEXT_FORMS(CondBox, {"GuardBinBox"}, {"CondBinBox"}, {"QualBinBox"})
VUX_DERIVE_TEXT_FORMS(BoxLabel, {"ExpBox", {Derived::Bool()}},
                      {"TopLevelBox", {Derived::listOf(Derived::String())}},
                      {"LocalBox", {Derived::listOf(Derived::String())}},
                      {"BinBox", {forms_CondBox(), Derived::Bool()}})

// ---------------------------------------------------------------------------------------------
// Box labels: type representations

using VUX::Types::kindType;
VUX_DEFINE_MODULE(trModule, VUX_PACKAGE_ID, "Trace.Cover.Mix");
VUX_DEFINE_TYCON(tcCondBox, trModule, "CondBox", 0, kindType);
// The promoted constructors of CondBox are types whose kind is CondBox itself.
VUX_DEFINE_TYCON(tc_prime_GuardBinBox, trModule, "'GuardBinBox", 0, &tcCondBox_kind.header);
VUX_DEFINE_TYCON(tc_prime_CondBinBox, trModule, "'CondBinBox", 0, &tcCondBox_kind.header);
VUX_DEFINE_TYCON(tc_prime_QualBinBox, trModule, "'QualBinBox", 0, &tcCondBox_kind.header);
VUX_DEFINE_TYCON(tcBoxLabel, trModule, "BoxLabel", 0, kindType);
namespace {
// The kinds of the promoted labels: Bool -> BoxLabel, [[Char]] -> BoxLabel, CondBox -> Bool -> BoxLabel.
using VUX::Record::ref;
// A kind node for the function kind a -> b.
constexpr rts::StaticCon<2> arrow(const rts::Object* a, const rts::Object* b) {
    return rts::StaticCon<2>(VUX::Types::KindRepFun_tag, ref(a), ref(b));
}
// A one-element argument list [elementKind], ending in the static Nil.
constexpr rts::StaticCon<2> listOf(const rts::Object* elementKind) {
    return rts::StaticCon<2>(VUX::Types::Cons_tag, ref(elementKind), ref(&VUX::Types::Nil_closure.header));
}
constinit const VUX::Types::StaticKindTyConApp kindBool{VUX::Types::tcBool, &VUX::Types::Nil_closure.header};
constinit const VUX::Types::StaticKindTyConApp kindChar{VUX::Types::tcChar, &VUX::Types::Nil_closure.header};
constinit const rts::StaticCon<2> charArg = listOf(&kindChar.header);
constinit const VUX::Types::StaticKindTyConApp kindString{VUX::Types::tcList, &charArg.header};
constinit const rts::StaticCon<2> stringArg = listOf(&kindString.header);
// kindString is the list constructor applied to Char, and kindNames is the list constructor
// applied to kindString, which is the kind of the names carried by TopLevelBox and LocalBox.
constinit const VUX::Types::StaticKindTyConApp kindNames{VUX::Types::tcList, &stringArg.header};
constinit const rts::StaticCon<2> kindExpBox = arrow(&kindBool.header, &tcBoxLabel_kind.header);
constinit const rts::StaticCon<2> kindNamesBox = arrow(&kindNames.header, &tcBoxLabel_kind.header);
constinit const rts::StaticCon<2> kindBinBox =
    arrow(&tcCondBox_kind.header, &kindExpBox.header);  // CondBox -> (Bool -> BoxLabel)
}  // namespace
VUX_DEFINE_TYCON(tc_prime_ExpBox, trModule, "'ExpBox", 0, &kindExpBox.header);
VUX_DEFINE_TYCON(tc_prime_TopLevelBox, trModule, "'TopLevelBox", 0, &kindNamesBox.header);
VUX_DEFINE_TYCON(tc_prime_LocalBox, trModule, "'LocalBox", 0, &kindNamesBox.header);
VUX_DEFINE_TYCON(tc_prime_BinBox, trModule, "'BinBox", 0, &kindBinBox.header);

// ---------------------------------------------------------------------------------------------
// Box labels: hashes

namespace {
// Tag t hashes to 0x10 * (t + 1), so tag 1 gives 0x20, and no small tag gives zero.
uint32_t condBoxHash(const Value& c) { return 0x10u * (rts::force_tag(CondBox_type, c) + 1u); }

Value hashCondBox(const Value& c) { return Util::Hash(condBoxHash(c)); }

uint32_t namesHash(const Value& names) {
    // The composed instance is built on first use and kept for the life of the process.
    static const Value& hashNames =
        *new Value(Util::inst_CoverHash_List(Util::inst_CoverHash_List(Util::inst_CoverHash_Char())));
    return Util::hashOf(hashNames, names);
}

uint32_t boolHash(const Value& b) { return Util::hashOf(Util::inst_CoverHash_Bool(), b); }

// Each constructor adds its own base (0x100, 0x200, 0x300, 0x400) to the hash of its fields.
// TopLevelBox and LocalBox with the same names therefore still hash apart, by 0x100.
Value hashBoxLabel(const Value& label) {
    const Value& l = rts::force_as(BoxLabel_type, label);
    switch (l->tag) {
        case ExpBox_tag: return Util::Hash(0x100u + boolHash(rts::field(l, 0)));
        case TopLevelBox_tag: return Util::Hash(0x200u + namesHash(rts::field(l, 0)));
        case LocalBox_tag: return Util::Hash(0x300u + namesHash(rts::field(l, 0)));
        case BinBox_tag: break;
    }
    // BinBox mixes its two field hashes with combineHash before the base is added, in unsigned
    // 32-bit arithmetic.
    uint32_t cond = condBoxHash(rts::field(l, 0));
    return Util::Hash(0x400u + Util::combineHash(cond, boolHash(rts::field(l, 1))));
}
}  // namespace

// The hash functions exposed as one-argument static function closures.
constinit const rts::StaticFun inst_CoverHash_BoxLabel_closure{rts::static_fun_info<&hashBoxLabel>};
constinit const rts::StaticFun inst_CoverHash_CondBox_closure{rts::static_fun_info<&hashCondBox>};

// ---------------------------------------------------------------------------------------------
// The tree of entries
//
// The forest is built in C++ nodes, which the insertion changes in place (a value inserted into
// several siblings gets a node of its own in each), then turned into Data.Tree values.

namespace {
// spanValue is the entry's position as given; span is its parsed form, filled in only as the entry
// is inserted.
struct Entry {
    Span span;
    Value spanValue;
    Value label;
};

struct Node {
    Span span;
    Value spanValue;
    std::vector<Value> labelsReversed;  // the front of the label list last
    std::vector<std::unique_ptr<Node>> children;
    ~Node();
};
using Forest = std::vector<std::unique_ptr<Node>>;

// Releases the nodes below one level at a time, so a deep tree costs no stack.
Node::~Node() {
    // Each pass detaches the children of one node, so every node is destroyed with an empty child
    // list and its own destructor does no further work.
    Forest pending = std::move(children);
    while (!pending.empty()) {
        std::unique_ptr<Node> n = std::move(pending.back());
        pending.pop_back();
        for (auto& c : n->children) pending.push_back(std::move(c));
        n->children.clear();
    }
}

// Spans are equal only when all four coordinates match.
bool sameSpan(const Span& a, const Span& b) {
    return a.startLine == b.startLine && a.startCol == b.startCol && a.endLine == b.endLine &&
           a.endCol == b.endCol;
}

// A node with one label and no children.
std::unique_ptr<Node> leaf(const Entry& e) {
    auto n = std::make_unique<Node>();
    n->span = e.span;
    n->spanValue = e.spanValue;
    n->labelsReversed.push_back(e.label);
    return n;
}

void addNodeToTree(const Entry& e, Node& node);

// Calls itself through addNodeToTree, so the stack is checked on each level.
void addNodeToList(const Entry& e, Forest& forest) {
    rts::stack_check();
    bool anyInner = false, anyOuter = false;
    // For each sibling, outer records whether it lies inside the new entry; it is used only when
    // the entry fits in no sibling.
    std::vector<bool> outer(forest.size());
    for (size_t i = 0; i < forest.size(); ++i) {
        anyInner = anyInner || Util::inside(e.span, forest[i]->span);
        outer[i] = Util::inside(forest[i]->span, e.span);
        anyOuter = anyOuter || outer[i];
    }
    // The entry goes into every sibling that contains it, which is why one value can end up with a
    // node in several siblings.
    if (anyInner) {
        for (auto& n : forest)
            if (Util::inside(e.span, n->span)) addNodeToTree(e, *n);
        return;
    }
    // A new node in front, adopting the nodes that lie inside it.
    auto fresh = leaf(e);
    if (!anyOuter) {
        forest.insert(forest.begin(), std::move(fresh));
        return;
    }
    Forest rest;
    // A placeholder keeps the front slot while fresh is still being filled with the adopted
    // children. Adopted nodes keep their relative order, and so do the siblings left behind.
    rest.push_back(nullptr);  // the new node's place
    for (size_t i = 0; i < forest.size(); ++i)
        (outer[i] ? fresh->children : rest).push_back(std::move(forest[i]));
    // Only now is fresh complete, so it replaces the placeholder. Example: forest [A, B, C] with B
    // inside the entry gives [fresh{B}, A, C].
    rest.front() = std::move(fresh);
    forest = std::move(rest);
}

// addNodeToList passes only nodes that contain the entry. A matching span adds one more label, a
// larger node sends the entry down into its children, and the last two cases stop with an error.
void addNodeToTree(const Entry& e, Node& node) {
    if (sameSpan(e.span, node.span))
        node.labelsReversed.push_back(e.label);
    else if (Util::inside(e.span, node.span))
        addNodeToList(e, node.children);
    else if (Util::inside(node.span, e.span))
        errorAt(VUX::Internal::List::fromBytes("precondition not met inside addNodeToNode"), 157, 8, 13);
    else
        errorAt(VUX::Internal::List::fromBytes("something impossible happened in addNodeToTree"), 158, 17,
                22);
}

Value forestValue(const Forest& forest);

Value treeValue(const Node& n) {
    Value labels = Nil();
    // Consing from the back of labelsReversed restores list order. Entries with labels l1 and l2
    // on one span arrive as l2 then l1, are stored [l2, l1], and come out as [l1, l2].
    for (const Value& l : n.labelsReversed) labels = Cons(l, std::move(labels));
    return Data::Tree::Node(VUX::Tuple::Tuple2(n.spanValue, std::move(labels)), forestValue(n.children));
}

Value forestValue(const Forest& forest) {
    rts::stack_check();
    Value out = Nil();
    // The walk runs from the back so the built list keeps the forest's order; it recurses through
    // treeValue, so the stack is checked.
    for (auto it = forest.rbegin(); it != forest.rend(); ++it) out = Cons(treeValue(**it), std::move(out));
    return out;
}

// The entries in list order, each evaluated to its pair as the walk reaches it (spans come later).
std::vector<Entry> entriesOf(const Value& entries) {
    std::vector<Entry> out;
    // Every cell and every pair is forced, but neither component of a pair is forced here.
    for (Value l = VUX::Internal::List::forceList(entries); l->tag == VUX::Types::Cons_tag;) {
        const Value& pair = rts::force_as(VUX::Tuple::Tuple2_type, rts::field(l, 0));
        out.push_back({Span{}, rts::field(pair, 0), rts::field(pair, 1)});
        // The next cell is taken into its own Value before l is replaced, because rts::field(l, 1)
        // refers into the cell that l still holds.
        Value next = VUX::Internal::List::forceList(rts::field(l, 1));
        l = std::move(next);
    }
    return out;
}

// The spans of the nodes of a forest, in order, and their subforests.
struct Level {
    std::vector<Span> spans;
    std::vector<Value> subforests;
};
// Each root label must evaluate to a pair whose first component parses as a span.
Level levelOf(const Value& forest) {
    Level out;
    for (const Value& tree : VUX::Internal::List::toValues(forest)) {
        const Value label = Data::Tree::rootLabel(tree);
        out.spans.push_back(Util::spanOf(rts::field(rts::force_as(VUX::Tuple::Tuple2_type, label), 0)));
        out.subforests.push_back(Data::Tree::subForest(tree));
    }
    return out;
}

// Compares every pair once, quadratic in the number of siblings. It fails as soon as one sibling's
// span lies inside another's.
bool siblingsApart(const std::vector<Span>& spans) {
    for (size_t i = 0; i < spans.size(); ++i)
        for (size_t j = i + 1; j < spans.size(); ++j)
            if (Util::inside(spans[i], spans[j]) || Util::inside(spans[j], spans[i])) return false;
    return true;
}
}  // namespace

// A forest is good when, at every level, each child lies strictly inside its parent (inside it and
// not the same span) and no sibling contains another. Subforests are read twice, once as children
// and once by the recursive call.
bool isGoodForest(const Value& forest) {
    VUX_FUNCTION;
    rts::stack_check();
    Level level = levelOf(forest);
    for (size_t i = 0; i < level.spans.size(); ++i) {
        Level children = levelOf(level.subforests[i]);
        for (const Span& c : children.spans)
            if (!Util::inside(c, level.spans[i])) return false;
        for (const Span& c : children.spans)
            if (sameSpan(c, level.spans[i])) return false;
        if (!isGoodForest(level.subforests[i])) return false;
    }
    return siblingsApart(level.spans);
}

// Entries are inserted from the last to the first, and each new sibling goes in front, so siblings
// end up in list order. For example, disjoint entries A, B give [B] and then [A, B].
Value createMixEntryDom(const Value& entries) {
    VUX_FUNCTION;
    std::vector<Entry> all = entriesOf(entries);
    Forest forest;
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        it->span = Util::spanOf(it->spanValue);
        addNodeToList(*it, forest);
    }
    Value result = forestValue(forest);
    // The finished forest is checked as a whole, so a containment that Util::inside allows but the
    // rules above reject ends here with an error.
    if (!isGoodForest(result))
        errorAt(VUX::Internal::List::fromBytes("createMixEntryDom: bad forest"), 198, 19, 24);
    return result;
}

}  // namespace vux::Trace::Cover::Mix

// ---------------------------------------------------------------------------------------------
// Module-information files

namespace vux::Trace::Cover::Mix {

namespace {
// Applies the dictionary's ==, forces the result and tests it for True.
bool equalBy(const Value& dEq, const Value& x, const Value& y) {
    return VUX::Types::isTrue(rts::force(rts::apply(VUX::Classes::op_eq_eq(dEq), x, y)));
}

// Walks both lists in step and stops at the first pair whose position or label differs.
bool equalEntries(const Value& xs, const Value& ys) {
    Value a = VUX::Types::forceList(xs);
    Value b = VUX::Types::forceList(ys);
    while (a->tag == VUX::Types::Cons_tag && b->tag == VUX::Types::Cons_tag) {
        const Value& x = rts::force_as(VUX::Tuple::Tuple2_type, rts::field(a, 0));
        const Value& y = rts::force_as(VUX::Tuple::Tuple2_type, rts::field(b, 0));
        if (!equalBy(Util::inst_Eq_CoverPos(), rts::field(x, 0), rts::field(y, 0)) ||
            !equalBy(inst_Eq_BoxLabel(), rts::field(x, 1), rts::field(y, 1)))
            return false;
        Value nextA = VUX::Types::forceList(rts::field(a, 1));
        Value nextB = VUX::Types::forceList(rts::field(b, 1));
        a = std::move(nextA);
        b = std::move(nextB);
    }
    // The loop ends when one list runs out, so equal tags mean both ended together. Comparing [x]
    // with [x, y] ends with Nil against Cons and gives false.
    return a->tag == b->tag;
}

// Fields in order are the name, the time, the hash (compared as words), the Int and the entries.
// && stops at the first difference, so later fields are not forced after a mismatch.
bool equalMix(const Value& x, const Value& y) {
    const Value& a = rts::force_as(Mix_type, x);
    const Value& b = rts::force_as(Mix_type, y);
    return equalBy(VUX::Classes::inst_Eq_List_Char(), rts::field(a, 0), rts::field(b, 0)) &&
           equalBy(Data::Time::Clock::inst_Eq_UTCTime(), rts::field(a, 1), rts::field(b, 1)) &&
           Util::hashWord(rts::field(a, 2)) == Util::hashWord(rts::field(b, 2)) &&
           VUX::Types::intOf(rts::force(rts::field(a, 3))) ==
               VUX::Types::intOf(rts::force(rts::field(b, 3))) &&
           equalEntries(rts::field(a, 4), rts::field(b, 4));
}

Value eqMix(const Value& x, const Value& y) { return VUX::Types::fromBool(equalMix(x, y)); }
Value neMix(const Value& x, const Value& y) { return VUX::Types::fromBool(!equalMix(x, y)); }
}  // namespace

// Both == and /= go through equalMix.
constinit const VUX::Record::Static<VUX::Classes::C_Eq_class> inst_Eq_Mix_closure{VUX::Record::fn<&eqMix>,
                                                                                  VUX::Record::fn<&neMix>};

// The five field forms follow the constructor's field order, and each entry is a pair of a
// CoverPos and a BoxLabel.
VUX_DERIVE_TEXT_FORMS(
    Mix, {"Mix",
          {Derived::String(),
           Derived::Forms{Data::Time::Format::inst_Show_UTCTime(), Data::Time::Format::inst_Read_UTCTime()},
           Derived::Forms{Util::inst_Show_Hash(), Util::inst_Read_Hash()}, Derived::Int(),
           Derived::listOf(Derived::tupleOf(
               {Derived::Forms{Util::inst_Show_CoverPos(), Util::inst_Read_CoverPos()}, forms_BoxLabel()}))}})

VUX_DEFINE_TYCON(tcMix, trModule, "Mix", 0, kindType);
namespace {
// 'Mix :: [Char] -> UTCTime -> Hash -> Int -> [(CoverPos, BoxLabel)] -> Mix, built on first demand
// (the pair's TyCon is reached through a function).
Value kindOfType(const VUX::Types::StaticTyCon& t) {
    return VUX::Types::KindRepTyConApp(t.value(), VUX::Types::Nil());
}
Value listOfKind(Value element) {
    return VUX::Types::KindRepTyConApp(VUX::Types::tcList.value(),
                                       VUX::Types::Cons(std::move(element), VUX::Types::Nil()));
}
// The kind is built from the result outwards. Starting from [(CoverPos, BoxLabel)] -> Mix, each
// earlier field's kind is wrapped in front, ending with [Char].
Value promotedMixKind() {
    using namespace VUX::Types;
    Value entry = KindRepTyConApp(VUX::Tuple::tcTuple(2).value(),
                                  Cons(kindOfType(Util::tcCoverPos), Cons(kindOfType(tcBoxLabel), Nil())));
    Value kind = KindRepFun(listOfKind(std::move(entry)), tcMix_kind.value());
    kind = KindRepFun(kindOfType(tcInt), std::move(kind));
    kind = KindRepFun(kindOfType(Util::tcHash), std::move(kind));
    kind = KindRepFun(kindOfType(Data::Time::Clock::tcUTCTime), std::move(kind));
    return KindRepFun(listOfKind(kindOfType(tcChar)), std::move(kind));
}
// The kind is evaluated on first demand rather than at static initialisation, because the pair's
// TyCon comes from the call VUX::Tuple::tcTuple(2).
constinit rts::Constant promotedMixKind_constant{rts::constant_info<&promotedMixKind>};
}  // namespace
VUX_DEFINE_TYCON(tc_prime_Mix, trModule, "'Mix", 0, promotedMixKind_constant.object());

using Path = System::FilePath::Posix::Ops;
using VUX::Internal::IO::io;
using VUX::Internal::IO::runIO;
using VUX::Internal::List::fromBytes;
using VUX::Internal::List::prependBytes;

// The module name gets the extension "mix" and is then joined under dir; dir "out" and name "Main"
// give out/Main.mix.
Value mixName(const Value& dir, const Value& moduleName) {
    return Path::combine(dir, Path::addExtension(moduleName, fromBytes("mix")));
}

// Nothing runs until the returned IO action is run. The text is shown from the record and written
// through a handle from withFile in write mode.
Value mixCreate(Value dir, Value moduleName, Value mix) {
    VUX_FUNCTION;
    return io([dir = std::move(dir), moduleName = std::move(moduleName), mix = std::move(mix)] {
        rts::force_as(Mix_type, mix);  // before the file is opened and truncated
        Value text = VUX::Internal::Show::show(inst_Show_Mix(), mix);
        // The shown text is captured by the writer, which receives the file handle.
        Value write = rts::fun<1>([text](const Value& h) { return System::IO::hPutStr(h, text); });
        return runIO(
            System::IO::withFile(mixName(dir, moduleName), System::IO::WriteMode(), std::move(write)));
    });
}

namespace {
using VUX::Internal::List::toUtf8;

// The one complete parse of a file's text; anything else is "can not parse <path>".
Value parseMix(const Value& text, const Value& path) {
    // Any Left from readEither raises the error, so only a full parse of the text gives a record.
    const Value& parsed = rts::force(VUX::Internal::Read::readEither(inst_Read_Mix(), text));
    if (parsed->tag != Data::Either::Right_tag) errorAt(prependBytes("can not parse ", path), 94, 43, 48);
    return rts::field(parsed, 0);
}

// The parsed record of a file, which must carry the hash of the tick-count module.
Value checkHash(const Value& text, const Value& path, const Value& tixModule) {
    Value mix = parseMix(text, path);
    // Both hashes are compared as 32-bit words, and the message prints them in decimal.
    uint32_t tixHash = Util::hashWord(Tix::tixModuleHash(tixModule));
    uint32_t mixHash = Util::hashWord(rts::field(rts::force(mix), 2));
    if (tixHash == mixHash) return mix;
    std::string message = "hash in tix file for module " + toUtf8(Tix::tixModuleName(tixModule)) + " (" +
                          std::to_string(tixHash) + ")\ndoes not match hash in " + toUtf8(path) + " (" +
                          std::to_string(mixHash) + ")";
    errorAt(VUX::Internal::List::fromUtf8(message), 120, 17, 22);
}

// Names are separated by ", "; ["a", "b"] gives "a, b", and no directories give the empty string.
std::string joinDirectories(const std::vector<Value>& dirs) {
    std::string joined;
    for (size_t i = 0; i < dirs.size(); ++i) joined += (i ? ", " : "") + toUtf8(dirs[i]);
    return joined;
}

// The find of one directory: Just the record (unevaluated: for a name request its parse, for a
// TixModule its checked parse), or Nothing when the file cannot be read.
Value findIn(const Value& dir, const Value& moduleName, const Value& request) {
    // The file is read when the action runs, but the parse is delayed. A parse or hash error
    // therefore surfaces only when the find is forced, outside the catch below.
    Value look = io([dir, moduleName, request] {
        Value path = mixName(dir, moduleName);
        Value text = runIO(Util::readFileUtf8(path));
        const Value& r = Data::Either::forceEither(request);
        // A Left request, a bare module name, leaves tixModule empty and selects the unchecked
        // parse.
        Value tixModule = r->tag == Data::Either::Right_tag ? rts::field(r, 0) : Value();
        if (!tixModule)
            return VUX::Internal::Maybe::Just(rts::delay([text, path] { return parseMix(text, path); }));
        return VUX::Internal::Maybe::Just(
            rts::delay([text, path, tixModule] { return checkHash(text, path, tixModule); }));
    });
    Value absent =
        rts::fun<1>([](const Value&) { return io([] { return VUX::Internal::Maybe::Nothing(); }); });
    // Any IO failure while reading turns into Nothing, and the directory is skipped.
    return runIO(Util::catchIO(std::move(look), std::move(absent)));
}
}  // namespace

// The request is either Left with a module name or Right with a tix module, which also asks for
// the hash check. The result is the record from the first directory that has the file.
Value readMix(Value dirs, Value request) {
    VUX_FUNCTION;
    return io([dirs = std::move(dirs), request = std::move(request)] {
        // The name is delayed and is forced only by a path or a message that needs it.
        Value moduleName = rts::delay([request] {
            const Value& r = Data::Either::forceEither(request);
            return r->tag == Data::Either::Left_tag ? Value(rts::field(r, 0))
                                                    : Tix::tixModuleName(rts::field(r, 0));
        });
        bool checked = Data::Either::forceEither(request)->tag == Data::Either::Right_tag;
        std::vector<Value> directories = VUX::Internal::List::toValues(dirs);
        std::vector<Value> finds;
        for (const Value& dir : directories) {
            const Value& found = rts::force(findIn(dir, moduleName, request));
            if (found->tag == VUX::Internal::Maybe::Just_tag) finds.push_back(rts::field(found, 0));
        }
        // The finds are shared so that the delayed error message below can still reach them after
        // this action returns.
        std::shared_ptr<const std::vector<Value>> shared =
            std::make_shared<const std::vector<Value>>(std::move(finds));
        const std::vector<Value>& all = *shared;
        // Collecting a checked find performs its check.
        auto collect = [checked, &all](size_t i) {
            if (checked) rts::force(all[i]);
        };
        // No directory gave a readable file: the error names the module and every searched
        // directory.
        if (all.empty())
            errorAt(VUX::Internal::List::fromUtf8("can not find " + toUtf8(moduleName) + " in " +
                                                  joinDirectories(directories)),
                    110, 15, 20);
        // Even a single checked find has its hash verified before it is returned.
        collect(0);
        for (size_t i = 1; i < all.size(); ++i) {
            collect(i);
            // Both finds are forced, all[i] first, so a parse error in the later copy is raised
            // before the comparison.
            rts::force(all[i]);
            rts::force(all[0]);
            if (equalMix(all[i], all[0])) continue;
            // The count collects the finds not yet reached, so it is built when the message is read.
            Value rest = rts::delay([shared, checked, i, moduleName, directories] {
                if (checked)
                    for (size_t j = i + 1; j < shared->size(); ++j) rts::force((*shared)[j]);
                return VUX::Internal::List::fromUtf8(std::to_string(shared->size()) +
                                                     " different instances of " + toUtf8(moduleName) +
                                                     " in " + joinDirectories(directories));
            });
            errorAt(prependBytes("found ", std::move(rest)), 107, 15, 20);
        }
        // All copies agreed, or there was only one; the first directory's record is returned.
        return all[0];
    });
}

}  // namespace vux::Trace::Cover::Mix
