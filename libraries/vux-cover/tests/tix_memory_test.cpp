// The text of a large Tix is written as it is produced, never held whole. Its own program, so that
// the process's peak resident size reflects this write alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Testing.h"
#include "Trace/Cover/Tix.h"
#include "Trace/Cover/Util.h"
#include "VUX/Internal/IO.h"
#include "VUX/Num/Integer.h"
#include "VUX/Types.h"

using namespace vux;

#ifdef VUX_TESTING_ASAN
// Freed memory is reused soon, so the peak shows what is live rather than the quarantine.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=4"; }
constexpr int64_t kTicks = 300'000;  // held, its text would still take 100 MB of cells
#else
constexpr int64_t kTicks = 1'000'000;
#endif

using namespace Trace::Cover::Tix;
using rts::Value;
using VUX::Internal::IO::runIO;

namespace {

TEST(TixFile, LargeTextIsNeverHeldWhole) {
    // Every count is the same ten-digit number: the Tix takes a cell per tick, its text eleven
    // characters per tick, over 300 MB of cells if the text were held whole.
    std::vector<Value> counts(kTicks, VUX::Num::Integer::integerFromInt_hash(1234567890));
    Value tix = Tix(vux::testing::list({TixModule(vux::testing::str("Main"), Trace::Cover::Util::Hash(7),
                                                  VUX::Types::I_hash(kTicks), vux::testing::list(counts))}));
    counts.clear();
    vux::testing::TempDirectory dir;
    std::string path = dir / "big.tix";
    size_t growth = vux::testing::peak_growth([&] { runIO(writeTix(vux::testing::str(path), tix)); });

    std::string head = "Tix [TixModule \"Main\" 7 " + std::to_string(kTicks) + " [1234567890,";
    EXPECT_EQ(std::filesystem::file_size(path), head.size() - 11 + 11 * kTicks + 1);
    std::ifstream in(path, std::ios::binary);
    std::string start(head.size(), '\0');
    in.read(start.data(), static_cast<std::streamsize>(start.size()));
    EXPECT_EQ(start, head);
    in.seekg(-13, std::ios::end);
    std::string end(13, '\0');
    in.read(end.data(), 13);
    EXPECT_EQ(end, ",1234567890]]");
    EXPECT_LT(growth, size_t(32) << 20) << "peak grew by " << growth << " bytes";
}

}  // namespace
