// The heap's peak use, counted by the benchmark program's own allocation functions.
#pragma once

#include <cstdint>

namespace tessil::bench {

/// Bytes of heap blocks in use now.
int64_t heapInUse();
/// Starts a new peak from what is in use now.
void resetHeapPeak();
/// The most bytes in use at once since the last reset.
int64_t heapPeak();

}  // namespace tessil::bench
