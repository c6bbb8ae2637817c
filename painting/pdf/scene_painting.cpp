// Fills, glyph runs and the curve's path on a cairo context.
#include "painting/pdf/scene_painting.h"

#include "platform/elements/element.h"

namespace tessil::host {

namespace {

void setColor(cairo_t* cr, platform::Rgb color) {
  cairo_set_source_rgb(cr, color.red / 255.0, color.green / 255.0, color.blue / 255.0);
}

void rectangle(cairo_t* cr, const PixelRect& r) { cairo_rectangle(cr, r.left, r.top, r.width, r.height); }

// Consecutive segments that share an end make one polyline, stroked in the colour its
// segments were drawn in, reduced to columns `column` twips wide.
void strokeCurve(cairo_t* cr, const ScenePlot& plot, double column) {
  cairo_save(cr);
  cairo_translate(cr, plot.place.left, plot.place.top);
  cairo_scale(cr, 1 / platform::kTwipsPerPixel, 1 / platform::kTwipsPerPixel);
  cairo_set_line_width(cr, platform::kTwipsPerPixel);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  traceCurve(
      plot, column, [&](platform::Rgb color) { setColor(cr, color); },
      [&](double x, double y) { cairo_move_to(cr, x, y); }, [&](double x, double y) { cairo_line_to(cr, x, y); },
      [&] { cairo_stroke(cr); });
  cairo_restore(cr);
}

void paintText(cairo_t* cr, const SceneText& text, CairoFonts& fonts) {
  setColor(cr, text.color);
  double x = text.originX;
  double baseline = text.baseline;
  if (text.upward) {
    // Drawn as level text about its pen, turned a quarter anticlockwise.
    cairo_save(cr);
    cairo_translate(cr, text.originX, text.baseline);
    cairo_rotate(cr, -1.5707963267948966);
    x = 0;
    baseline = 0;
  }
  for (const ShapedRun& shaped : text.shaped.runs) {
    const GlyphRun run = CairoFonts::glyphs(shaped, text.size, x, baseline);
    x += static_cast<double>(shaped.advance) * shaped.scale(text.size);
    if (run.glyphs.empty()) continue;
    cairo_set_font_face(cr, fonts.face(shaped.font));
    cairo_set_font_size(cr, text.size);
    // cairo takes no text with a character it refuses (U+0000, U+FFFF): such a run is
    // drawn as its glyphs alone, without the text a reader would copy from it.
    if (run.clusters.empty() || cairoText(shaped.text) != shaped.text)
      cairo_show_glyphs(cr, run.glyphs.data(), static_cast<int>(run.glyphs.size()));
    else
      cairo_show_text_glyphs(cr, shaped.text.data(), static_cast<int>(shaped.text.size()), run.glyphs.data(),
                             static_cast<int>(run.glyphs.size()), run.clusters.data(),
                             static_cast<int>(run.clusters.size()), cairo_text_cluster_flags_t{});
  }
  if (text.upward) cairo_restore(cr);
}

}  // namespace

void paintScene(cairo_t* cr, const ControlScene& scene, CairoFonts& fonts) {
  for (const SceneFill& fill : scene.fills) {
    setColor(cr, fill.color);
    rectangle(cr, fill.rect);
    cairo_fill(cr);
  }

  cairo_set_font_options(cr, fonts.options());
  for (const SceneText& text : scene.texts) paintText(cr, text, fonts);

  const ScenePlot& plot = scene.plot;
  if (plot.clip.empty()) return;
  cairo_save(cr);
  rectangle(cr, plot.clip);
  cairo_clip(cr);
  setColor(cr, plot.background);
  rectangle(cr, plot.place);
  cairo_fill(cr);
  cairo_restore(cr);
  checkCairo(cairo_status(cr));
}

void paintCurve(cairo_t* cr, const ScenePlot& plot, double column) {
  if (plot.clip.empty()) return;
  cairo_save(cr);
  rectangle(cr, plot.clip);
  cairo_clip(cr);
  strokeCurve(cr, plot, column * platform::kTwipsPerPixel);
  cairo_restore(cr);
  checkCairo(cairo_status(cr));
}

void paintOverlay(cairo_t* cr, const ControlScene& scene, CairoFonts& fonts) {
  for (const SceneFill& fill : scene.overlayFills) {
    setColor(cr, fill.color);
    rectangle(cr, fill.rect);
    cairo_fill(cr);
  }
  cairo_set_font_options(cr, fonts.options());
  for (const SceneText& text : scene.overlayTexts) paintText(cr, text, fonts);
  checkCairo(cairo_status(cr));
}

}  // namespace tessil::host
