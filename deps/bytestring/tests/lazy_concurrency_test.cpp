// A shared lazy byte string read from a pipe whose forcing threads are killed (LazyReadTesting.h).
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "Data/ByteString.h"
#include "Data/ByteString/Lazy.h"
#include "LazyReadTesting.h"

using namespace vux;

namespace {

using rts::Value;
namespace BS = Data::ByteString;
namespace LBS = Data::ByteString::Lazy;

// Gives the shared killed-reader checks the lazy byte string's reader and walkers. `walkChunks`
// follows Chunk cells until Empty and appends every byte. `forceChunkSpine` forces the cells one
// by one and, before each force, stores how many bytes it has passed, so another thread can see
// how far the walk got. Both are bundled with `hGetContents` in `kLazyBytes` for the two tests.
void walkChunks(const Value& lbs, std::string& out) {
    Value cur = lbs;
    for (;;) {
        const Value& cell = rts::force(cur);
        if (cell->tag == LBS::Empty_tag) break;
        out.append(BS::view(rts::field(cell, 0)));
        // The rest is copied out before `cur` is replaced, because `cell` may refer into the value
        // that `cur` holds.
        Value next = rts::field(cell, 1);
        cur = std::move(next);
    }
}

void forceChunkSpine(const Value& lbs, std::atomic<size_t>& reached) {
    const Value* cur = &lbs;
    for (size_t n = 0;;) {
        reached.store(n, std::memory_order_relaxed);
        const Value& cell = rts::force(*cur);
        if (cell->tag == LBS::Empty_tag) break;
        n += BS::view(rts::field(cell, 0)).size();
        // Only a pointer moves forward. Each cell stays reachable from `lbs` while the walk goes
        // on.
        cur = &rts::field(cell, 1);
    }
}

constexpr vux::testing::LazyReader kLazyBytes{&LBS::hGetContents, &walkChunks, &forceChunkSpine};

TEST(KilledLazyByteStringReader, KilledWhileBlockedOnAnEmptyPipe) {
    vux::testing::killWhileBlockedOnAnEmptyPipe(kLazyBytes);
}

TEST(KilledLazyByteStringReader, KilledWhileBusyReading) { vux::testing::killWhileBusyReading(kLazyBytes); }

}  // namespace
