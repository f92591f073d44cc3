/*
 * Wraps named POSIX semaphores as opaque runtime objects. semOpen calls sem_open and stores the
 * handle in a SemaphoreObject. detail::enter and detail::leave count the operations in progress
 * under the object's mutex. This lets semClose defer sem_close until the last such operation
 * leaves. The runtime finalizer closes any handle that is still open.
 */
#include "System/Posix/Semaphore.h"

#include <fcntl.h>

#include <cerrno>
#include <mutex>
#include <new>

#include "System/OsString.h"
#include "System/Posix/Error.h"
#include "System/Posix/IO.h"
#include "VUX/Types.h"
#include "rts/Threads.h"

namespace vux::System::Posix::Semaphore {

namespace {
// The open semaphore and the count of operations in progress on it.
struct SemaphoreObject {
    // Must be the first member: the object is reached by casting its rts::Object pointer, and
    // destroySemaphore casts it back.
    rts::OpaqueObject head;
    std::mutex lock;
    sem_t* sem;
    // The number of operations between enter and leave; the handle is closed only when this count
    // is zero.
    int users;
    // Set by semClose; once set, enter refuses new operations with EINVAL.
    bool closing;
};

// Closes the handle only if no close has happened yet. It then runs the destructor explicitly,
// because the object was built with placement new.
void destroySemaphore(rts::Object* o) {
    auto* s = reinterpret_cast<SemaphoreObject*>(o);
    if (s->sem != nullptr) sem_close(s->sem);
    s->~SemaphoreObject();
}
constexpr rts::OpaqueInfo semaphore_info{&destroySemaphore, sizeof(SemaphoreObject), "Semaphore"};

SemaphoreObject* object(const Value& sem) {
    const Value& v = rts::force(sem);
    if (RTS_UNLIKELY(!isSemaphore(v))) rts::unexpected(v.get(), "a semaphore");
    return reinterpret_cast<SemaphoreObject*>(v.get());
}

Value newSemaphore(sem_t* sem) {
    void* mem = rts::allocate_bytes(sizeof(SemaphoreObject));
    // A new semaphore starts with no users and is not marked closing.
    auto* s = new (mem)
        SemaphoreObject{{rts::Object(1, rts::Kind::Opaque, 0, 0, 0), &semaphore_info}, {}, sem, 0, false};
    return Value::adopt(&s->head.header);
}

std::string nameBytes(const Value& name) { return System::OsString::encodeFSBytes(name); }

}  // namespace

namespace detail {
// Rejects a closed or closing semaphore with EINVAL. Otherwise it counts one more user, so the
// returned pointer stays valid until leave.
sem_t* enter(const Value& sem, const char* location) {
    SemaphoreObject* s = object(sem);
    std::lock_guard<std::mutex> g(s->lock);
    if (s->sem == nullptr || s->closing) Error::throwErrno(location, EINVAL);
    ++s->users;
    return s->sem;
}

void leave(const Value& sem) {
    SemaphoreObject* s = object(sem);
    std::lock_guard<std::mutex> g(s->lock);
    // The last user of a semaphore marked closing performs the deferred close. For example, if
    // semClose runs while two waits are in progress, it only sets the mark, and the second leave
    // closes the handle.
    if (--s->users == 0 && s->closing) {
        sem_close(s->sem);
        s->sem = nullptr;
    }
}
}  // namespace detail

bool isSemaphore(const Value& v) {
    return v && v->kind == rts::Kind::Opaque &&
           reinterpret_cast<rts::OpaqueObject*>(v.get())->info == &semaphore_info;
}

Value OpenSemFlags(bool create, bool exclusive) {
    return rts::con(OpenSemFlags_tag, VUX::Types::fromBool(create), VUX::Types::fromBool(exclusive));
}

Value semOpen(const Value& name, const Value& flags, const Value& mode, int64_t value) {
    std::string bytes = nameBytes(name);
    const Value& f = rts::force_as(OpenSemFlags_type, flags);
    int oflag = 0;
    // Field 0 is create and field 1 is exclusive, in the same order as the OpenSemFlags
    // constructor.
    if (rts::force_tag(VUX::Types::Bool_type, rts::field(f, 0)) == VUX::Types::True_tag) oflag |= O_CREAT;
    if (rts::force_tag(VUX::Types::Bool_type, rts::field(f, 1)) == VUX::Types::True_tag) oflag |= O_EXCL;
    auto m = static_cast<mode_t>(IO::fileModeOf(mode));
    // The value is checked before the cast to unsigned, so a negative count cannot wrap into a
    // huge one.
    if (value < 0 || value > SEM_VALUE_MAX) Error::throwErrnoPath("semOpen", bytes, EINVAL);
    sem_t* sem = IO::withFilePath("semOpen", bytes, [&](const char* p) {
        for (;;) {
            // sem_open reports failure with SEM_FAILED rather than -1, so it gets its own EINTR
            // retry loop.
            sem_t* s = sem_open(p, oflag, m, static_cast<unsigned>(value));
            if (s != SEM_FAILED) return s;
            if (errno != EINTR) Error::throwErrnoPath("semOpen", bytes, errno);
        }
    });
    return newSemaphore(sem);
}

void semUnlink(const Value& name) {
    std::string bytes = nameBytes(name);
    IO::withFilePath("semUnlink", bytes, [&](const char* p) {
        Error::throwErrnoPathIfMinus1Retry("semUnlink", bytes, [&] { return sem_unlink(p); });
    });
}

void semClose(const Value& sem) {
    SemaphoreObject* s = object(sem);
    std::lock_guard<std::mutex> g(s->lock);
    // Closing a closed or closing semaphore raises EINVAL.
    if (s->sem == nullptr || s->closing) Error::throwErrno("semClose", EINVAL);
    s->closing = true;
    // If operations are in progress, the close is left to the last leave.
    if (s->users == 0) {
        sem_close(s->sem);
        s->sem = nullptr;
    }
}

void semWait(const Value& sem) {
    withSemaphoreAddress(
        sem,
        [](sem_t* s) {
            // The thread is suspended around the blocking wait. errno is saved before
            // resume_thread, which could change it.
            rts::SafeCall call = rts::suspend_thread(false);
            int r;
            // Restarts after a signal, so this wait ends only when it takes a unit or hits a real
            // error.
            while ((r = sem_wait(s)) == -1 && errno == EINTR) {
            }
            int err = errno;
            rts::resume_thread(call);
            if (r == -1) Error::throwErrno("semWait", err);
        },
        "semWait");
}

bool semWaitInterruptible(const Value& sem) {
    return withSemaphoreAddress(
        sem,
        [](sem_t* s) {
            int err = 0;
            // A wait that took the unit reports it; a kill that came meanwhile waits for the
            // caller's next safe point. A wait that failed raises it.
            int r = rts::interruptible_call(
                [&] {
                    int rc = sem_wait(s);
                    err = errno;
                    return rc;
                },
                [](int rc) { return rc == 0; });
            if (r == 0) return true;
            // EINTR becomes false instead of an error; semThreadWait turns this into another
            // attempt.
            if (err == EINTR) return false;
            Error::throwErrno("semWaitInterruptible", err);
        },
        "semWaitInterruptible");
}

void semThreadWait(const Value& sem) {
    while (!semWaitInterruptible(sem)) {
    }
}

bool semTryWait(const Value& sem) {
    return withSemaphoreAddress(
        sem,
        [](sem_t* s) {
            for (;;) {
                if (sem_trywait(s) == 0) return true;
                // EAGAIN means the count is zero: report false without blocking.
                if (errno == EAGAIN) return false;
                if (errno != EINTR) Error::throwErrno("semTrywait", errno);
            }
        },
        "semTrywait");
}

void semPost(const Value& sem) {
    withSemaphoreAddress(
        sem, [](sem_t* s) { Error::throwErrnoIfMinus1Retry("semPost", [&] { return sem_post(s); }); },
        "semPost");
}

int64_t semGetValue(const Value& sem) {
    return withSemaphoreAddress(
        sem,
        [](sem_t* s) {
            int v = 0;
            // The value is written through v only when the call succeeds.
            Error::throwErrnoIfMinus1Retry("semGetValue", [&] { return sem_getvalue(s, &v); });
            return static_cast<int64_t>(v);
        },
        "semGetValue");
}

}  // namespace vux::System::Posix::Semaphore
