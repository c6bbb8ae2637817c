// What the recordset plot tests watch: the surface's operations, the message box, records.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/recordsets/memory_recordset.h"
#include "platform/runtime/message_box.h"
#include "platform/runtime/runtime_error.h"
#include "platform/elements/surface_observer.h"
#include "tests/support/error_of.h"

namespace tessil::testing {

/// One operation on a surface: "cls", "refresh" or a segment.
struct SurfaceEvent {
  std::string kind;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

/// Records every clear, segment and repaint; `onLine` runs after a segment is recorded.
class SurfaceRecorder : public platform::SurfaceObserver {
 public:
  void cleared(const platform::PictureBox&) override { events.push_back({"cls"}); }
  void lineDrawn(const platform::PictureBox&, float x1, float y1, float x2, float y2) override {
    events.push_back({"line", x1, y1, x2, y2});
    if (onLine) onLine();
  }
  void refreshed(const platform::PictureBox&, platform::PixelRegion) override { events.push_back({"refresh"}); }

  std::vector<SurfaceEvent> lines() const {
    std::vector<SurfaceEvent> only;
    for (const auto& e : events)
      if (e.kind == "line") only.push_back(e);
    return only;
  }
  /// The kinds in order: "cls line refresh line refresh".
  std::string kinds() const {
    std::string text;
    for (const auto& e : events) text += (text.empty() ? "" : " ") + e.kind;
    return text;
  }

  std::vector<SurfaceEvent> events;
  std::function<void()> onLine;
};

/// Records each message shown and answers OK.
class MessageBoxRecorder : public platform::MessageBoxService {
 public:
  struct Shown {
    std::u16string text;
    int32_t style;
    std::u16string caption;
  };
  int32_t show(std::u16string_view text, int32_t style, std::u16string_view caption) override {
    shown.push_back({std::u16string(text), style, std::u16string(caption)});
    return platform::kMessageBoxOk;
  }
  std::vector<Shown> shown;
};

/// (x field, y field) records in memory: x a Long, y a Double.
inline platform::RecordsetRef memoryRecords(const std::vector<std::pair<int32_t, double>>& records) {
  std::vector<platform::MemoryRecordset::Row> rows;
  for (const auto& [x, y] : records) rows.push_back({platform::Variant::longInteger(x), platform::Variant::real(y)});
  return std::make_shared<platform::MemoryRecordset>(2, std::move(rows));
}

inline int32_t number(platform::ErrorNumber n) { return static_cast<int32_t>(n); }

}  // namespace tessil::testing
