// A control array of labels, addressed by a 16-bit index.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/elements/label.h"

namespace tessil::platform {

/// A fixed set of labels with indices 0 to count - 1.
class LabelArray {
 public:
  LabelArray(std::string name, int16_t count);

  const std::string& name() const noexcept { return name_; }
  /// The number of members.
  int16_t count() const noexcept { return static_cast<int16_t>(labels_.size()); }
  /// Loads or unloads members from the end so the array holds `count` (at least 1): a
  /// member loaded takes member 0's place, size, colours, font, alignment and caption, as a
  /// label array's Load does.
  void setCount(int16_t count);
  /// The member at `index`; error 340 where the array has none.
  Label& item(int16_t index);
  const Label& item(int16_t index) const;

 private:
  std::string name_;
  std::vector<std::unique_ptr<Label>> labels_;
};

}  // namespace tessil::platform
