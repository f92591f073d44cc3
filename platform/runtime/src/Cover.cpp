/*
 * Keeps registered module records in a linked list in registration order; appends serialize on a
 * mutex, while readers walk it from hs_cover_rootModule without locking, because release stores
 * publish each record only after its next is cleared.
 */
#include "rts/Cover.h"

#include <mutex>

namespace {
std::mutex registration;
std::atomic<vux::rts::cover::ModuleRecord*> head{nullptr};
vux::rts::cover::ModuleRecord* tail = nullptr;  // guarded by `registration`
}  // namespace

extern "C" void hs_cover_registerModule(vux::rts::cover::ModuleRecord* record) {
    std::lock_guard<std::mutex> lock(registration);
    record->next = nullptr;
    if (tail)
        std::atomic_ref<vux::rts::cover::ModuleRecord*>(tail->next).store(record, std::memory_order_release);
    else
        head.store(record, std::memory_order_release);
    tail = record;
}

extern "C" vux::rts::cover::ModuleRecord* hs_cover_rootModule() { return head.load(std::memory_order_acquire); }
