/*
 * Builds IO actions that create, extend, measure and resize compact regions, and wraps each region
 * in a three-field handle: the region, a lazy root and a lock that holds unit. newRegion copies
 * the value before it makes the lock. addLocked copies into an existing region while holding that
 * region's lock, and returns a new handle that shares the region and the lock. withLock puts the
 * unit back however its body ends, and it masks an unmasked caller only around taking and
 * returning the unit.
 */
#include "VUX/Compact.h"

#include "VUX/Internal/Conc.h"
#include "VUX/Internal/IO.h"
#include "VUX/Tuple.h"
#include "rts/Compact.h"
#include "rts/MVar.h"
#include "rts/Mask.h"
#include "rts/Profiling.h"

VUX_MODULE("VUX.Compact");

namespace vux::VUX::Compact {

using VUX::Internal::IO::io;

VUX_DEFINE_MODULE(trModule, VUX_PACKAGE_ID, "VUX.Compact");
VUX_DEFINE_TYCON(tcCompact, trModule, "Compact", 0, VUX::Types::kindTypeToType);
namespace {
// 'Compact :: forall a. Compact# -> a -> MVar () -> Compact a, built on first demand.
Value promotedCompactKind() {
    using namespace VUX::Types;
    Value root = KindRepVar(0);
    Value handle = KindRepTyConApp(tcCompact.value(), Cons(root, Nil()));
    Value lock = KindRepTyConApp(VUX::Internal::Conc::tcMVar.value(),
                                 Cons(KindRepTyConApp(VUX::Tuple::tcUnit.value(), Nil()), Nil()));
    // The kind is built from the inside out: first MVar () -> Compact a, then a -> that, then
    // Compact# -> that. This matches the field order of region, root and lock.
    Value kind = KindRepFun(std::move(lock), std::move(handle));
    kind = KindRepFun(std::move(root), std::move(kind));
    return KindRepFun(KindRepTyConApp(tcCompact_hash.value(), Nil()), std::move(kind));
}
constinit rts::Constant promotedCompactKind_constant{rts::constant_info<&promotedCompactKind>};
}  // namespace
VUX_DEFINE_TYCON(tc_prime_Compact, trModule, "'Compact", 1, promotedCompactKind_constant.object());

namespace {

constexpr uint64_t kDefaultBlockSize = 31268;

// With sharing, a value referenced twice inside v stays one object in the copy. Without sharing,
// each reference is copied separately, so a pair of one list becomes two lists.
Value addTo(const Value& region, const Value& v, bool sharing) {
    return sharing ? rts::compactAddWithSharing_hash(region, v) : rts::compactAdd_hash(region, v);
}

// A new region of `size`-byte blocks holding v; its lock is made after the copy.
Value newRegion(uint64_t size, bool sharing, const Value& v) {
    Value region = rts::compactNew_hash(size);
    Value root = addTo(region, v, sharing);
    return Compact(std::move(region), std::move(root), newLock());
}

// The old handle c keeps its own root. Every handle derived from c through adds reuses the same
// region and lock objects, so adds, size queries and resizes on them all wait on one lock.
Value addLocked(Value c, Value v, bool sharing) {
    return io([c = std::move(c), v = std::move(v), sharing] {
        const Value& h = forceCompact(c);
        Value root = withLock(lockOf(h), [&] { return addTo(regionOf(h), v, sharing); });
        return Compact(regionOf(h), std::move(root), lockOf(h));
    });
}

}  // namespace

Value Compact(Value region, Value root, Value lock) {
    Value mailbox = rts::force(std::move(lock));
    return rts::con(Compact_tag, std::move(region), std::move(root), std::move(mailbox));
}

// The lock starts full. An empty lock means some operation is inside withLock, and any other
// caller blocks in takeMVar until it is refilled.
Value newLock() {
    Value lock = rts::newMVar_hash();
    rts::putMVar_hash(lock, VUX::Tuple::Unit());
    return lock;
}

Value withLock(const Value& lock, const std::function<Value()>& body) {
    const rts::MaskingState outer = rts::masking_state();
    auto locked = [&] {
        // The take happens after masking, so an asynchronous exception cannot land between taking
        // the unit and entering the try, which would leave the lock empty forever.
        Value taken = rts::takeMVar_hash(lock);
        Value result;
        try {
            result = rts::with_masking_state(outer, body);
        } catch (...) {
            rts::putMVar_hash(lock, std::move(taken));
            throw;
        }
        rts::putMVar_hash(lock, std::move(taken));
        return result;
    };
    if (outer != rts::MaskingState::Unmasked) return locked();
    return rts::with_masking_state(rts::MaskingState::MaskedInterruptible, locked);
}

Value compact(Value v) {
    return io([v = std::move(v)] {
        VUX_SCC("compact");
        return newRegion(kDefaultBlockSize, false, v);
    });
}

Value compactWithSharing(Value v) {
    return io([v = std::move(v)] {
        VUX_SCC("compactWithSharing");
        return newRegion(kDefaultBlockSize, true, v);
    });
}

Value compactSized(Value size, Value share, Value v) {
    return io([size = std::move(size), share = std::move(share), v = std::move(v)] {
        VUX_SCC("compactSized");
        const uint64_t n = rts::word(rts::force(size), 0);
        // Any Bool other than True means no sharing; a non-Bool is refused by force_tag before
        // anything is allocated.
        const bool sharing = rts::force_tag(VUX::Types::Bool_type, share) == VUX::Types::True_tag;
        return newRegion(n, sharing, v);
    });
}

Value getCompact(const Value& c) {
    VUX_SCC("getCompact");
    return rts::force(rootOf(forceCompact(c)));
}

Value compactAdd(Value c, Value v) {
    VUX_SCC("compactAdd");
    return addLocked(std::move(c), std::move(v), false);
}

Value compactAddWithSharing(Value c, Value v) {
    VUX_SCC("compactAddWithSharing");
    return addLocked(std::move(c), std::move(v), true);
}

Value inCompact(Value c, Value v) {
    return io([c = std::move(c), v = std::move(v)] {
        VUX_SCC("inCompact");
        const Value& h = forceCompact(c);
        return VUX::Types::fromBool(rts::compactContains_hash(regionOf(h), rts::force(v)) != 0);
    });
}

Value isCompact(Value v) {
    return io([v = std::move(v)] {
        VUX_SCC("isCompact");
        return VUX::Types::fromBool(rts::compactContainsAny_hash(rts::force(v)) != 0);
    });
}

Value compactSize(Value c) {
    return io([c = std::move(c)] {
        VUX_SCC("compactSize");
        const Value& h = forceCompact(c);
        // The size is read under the lock, so it never sees an add or a resize halfway through.
        return withLock(lockOf(h), [&] { return VUX::Types::W_hash(rts::compactSize_hash(regionOf(h))); });
    });
}

Value compactResize(Value c, Value size) {
    return io([c = std::move(c), size = std::move(size)] {
        VUX_SCC("compactResize");
        const Value& h = forceCompact(c);
        const uint64_t n = rts::word(rts::force(size), 0);
        return withLock(lockOf(h), [&] {
            rts::compactResize_hash(regionOf(h), n);
            return VUX::Tuple::Unit();
        });
    });
}

Value mkCompact(Value region, Value root) {
    return io([region = std::move(region), root = std::move(root)] {
        VUX_SCC("mkCompact");
        // Every call makes a new lock, so handles built this way do not exclude each other or the
        // handle the region came from.
        return Compact(region, root, newLock());
    });
}

}  // namespace vux::VUX::Compact
