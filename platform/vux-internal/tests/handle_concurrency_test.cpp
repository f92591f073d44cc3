// Handles used from several threads: a FIFO read to its end while a writer pauses, a read blocked
// on an empty FIFO interrupted by killThread, reads and writes killed as bytes move, a shared lazy
// hGetContents list whose forcing threads are killed, and lines written by several threads at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "LazyReadTesting.h"
#include "Testing.h"
#include "VUX/Internal/Encoding.h"
#include "VUX/Internal/Handle.h"
#include "VUX/Internal/IO.h"
#include "rts/MVar.h"
#include "rts/Mask.h"
#include "rts/Threads.h"

using namespace vux;

using namespace VUX::Internal;
using namespace VUX::Internal::HandleTypes;
using rts::Value;
using vux::testing::str;
using vux::testing::to_string;

namespace {

Value run(const Value& action) { return IO::runIO(action); }

class HandleThreads : public ::testing::Test {
  protected:
    // A FIFO opened for reading through a handle (non-blocking), and its writing end.
    std::pair<Value, int> fifo() {
        std::string path = (temp / "fifo");
        EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
        Value reader = run(Handle::openBinaryFile(str(path), ReadMode()));
        int writer = ::open(path.c_str(), O_WRONLY);
        EXPECT_GE(writer, 0);
        return {reader, writer};
    }
    vux::testing::TempDirectory temp;
};

void writeAll(int fd, const std::string& s) {
    size_t done = 0;
    while (done < s.size()) {
        ssize_t k = ::write(fd, s.data() + done, s.size() - done);
        ASSERT_GT(k, 0);
        done += static_cast<size_t>(k);
    }
}

TEST_F(HandleThreads, FifoIsReadToItsEnd) {
    auto [reader, writer] = fifo();
    std::string expected;
    for (int i = 0; i < 200; ++i) expected += "piece " + std::to_string(i) + "\n";
    std::thread producer([fd = writer, expected] {
        // Pauses between pieces, so the reader finds the FIFO empty and must wait.
        for (size_t at = 0; at < expected.size(); at += 500) {
            writeAll(fd, expected.substr(at, 500));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ::close(fd);
    });
    std::string line = to_string(run(Handle::hGetLine(reader)));
    std::string rest = to_string(run(Handle::hGetContents_prime(reader)));
    producer.join();
    EXPECT_EQ(line + "\n" + rest, expected);
}

TEST_F(HandleThreads, BlockedReadIsInterruptedAndLeavesTheHandleUsable) {
    auto [reader, writer] = fifo();
    Value h = reader;
    Value t = rts::fork_thread([h] { run(Handle::hGetLine(h)); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(rts::thread_status(t), rts::ThreadStatus::Blocked);
    rts::kill_thread(t);
    rts::wait_thread(t);
    writeAll(writer, "after\n");
    EXPECT_EQ(to_string(run(Handle::hGetLine(reader))), "after");
    ::close(writer);
    run(Handle::hClose(reader));
}

// How a killed reader takes its bytes: straight into its own buffer (a request larger than the
// handle's buffer), or through the handle's buffer a line at a time.
enum class ReadPath { IntoCallerBuffer, ThroughHandleBuffer };

std::string readOnce(const Value& h, ReadPath path) {
    if (path == ReadPath::ThroughHandleBuffer) return to_string(run(Handle::hGetLine(h))) + "\n";
    std::string buf(64 * 1024, '\0');
    buf.resize(Handle::hGetBufSome(h, buf.data(), buf.size()));
    return buf;
}

class KilledReader : public ::testing::TestWithParam<ReadPath> {};

// A reader blocked on a pipe is killed just as a line is written, round after round. The reader
// runs masked, so what a read returns reaches it and it records it before the kill lands at its
// next blocking read; what it did not get stays in the pipe or the handle for the next reader.
// Every byte written is thus read exactly once, in order.
TEST_P(KilledReader, EveryByteWrittenIsReadOnce) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);  // blocking: the read itself waits in the kernel
    Value h = Handle::mkHandleFromFd(fds[0], str("<pipe>"), ReadMode_tag, true);
    std::mutex lock;
    std::string received;
    std::string expected;
    for (int round = 0; round < 200; ++round) {
        Value t = rts::fork_thread([&] {
            rts::with_masking_state(rts::MaskingState::MaskedInterruptible, [&] {
                for (;;) {
                    std::string got = readOnce(h, GetParam());
                    std::lock_guard<std::mutex> g(lock);
                    received += got;
                }
            });
        });
        while (rts::thread_status(t) != rts::ThreadStatus::Blocked) std::this_thread::yield();
        std::string line = "round " + std::to_string(round) + "\n";
        expected += line;
        writeAll(fds[1], line);
        rts::kill_thread(t);
        rts::wait_thread(t);
    }
    ::close(fds[1]);
    std::string rest = to_string(run(Handle::hGetContents_prime(h)));
    std::lock_guard<std::mutex> g(lock);
    EXPECT_TRUE(received + rest == expected)
        << (received.size() + rest.size()) << " bytes read of " << expected.size() << " written";
}

INSTANTIATE_TEST_SUITE_P(Paths, KilledReader,
                         ::testing::Values(ReadPath::IntoCallerBuffer, ReadPath::ThroughHandleBuffer),
                         [](const ::testing::TestParamInfo<ReadPath>& info) {
                             return info.param == ReadPath::IntoCallerBuffer ? "IntoCallerBuffer"
                                                                             : "ThroughHandleBuffer";
                         });

// Fills the pipe through a non-blocking descriptor of its writing end until a short write would
// block; the filler is '.'.
void fillPipe(int nonBlockingWriter) {
    const std::string page(4096, '.');
    while (::write(nonBlockingWriter, page.data(), page.size()) > 0) {
    }
    while (::write(nonBlockingWriter, ".", 1) > 0) {
    }
}

// A writer blocked on a full pipe is killed just as the reader makes room, round after round. A
// write that went through leaves the handle's buffer, and what did not stays there for the next
// write: every line reaches the pipe exactly once, in order.
TEST(KilledWriter, EveryLineIsWrittenOnce) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);  // blocking: the handle's write itself waits in the kernel
    int filler = ::open(("/proc/self/fd/" + std::to_string(fds[1])).c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(filler, 0);
    Value h = Handle::mkHandleFromFd(fds[1], str("<pipe>"), WriteMode_tag, true);
    run(Handle::hSetBuffering(h, NoBuffering()));
    std::string drained, expected;
    std::string page(64 * 1024, '\0');
    for (int round = 0; round < 200; ++round) {
        fillPipe(filler);
        std::string line = "round " + std::to_string(round) + "\n";
        expected += line;
        Value t = rts::fork_thread([&h, line] {
            rts::with_masking_state(rts::MaskingState::MaskedInterruptible, [&] {
                Handle::hPutBuf(h, line.data(), line.size());
                rts::takeMVar_hash(rts::newMVar_hash());  // waits here for the kill
            });
        });
        while (rts::thread_status(t) != rts::ThreadStatus::Blocked) std::this_thread::yield();
        ssize_t k = ::read(fds[0], page.data(), page.size());  // room for the blocked write
        rts::kill_thread(t);
        rts::wait_thread(t);
        ASSERT_GT(k, 0);
        drained.append(page.data(), static_cast<size_t>(k));
    }
    ::close(filler);
    Value closer = rts::fork_thread([h] { run(Handle::hClose(h)); });  // writes what is left
    for (;;) {
        ssize_t k = ::read(fds[0], page.data(), page.size());
        ASSERT_GE(k, 0);
        if (k == 0) break;
        drained.append(page.data(), static_cast<size_t>(k));
    }
    rts::wait_thread(closer);
    ::close(fds[0]);
    drained.erase(std::remove(drained.begin(), drained.end(), '.'), drained.end());
    EXPECT_TRUE(drained == expected) << drained.size() << " bytes written of " << expected.size() << " given";
}

// A shared lazy hGetContents list whose forcing threads are killed (LazyReadTesting.h): one
// character per byte, as a binary handle decodes them.
void walkChars(const Value& list, std::string& out) {
    Value cur = list;
    for (;;) {
        const Value& cell = rts::force(cur);
        if (cell->tag == VUX::Types::Nil_tag) break;
        out.push_back(static_cast<char>(VUX::Types::charOf(rts::force(rts::field(cell, 0)))));
        Value next = rts::field(cell, 1);
        cur = std::move(next);
    }
}

void forceCharSpine(const Value& list, std::atomic<size_t>& reached) {
    const Value* cur = &list;
    for (size_t n = 0;; ++n) {
        reached.store(n, std::memory_order_relaxed);
        const Value& cell = rts::force(*cur);
        if (cell->tag == VUX::Types::Nil_tag) break;
        cur = &rts::field(cell, 1);
    }
}

constexpr vux::testing::LazyReader kLazyChars{&Handle::hGetContents, &walkChars, &forceCharSpine};

TEST(KilledLazyReader, KilledWhileBlockedOnAnEmptyPipe) {
    vux::testing::killWhileBlockedOnAnEmptyPipe(kLazyChars);
}

TEST(KilledLazyReader, KilledWhileBusyReading) { vux::testing::killWhileBusyReading(kLazyChars); }

TEST_F(HandleThreads, ConcurrentLinesDoNotInterleave) {
    std::string path = (temp / "lines.txt");
    Value h = run(Handle::openFile(str(path), WriteMode()));
    run(Handle::hSetEncoding(h, Encoding::utf8()));
    constexpr int kThreads = 4, kLines = 500;
    std::vector<Value> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.push_back(rts::fork_thread([h, t] {
            for (int i = 0; i < kLines; ++i)
                run(Handle::hPutStr(
                    h, str("thread " + std::to_string(t) + " line " + std::to_string(i) + "\n")));
        }));
    for (const Value& t : threads) rts::wait_thread(t);
    run(Handle::hClose(h));
    Value r = run(Handle::openFile(str(path), ReadMode()));
    std::istringstream in(to_string(run(Handle::hGetContents_prime(r))));
    std::map<int, int> next;
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        int t = -1, i = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "thread %d line %d", &t, &i), 2) << line;
        EXPECT_EQ(i, next[t]++) << line;  // each thread's lines in its order, none torn
        ++count;
    }
    EXPECT_EQ(count, kThreads * kLines);
}

}  // namespace
