// Large inputs and outputs, at three sizes 10x apart, each against a plain C++ reference doing the
// same work in the same run:
//   writeTix  one module of 10^5, 10^6, 10^7 ticks       fwrite of the same text
//   readFile  readFile' (strict) of 1, 10, 100 MB        read(2) of the whole file into one buffer
//   lines     lines over hGetContents of 1, 10, 100 MB   getline
//             (every line walked, as one expression)
//   pprint    a module of 10^3, 10^4, 10^5 declarations  render of the flat document of its text
//             (th_module.h), its text counted as produced
// Every measurement runs in a fresh process (this program again, with --one), which prepares its
// input, then times the work (processor time of the thread, fastest of three runs) and reports how
// far its peak resident size rose above its resident size before the work. Printed per size: both
// times and their ratio, both peak rises; then the time growth per 10x of each side.
//
//   large_io [writeTix|readFile|lines|pprint]...    the rows named (all by default)
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Data/ByteString.h"
#include "System/File/OsPath.h"
#include "System/OsString.h"
#include "Trace/Cover/Tix.h"
#include "Trace/Cover/Util.h"
#include "VUX/Internal/Handle.h"
#include "VUX/Internal/IO.h"
#include "VUX/Internal/List.h"
#include "VUX/Num/Integer.h"
#include "VUX/Types.h"
#include "rts/Stack.h"
#include "th_module.h"

using namespace vux;

namespace {

using rts::Value;
using VUX::Internal::IO::runIO;
namespace List = VUX::Internal::List;

// ---------------------------------------------------------------------------------------------
// Measuring inside the child

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// A field of /proc/self/status in KiB ("VmRSS:", "VmHWM:").
long statusKiB(const char* field) {
    FILE* f = std::fopen("/proc/self/status", "r");
    char line[256];
    long kib = -1;
    while (f && std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, std::strlen(field)) == 0) kib = std::atol(line + std::strlen(field));
    if (f) std::fclose(f);
    return kib;
}
void resetPeak() {
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// Runs `work` three times on a large stack; prints the fastest time, the rise of the peak over
// the resident size before the first run, and what the work answered (the parent compares it).
int report(const std::function<std::string()>& work) {
    double best = 0;
    std::string answer;
    resetPeak();
    long before = statusKiB("VmRSS:");
    for (int run = 0; run < 3; ++run)
        rts::run_on_large_stack([&] {
            double t0 = threadSeconds();
            answer = work();
            double t = threadSeconds() - t0;
            if (run == 0 || t < best) best = t;
        });
    std::printf("%.6f %ld %s\n", best, statusKiB("VmHWM:") - before, answer.c_str());
    return 0;
}

// ---------------------------------------------------------------------------------------------
// The rows

std::string tixPath(const std::string& dir, const char* side) { return dir + "/" + side + ".tix"; }
int64_t tickCount(int64_t i) { return (i * 104729) % 100000; }

int writeTixVux(int64_t ticks, const std::string& dir) {
    namespace Tix = Trace::Cover::Tix;
    Value tix;
    rts::run_on_large_stack([&] {
        std::vector<Value> counts;
        for (int64_t i = 0; i < ticks; ++i)
            counts.push_back(VUX::Num::Integer::integerFromInt_hash(tickCount(i)));
        tix =
            Tix::Tix(List::fromValues({Tix::TixModule(List::fromBytes("Big"), Trace::Cover::Util::Hash(7),
                                                      VUX::Types::I_hash(ticks), List::fromValues(counts))}));
    });
    Value path = List::fromBytes(tixPath(dir, "vux"));
    return report([&] {
        runIO(Tix::writeTix(path, tix));
        return tixPath(dir, "vux");
    });
}

int writeTixReference(int64_t ticks, const std::string& dir) {
    std::string text = "Tix [TixModule \"Big\" 7 " + std::to_string(ticks) + " [";
    for (int64_t i = 0; i < ticks; ++i) text += (i ? "," : "") + std::to_string(tickCount(i));
    text += "]]";
    return report([&] {
        FILE* f = std::fopen(tixPath(dir, "ref").c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        return tixPath(dir, "ref");
    });
}

std::string textPath(const std::string& dir) { return dir + "/text"; }

// Lines of 0 to 99 letters, to about `bytes` bytes.
void writeText(int64_t bytes, const std::string& dir) {
    FILE* f = std::fopen(textPath(dir).c_str(), "wb");
    uint64_t seed = 12345;
    for (int64_t written = 0; written < bytes;) {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        std::string line(static_cast<size_t>((seed >> 33) % 100), 'a' + static_cast<char>((seed >> 20) % 26));
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), f);
        written += static_cast<int64_t>(line.size());
    }
    std::fclose(f);
}

int readFileVux(const std::string& dir) {
    Value path = System::OsString::fromBytes(textPath(dir));
    return report([&] {
        Value bytes = runIO(System::File::OsPath::readFile_prime(path));
        return std::to_string(Data::ByteString::view(bytes).size());
    });
}

int readFileReference(const std::string& dir) {
    return report([&] {
        int fd = open(textPath(dir).c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        fstat(fd, &st);
        size_t size = static_cast<size_t>(st.st_size), got = 0;
        char* buffer = static_cast<char*>(std::malloc(size + 1));
        while (ssize_t n = read(fd, buffer + got, size + 1 - got)) {
            if (n < 0) break;
            got += static_cast<size_t>(n);
        }
        close(fd);
        std::free(buffer);
        return std::to_string(got);
    });
}

// The number of lines and of their characters; the list is let go as it is walked.
std::string lineStats(Value ls) {
    int64_t lines = 0, chars = 0;
    for (Value cur = std::move(ls);; ++lines) {
        Value cell = rts::force(std::move(cur));
        if (cell->tag == VUX::Types::Nil_tag) break;
        chars += List::length(rts::field(cell, 0));
        cur = rts::field(cell, 1);
    }
    return std::to_string(lines) + "/" + std::to_string(chars);
}

int linesVux(const std::string& dir) {
    namespace H = VUX::Internal::Handle;
    return report([&] {
        Value h = runIO(H::openBinaryFile(List::fromBytes(textPath(dir)), H::ReadMode()));
        return lineStats(List::lines(runIO(H::hGetContents(h))));
    });
}

int linesReference(const std::string& dir) {
    return report([&] {
        FILE* f = std::fopen(textPath(dir).c_str(), "rb");
        char* line = nullptr;
        size_t capacity = 0;
        int64_t lines = 0, chars = 0;
        for (ssize_t n; (n = getline(&line, &capacity, f)) > 0; ++lines) chars += n - (line[n - 1] == '\n');
        std::free(line);
        std::fclose(f);
        return std::to_string(lines) + "/" + std::to_string(chars);
    });
}

int pprintVux(int64_t declarations) {
    Value decs;
    rts::run_on_large_stack([&] { decs = th_module::generatedModule(declarations); });
    return report([&] { return std::to_string(th_module::length(th_module::pprintModule(decs))); });
}

int pprintReference(int64_t declarations) {
    Value flat;
    rts::run_on_large_stack([&] {
        std::string text = List::toUtf8(th_module::pprintModule(th_module::generatedModule(declarations)));
        flat = th_module::flatDocument(text);
    });
    return report([&] { return std::to_string(th_module::length(th_module::D::render(flat))); });
}

// ---------------------------------------------------------------------------------------------
// The parent

struct Row {
    const char* name;
    int64_t sizes[3];
    const char* unit;
    bool needsText;  // the sizes are bytes of a text file made before both sides run
};
const Row kRows[] = {{"writeTix", {100'000, 1'000'000, 10'000'000}, "ticks", false},
                     {"readFile", {1'000'000, 10'000'000, 100'000'000}, "bytes", true},
                     {"lines", {1'000'000, 10'000'000, 100'000'000}, "bytes", true},
                     {"pprint", {1'000, 10'000, 100'000}, "declarations", false}};

struct Result {
    double seconds = 0;
    long peakRiseKiB = 0;
    std::string answer;
    bool ok = false;
};

// This program's path (popen runs a shell, whose /proc/self/exe is the shell's).
std::string self() {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return std::string(path, n > 0 ? static_cast<size_t>(n) : 0);
}

Result runChild(const char* row, const char* side, int64_t size, const std::string& dir) {
    std::string cmd = "'" + self() + "' --one " + std::string(row) + " " + side + " " + std::to_string(size) +
                      " '" + dir + "'";
    Result r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096] = {};
    char answer[4096] = {};
    bool parsed = std::fgets(buf, sizeof buf, p) &&
                  std::sscanf(buf, "%lf %ld %4095s", &r.seconds, &r.peakRiseKiB, answer) == 3;
    r.ok = pclose(p) == 0 && parsed;
    r.answer = answer;
    return r;
}

bool sameFile(const std::string& a, const std::string& b) {
    return std::system(("cmp -s '" + a + "' '" + b + "'").c_str()) == 0;
}

int runRow(const Row& row, const std::string& dir) {
    std::printf("%s (%s): vux s, reference s, ratio; peak rise MiB vux, reference\n", row.name, row.unit);
    Result vux[3], ref[3];
    for (int k = 0; k < 3; ++k) {
        if (row.needsText) writeText(row.sizes[k], dir);
        vux[k] = runChild(row.name, "vux", row.sizes[k], dir);
        ref[k] = runChild(row.name, "ref", row.sizes[k], dir);
        bool agree = vux[k].ok && ref[k].ok &&
                     (std::strcmp(row.name, "writeTix") == 0 ? sameFile(vux[k].answer, ref[k].answer)
                                                             : vux[k].answer == ref[k].answer);
        if (!agree) {
            std::fprintf(stderr, "%s at %lld: the two sides disagree (%s, %s)\n", row.name,
                         static_cast<long long>(row.sizes[k]), vux[k].answer.c_str(), ref[k].answer.c_str());
            return 1;
        }
        std::printf("  %11lld  %9.4f  %9.4f  %6.2f   %8.1f  %8.1f\n", static_cast<long long>(row.sizes[k]),
                    vux[k].seconds, ref[k].seconds, vux[k].seconds / ref[k].seconds,
                    vux[k].peakRiseKiB / 1024.0, ref[k].peakRiseKiB / 1024.0);
    }
    std::printf("  time growth per 10x: vux %.2f, %.2f; reference %.2f, %.2f\n",
                vux[1].seconds / vux[0].seconds, vux[2].seconds / vux[1].seconds,
                ref[1].seconds / ref[0].seconds, ref[2].seconds / ref[1].seconds);
    std::printf("  peak rise growth per 10x: vux %.2f, %.2f\n",
                static_cast<double>(vux[1].peakRiseKiB) / static_cast<double>(vux[0].peakRiseKiB),
                static_cast<double>(vux[2].peakRiseKiB) / static_cast<double>(vux[1].peakRiseKiB));
    return 0;
}

int runOne(const std::string& row, const std::string& side, int64_t size, const std::string& dir) {
    bool vux = side == "vux";
    if (row == "writeTix") return vux ? writeTixVux(size, dir) : writeTixReference(size, dir);
    if (row == "readFile") return vux ? readFileVux(dir) : readFileReference(dir);
    if (row == "lines") return vux ? linesVux(dir) : linesReference(dir);
    if (row == "pprint") return vux ? pprintVux(size) : pprintReference(size);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::strcmp(argv[1], "--one") == 0)
        return runOne(argv[2], argv[3], std::atoll(argv[4]), argv[5]);
    char pattern[] = "/tmp/large_io.XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const std::string dir = pattern;
    int status = 0;
    for (const Row& row : kRows) {
        bool wanted = argc == 1;
        for (int i = 1; i < argc; ++i) wanted |= std::strcmp(argv[i], row.name) == 0;
        if (wanted) status |= runRow(row, dir);
        std::fflush(stdout);
    }
    std::system(("rm -rf '" + dir + "'").c_str());
    return status;
}
