// A query chart's views read on worker threads for the widget: the newest read wins.
#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tessil/chart.h"

namespace tessil::qt {

/// Runs each read of a view on a thread of its own, and hands the outcome of the newest to
/// `deliver` on the thread of `context` (the widget's), through its event loop. Starting a
/// read cancels every older one (ViewReader::cancel, again until it has ended, since a
/// cancel that comes before its read has started stops nothing); an older read's outcome,
/// rows or error, is dropped, so it never overwrites a newer one. Use it from the thread of
/// `context` only.
class ViewReads {
 public:
  /// What a read ended with: its rows, or the error it threw.
  struct Outcome {
    View view;
    std::optional<ViewRows> rows;
    int32_t errorNumber = 0;
    std::string description;
  };

  ViewReads(QObject& context, std::function<void(Outcome)> deliver);
  /// Cancels every read and waits for each to end (a second at most: one that does not end
  /// is left to end on its own, its outcome going nowhere).
  ~ViewReads();
  ViewReads(const ViewReads&) = delete;
  ViewReads& operator=(const ViewReads&) = delete;

  /// Reads `view` with `reader` (which the read owns) at the reader's pixel width.
  void start(std::unique_ptr<ViewReader> reader, const View& view);
  /// Reads the whole query with `reader` (ViewReader::readWhole); `view` is the one it is
  /// expected to show.
  void startWhole(std::unique_ptr<ViewReader> reader, const View& view);
  /// Cancels every read: none is delivered any more.
  void forget();
  /// Whether a read's outcome is awaited.
  bool awaited() const noexcept { return awaited_; }

 private:
  struct Read;
  struct Link;
  void finished(const std::shared_ptr<Read>& read, Outcome outcome);
  void cancelOlder();
  void launch(std::unique_ptr<ViewReader> reader, const View& view, bool whole);

  std::shared_ptr<Link> link_;
  std::function<void(Outcome)> deliver_;
  std::vector<std::shared_ptr<Read>> reads_;
  uint64_t generation_ = 0;
  bool awaited_ = false;
  QTimer recancel_;
};

}  // namespace tessil::qt
