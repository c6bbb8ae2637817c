// A stop for a query that runs on one thread, asked for from any other.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>

namespace tessil::platform {

/// Shared by the thread that runs a query and those that may stop it. Once cancelled it
/// stays cancelled: a new query takes a new one.
class QueryCancel {
 public:
  /// From any thread: marks the query stopped and interrupts its statement where its source
  /// has said how (PQcancel, say); a source that only looks at flag() sees it at its next look.
  void cancel();
  bool cancelled() const noexcept { return cancelled_.load(); }
  /// The mark itself, for a source that polls it (SQLite's progress handler).
  const std::atomic<bool>& flag() const noexcept { return cancelled_; }

  /// While it lives, cancel() calls `interrupt` (on the cancelling thread); it is called at
  /// once when the query is already cancelled. Its end waits for a call in progress, so
  /// what `interrupt` uses may go right after it.
  class Interruption {
   public:
    Interruption(QueryCancel& cancel, std::function<void()> interrupt);
    ~Interruption();
    Interruption(const Interruption&) = delete;
    Interruption& operator=(const Interruption&) = delete;

   private:
    QueryCancel& cancel_;
  };

 private:
  std::atomic<bool> cancelled_{false};
  std::mutex mutex_;
  std::function<void()> interrupt_;
};

}  // namespace tessil::platform
