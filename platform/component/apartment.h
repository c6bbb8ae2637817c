// Apartment threading: an object answers only on the thread that created it.
#pragma once

#include <thread>

namespace tessil::platform {

/// Remembers the creating thread. Objects check it at the top of every call but the
/// reference counting, and refuse a call from elsewhere with kWrongThread before doing
/// anything.
class Apartment {
 public:
  bool isCurrent() const noexcept { return owner_ == std::this_thread::get_id(); }

 private:
  std::thread::id owner_ = std::this_thread::get_id();
};

}  // namespace tessil::platform
