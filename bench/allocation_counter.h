// A count of every allocation the benchmark program makes, to show none is made per point.
#pragma once

#include <cstdint>

namespace tessil::bench {

/// The number of calls of the global operator new since the program started.
int64_t allocationCount() noexcept;

}  // namespace tessil::bench
