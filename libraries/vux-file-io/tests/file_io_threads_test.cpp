// Threads: temporary files created at once by several threads, and brackets whose action is
// interrupted by an asynchronous exception.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "FileIOTesting.h"
#include "System/File/OsPath.h"
#include "VUX/Internal/Handle.h"
#include "VUX/Tuple.h"
#include "rts/MVar.h"
#include "rts/Threads.h"
#include "rts/Weak.h"

using namespace vux;

using namespace file_io_testing;
using namespace VUX::Internal::HandleTypes;
namespace OsPath = System::File::OsPath::Internal;
namespace Handle = VUX::Internal::Handle;

namespace {

// Eight threads each create 1000 temporary files from the same "t.tmp" template at the same time.
// All 8000 returned paths must differ, and every file must still hold the content its own creator
// wrote.
TEST(TemporaryFiles, ThreadsDrawDistinctNamesAndNoFileIsClobbered) {
    vux::testing::TempDirectory dir;
    constexpr int kThreads = 8, kFiles = 1000;
    std::vector<std::vector<std::string>> paths(kThreads);
    std::vector<Value> threads;
    // The descriptor count is taken before any thread starts, so the final comparison catches any
    // handle that stays open.
    int before = openDescriptors();
    for (int t = 0; t < kThreads; ++t)
        threads.push_back(rts::fork_thread([&, t] {
            for (int i = 0; i < kFiles; ++i) {
                // Field 1 of the result pair is used as the open handle and field 0 as the path.
                Value pair = rts::force(run(OsPath::openBinaryTempFile(osp(dir.path()), osp("t.tmp"))));
                Value h = rts::field(pair, 1);
                std::string content = std::to_string(t) + ":" + std::to_string(i);
                Handle::hPutBuf(h, content.data(), content.size());
                run(Handle::hClose(h));
                paths[t].push_back(System::OsString::toStdString(rts::field(pair, 0)));
            }
        }));
    // Every thread is joined before paths is read, so all 8000 entries are complete.
    for (const Value& t : threads) rts::wait_thread(t);
    std::set<std::string> distinct;
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(paths[t].size(), size_t(kFiles));
        for (int i = 0; i < kFiles; ++i) {
            distinct.insert(paths[t][i]);
            // Thread 3's file 17 must read back "3:17". Any other content means another thread's
            // write landed in this file.
            EXPECT_EQ(readBytes(paths[t][i]), std::to_string(t) + ":" + std::to_string(i));
        }
    }
    EXPECT_EQ(distinct.size(), size_t(kThreads * kFiles));
    EXPECT_EQ(openDescriptors(), before);
}

// Each of the four bracket functions runs an action that blocks forever, and the thread running it
// is then killed. The bracket's release step must still close the handle.
TEST(Brackets, AnAsynchronousExceptionDuringTheActionClosesTheHandle) {
    vux::testing::TempDirectory dir;
    std::ofstream(dir / "f") << "x";
    int before = openDescriptors();
    for (Value (*bracket)(Value, Value, Value) : {&OsPath::withFile, &OsPath::withBinaryFile,
                                                  &OsPath::withFile_prime, &OsPath::withBinaryFile_prime}) {
        Value started = rts::newMVar_hash();
        Value never = rts::newMVar_hash();
        Value kept;
        // The action stores its handle in kept, signals started, then blocks on never, which
        // nothing ever fills.
        Value action = rts::fun<1>([&, started, never](const Value& h) {
            return VUX::Internal::IO::io([&, started, never, h] {
                kept = h;
                rts::putMVar_hash(started, VUX::Tuple::Unit());
                return rts::takeMVar_hash(never);  // blocks until killed
            });
        });
        Value t = rts::fork_thread([&] { run(bracket(osp(dir / "f"), ReadMode(), action)); });
        // Waiting on started makes the kill arrive while the action is running, after the file has
        // been opened.
        rts::takeMVar_hash(started);
        rts::kill_thread(t);
        // Joining makes the bracket's cleanup finish before kept is inspected.
        rts::wait_thread(t);
        ASSERT_TRUE(kept);
        // A closed handle reports descriptor -1.
        EXPECT_EQ(Handle::handleFd(kept), -1);
    }
    EXPECT_EQ(openDescriptors(), before);
}

}  // namespace
