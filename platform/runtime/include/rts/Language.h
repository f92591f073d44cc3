// The language level every vux header needs, checked before anything that would fail below it:
// every public header reaches this one first.
#pragma once

#if __cplusplus < 202002L
#error "vux needs C++20 or later (compile with -std=c++20)"
#endif
