// What every host element has: a name and a geometry in twips, as single-precision values.
#pragma once

#include <string>

namespace tessil::platform {

/// Twips per pixel at the 96 dots per inch the elements are drawn at.
inline constexpr double kTwipsPerPixel = 15.0;

/// The geometry part of a host element. Values are kept exactly as given; a width or height
/// below zero, or any non-finite value, is error 380.
class Element {
 public:
  explicit Element(std::string name) : name_(std::move(name)) {}
  virtual ~Element() = default;
  Element(const Element&) = delete;
  Element& operator=(const Element&) = delete;

  const std::string& name() const noexcept { return name_; }

  float left() const noexcept { return left_; }
  float top() const noexcept { return top_; }
  float width() const noexcept { return width_; }
  float height() const noexcept { return height_; }

  void setLeft(float value);
  void setTop(float value);
  void setWidth(float value);
  void setHeight(float value);

 protected:
  /// Called after the width or the height changed, before the setter returns.
  virtual void sizeChanged() {}

 private:
  std::string name_;
  float left_ = 0;
  float top_ = 0;
  float width_ = 0;
  float height_ = 0;
};

}  // namespace tessil::platform
