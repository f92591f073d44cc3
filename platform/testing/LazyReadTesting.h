// Kill storms over a shared lazy read of a pipe, for each kind of lazy read (a character list, a
// lazy byte string). Threads force the list and are killed as they block or read; a kill must leave
// the list as if the killed thread had not started the piece it was reading, or with that piece's
// bytes kept: the next thread to demand the list gets every byte written, in order, once.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <random>
#include <string>
#include <thread>

#include "Testing.h"
#include "VUX/Internal/Handle.h"
#include "VUX/Internal/IO.h"
#include "rts/Mask.h"
#include "rts/Threads.h"

namespace vux::testing {

// How a kind of lazy read is opened and walked.
struct LazyReader {
    // The action that reads the handle lazily (hGetContents).
    Value (*hGetContents)(Value handle);
    // Forces the list to its end, appending its bytes to `out` as it goes.
    void (*walk)(const Value& list, std::string& out);
    // Forces the spine of the list only, as a consumer killed on its way would; `reached` follows
    // the bytes it has gone past. It walks by reference (the caller holds the list), so that a
    // forcing thread spends its time mostly in the reads.
    void (*forceSpine)(const Value& list, std::atomic<size_t>& reached);
};

namespace lazy_read {

// A writer whose reader has gone gets EPIPE instead of the signal.
class SigpipeIgnored {
  public:
    SigpipeIgnored() : previous_(std::signal(SIGPIPE, SIG_IGN)) {}
    ~SigpipeIgnored() { std::signal(SIGPIPE, previous_); }
    SigpipeIgnored(const SigpipeIgnored&) = delete;
    SigpipeIgnored& operator=(const SigpipeIgnored&) = delete;

  private:
    void (*previous_)(int);
};

// A pipe (blocking, as a pipe handed to a program is) whose reading end is read lazily.
struct LazyPipe {
    Value list;
    int writer;
};
inline LazyPipe lazyPipe(const LazyReader& reader) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    Value h = VUX::Internal::Handle::mkHandleFromFd(fds[0], str("<pipe>"),
                                                    VUX::Internal::HandleTypes::ReadMode_tag, true);
    return {VUX::Internal::IO::runIO(reader.hGetContents(h)), fds[1]};
}

// Bytes that tell their position apart, so that a byte lost, repeated or moved shows.
inline std::string pattern(size_t n, unsigned seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + (i >> 8) + seed) & 0xff);
    return s;
}

// Writes all of s unless the reader has gone (EPIPE): answers whether it did.
inline bool writeAllOrEpipe(int fd, const std::string& s) {
    size_t done = 0;
    while (done < s.size()) {
        ssize_t k = ::write(fd, s.data() + done, s.size() - done);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return false;
        done += static_cast<size_t>(k);
    }
    return true;
}

// The bytes of a list forced to its end, and the text of the exception that stopped the walk.
struct Walked {
    std::string bytes;
    std::string failure;
};
inline Walked walked(const LazyReader& reader, const Value& list) {
    Walked w;
    try {
        reader.walk(list, w.bytes);
    } catch (const rts::Exception& e) {
        w.failure = exception_text(e);
    }
    return w;
}

inline void forceSpineUntilKilled(const LazyReader& reader, const Value& list, std::atomic<size_t>& reached) {
    try {
        reader.forceSpine(list, reached);
    } catch (const rts::Exception&) {
    }
}

// The rounds of a test and what they lost, for the report of a failure.
struct Tally {
    int rounds = 0, failed = 0;
    size_t written = 0, received = 0;
    std::string firstFailure;
    void add(const std::string& expected, const std::string& got, const std::string& failure) {
        ++rounds;
        written += expected.size();
        received += got.size();
        if (got == expected && failure.empty()) return;
        if (failed++ == 0)
            firstFailure = "round " + std::to_string(rounds - 1) + ": " + std::to_string(got.size()) +
                           " bytes read of " + std::to_string(expected.size()) + " written" +
                           (got.size() == expected.size() ? " (in another order)" : "") +
                           (failure.empty() ? "" : ", then: " + failure);
    }
    std::string report() const {
        return std::to_string(failed) + " of " + std::to_string(rounds) + " rounds lost data (" +
               std::to_string(received) + " bytes read of " + std::to_string(written) + " written); " +
               firstFailure;
    }
};

}  // namespace lazy_read

// Round after round, a thread (masked in every other round) forces the list through what the pipe
// holds and blocks on the empty pipe for the next piece; it is killed there. The writer then goes
// on, and the whole list is read.
inline void killWhileBlockedOnAnEmptyPipe(const LazyReader& reader) {
    using namespace lazy_read;
    SigpipeIgnored sigpipe;
    Tally tally;
    for (int round = 0; round < 20; ++round) {
        LazyPipe p = lazyPipe(reader);
        std::string first = pattern(3000, round), second = pattern(5000, round + 7);
        ASSERT_TRUE(writeAllOrEpipe(p.writer, first));
        bool masked = round % 2 == 1;
        std::atomic<size_t> reached{0};
        Value list = p.list;
        Value t = rts::fork_thread([&reader, list, masked, &reached] {
            rts::with_masking_state(
                masked ? rts::MaskingState::MaskedInterruptible : rts::MaskingState::Unmasked,
                [&] { forceSpineUntilKilled(reader, list, reached); });
        });
        int queued = -1;
        while (reached.load() < first.size() || rts::thread_status(t) != rts::ThreadStatus::Blocked ||
               ::ioctl(p.writer, FIONREAD, &queued) != 0 || queued != 0) {
            ASSERT_NE(rts::thread_status(t), rts::ThreadStatus::Finished) << "the reader ended early";
            std::this_thread::yield();
        }
        rts::kill_thread(t);
        rts::wait_thread(t);
        bool accepted = writeAllOrEpipe(p.writer, second);
        ::close(p.writer);
        Walked all = walked(reader, p.list);
        tally.add(first + second, all.bytes, accepted ? all.failure : "the writer got EPIPE; " + all.failure);
    }
    EXPECT_EQ(tally.failed, 0) << tally.report();
}

// Round after round, the pipe holds plenty (the writer goes on as the reader makes room) and
// unmasked threads force the list one after another. Each is killed a moment after it has gone
// past what earlier threads had forced, so that the kill finds it reading a piece or walking past
// it; then the whole list is read.
inline void killWhileBusyReading(const LazyReader& reader) {
    using namespace lazy_read;
    SigpipeIgnored sigpipe;
    Tally tally;
    std::mt19937 random(55);
    std::uniform_int_distribution<int> pause(0, 300);  // microseconds before a kill
    for (int round = 0; round < 4; ++round) {
        LazyPipe p = lazyPipe(reader);
        (void)::fcntl(p.writer, F_SETPIPE_SZ, 256 * 1024);  // fewer waits for the writer where allowed
        std::string expected = pattern(512 * 1024, round);
        std::thread writer([fd = p.writer, &expected] {
            writeAllOrEpipe(fd, expected);
            ::close(fd);
        });
        size_t frontier = 0;
        for (int kill = 0; kill < 16 && frontier < expected.size(); ++kill) {
            std::atomic<size_t> reached{0};
            Value list = p.list;
            Value t =
                rts::fork_thread([&reader, list, &reached] { forceSpineUntilKilled(reader, list, reached); });
            while (reached.load() <= frontier && rts::thread_status(t) != rts::ThreadStatus::Finished)
                std::this_thread::yield();
            auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(pause(random));
            while (std::chrono::steady_clock::now() < until) std::this_thread::yield();
            rts::kill_thread(t);
            rts::wait_thread(t);
            frontier = std::max(frontier, reached.load());
        }
        Walked all = walked(reader, p.list);
        writer.join();
        tally.add(expected, all.bytes, all.failure);
    }
    EXPECT_EQ(tally.failed, 0) << tally.report();
}

}  // namespace vux::testing
