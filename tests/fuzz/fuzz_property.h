// Checking a fuzz target's properties: a property that does not hold stops the run.
#pragma once

#include <cstdio>

namespace tessil::fuzzing {

/// Reports the broken property and traps, so libFuzzer keeps the input as a crash.
[[noreturn]] inline void fail(const char* why) {
  std::fprintf(stderr, "property broken: %s\n", why);
  __builtin_trap();
}

inline void require(bool holds, const char* why) {
  if (!holds) fail(why);
}

}  // namespace tessil::fuzzing
