// VUX.Compact and VUX.Compact.Serialized: handles, their lock and masking, export and import, and
// imports that stop part way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Data/ByteString.h"
#include "Testing.h"
#include "VUX/Compact.h"
#include "VUX/Compact/Serialized.h"
#include "VUX/Internal/Conc.h"
#include "VUX/Internal/Exception.h"
#include "VUX/Internal/IO.h"
#include "VUX/Internal/IOError.h"
#include "VUX/Internal/List.h"
#include "VUX/Internal/Maybe.h"
#include "VUX/Tuple.h"
#include "rts/Compact.h"
#include "rts/MVar.h"
#include "rts/Mask.h"
#include "rts/Profiling.h"

using namespace vux;

namespace {

using namespace VUX::Compact;
using namespace VUX::Compact::Serialized;
using rts::Value;
using VUX::Internal::IO::io;
using VUX::Internal::IO::runIO;
namespace T = VUX::Types;

// Conses from the top down, so the result is ascending: ints(5, 7) conses 7, then 6, then 5,
// giving [5, 6, 7]. When from is greater than to, the result is the empty list.
Value ints(int64_t from, int64_t to) {
    Value l = T::Nil();
    for (int64_t i = to; i >= from; --i) l = T::Cons(T::I_hash(i), std::move(l));
    return l;
}

// Forces each cell and each element, and reads the element's first word as signed; this is the
// inverse of ints, for comparison against range.
std::vector<int64_t> intsOf(const Value& list) {
    std::vector<int64_t> out;
    for (const Value* l = &rts::force(list); (*l)->tag == T::Cons_tag; l = &rts::force(rts::field(*l, 1)))
        out.push_back(rts::int_word(rts::force(rts::field(*l, 0)), 0));
    return out;
}

// Inclusive at both ends, like ints: range(1, 3) is {1, 2, 3}.
std::vector<int64_t> range(int64_t from, int64_t to) {
    std::vector<int64_t> v;
    for (int64_t i = from; i <= to; ++i) v.push_back(i);
    return v;
}

// Both helpers force first, because action results and constructor fields may still be thunks.
bool truth(const Value& b) { return T::isTrue(rts::force(b)); }
uint64_t wordOf(const Value& w) { return rts::word(rts::force(w), 0); }

// The blocks of a handle's region copied out as byte strings, with its record.
std::pair<Value, Value> exportBytes(const Value& c) {
    Value out;
    // The bytes are copied inside the function given to withSerializedCompact, while the lock is
    // held and the block addresses are valid. Only the record and the byte strings escape, through
    // out.
    runIO(withSerializedCompact(c, rts::fun<1>([&out](const Value& record) {
                                    return io([&out, record] {
                                        std::vector<Value> bss;
                                        const Value blocks = serializedCompactBlockList(record);
                                        // For each pair, the Ptr is read as an address and the
                                        // Word as a length, and that many bytes are copied into a
                                        // new byte string.
                                        const Value* l = &rts::force(blocks);
                                        for (; (*l)->tag == T::Cons_tag; l = &rts::force(rts::field(*l, 1))) {
                                            const Value& pair = rts::force(rts::field(*l, 0));
                                            const char* p =
                                                reinterpret_cast<const char*>(addressOf(rts::field(pair, 0)));
                                            bss.push_back(Data::ByteString::fromBytes(
                                                std::string_view(p, wordOf(rts::field(pair, 1)))));
                                        }
                                        // Consing in reverse keeps the byte strings in block-list
                                        // order, which the import relies on to pair each string
                                        // with its block.
                                        Value list = T::Nil();
                                        for (auto it = bss.rbegin(); it != bss.rend(); ++it)
                                            list = T::Cons(*it, std::move(list));
                                        out = VUX::Tuple::Tuple2(record, std::move(list));
                                        return VUX::Tuple::Unit();
                                    });
                                })));
    // out was assigned inside the action, so once runIO returns it holds the pair of record and
    // byte-string list.
    const Value& pair = rts::force(out);
    return {rts::field(pair, 0), rts::field(pair, 1)};
}

// Adds a failure when the Maybe is Nothing and then returns an empty Value, so an ASSERT_TRUE on
// the result stops the test.
Value justValue(const Value& m) {
    const Value& v = rts::force(m);
    EXPECT_EQ(v->tag, VUX::Internal::Maybe::Just_tag);
    return v->tag == VUX::Internal::Maybe::Just_tag ? rts::field(v, 0) : Value();
}

TEST(Compact, HandlesHoldTheRootAndShareRegionAndLock) {
    Value c = runIO(compact(ints(1, 100)));
    EXPECT_EQ(intsOf(getCompact(c)), range(1, 100));
    // A fresh handle's lock holds unit, because no operation is running on it.
    EXPECT_FALSE(rts::isEmptyMVar_hash(lockOf(rts::force(c))));
    EXPECT_TRUE(truth(runIO(inCompact(c, getCompact(c)))));
    EXPECT_TRUE(truth(runIO(isCompact(getCompact(c)))));
    Value outside = ints(1, 3);
    // A list built outside any region is found neither in this region nor in any region.
    EXPECT_FALSE(truth(runIO(inCompact(c, outside))));
    EXPECT_FALSE(truth(runIO(isCompact(outside))));

    // d has the copy of [5..7] as its root and shares c's region and lock by identity. c's root
    // stays [1..100], and d's root is found in c's region.
    Value d = runIO(compactAdd(c, ints(5, 7)));
    EXPECT_EQ(intsOf(getCompact(d)), range(5, 7));
    EXPECT_EQ(intsOf(getCompact(c)), range(1, 100));
    EXPECT_EQ(regionOf(rts::force(d)).get(), regionOf(rts::force(c)).get());
    EXPECT_EQ(lockOf(rts::force(d)).get(), lockOf(rts::force(c)).get());
    EXPECT_TRUE(truth(runIO(inCompact(c, getCompact(d)))));

    // A separate region answers False for the other's root.
    Value e = runIO(compactSized(T::I_hash(4096), T::fromBool(true), ints(1, 2)));
    EXPECT_FALSE(truth(runIO(inCompact(e, getCompact(c)))));
    // compactSized makes a lock of its own, distinct from c's.
    EXPECT_NE(lockOf(rts::force(e)).get(), lockOf(rts::force(c)).get());
}

// A region lives while a handle on it, or a value taken out of it, lives, and goes after the last.
TEST(Compact, RegionLivesWhileAHandleOrAValueFromItLives) {
    // Taken before anything is made, so the final comparison shows that every region made here was
    // released.
    const uint64_t before = rts::compact_live_bytes();
    Value c = runIO(compactSized(T::I_hash(4096), T::fromBool(false), ints(1, 2000)));
    Value added = runIO(compactAdd(c, ints(1, 10)));
    // tail is the second cell of c's root list, a value inside c's region that stays held after
    // the handle is dropped.
    Value tail = vux::testing::field_of(rts::force(getCompact(c)), 1);
    auto [record, bss] = exportBytes(c);
    Value imported = justValue(runIO(importCompactByteStrings(record, bss)));
    // Dropping c alone frees nothing yet, because added and tail still hold c's region and
    // imported holds a separate one.
    c = Value();
    EXPECT_GT(rts::compact_live_bytes(), before);
    // Once added is gone, tail alone keeps c's region alive and still reads [2..2000]. Dropping
    // tail and then imported brings the count back to its start.
    added = Value();
    EXPECT_EQ(intsOf(tail), range(2, 2000));
    tail = Value();
    EXPECT_EQ(intsOf(getCompact(imported)), range(1, 2000));
    imported = Value();
    EXPECT_EQ(rts::compact_live_bytes(), before);
}

TEST(Compact, SharingFlagChoosesTheAdd) {
    Value shared = ints(1, 10);
    Value pair = VUX::Tuple::Tuple2(shared, shared);
    for (bool sharing : {false, true}) {
        // The pair refers to one list twice. With sharing both root fields are the same object;
        // without it they are two separate copies.
        Value root = getCompact(runIO(compactSized(T::I_hash(4096), T::fromBool(sharing), pair)));
        EXPECT_EQ(rts::field(root, 0).get() == rts::field(root, 1).get(), sharing);
    }
    Value root = getCompact(runIO(compactWithSharing(pair)));
    EXPECT_EQ(rts::field(root, 0).get(), rts::field(root, 1).get());
    // Adding to a handle keeps or copies shared parts as the add chooses, whatever the region was
    // made with; the added copy is the new root, in the same region and under the same lock.
    using Add = Value (*)(Value, Value);
    // Each add function is paired with whether it keeps sharing. The loop below checks that the
    // add's choice wins over the flag the region was made with.
    const std::pair<Add, bool> adds[] = {{&compactAdd, false}, {&compactAddWithSharing, true}};
    for (bool regionSharing : {false, true}) {
        Value c = runIO(compactSized(T::I_hash(4096), T::fromBool(regionSharing), ints(1, 3)));
        for (const auto& [add, sharing] : adds) {
            Value d = runIO(add(c, pair));
            const Value& added = rts::force(getCompact(d));
            EXPECT_EQ(rts::field(added, 0).get() == rts::field(added, 1).get(), sharing) << regionSharing;
            // Whether the fields are shared or copied, the second field still holds all of
            // [1..10].
            EXPECT_EQ(intsOf(rts::field(added, 1)), range(1, 10));
            EXPECT_TRUE(truth(runIO(inCompact(c, added))));
            EXPECT_EQ(lockOf(rts::force(d)).get(), lockOf(rts::force(c)).get());
        }
    }
}

// A handle made from a region and a root holds them, with a lock of its own; the import makes its
// handle that way.
TEST(Compact, MkCompactHoldsRegionAndRootWithAFreshLock) {
    Value c = runIO(compact(ints(1, 5)));
    Value d = runIO(compactAdd(c, ints(7, 9)));
    // One row is the original handle and one is a handle made by an add, each with the root it
    // must carry.
    struct Row {
        Value source;
        std::vector<int64_t> root;
    } rows[] = {{c, range(1, 5)}, {d, range(7, 9)}};
    for (const Row& r : rows) {
        const Value& h = rts::force(r.source);
        // Rebuilding from a handle's region and root keeps both but gives a new lock that starts
        // full.
        Value made = runIO(mkCompact(regionOf(h), rootOf(h)));
        EXPECT_EQ(intsOf(getCompact(made)), r.root);
        EXPECT_EQ(regionOf(rts::force(made)).get(), regionOf(h).get());
        EXPECT_NE(lockOf(rts::force(made)).get(), lockOf(h).get());
        EXPECT_FALSE(rts::isEmptyMVar_hash(lockOf(rts::force(made))));
        // Its lock serves the locked operations: an add through it lands in the same region.
        Value e = runIO(compactAdd(made, ints(2, 3)));
        EXPECT_TRUE(truth(runIO(inCompact(c, getCompact(e)))));
    }
    auto [record, bss] = exportBytes(c);
    // The import builds its handle through mkCompact, so its lock must also start full.
    Value imported = rts::force(justValue(runIO(importCompactByteStrings(record, bss))));
    EXPECT_EQ(intsOf(getCompact(imported)), range(1, 5));
    EXPECT_FALSE(rts::isEmptyMVar_hash(lockOf(imported)));
}

TEST(Compact, RefusedAddRaisesAndLeavesTheLockFull) {
    Value c = runIO(compact(ints(1, 3)));
    // A function inside the list cannot be compacted, so the add raises while it holds the lock.
    Value withFunction = T::Cons(rts::fun<1>([](const Value& x) { return x; }), T::Nil());
    std::string text;
    try {
        runIO(compactAdd(c, withFunction));
    } catch (const rts::Exception& e) {
        text = rts::display(e);
    }
    // rfind from position 0 equals 0 only when the displayed message starts with "compaction
    // failed".
    EXPECT_EQ(text.rfind("compaction failed", 0), 0u) << text;
    EXPECT_GT(wordOf(runIO(compactSize(c))), 0u);  // would block on an empty lock
    // The refused add left c's root unchanged.
    EXPECT_EQ(intsOf(getCompact(c)), range(1, 3));
}

TEST(Compact, LockedOperationsKeepTheCallersMaskingState) {
    Value c = runIO(compact(ints(1, 3)));
    // Runs each locked operation under all three masking states. The body passed to
    // withSerializedCompact must see exactly the caller's state, and the caller must have it back
    // after each call returns.
    for (auto state : {rts::MaskingState::Unmasked, rts::MaskingState::MaskedInterruptible,
                       rts::MaskingState::MaskedUninterruptible}) {
        rts::with_masking_state(state, [&] {
            rts::MaskingState inside{};
            runIO(withSerializedCompact(c, rts::fun<1>([&inside](const Value&) {
                                            return io([&inside] {
                                                inside = rts::masking_state();
                                                return VUX::Tuple::Unit();
                                            });
                                        })));
            EXPECT_EQ(inside, state);
            EXPECT_EQ(rts::masking_state(), state);
            runIO(compactResize(c, T::W_hash(8192)));
            EXPECT_EQ(rts::masking_state(), state);
        });
    }
}

TEST(Serialized, ByteStringsRoundTripAndAddressesAreIgnored) {
    // With 4096-byte blocks, the 2000-element list spans more than one block; the damage test
    // relies on at least two blocks and the abandonment test on at least three.
    Value c = runIO(compactSized(T::I_hash(4096), T::fromBool(false), ints(1, 2000)));
    auto [record, bss] = exportBytes(c);
    const Value& blocks = serializedCompactBlockList(record);
    EXPECT_EQ(rts::force(blocks)->tag, T::Cons_tag);  // at least one block
    // The record's root is the address of the handle's root object in the original region.
    EXPECT_EQ(addressOf(serializedCompactRoot(record)),
              reinterpret_cast<uint64_t>(rootOf(rts::force(c)).get()));

    Value imported = justValue(runIO(importCompactByteStrings(record, bss)));
    ASSERT_TRUE(imported);
    EXPECT_EQ(intsOf(getCompact(imported)), range(1, 2000));
    EXPECT_TRUE(truth(runIO(isCompact(getCompact(imported)))));
    // The import built a new region, so its root is compact but not in c's region.
    EXPECT_FALSE(truth(runIO(inCompact(c, getCompact(imported)))));

    // The same blocks with every address replaced by null.
    Value nulls = T::Nil();
    std::vector<Value> pairs;
    for (const Value* l = &rts::force(blocks); (*l)->tag == T::Cons_tag; l = &rts::force(rts::field(*l, 1)))
        pairs.push_back(rts::force(rts::field(*l, 0)));
    // The import uses only the sizes and the order of the pairs, so replacing every Ptr with null
    // still reproduces [1..2000].
    for (auto it = pairs.rbegin(); it != pairs.rend(); ++it)
        nulls = T::Cons(VUX::Tuple::Tuple2(Ptr(nullptr), rts::field(*it, 1)), std::move(nulls));
    Value again = justValue(
        runIO(importCompactByteStrings(SerializedCompact(nulls, serializedCompactRoot(record)), bss)));
    ASSERT_TRUE(again);
    EXPECT_EQ(intsOf(getCompact(again)), range(1, 2000));
}

TEST(Serialized, MismatchesAndDamageGiveNothing) {
    Value c = runIO(compactSized(T::I_hash(4096), T::fromBool(false), ints(1, 2000)));
    auto [record, bss] = exportBytes(c);
    auto nothing = [](const Value& m) { return rts::force(m)->tag == VUX::Internal::Maybe::Nothing_tag; };
    std::vector<Value> strings;
    for (const Value* l = &rts::force(bss); (*l)->tag == T::Cons_tag; l = &rts::force(rts::field(*l, 1)))
        strings.push_back(rts::field(*l, 0));
    ASSERT_GE(strings.size(), 2u);
    auto listOf = [](std::vector<Value> v) {
        Value l = T::Nil();
        for (auto it = v.rbegin(); it != v.rend(); ++it) l = T::Cons(*it, std::move(l));
        return l;
    };
    // There are four damaged inputs: one string too few, one string too many, the first string 16
    // bytes short, and the first string with one bit flipped.
    std::vector<Value> fewer(strings.begin(), strings.end() - 1), more = strings, shorter = strings,
                                                                  flipped = strings;
    more.push_back(strings.back());
    std::string s = Data::ByteString::toStdString(strings[0]);
    shorter[0] = Data::ByteString::fromBytes(s.substr(0, s.size() - 16));
    // s still holds the whole first block at this point, so flipped differs from the exported
    // bytes in one bit of the middle byte only.
    s[s.size() / 2] ^= 0x40;
    flipped[0] = Data::ByteString::fromBytes(s);
    // fewer, more and shorter fail the count-and-length check before anything is allocated.
    // flipped passes that check and is rejected when the runtime fixes up the region.
    for (const auto& candidate : {fewer, more, shorter, flipped})
        EXPECT_TRUE(nothing(runIO(importCompactByteStrings(record, listOf(candidate)))));
    // An empty list with no strings passes the length check and then gives Nothing, because
    // importBlocks returns early on an empty list.
    EXPECT_TRUE(
        nothing(runIO(importCompactByteStrings(SerializedCompact(T::Nil(), Ptr(nullptr)), T::Nil()))));
}

TEST(Serialized, ImportCallsTheFillFunctionOncePerBlockInOrder) {
    Value c = runIO(compactSized(T::I_hash(4096), T::fromBool(false), ints(1, 2000)));
    auto [record, bss] = exportBytes(c);
    std::vector<uint64_t> sizes;
    std::vector<std::string> bytes;
    for (const Value* l = &rts::force(bss); (*l)->tag == T::Cons_tag; l = &rts::force(rts::field(*l, 1)))
        bytes.emplace_back(Data::ByteString::view(rts::field(*l, 0)));
    // The fill copies block i from the exported bytes, where i is the number of earlier calls, and
    // records the size it was passed. bytes.at throws if the fill is called more times than there
    // are blocks.
    Value fill = rts::fun<2>([&](const Value& ptr, const Value& size) {
        return io([&, ptr, size] {
            const size_t i = sizes.size();
            sizes.push_back(wordOf(size));
            std::memcpy(reinterpret_cast<void*>(addressOf(ptr)), bytes.at(i).data(), bytes.at(i).size());
            return VUX::Tuple::Unit();
        });
    });
    Value imported = justValue(runIO(importCompact(record, fill)));
    ASSERT_TRUE(imported);
    EXPECT_EQ(intsOf(getCompact(imported)), range(1, 2000));
    std::vector<uint64_t> expected;
    for (const std::string& b : bytes) expected.push_back(b.size());
    // One size per block, arriving in the order of the block list.
    EXPECT_EQ(sizes, expected);

    // An empty block list never calls the fill function.
    sizes.clear();
    // importBlocks returns Nothing before allocating anything, so the fill is never called.
    EXPECT_EQ(rts::force(runIO(importCompact(SerializedCompact(T::Nil(), Ptr(nullptr)), fill)))->tag,
              VUX::Internal::Maybe::Nothing_tag);
    EXPECT_TRUE(sizes.empty());
}

// The import demands, in this order, the block list, its first pair, that pair's size and the
// root; a failure of an earlier one is the one raised, and no block is taken or filled.
TEST(Serialized, ImportDemandsTheFirstPairAndItsSizeBeforeTheRoot) {
    using vux::testing::failing;
    bool filled = false;
    Value fill = rts::fun<2>([&filled](const Value&, const Value&) {
        return io([&filled] {
            filled = true;
            return VUX::Tuple::Unit();
        });
    });
    struct Case {
        const char* what;
        Value blocks;
        const char* raised;
    };
    // Every case's root fails, so the failure that is raised names the first of list, pair and
    // size that fails; with a good first pair, it is the root's.
    const Case cases[] = {
        {"a failing list", failing("list"), "list"},
        {"a failing first pair", T::Cons(failing("pair"), T::Nil()), "pair"},
        {"a failing size of the first pair",
         T::Cons(VUX::Tuple::Tuple2(Ptr(nullptr), failing("size")), T::Nil()), "size"},
        {"a good first pair", T::Cons(VUX::Tuple::Tuple2(Ptr(nullptr), T::W_hash(4096)), T::Nil()), "root"},
    };
    // No case may allocate a block, so the live count must not move.
    const uint64_t before = rts::compact_live_bytes();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        try {
            runIO(importCompact(SerializedCompact(k.blocks, failing("root")), fill));
            ADD_FAILURE() << "no exception";
        } catch (const rts::Exception& e) {
            EXPECT_TRUE(vux::testing::is_failure(e, k.raised)) << e.what();
        }
    }
    EXPECT_FALSE(filled);
    EXPECT_EQ(rts::compact_live_bytes(), before);
}

using vux::testing::failure;

// A fill function that copies the exported bytes into blocks 0 .. failAt - 1 and raises at block
// failAt; at block `blockAt`, it signals `entered` and blocks until it is killed.
Value failingFill(const std::vector<std::string>& bytes, size_t failAt, size_t blockAt = SIZE_MAX,
                  Value entered = Value()) {
    // The counter is shared by the copies of the closure and persists across calls, so each call
    // handles the next block index.
    auto next = std::make_shared<size_t>(0);
    return rts::fun<2>([&bytes, failAt, blockAt, entered, next](const Value& ptr, const Value&) {
        return io([&bytes, failAt, blockAt, entered, next, ptr] {
            const size_t i = (*next)++;
            // Signals the test, then waits on a fresh empty MVar that nothing fills, so the thread
            // stays inside the fill until it is killed.
            if (i == blockAt) {
                runIO(VUX::Internal::Conc::putMVar(entered, VUX::Tuple::Unit()));
                runIO(VUX::Internal::Conc::takeMVar(runIO(VUX::Internal::Conc::newEmptyMVar())));
            }
            if (i == failAt)
                VUX::Internal::IOError::throwIOError(
                    VUX::Internal::IOError::userError(VUX::Internal::List::fromBytes("fill failed")));
            // bytes is captured by reference, so the vector must outlive every run of this fill.
            std::memcpy(reinterpret_cast<void*>(addressOf(ptr)), bytes[i].data(), bytes[i].size());
            return VUX::Tuple::Unit();
        });
    });
}

// An import that stops part way, because its fill function raises, its block list does, a block
// is too large to allocate or its thread is killed, gives back every block it took: the bytes of
// live blocks come back to where they were, and the exception reaches the caller.
TEST(Serialized, AnAbandonedImportGivesBackItsBlocks) {
    Value c = runIO(compactSized(T::I_hash(4096), T::fromBool(false), ints(1, 2000)));
    auto [record, bss] = exportBytes(c);
    std::vector<std::string> bytes;
    for (const Value* l = &rts::force(bss); (*l)->tag == T::Cons_tag; l = &rts::force(rts::field(*l, 1)))
        bytes.emplace_back(Data::ByteString::view(rts::field(*l, 0)));
    ASSERT_GE(bytes.size(), 3u);
    const Value& firstPair = rts::force(serializedCompactBlockList(record));
    const Value root = serializedCompactRoot(record);
    // Keeps the real first pair and replaces the rest of the list with the given second pair, so
    // the first block is allocated and filled before the second pair fails.
    auto withSecond = [&](Value secondPair) {
        return SerializedCompact(T::Cons(rts::field(firstPair, 0), T::Cons(std::move(secondPair), T::Nil())),
                                 root);
    };
    // The tail raises when allocateAndFill forces it, which happens after the first block is
    // allocated and filled.
    const Value raisingTail = SerializedCompact(
        T::Cons(rts::field(firstPair, 0), rts::delay([]() -> Value {
                    VUX::Internal::IOError::throwIOError(
                        VUX::Internal::IOError::userError(VUX::Internal::List::fromBytes("no more blocks")));
                })),
        root);
    // The second pair's size raises when blockSize forces it, before the second block is
    // allocated.
    const Value raisingSize = withSecond(VUX::Tuple::Tuple2(
        Ptr(nullptr), rts::delay([]() -> Value {
            VUX::Internal::IOError::throwIOError(
                VUX::Internal::IOError::userError(VUX::Internal::List::fromBytes("no size")));
        })));
    // A second block of 2^40 bytes, which allocation refuses with heap overflow after the first
    // block is already taken.
    const Value hugeSecond = withSecond(VUX::Tuple::Tuple2(Ptr(nullptr), T::W_hash(uint64_t{1} << 40)));
    const size_t last = bytes.size() - 1;
    struct Case {
        const char* what;
        Value record;
        size_t failAt;
        std::string error;
    };
    // The cases fail at the first block, at the last block with all the others taken, on the
    // list's tail, on a size, and on an allocation. A failAt of SIZE_MAX means the fill itself
    // never raises.
    const Case cases[] = {
        {"the fill raises at the first block", record, 0, "user error (fill failed)"},
        {"the fill raises at the last block", record, last, "user error (fill failed)"},
        {"the list's tail raises", raisingTail, SIZE_MAX, "user error (no more blocks)"},
        {"a size raises", raisingSize, SIZE_MAX, "user error (no size)"},
        {"a block is too large", hugeSecond, SIZE_MAX, "heap overflow"},
    };
    const uint64_t before = rts::compact_live_bytes();
    // Forty rounds let any block left behind by an abandoned import build up, where the live count
    // check would catch it.
    for (int round = 0; round < 40; ++round)
        for (const Case& k : cases)
            EXPECT_EQ(failure([&] { runIO(importCompact(k.record, failingFill(bytes, k.failAt))); }), k.error)
                << k.what;
    EXPECT_EQ(rts::compact_live_bytes(), before);

    // Killed while it fills the last block, with the others already taken.
    namespace Conc = VUX::Internal::Conc;
    Value entered = runIO(Conc::newEmptyMVar());
    // The importer runs on its own thread and fills every block up to the last, where failingFill
    // parks it after it signals entered.
    Value importer = runIO(Conc::forkIO(importCompact(record, failingFill(bytes, SIZE_MAX, last, entered))));
    // Waiting for entered makes sure the earlier blocks are taken before the count is compared and
    // the thread is killed.
    runIO(Conc::takeMVar(entered));
    EXPECT_GT(rts::compact_live_bytes(), before);
    runIO(Conc::killThread(importer));
    // Waiting for the thread to end lets the abandon handler return the blocks before the count is
    // checked.
    rts::wait_thread(importer);
    EXPECT_EQ(rts::compact_live_bytes(), before);

    // Nothing of the abandoned imports is in the way of a whole one.
    EXPECT_EQ(intsOf(getCompact(justValue(runIO(importCompactByteStrings(record, bss))))), range(1, 2000));
}

// ---------------------------------------------------------------------------------------------
// Values of another type

struct Misuse {
    const char* name;
    // Runs one operation with the wrong value in the argument position under test.
    std::function<void(const Value&)> run;
    // The text that the refusal must contain.
    const char* expected;
    // The wrong value of the expected type's shape: a pair where the type's constructor has two
    // fields, a list cell where a list is expected.
    const char* sameShape = "";
};

TEST(WrongValues, EveryOperationRaisesNamingTheExpectedTypeAndAllocatesNothing) {
    const Value c = runIO(compact(ints(1, 3)));
    const Value block = Data::ByteString::fromBytes(std::string(64, '\0'));
    bool ran = false;
    // unit records that it ran. Every caller function and fill below returns it, so ran shows
    // whether any of them ran before the refusal.
    const Value unit = io([&ran] {
        ran = true;
        return VUX::Tuple::Unit();
    });
    const Value f = rts::fun<1>([unit](const Value&) { return unit; });
    const Value fill = rts::fun<2>([unit](const Value&, const Value&) { return unit; });
    // Adds a constructor with a different tag but the same three-field shape as a Compact, so the
    // tag check itself is exercised.
    auto wrong = vux::testing::wrong_values();
    wrong.push_back(
        {"a constructor of tag 5 with three fields", rts::con(5, T::I_hash(1), T::I_hash(2), T::I_hash(3))});
    const Misuse cases[] = {
        {"compactSized's sharing flag",
         [](const Value& w) { runIO(compactSized(T::I_hash(4096), w, ints(1, 3))); }, "expected a Bool"},
        {"getCompact", [](const Value& w) { getCompact(w); }, "expected a Compact"},
        {"compactAdd", [](const Value& w) { runIO(compactAdd(w, ints(1, 3))); }, "expected a Compact"},
        {"compactAddWithSharing", [](const Value& w) { runIO(compactAddWithSharing(w, ints(1, 3))); },
         "expected a Compact"},
        {"inCompact", [](const Value& w) { runIO(inCompact(w, T::Nil())); }, "expected a Compact"},
        {"compactSize", [](const Value& w) { runIO(compactSize(w)); }, "expected a Compact"},
        {"compactResize", [](const Value& w) { runIO(compactResize(w, T::W_hash(8192))); },
         "expected a Compact"},
        {"withSerializedCompact", [&](const Value& w) { runIO(withSerializedCompact(w, f)); },
         "expected a Compact"},
        {"serializedCompactBlockList", [](const Value& w) { serializedCompactBlockList(w); },
         "expected a SerializedCompact", "a pair"},
        {"serializedCompactRoot", [](const Value& w) { serializedCompactRoot(w); },
         "expected a SerializedCompact", "a pair"},
        {"importCompact", [&](const Value& w) { runIO(importCompact(w, fill)); },
         "expected a SerializedCompact", "a pair"},
        {"importCompactByteStrings",
         [&](const Value& w) { runIO(importCompactByteStrings(w, T::Cons(block, T::Nil()))); },
         "expected a SerializedCompact", "a pair"},
        {"a block of an import",
         [&](const Value& w) {
             runIO(importCompact(SerializedCompact(T::Cons(w, T::Nil()), Ptr(nullptr)), fill));
         },
         "expected a pair", "a pair"},
        {"a block of an import of byte strings",
         [&](const Value& w) {
             runIO(importCompactByteStrings(SerializedCompact(T::Cons(w, T::Nil()), Ptr(nullptr)),
                                            T::Cons(block, T::Nil())));
         },
         "expected a pair", "a pair"},
        {"the byte strings of an import",
         [&](const Value& w) {
             Value blocks = T::Cons(VUX::Tuple::Tuple2(Ptr(nullptr), T::W_hash(64)), T::Nil());
             runIO(importCompactByteStrings(SerializedCompact(blocks, Ptr(nullptr)), w));
         },
         "expected a list", "a list cell"},
    };
    const uint64_t live = rts::compact_live_bytes();
    for (const Misuse& m : cases) {
        for (const auto& [what, wBound] : wrong) {
            const auto& w = wBound;  // a lambda captures it, which clang 14 cannot do with a binding
            // Skips the wrong value whose shape matches the expected type, when the case names
            // one.
            if (what == m.sameShape) continue;
            const std::string name = std::string(m.name) + " given " + what;
            vux::testing::expect_refused(name, [&] { m.run(w); }, m.expected);
            // A refused call may leave no region or block allocated.
            EXPECT_EQ(rts::compact_live_bytes(), live) << name << ": a region or block was allocated";
        }
    }
    // No operation may run a caller's function or fill before it refuses.
    EXPECT_FALSE(ran) << "a caller's function ran";
    EXPECT_EQ(intsOf(getCompact(c)), range(1, 3));
}

#ifdef VUX_PROFILING
TEST(Profiling, BothModulesRegisterTheirCentres) {
    for (const char* module : {"VUX.Compact", "VUX.Compact.Serialized"}) {
        // Each module's cost-centre list, found by module name, must exist and begin with CAF.
        std::vector<std::string> centres;
        for (const auto& r : rts::prof::registrations())
            if (r.module == module && r.kind == rts::prof::ListKind::CostCentres) centres = r.labels;
        ASSERT_FALSE(centres.empty()) << module;
        EXPECT_EQ(centres[0], "CAF");
    }
    // A single run of compact must enter its cost centre at least once.
    runIO(compact(ints(1, 3)));
    EXPECT_GE(rts::prof::totals_of("VUX.Compact", "compact").entries, 1u);
}
#endif

}  // namespace
