// The picture box: a drawing surface with a persistent image of its interior.
#pragma once

#include "platform/elements/bitmap.h"
#include "platform/runtime/color.h"
#include "platform/elements/display_list.h"
#include "platform/elements/element.h"
#include "platform/elements/font.h"
#include "platform/elements/pending_walks.h"
#include "platform/elements/surface_observer.h"

namespace tessil::platform {

/// A borderless drawing surface whose scale is twips with the origin at the top left and y
/// growing downward. Its persistent image holds the interior at 15 twips per pixel, each
/// side rounded to whole pixels. While persistent drawing is on, `line` draws into it: the
/// segment is kept at once and its pixels are written when the image's pixels are first
/// needed, so a surface shown only through its display list never writes them.
class PictureBox : public Element {
 public:
  explicit PictureBox(std::string name);

  float scaleWidth() const noexcept { return width(); }
  float scaleHeight() const noexcept { return height(); }

  OleColor backColor() const noexcept { return backColor_; }
  /// Changing the background erases the drawing, as the surface repaints in the new colour.
  void setBackColor(OleColor color);
  OleColor foreColor() const noexcept { return foreColor_; }
  void setForeColor(OleColor color) {
    foreColor_ = acceptColor(color);
    foreRgb_ = resolveColor(foreColor_);
  }
  const Font& font() const noexcept { return font_; }

  bool autoRedraw() const noexcept { return autoRedraw_; }
  void setAutoRedraw(bool on) { autoRedraw_ = on; }

  /// Erases all drawing: the persistent image is filled with the background colour.
  void cls();
  /// A one-pixel segment in the foreground colour between two absolute points in twips,
  /// both ends included, clipped to the interior in floating point before any conversion to
  /// pixels, and kept in the display list. Error 6 for a non-finite coordinate, 7 when the
  /// display list cannot grow.
  void line(float x1, float y1, float x2, float y2);
  /// Makes room in the display list for `count` more segments, so a curve of known length
  /// is kept without the list growing under it; when the room cannot be had the list grows
  /// segment by segment as before.
  void expectSegments(std::size_t count) noexcept;
  /// Repaints at once: the observer is told which region changed since the last refresh.
  void refresh();

  /// The persistent image. Its pixels hold every segment drawn so far whenever they are
  /// read, copied or saved, however long the reference has been held.
  const Bitmap& image() const noexcept { return image_; }
  /// The persistent image as drawing: the background and the segments that reached the
  /// image since the last clear, cut to what a resize kept of it.
  const DisplayList& displayList() const noexcept { return drawn_; }

  void setObserver(SurfaceObserver* observer) noexcept { observer_ = observer; }

 protected:
  void sizeChanged() override;

 private:
  // The display list's segments cut to the top-left width x height pixels, what a resize
  // keeps. Error 7 when they cannot be held.
  DrawnSegments drawingWithin(int32_t width, int32_t height) const;
  // Widens the changed region to hold the box from (left, top) to (right, bottom).
  void markChanged(int32_t left, int32_t top, int32_t right, int32_t bottom);

  OleColor backColor_ = kSystemWindow;
  OleColor foreColor_ = kSystemWindowText;
  // The foreground as painted, resolved once when it is set rather than for every segment.
  Rgb foreRgb_ = resolveColor(kSystemWindowText);
  Font font_;
  bool autoRedraw_ = true;
  Bitmap image_;
  // The walks of segments drawn since the image's pixels were last needed, pending on it.
  PendingWalks walks_;
  DisplayList drawn_;
  // Pixels changed since the last refresh, as the region that holds them; empty when none.
  // Held as the observer is handed it, so a refresh passes it on as it stands.
  PixelRegion changed_;
  SurfaceObserver* observer_ = nullptr;
};

/// The number of pixels a length in twips covers, rounded to the nearest whole pixel.
int32_t twipsToPixels(double twips);

}  // namespace tessil::platform
