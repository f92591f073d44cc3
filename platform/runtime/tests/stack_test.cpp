// Stack depth: deep evaluation on a large stack, and overflow raised as an exception; a thread
// the system cannot create.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>

#include "RuntimeTest.h"
#include "rts/Threads.h"

using namespace vux;

namespace {

using namespace rts_test;
using rts::Value;

TEST(Stack, MillionNestedThunksOnTheLargeStack) {
    Value chain = nested_chain(1'000'000);
    int64_t got = -1;
    rts::run_on_large_stack([&] { got = unbox(chain); });
    EXPECT_EQ(got, 1'000'000);
}

TEST(Stack, OverflowIsRaisedCaughtAndTheThreadWorksOn) {
    Value chain = nested_chain(1'000'000);
    bool caught = false;
    int64_t after = -1;
    rts::run_on_large_stack(
        [&] {
            rts::Exception e = raised_by([&] { rts::force(chain); });
            caught = e.kind() == rts::RtsError::StackOverflow;
            EXPECT_STREQ(e.what(), "stack overflow");
            EXPECT_TRUE(e.is_async());
            after = unbox(nested_chain(1000));
        },
        16 << 20);
    EXPECT_TRUE(caught);
    EXPECT_EQ(after, 1000);
    // Overflow interrupts, it is not kept: with room enough the same chain evaluates.
    int64_t got = -1;
    rts::run_on_large_stack([&] { got = unbox(chain); });
    EXPECT_EQ(got, 1'000'000);
}

TEST(Stack, UnboundedApplyRecursionRaisesOnTheCallingThread) {
    Value loop = rts::fun_rec<1>([](const Value& self, const Value& n) {
        return box(unbox(rts::apply(self, box(unbox(n) + 1))) + 1);
    });
    EXPECT_EQ(raised_by([&] { rts::apply(loop, box(0)); }).kind(), rts::RtsError::StackOverflow);
    EXPECT_EQ(unbox(rts::apply(rts::fun<1>([](const Value& x) { return x; }), box(4))), 4);
}

TEST(Stack, ExceptionFromTheLargeStackThreadReachesTheCaller) {
    EXPECT_EQ(raised_by([] { rts::run_on_large_stack([] { rts::raise(rts::RtsError::Overflow); }); }).kind(),
              rts::RtsError::Overflow);
}

// Descends `depth` frames that check the stack as evaluation does, without allocating; returns depth.
__attribute__((noinline)) int64_t descend(int64_t depth) {
    rts::stack_check();
    volatile char frame[256];
    frame[0] = 1;
    return depth == 0 ? 0 : descend(depth - 1) + frame[0];
}

// The starts of a thread the runtime has not seen: a std::thread (the system's default stack) and
// a POSIX thread with a small stack.
struct NewThread {
    const char* name;
    void (*run)(const std::function<void()>& body);
};
const NewThread kNewThreads[] = {
    {"std::thread", [](const std::function<void()>& body) { std::thread(body).join(); }},
    {"256 KiB pthread",
     [](const std::function<void()>& body) { vux::testing::run_on_new_pthread(body, 256 << 10); }},
};

// The first check on such a thread already knows its limit: a shallow descent runs, a descent far
// beyond the stack raises the catchable overflow (instead of running off the stack), and the thread
// goes on after it.
TEST(Stack, ThreadNotSeenBeforeKnowsItsLimitFromTheFirstCheck) {
    for (const NewThread& t : kNewThreads) {
        int64_t shallow = -1, after = -1;
        rts::RtsError deep = rts::RtsError::None;
        t.run([&] {
            shallow = descend(100);
            try {
                descend(10'000'000);
            } catch (const rts::Exception& e) {
                deep = e.kind();
            }
            after = descend(100);
        });
        EXPECT_EQ(shallow, 100) << t.name;
        EXPECT_EQ(deep, rts::RtsError::StackOverflow) << t.name;
        EXPECT_EQ(after, 100) << t.name;
    }
}

TEST(Stack, LimitStackDepthIsRestored) {
    uintptr_t previous = rts::limit_stack_depth(64 * 1024);
    EXPECT_EQ(raised_by([] { rts::force(nested_chain(100'000)); }).kind(), rts::RtsError::StackOverflow);
    rts::restore_stack_limit(previous);
    int64_t got = -1;
    rts::run_on_large_stack([&] { got = unbox(nested_chain(100'000)); });
    EXPECT_EQ(got, 100'000);
}

// The text of the runtime exception `body` raises; "std::exception" for another exception and
// "none" when it returns.
std::string raised_text(const std::function<void()>& body) {
    try {
        body();
    } catch (const rts::Exception& e) {
        return e.what();
    } catch (const std::exception&) {
        return "std::exception";
    }
    return "none";
}

// A thread the system refuses reaches the caller as a runtime exception naming the operation, like
// every other failure, and the caller's thread goes on.
TEST(Stack, AThreadTheSystemCannotCreateRaisesARuntimeException) {
    // No address space holds this stack.
    EXPECT_NE(raised_text([] { rts::run_on_large_stack([] {}, size_t{1} << 60); }).find("run_on_large_stack"),
              std::string::npos);
    int64_t got = -1;
    rts::run_on_large_stack([&] { got = unbox(nested_chain(1000)); });
    EXPECT_EQ(got, 1000);

    // A forked thread's stack is fixed: a child process lowers its address-space limit below it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        long pages = 0;
        FILE* statm = std::fopen("/proc/self/statm", "r");
        if (statm == nullptr || std::fscanf(statm, "%ld", &pages) != 1) _exit(3);
        std::fclose(statm);
        const rlim_t limit =
            static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (256 << 20);
        const rlimit lowered{limit, limit};
        if (setrlimit(RLIMIT_AS, &lowered) != 0) _exit(4);
        const std::string text = raised_text([] { rts::fork_thread(std::function<void()>([] {})); });
        _exit(text.find("forkIO") != std::string::npos ? 0 : text == "none" ? 2 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: another exception, 2: none, 3 and 4: the limit was not set";
}

}  // namespace
