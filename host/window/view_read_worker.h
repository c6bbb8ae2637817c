// The worker thread a window reads its views on, newest first.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "control/chart_settings.h"
#include "host/hosting/chart_explorer.h"

namespace tessil::host {

/// Runs a ViewReading's reads on a thread of its own. A request replaces any waiting one
/// and cancels the read running, so the worker holds at most one read and one request; a
/// result of an older request than the newest is dropped, never shown. The window learns
/// of a result through a descriptor it polls with the X connection.
class ViewReadWorker {
 public:
  /// What a read for the newest request gave: rows, or the error's "error N: DESCRIPTION".
  struct Done {
    std::optional<control::ChartView> view;
    ViewReading::Rows rows;
    std::string error;
  };

  /// Starts the thread; error 7 when it cannot start.
  explicit ViewReadWorker(ViewReading& reading);
  /// Cancels the running read and waits for the thread to end.
  ~ViewReadWorker();
  ViewReadWorker(const ViewReadWorker&) = delete;
  ViewReadWorker& operator=(const ViewReadWorker&) = delete;

  /// Asks for `view` (none: the data's extents) on a surface `pixelWidth` columns wide;
  /// returns at once.
  void request(const std::optional<control::ChartView>& view, int32_t pixelWidth);
  /// Readable while a result waits in takeDone.
  int readyDescriptor() const noexcept { return ready_; }
  /// The newest request's result, once read; nothing while it is being read.
  std::optional<Done> takeDone();
  /// True from a request until its result is taken.
  bool busy() const;

 private:
  void run();

  ViewReading& reading_;
  int ready_ = -1;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  struct Request {
    std::optional<control::ChartView> view;
    int32_t pixelWidth;
    uint64_t number;
  };
  std::optional<Request> waiting_;
  std::optional<Done> done_;
  uint64_t newest_ = 0;
  bool reading_now_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace tessil::host
