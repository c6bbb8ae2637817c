// What a widget shows, read back and compared with the chart's own picture.
#pragma once

#include <QImage>
#include <QWidget>
#include <cstddef>

#include "tessil/chart.h"

namespace tessil::testing {

/// The widget as it shows now, without alpha.
inline QImage shownBy(QWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_RGB32); }

/// The pixels of `image` that differ from `picture` (0xAARRGGBB, as the chart paints), alpha
/// left out; -1 when their sizes differ.
inline int differingPixels(const QImage& image, const tessil::Image& picture) {
  if (image.width() != picture.width || image.height() != picture.height) return -1;
  int differing = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      differing += (image.pixel(x, y) & 0xFFFFFF) !=
                   (picture.pixels[static_cast<std::size_t>(y) * picture.width + x] & 0xFFFFFF);
  return differing;
}

}  // namespace tessil::testing
