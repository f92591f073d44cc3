#include "VUX/Compact/Serialized.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Data/ByteString.h"
#include "VUX/Compact.h"
#include "VUX/Internal/Base.h"
#include "VUX/Internal/IO.h"
#include "VUX/Internal/IOError.h"
#include "VUX/Internal/List.h"
#include "VUX/Internal/Maybe.h"
#include "VUX/Tuple.h"
#include "rts/Bytes.h"
#include "rts/Compact.h"
#include "rts/Profiling.h"

VUX_MODULE("VUX.Compact.Serialized");

namespace vux::VUX::Compact::Serialized {

using VUX::Internal::IO::io;
using VUX::Internal::IO::runIO;
using VUX::Internal::Maybe::Just;
using VUX::Internal::Maybe::Nothing;
using VUX::Types::Cons_tag;
using VUX::Types::forceList;

VUX_DEFINE_MODULE(trModule, VUX_PACKAGE_ID, "VUX.Compact.Serialized");
VUX_DEFINE_TYCON(tcSerializedCompact, trModule, "SerializedCompact", 0, VUX::Types::kindTypeToType);
namespace {
// 'SerializedCompact :: forall a. [(Ptr a, Word)] -> Ptr a -> SerializedCompact a, built on first
// demand (the pair's TyCon is reached through a function).
Value promotedSerializedCompactKind() {
    using namespace VUX::Types;
    Value root = KindRepVar(0);
    Value pointer = KindRepTyConApp(VUX::Internal::Base::tcPtr.value(), Cons(root, Nil()));
    Value block = KindRepTyConApp(VUX::Tuple::tcTuple(2).value(),
                                  Cons(pointer, Cons(KindRepTyConApp(tcWord.value(), Nil()), Nil())));
    Value blocks = KindRepTyConApp(tcList.value(), Cons(std::move(block), Nil()));
    Value serialized = KindRepTyConApp(tcSerializedCompact.value(), Cons(std::move(root), Nil()));
    return KindRepFun(std::move(blocks), KindRepFun(std::move(pointer), std::move(serialized)));
}
constinit rts::Constant promotedSerializedCompactKind_constant{
    rts::constant_info<&promotedSerializedCompactKind>};
}  // namespace
VUX_DEFINE_TYCON(tc_prime_SerializedCompact, trModule, "'SerializedCompact", 1,
                 promotedSerializedCompactKind_constant.object());

namespace {

constexpr const char* kFillerFailure =
    "Pattern match failure in 'do' block at libraries/vux-compact/VUX/Compact/Serialized:197:11-21";

// The region's blocks as a list of (Ptr, Word), in chain order.
Value mkBlockList(const Value& region) {
    std::vector<std::pair<void*, uint64_t>> blocks;
    for (auto b = rts::compactGetFirstBlock_hash(region); b.first != nullptr;
         b = rts::compactGetNextBlock_hash(region, b.first))
        blocks.push_back(b);
    Value list = VUX::Types::Nil();
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
        list = VUX::Types::Cons(VUX::Tuple::Tuple2(Ptr(it->first), VUX::Types::W_hash(it->second)),
                                std::move(list));
    return list;
}

void fillBlock(const Value& fill, void* block, uint64_t size) {
    runIO(rts::apply(fill, Ptr(block), VUX::Types::W_hash(size)));
}

// The size of a pair (Ptr, Word) of a block list, forcing the pair, then the size.
uint64_t blockSize(const Value& pair) {
    return rts::word(rts::force(rts::field(rts::force_as(VUX::Tuple::Tuple2_type, pair), 1)), 0);
}

// Both lists have the same length and each byte string the size of its block.
bool sanityCheckByteStrings(const Value& blocks, const Value& bss) {
    const Value* b = &forceList(blocks);
    const Value* s = &forceList(bss);
    while ((*b)->tag == Cons_tag && (*s)->tag == Cons_tag) {
        if (blockSize(rts::field(*b, 0)) != Data::ByteString::view(rts::field(*s, 0)).size()) return false;
        b = &forceList(rts::field(*b, 1));
        s = &forceList(rts::field(*s, 1));
    }
    return (*b)->tag != Cons_tag && (*s)->tag != Cons_tag;
}

// Allocates and fills a block for each pair of `list`, a forced non-empty list; the first block.
// An exception on the way (from the fill function, the list or the allocation, or one thrown to
// the thread) gives back the blocks taken so far before it passes on.
void* allocateAndFill(const Value* list, const Value& fill) {
    void* first = nullptr;
    void* previous = nullptr;
    try {
        for (; (*list)->tag == Cons_tag; list = &forceList(rts::field(*list, 1))) {
            const uint64_t size = blockSize(rts::field(*list, 0));
            void* block = rts::compactAllocateBlock_hash(size, previous);
            if (first == nullptr) first = block;
            previous = block;
            fillBlock(fill, block, size);
        }
    } catch (...) {
        if (first != nullptr) rts::compact_abandon_import(first);
        throw;
    }
    return first;
}

Value importBlocks(const Value& blocks, const Value& root, const Value& fill) {
    const Value* list = &forceList(blocks);
    if ((*list)->tag != Cons_tag) return Nothing();
    // The first pair and its size are demanded before the root, so a failure of theirs is the one
    // raised when both fail.
    (void)blockSize(rts::field(*list, 0));
    const uint64_t rootAddress = addressOf(root);
    void* first = allocateAndFill(list, fill);
    auto [region, newRoot] = rts::compactFixupPointers_hash(first, rootAddress);
    if (newRoot == nullptr) return Nothing();
    return Just(runIO(mkCompact(std::move(region), Value::share(newRoot))));
}

// The fill function of importCompactByteStrings: copies the next byte string of `rest`.
Value filler(Value rest) {
    return rts::fun<2>([rest = std::move(rest)](const Value& ptr, const Value& size) {
        return io([rest, ptr, size] {
            const Value remaining = rts::read_mut_var(rest);
            const Value& list = forceList(remaining);
            if (list->tag != Cons_tag)
                VUX::Internal::IOError::throwIOError(
                    VUX::Internal::IOError::userError(VUX::Internal::List::fromBytes(kFillerFailure)));
            const Value& bs = rts::force(rts::field(list, 0));
            const uint64_t n = rts::word(rts::force(size), 0);
            const std::string_view bytes = Data::ByteString::view(bs);
            std::memcpy(reinterpret_cast<void*>(addressOf(ptr)), bytes.data(),
                        std::min<uint64_t>(n, bytes.size()));
            rts::write_mut_var(rest, rts::field(list, 1));
            return VUX::Tuple::Unit();
        });
    });
}

}  // namespace

Value serializedCompactBlockList(const Value& s) {
    return rts::field(rts::force_as(SerializedCompact_type, s), 0);
}
Value serializedCompactRoot(const Value& s) {
    return rts::field(rts::force_as(SerializedCompact_type, s), 1);
}

Value withSerializedCompact(Value c, Value f) {
    return io([c = std::move(c), f = std::move(f)] {
        VUX_SCC("withSerializedCompact");
        const Value& h = forceCompact(c);
        // `h` holds the region for as long as the caller's action runs.
        return withLock(lockOf(h), [&] {
            Value record = SerializedCompact(mkBlockList(regionOf(h)), Ptr(rootOf(h).get()));
            return runIO(rts::apply(f, record));
        });
    });
}

Value importCompact(Value s, Value fill) {
    return io([s = std::move(s), fill = std::move(fill)] {
        VUX_SCC("importCompact");
        const Value& record = rts::force_as(SerializedCompact_type, s);
        return importBlocks(rts::field(record, 0), rts::field(record, 1), fill);
    });
}

Value importCompactByteStrings(Value s, Value bss) {
    return io([s = std::move(s), bss = std::move(bss)] {
        VUX_SCC("importCompactByteStrings");
        const Value& record = rts::force_as(SerializedCompact_type, s);
        if (!sanityCheckByteStrings(rts::field(record, 0), bss)) return Nothing();
        return importBlocks(rts::field(record, 0), rts::field(record, 1), filler(rts::new_mut_var(bss)));
    });
}

}  // namespace vux::VUX::Compact::Serialized
