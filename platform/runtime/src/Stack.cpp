// Threads with large reserved stacks, and the stack limit.
#include <pthread.h>

#include <cstring>
#include <exception>
#include <string>

#include "ThreadState.h"

namespace vux::rts {

namespace {

// The job lives on the caller's stack. The caller joins the helper before returning, so the
// helper's pointer stays valid.
struct LargeStackJob {
    const std::function<void()>* body;
    std::exception_ptr error;
    SoleHandoff sole;
};

void* large_stack_main(void* arg) {
    auto* job = static_cast<LargeStackJob*>(arg);
    try {
        // Exceptions from entering the runtime or from body are carried back and rethrown in the
        // calling thread after the join.
        init_thread_with(job->sole);
        (*job->body)();
    } catch (...) {
        job->error = std::current_exception();
    }
    return nullptr;
}

}  // namespace

void run_on_large_stack(const std::function<void()>& body, size_t stack_bytes) {
    // Enters the runtime first, so a caller that becomes the sole thread can hand sole mode over
    // to the helper.
    thread_state();
    LargeStackJob job{&body, nullptr, hand_sole_mode_over()};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, stack_bytes);
    pthread_t thread;
    int rc = pthread_create(&thread, &attr, &large_stack_main, &job);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        // Sole mode is taken back before raising, because no helper will use it.
        take_sole_mode(job.sole);
        raise_error(std::string("run_on_large_stack: cannot create a thread: ") + std::strerror(rc));
    }
    pthread_join(thread, nullptr);
    take_sole_mode(job.sole);
    if (job.error) std::rethrow_exception(job.error);
}

uintptr_t limit_stack_depth(size_t bytes) {
    thread_state();
    uintptr_t previous = tls_stack_limit;
    uintptr_t sp = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    // Example: sp 0xF0000 and bytes 0x10000 give a limit of 0xE0000. The limit never drops below
    // the previous one, so nested calls can only narrow it.
    tls_stack_limit = sp > bytes ? sp - bytes : 0;
    if (tls_stack_limit < previous) tls_stack_limit = previous;
    return previous;
}

void restore_stack_limit(uintptr_t previous) { tls_stack_limit = previous; }

}  // namespace vux::rts
