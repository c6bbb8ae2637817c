// The live objects and server locks of this library, which decide whether it may be unloaded.
#pragma once

#include <atomic>
#include <cstdint>

namespace tessil::platform {

/// Every object a library hands out counts itself here while it lives, and a client's
/// lockServer counts a lock; the library may be unloaded only when both counts are zero.
/// The counts belong to the library the runtime is linked into, one set per library.
class ModuleUsage {
 public:
  void objectCreated() noexcept { objects_.fetch_add(1, std::memory_order_relaxed); }
  void objectDestroyed() noexcept { objects_.fetch_sub(1, std::memory_order_acq_rel); }
  void lock() noexcept { locks_.fetch_add(1, std::memory_order_relaxed); }
  void unlock() noexcept { locks_.fetch_sub(1, std::memory_order_acq_rel); }

  int64_t objects() const noexcept { return objects_.load(std::memory_order_acquire); }
  int64_t locks() const noexcept { return locks_.load(std::memory_order_acquire); }
  bool idle() const noexcept { return objects() == 0 && locks() == 0; }

 private:
  std::atomic<int64_t> objects_{0};
  std::atomic<int64_t> locks_{0};
};

/// This library's counts.
ModuleUsage& moduleUsage() noexcept;

/// Reference counting for an object the library hands out; the object counts among the
/// library's live objects from construction to destruction and deletes itself with its last
/// reference. It starts with one reference, the creator's.
class CountedObject {
 public:
  CountedObject(const CountedObject&) = delete;
  CountedObject& operator=(const CountedObject&) = delete;

 protected:
  CountedObject() noexcept { moduleUsage().objectCreated(); }
  virtual ~CountedObject() { moduleUsage().objectDestroyed(); }

  uint32_t addReference() noexcept { return references_.fetch_add(1, std::memory_order_relaxed) + 1; }
  uint32_t dropReference() noexcept {
    const uint32_t left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
  }

 private:
  std::atomic<uint32_t> references_{1};
};

}  // namespace tessil::platform
