// A list of n boxed words built, then released, every field a counted heap object, against malloc
// and free of the same cells (24 bytes) and boxes (16 bytes), at n = 10^4, 10^5 and 10^6.
//
//   runtime_boxed_list [repetitions]
//
// Each side runs in a process of its own, the two alternating, `repetitions` times each (5 by
// default). A process builds and releases its list over and over, about 2 * 10^7 elements in all,
// and reports the time per element of its first round (fresh memory) and the median of the others
// (memory given back by the round before), build and release apart, with the growth of its
// resident set from its start to its peak. The ratios printed are runtime / malloc of the medians
// over the repetitions. The last round is read back and checked, untimed.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "rts/rts.h"

using namespace vux;

namespace {

using rts::Value;
using Clock = std::chrono::steady_clock;

constexpr uint8_t kNilTag = 0, kConsTag = 1;
constinit const rts::StaticNullary nil{kNilTag};

// What one process measured, in nanoseconds per element and KiB.
struct Figures {
    double first_build, first_release;
    double build, release;  // medians of the rounds after the first
    long rss_growth_kib;
    bool checked;
};

double ns_per(Clock::duration d, int64_t n) {
    return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count()) / double(n);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

long resident_kib() {
    FILE* f = std::fopen("/proc/self/statm", "r");
    long size = 0, resident = 0;
    if (f == nullptr) return 0;
    if (std::fscanf(f, "%ld %ld", &size, &resident) != 2) resident = 0;
    std::fclose(f);
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long peak_kib() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

int64_t expected_sum(int64_t n) { return n * (n - 1) / 2; }

// The runtime's list: [n-1, ..., 1, 0], each word in a box of its own.
struct RuntimeList {
    Value list;
    void build(int64_t n) {
        Value l = nil.value();
        for (int64_t i = 0; i < n; ++i)
            l = rts::con(kConsTag, rts::con_word(0, static_cast<uint64_t>(i)), std::move(l));
        list = std::move(l);
    }
    void release() { list = Value(); }
    int64_t sum() const {
        int64_t total = 0;
        for (const Value* c = &list; rts::tag_of(*c) == kConsTag; c = &rts::field(*c, 1))
            total += rts::int_word(rts::field(*c, 0), 0);
        return total;
    }
};

// The same objects, headers and fields from malloc, freed by walking the list.
struct MallocList {
    rts::Object* list = nullptr;
    void build(int64_t n) {
        rts::Object* l = nil.object();
        for (int64_t i = 0; i < n; ++i) {
            auto* box = new (std::malloc(rts::con_size(0, 1))) rts::Object(1, rts::Kind::Con, 0, 0, 1);
            rts::con_slots(box)[0].word = static_cast<uint64_t>(i);
            auto* cell =
                new (std::malloc(rts::con_size(2, 0))) rts::Object(1, rts::Kind::Con, kConsTag, 2, 0);
            rts::con_slots(cell)[0].ref = box;
            rts::con_slots(cell)[1].ref = l;
            l = cell;
        }
        list = l;
    }
    void release() {
        for (rts::Object* c = list; c->tag == kConsTag;) {
            rts::Object* next = rts::con_slots(c)[1].ref;
            std::free(rts::con_slots(c)[0].ref);
            std::free(c);
            c = next;
        }
        list = nullptr;
    }
    int64_t sum() const {
        int64_t total = 0;
        for (rts::Object* c = list; c->tag == kConsTag; c = rts::con_slots(c)[1].ref)
            total += static_cast<int64_t>(rts::con_slots(rts::con_slots(c)[0].ref)[0].word);
        return total;
    }
};

template <class List>
Figures measure(int64_t n) {
    const long start_kib = resident_kib();
    const int rounds = static_cast<int>(std::max<int64_t>(5, 20'000'000 / n));
    List l;
    Figures f{};
    std::vector<double> builds, releases;
    for (int r = 0; r < rounds; ++r) {
        const auto t0 = Clock::now();
        l.build(n);
        const auto t1 = Clock::now();
        l.release();
        const auto t2 = Clock::now();
        if (r == 0) {
            f.first_build = ns_per(t1 - t0, n);
            f.first_release = ns_per(t2 - t1, n);
        } else {
            builds.push_back(ns_per(t1 - t0, n));
            releases.push_back(ns_per(t2 - t1, n));
        }
    }
    l.build(n);
    f.checked = l.sum() == expected_sum(n);
    l.release();
    f.build = median(builds);
    f.release = median(releases);
    f.rss_growth_kib = peak_kib() - start_kib;
    return f;
}

// Runs measure<List>(n) in a child process; false if it failed or its list was wrong.
template <class List>
bool measure_in_child(int64_t n, Figures& out) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        close(fds[0]);
        const Figures f = measure<List>(n);
        const bool written = write(fds[1], &f, sizeof f) == static_cast<ssize_t>(sizeof f);
        _exit(written ? 0 : 1);
    }
    close(fds[1]);
    const bool read_all = read(fds[0], &out, sizeof out) == static_cast<ssize_t>(sizeof out);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return read_all && WIFEXITED(status) && WEXITSTATUS(status) == 0 && out.checked;
}

struct Medians {
    double first, steady, build, release, growth_kib;
};

Medians medians(const std::vector<Figures>& runs) {
    std::vector<double> first, steady, build, release, growth;
    for (const Figures& f : runs) {
        first.push_back(f.first_build + f.first_release);
        steady.push_back(f.build + f.release);
        build.push_back(f.build);
        release.push_back(f.release);
        growth.push_back(static_cast<double>(f.rss_growth_kib));
    }
    return {median(first), median(steady), median(build), median(release), median(growth)};
}

void print_side(const char* name, const Medians& m) {
    std::printf(
        "  %-8s first %6.2f ns/elt  steady %6.2f ns/elt (build %6.2f, release %6.2f)  rss growth %8.0f KiB\n",
        name, m.first, m.steady, m.build, m.release, m.growth_kib);
}

}  // namespace

int main(int argc, char** argv) {
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    for (int64_t n : {int64_t{10'000}, int64_t{100'000}, int64_t{1'000'000}}) {
        std::vector<Figures> runtime_runs, malloc_runs;
        for (int r = 0; r < repetitions; ++r) {
            Figures f{};
            if (!measure_in_child<RuntimeList>(n, f)) return 1;
            runtime_runs.push_back(f);
            if (!measure_in_child<MallocList>(n, f)) return 1;
            malloc_runs.push_back(f);
        }
        const Medians rt = medians(runtime_runs), ma = medians(malloc_runs);
        std::printf("n = %lld, medians of %d processes each\n", static_cast<long long>(n), repetitions);
        print_side("runtime", rt);
        print_side("malloc", ma);
        std::printf(
            "  ratio runtime / malloc: first %.3f  steady %.3f (build %.3f, release %.3f)  rss growth %.3f\n",
            rt.first / ma.first, rt.steady / ma.steady, rt.build / ma.build, rt.release / ma.release,
            rt.growth_kib / ma.growth_kib);
    }
    return 0;
}
