// Linked against both variants of vux-prim: the process must stop while the libraries load,
// before main runs, with a message that names both.
#include <cstdio>

int main() {
    std::puts("main ran: plain and profiling libraries were loaded together");
    return 0;
}
