// Element-by-element description of a control.
#include "host/script/control_dump.h"

#include <cmath>
#include <cstdio>

#include "host/console/number_text.h"
#include "platform/runtime/utf16.h"

namespace tessil::host {

namespace {

using nlohmann::ordered_json;

// A single as the number its shortest text names, so the JSON shows 386.4525, not the
// double nearest to the single.
ordered_json singleJson(float value) {
  // JSON has no infinity or NaN, so a non-finite value goes out as its text, a JSON string in
  // place of a number.
  if (!std::isfinite(value)) return singleText(value);
  return std::stod(singleText(value));
}

// Needs no detour through text as a single does: the JSON library already prints a double in a
// short form that reads back to the same value.
ordered_json doubleJson(double value) {
  if (!std::isfinite(value)) return doubleText(value);
  return value;
}

// Zero-padded to eight hex digits, so 255 gives 0x000000FF. With the prefix and the terminator
// that takes 11 of the buffer's 16 bytes.
std::string colorText(platform::OleColor color) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(color));
  return buffer;
}

ordered_json geometry(const platform::Element& e) {
  return {{"left", singleJson(e.left())},
          {"top", singleJson(e.top())},
          {"width", singleJson(e.width())},
          {"height", singleJson(e.height())}};
}

// Caption and alignment come in as finished JSON because their source differs by element. A caller
// passing nullptr gets a JSON null, so the key stays present in every element.
template <typename E>
ordered_json element(const E& e, ordered_json caption, ordered_json alignment) {
  ordered_json j = geometry(e);
  j["caption"] = std::move(caption);
  j["foreColor"] = colorText(e.foreColor());
  j["backColor"] = colorText(e.backColor());
  j["fontSize"] = singleJson(e.font().size);
  j["alignment"] = std::move(alignment);
  return j;
}

ordered_json label(const platform::Label& l) {
  return element(l, platform::toUtf8(l.caption()), static_cast<int>(l.alignment()));
}

ordered_json labels(const platform::LabelArray& array) {
  // Made an array explicitly: a default-constructed value would print as null, not [], if there
  // were no labels.
  ordered_json list = ordered_json::array();
  for (int16_t i = 0; i < array.count(); ++i) list.push_back(label(array.item(i)));
  return list;
}

}  // namespace

// The ordered JSON type keeps keys in insertion order, so the order of these assignments is the
// order in the dumped line.
ordered_json dumpControl(const control::Curvetta& c) {
  ordered_json j;
  j["extents"] = {{"maxX", doubleJson(c.getMaxX())},
                  {"minX", doubleJson(c.getMinX())},
                  {"maxY", doubleJson(c.getMaxY())},
                  {"minY", doubleJson(c.getMinY())}};
  j["UserControl"] = element(c.userControl(), nullptr, nullptr);
  j["cuadroGrafico"] = element(c.cuadroGrafico(), platform::toUtf8(c.cuadroGrafico().caption()), nullptr);
  const auto& g = c.grafico();
  ordered_json grafico = element(g, nullptr, nullptr);
  grafico["scaleWidth"] = singleJson(g.scaleWidth());
  grafico["scaleHeight"] = singleJson(g.scaleHeight());
  grafico["autoRedraw"] = g.autoRedraw();
  grafico["imageWidth"] = g.image().width();
  grafico["imageHeight"] = g.image().height();
  j["grafico"] = std::move(grafico);
  j["titulo"] = label(c.titulo());
  j["ejex"] = labels(c.ejex());
  j["ejey"] = labels(c.ejey());
  return j;
}

}  // namespace tessil::host
