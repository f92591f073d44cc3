// Threads known to the runtime: identifiers, forking, asynchronous exceptions and their delivery.
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "ThreadsInternal.h"
#include "rts/MVar.h"

namespace vux::rts {

namespace {

// ---------------------------------------------------------------------------------------------
// Thread identifiers: opaque objects holding the thread's handle.

struct ThreadObject {
    // Must stay first: control_of and destroy_thread_object cast the identifier's Object* straight
    // to ThreadObject*.
    OpaqueObject head;
    ThreadControl control;
};

// Ends only the ThreadControl part in place; this function does not free the storage.
void destroy_thread_object(Object* o) { reinterpret_cast<ThreadObject*>(o)->control.~ThreadControl(); }
// is_thread_id recognises thread identifiers by comparing an opaque object's info pointer with
// this object's address.
constexpr OpaqueInfo thread_info{&destroy_thread_object, sizeof(ThreadObject), "ThreadId#"};

// Starts at 1, so the default number 0 never names a thread made here; relaxed order is enough
// because only uniqueness matters.
std::atomic<uint64_t> next_thread_number{1};

Value new_thread_object() {
    void* mem = allocate_bytes(sizeof(ThreadObject));
    auto* t = static_cast<ThreadObject*>(mem);
    new (&t->head) OpaqueObject{Object(1, Kind::Opaque, 0, 0, 0), &thread_info};
    new (&t->control) ThreadControl();
    Value v = Value::adopt(&t->head.header);
    // self points back at the identifier without a reference, so my_thread_id can hand out new
    // references to it.
    t->control.self = v.get();
    t->control.number = next_thread_number.fetch_add(1, std::memory_order_relaxed);
    // Stays empty until finish fills it; wait_thread reads it without emptying it.
    t->control.done = newMVar_hash();
    return v;
}

// Binds a handle to the running thread. Exceptions thrown before the thread started wait for it.
void attach(ThreadState* ts, ThreadControl* c) {
    std::lock_guard<std::mutex> g(c->lock);
    c->ts = ts;
    c->pthread = pthread_self();
    // An exception queued while ts was still null found no flag to raise, so attach raises it for
    // the first safe point.
    if (c->head != nullptr) ts->async_pending.store(true, std::memory_order_relaxed);
    ts->control = c;
}

// The thread has ended: exceptions still queued count as delivered, waiters of wait_thread wake.
void finish(ThreadControl* c) {
    AsyncThrow* queued;
    {
        std::lock_guard<std::mutex> g(c->lock);
        // Set under the lock before anything else, so a throw_async that checks it under the same
        // lock queues nothing more.
        c->finished = true;
        c->in_interruptible_call = false;  // a region left by an exception that ended the thread
        if (c->ts != nullptr) {
            c->ts->async_pending.store(false, std::memory_order_relaxed);
            c->ts->control = nullptr;
        }
        c->ts = nullptr;
        queued = c->head;
        c->head = c->tail = nullptr;
        // Marking every entry Taken under the lock keeps throwers from withdrawing them; they are
        // woken below, outside this lock, since no two handle locks are held at once.
        for (AsyncThrow* e = queued; e != nullptr; e = e->next) e->state = AsyncThrow::Taken;
    }
    while (queued != nullptr) {
        AsyncThrow* e = queued;
        // next is read before unpark: once Delivered, the thrower may return and its entry, which
        // lives on its stack, is gone.
        queued = e->next;
        unpark(e->thrower, [e] { e->state = AsyncThrow::Delivered; });
    }
    // Filled only after every thrower has been released, so a waiter of wait_thread sees no
    // exception still in flight.
    tryPutMVar_hash(c->done, realWorld_hash());
}

// Threads that the runtime did not start get a handle on first need; it ends with the thread.
struct ForeignThread {
    Object* self = nullptr;
    ~ForeignThread() {
        if (self == nullptr) return;
        finish(&reinterpret_cast<ThreadObject*>(self)->control);
        // Drops the reference that current_control detached into self.
        release(self);
    }
};
// thread_local, so its destructor runs as each thread exits.
thread_local ForeignThread foreign_thread;

// ---------------------------------------------------------------------------------------------
// Forked threads

void report_uncaught(uint64_t number, const Exception& e) {
    std::string text = display(e);
    std::fprintf(stderr, "thread %llu: %s\n", static_cast<unsigned long long>(number), text.c_str());
}
// Atomic so that set_uncaught_handler can swap it while other threads read it.
std::atomic<UncaughtHandler> uncaught_handler{&report_uncaught};

// Owned by the new thread through thread_main's unique_ptr, or deleted by fork_thread when
// pthread_create fails.
struct StartInfo {
    std::function<void()> body;
    Value thread;  // the thread's own reference to its identifier, dropped when it ends
    // The forking thread's mask, which the new thread starts with.
    uint8_t mask;
};

void run_body(ThreadState* ts, ThreadControl* c, StartInfo& s) {
    try {
        async_safe_point(ts);  // killed before it started: end without running
        s.body();
        // Mask 1 is the value deliverable_when_blocked treats as not deliverable.
        ts->mask = 1;
    } catch (const Exception& e) {
        ts->mask = 1;  // nothing more is delivered while the thread winds up
        // A killed thread ends quietly, without a report.
        if (e.kind() == RtsError::ThreadKilled) return;
        try {
            // Whatever the handler throws is swallowed, so thread_main still reaches finish.
            uncaught_handler.load()(c->number, e);
        } catch (...) {
        }
    } catch (const std::exception& e) {
        ts->mask = 1;
        std::fprintf(stderr, "thread %llu: %s\n", static_cast<unsigned long long>(c->number), e.what());
    } catch (...) {
        ts->mask = 1;
        std::fprintf(stderr, "thread %llu: unknown exception\n", static_cast<unsigned long long>(c->number));
    }
}

void* thread_main(void* arg) {
    // Freeing StartInfo when thread_main returns drops the thread's own reference to its
    // identifier, after finish has run.
    std::unique_ptr<StartInfo> s(static_cast<StartInfo*>(arg));
    init_thread_cold();
    ThreadState* ts = tls_thread;
    ThreadControl* c = control_of(s->thread);
    // Set before attach, so the inherited mask governs the first safe point.
    ts->mask = s->mask;
    attach(ts, c);
    run_body(ts, c, *s);
    finish(c);
    return nullptr;
}

// Delivery of the thrower's own exception aside, waits until `entry` is delivered. While it is
// still queued the wait is interruptible: the thrower then withdraws it and takes its own
// exception. A target inside an interruptible foreign call is signalled again now and then, in
// case the first signal came before its call started blocking.
void wait_delivered(ThreadControl* self, ThreadState* ts, ThreadControl* target, AsyncThrow& entry) {
    using std::chrono::milliseconds;
    // On each timeout the wait doubles: 1, 2, 4, 8, 16, 32, then 64 ms from then on.
    milliseconds backoff{1};
    bool interruptible = true;
    // The thrower's own lock guards entry.state here, because unpark on the thrower sets Delivered
    // under it.
    std::unique_lock<std::mutex> g(self->lock);
    while (entry.state != AsyncThrow::Delivered) {
        if (interruptible && deliverable_when_blocked(ts)) {
            // Released before the target's lock is taken: no two handle locks are held at once.
            g.unlock();
            bool withdrawn = false;
            {
                std::lock_guard<std::mutex> tg(target->lock);
                // Only a Queued entry can be withdrawn; once Taken, the target owns its delivery.
                if (entry.state == AsyncThrow::Queued) {
                    AsyncThrow** link = &target->head;
                    AsyncThrow* prev = nullptr;
                    while (*link != &entry) prev = *link, link = &(*link)->next;
                    *link = entry.next;
                    // prev is null when the entry was the head, which leaves tail null for an
                    // emptied queue.
                    if (target->tail == &entry) target->tail = prev;
                    if (target->head == nullptr && target->ts != nullptr)
                        target->ts->async_pending.store(false, std::memory_order_relaxed);
                    withdrawn = true;
                }
            }
            if (withdrawn) {
                // Raises the exception pending for the thrower itself.
                deliver_async_cold(ts);
                return;  // (only if nothing was raised after all: the throw is abandoned)
            }
            interruptible = false;  // the target has taken it: its delivery is imminent
            g.lock();
            continue;
        }
        // Lets thread_status report the thrower as Blocked.
        self->parked = true;
        std::cv_status woken = self->wake.wait_for(g, backoff);
        self->parked = false;
        if (woken == std::cv_status::timeout) {
            g.unlock();
            {
                std::lock_guard<std::mutex> tg(target->lock);
                // Re-signalled only while the entry is still Queued and the target is in an
                // interruptible call.
                if (entry.state == AsyncThrow::Queued && target->in_interruptible_call) send_interrupt(target);
            }
            backoff = std::min(backoff * 2, milliseconds(64));
            g.lock();
        }
    }
}

void throw_async(const Value& thread, Value exception, RtsError kind) {
    ThreadState* ts = thread_state();
    ThreadControl* self = current_control();
    ThreadControl* target = control_of(thread);
    // Throwing to oneself raises at once, marked asynchronous, with nothing queued.
    if (target == self) throw Exception(std::move(exception), kind, true);
    // Lives on this stack, which is why the call cannot return before wait_delivered sees the
    // entry Delivered or withdrawn.
    AsyncThrow entry{std::move(exception), kind, self};
    {
        std::lock_guard<std::mutex> g(target->lock);
        // A finished target drops the exception, and the call returns at once.
        if (target->finished) return;
        if (target->tail != nullptr)
            target->tail->next = &entry;
        else
            target->head = &entry;
        // Appended at the tail, so exceptions are delivered oldest first.
        target->tail = &entry;
        // For a target not yet attached, attach raises the flag instead.
        if (target->ts != nullptr) target->ts->async_pending.store(true, std::memory_order_relaxed);
        // Wakes the target if it is parked, so park can see that delivery is possible.
        target->wake.notify_all();
        if (target->in_interruptible_call) send_interrupt(target);
    }
    wait_delivered(self, ts, target, entry);
}

constinit const StaticNullary real_world{0};

// Per-thread; the counter reads as base minus bytes allocated. Example: setting 1000 after 200
// bytes gives base 1200; after 50 more bytes it reads 1200 - 250 = 950.
thread_local int64_t allocation_counter_base = 0;

}  // namespace

// ---------------------------------------------------------------------------------------------

Value realWorld_hash() { return real_world.value(); }

ThreadControl* control_of(const Value& thread) {
    // Anything else goes to unexpected.
    if (!is_thread_id(thread)) unexpected(thread.get(), "a thread identifier");
    return &reinterpret_cast<ThreadObject*>(thread.get())->control;
}

bool is_thread_id(const Value& v) {
    // False for an empty value, a non-opaque object, or an opaque object of another kind.
    return v && v->kind == Kind::Opaque && reinterpret_cast<OpaqueObject*>(v.get())->info == &thread_info;
}

ThreadControl* current_control() {
    ThreadState* ts = thread_state();
    if (RTS_LIKELY(ts->control != nullptr)) return ts->control;
    // A thread the runtime did not start gets its handle here, on first need.
    Value t = new_thread_object();
    ThreadControl* c = control_of(t);
    attach(ts, c);
    if (foreign_thread.self != nullptr) {  // a handle that ended earlier in this thread's exit
        release(foreign_thread.self);
    }
    // ForeignThread's destructor finishes this handle and drops the reference as the thread exits.
    foreign_thread.self = t.detach();
    return c;
}

void deliver_async_cold(ThreadState* ts) {
    ThreadControl* c = ts->control;
    AsyncThrow* e;
    {
        // A thread without a handle can have nothing queued, so only the flag is cleared.
        if (c == nullptr) {
            ts->async_pending.store(false, std::memory_order_relaxed);
            return;
        }
        std::lock_guard<std::mutex> g(c->lock);
        e = c->head;
        if (e != nullptr) {
            c->head = e->next;
            if (c->head == nullptr) c->tail = nullptr;
            // Taken under the target's lock, so the thrower can no longer withdraw it.
            e->state = AsyncThrow::Taken;
        }
        // Cleared only once the queue is empty, so later entries raise at later safe points.
        if (c->head == nullptr) ts->async_pending.store(false, std::memory_order_relaxed);
    }
    if (e == nullptr) return;
    // Copied before unpark: after Delivered, the thrower may return and the entry vanish.
    Value exception = e->exception;
    RtsError kind = e->kind;
    unpark(e->thrower, [e] { e->state = AsyncThrow::Delivered; });
    throw Exception(std::move(exception), kind, true);
}

Value fork_thread(std::function<void()> body) {
    ThreadState* ts = thread_state();
    share_with_threads();  // the new thread reaches what the body captured
    Value t = new_thread_object();
    // The copy of t in StartInfo is the thread's own reference; the returned t is the caller's.
    auto* start = new StartInfo{std::move(body), t, ts->mask};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, kLargeStackBytes);
    // Detached, so nothing joins the thread; wait_thread uses the done mailbox instead.
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    int rc = pthread_create(&thread, &attr, &thread_main, start);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete start;
        raise_error(std::string("forkIO: cannot create a thread: ") + std::strerror(rc));
    }
    return t;
}

Value fork_thread(Value action) {
    return fork_thread(std::function<void()>([action = std::move(action)] { run_io(action); }));
}

Value my_thread_id() { return Value::share(current_control()->self); }

uint64_t thread_id_number(const Value& thread) { return control_of(thread)->number; }

void throw_to(const Value& thread, Value exception) { throw_async(thread, std::move(exception), RtsError::None); }

void throw_to(const Value& thread, RtsError kind) {
    Value v;
    // With no make hook, the value stays empty and only kind describes the exception.
    if (auto make = exception_hooks().make) v = make(kind);
    throw_async(thread, std::move(v), kind);
}

// ThreadKilled is the kind that run_body ends quietly on.
void kill_thread(const Value& thread) { throw_to(thread, RtsError::ThreadKilled); }

void yield() {
    // Pending asynchronous exceptions are raised before the CPU is given up.
    safe_point();
    sched_yield();
}

// Blocks until finish fills done; the value stays in place, so every waiter returns.
void wait_thread(const Value& thread) { readMVar_hash(control_of(thread)->done); }

bool thread_finished(const Value& thread) {
    ThreadControl* c = control_of(thread);
    std::lock_guard<std::mutex> g(c->lock);
    return c->finished;
}

ThreadStatus thread_status(const Value& thread) {
    ThreadControl* c = control_of(thread);
    std::lock_guard<std::mutex> g(c->lock);
    if (c->finished) return ThreadStatus::Finished;
    return c->parked || c->in_interruptible_call ? ThreadStatus::Blocked : ThreadStatus::Running;
}

bool async_exception_pending(const Value& thread) {
    ThreadControl* c = control_of(thread);
    std::lock_guard<std::mutex> g(c->lock);
    // Reads the queue under the lock, unlike the flag read of the overload without arguments.
    return c->head != nullptr;
}

void safe_point() { async_safe_point(thread_state()); }

bool async_exception_pending() { return thread_state()->async_pending.load(std::memory_order_relaxed); }

void set_uncaught_handler(UncaughtHandler handler) {
    // A null handler restores the default report.
    uncaught_handler.store(handler != nullptr ? handler : &report_uncaught);
}

int64_t getThreadAllocationCounter_hash() {
    return allocation_counter_base - static_cast<int64_t>(thread_allocated_bytes());
}

void setThreadAllocationCounter_hash(int64_t value) {
    allocation_counter_base = value + static_cast<int64_t>(thread_allocated_bytes());
}

}  // namespace vux::rts
