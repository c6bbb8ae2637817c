// Writing the scene's fills, texts and curve as SVG elements.
#include "host/painting/scene_svg.h"

#include <charconv>
#include <cstdio>

#include "platform/elements/element.h"

namespace tessil::host {

namespace {

// Builds the SVG document in one string that every helper appends to, so the order of the calls is
// the order of the markup. sceneSvg writes the fills, then the texts, then the plot, and as SVG
// paints in document order, later elements cover earlier ones. The curve comes through traceCurve,
// whose callbacks open a path, add its points and close it.
void appendNumber(std::string& out, double value) {
  char buffer[32];
  // Without a precision, to_chars gives the shortest text that reads back as the same double, with
  // a point for the decimals in any locale.
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, error == std::errc() ? end : buffer);
}

void appendColor(std::string& out, platform::Rgb color) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", color.red, color.green, color.blue);
  out += buffer;
}

void appendRect(std::string& out, const PixelRect& r) {
  out += "x=\"";
  appendNumber(out, r.left);
  out += "\" y=\"";
  appendNumber(out, r.top);
  out += "\" width=\"";
  appendNumber(out, r.width);
  out += "\" height=\"";
  appendNumber(out, r.height);
  out += '"';
}

// Text and attribute values: markup escaped, and the control characters XML cannot hold
// shown as the replacement character.
void appendEscaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\t': case '\n': case '\r': out += c; break;
      default:
        // The cast matters where char is signed: the bytes of a multi-byte UTF-8 character are
        // negative there, and each would be replaced like a control character.
        if (static_cast<unsigned char>(c) < 0x20) out += "\xEF\xBF\xBD";
        else out += c;
    }
  }
}

void appendCurve(std::string& out, const ScenePlot& plot) {
  bool started = false;
  const auto point = [&](const char* command, double x, double y) {
    out += started ? " " : "";
    out += command;
    appendNumber(out, static_cast<float>(x));
    out += ' ';
    appendNumber(out, static_cast<float>(y));
    started = true;
  };
  traceCurve(
      plot,
      [&](platform::Rgb color) {
        out += "<path fill=\"none\" stroke=\"";
        appendColor(out, color);
        // SVG applies the rightmost transform first: points and stroke width are scaled from twips
        // to pixels, then moved by the plot's place, already in pixels.
        out += "\" stroke-width=\"15\" stroke-linecap=\"round\" stroke-linejoin=\"round\" transform=\"translate(";
        appendNumber(out, plot.place.left);
        out += ' ';
        appendNumber(out, plot.place.top);
        out += ") scale(";
        appendNumber(out, 1 / platform::kTwipsPerPixel);
        out += ")\" d=\"";
        started = false;
      },
      [&](double x, double y) { point("M", x, y); }, [&](double x, double y) { point("L", x, y); },
      [&] { out += "\"/>\n"; });
}

}  // namespace

// Only the outer size grows with `scale`: a scene of 300 by 200 at scale 2 is 600 by 400 with a
// viewBox of 0 0 300 200, so no coordinate below needs scaling.
std::string sceneSvg(const ControlScene& scene, int scale) {
  std::string out;
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"";
  appendNumber(out, scene.width * scale);
  out += "\" height=\"";
  appendNumber(out, scene.height * scale);
  out += "\" viewBox=\"0 0 ";
  appendNumber(out, scene.width);
  out += ' ';
  appendNumber(out, scene.height);
  out += "\">\n";
  for (const SceneFill& fill : scene.fills) {
    out += "<rect ";
    appendRect(out, fill.rect);
    out += " fill=\"";
    appendColor(out, fill.color);
    out += "\" shape-rendering=\"crispEdges\"/>\n";
  }
  for (const SceneText& text : scene.texts) {
    out += "<text x=\"";
    appendNumber(out, text.originX);
    out += "\" y=\"";
    appendNumber(out, text.baseline);
    out += "\" font-family=\"";
    appendEscaped(out, text.font.family);
    out += ", sans-serif\" font-size=\"";
    appendNumber(out, text.size);
    out += '"';
    if (text.bold) out += " font-weight=\"bold\"";
    if (text.italic) out += " font-style=\"italic\"";
    out += " fill=\"";
    appendColor(out, text.color);
    // Without preserve, a viewer would collapse runs of spaces and drop those at the ends.
    out += "\" xml:space=\"preserve\">";
    appendEscaped(out, text.text);
    out += "</text>\n";
  }
  const ScenePlot& plot = scene.plot;
  if (!plot.clip.empty()) {
    out += "<clipPath id=\"plot\"><rect ";
    appendRect(out, plot.clip);
    out += "/></clipPath>\n<g clip-path=\"url(#plot)\">\n<rect ";
    appendRect(out, plot.place);
    out += " fill=\"";
    appendColor(out, plot.background);
    out += "\" shape-rendering=\"crispEdges\"/>\n";
    // A plot without segments still shows its background.
    if (plot.segments != nullptr) appendCurve(out, plot);
    out += "</g>\n";
  }
  out += "</svg>\n";
  return out;
}

}  // namespace tessil::host
