// Writing the scene's fills, texts and curve as SVG elements.
#include "painting/scene_svg.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "platform/elements/element.h"
#include "platform/runtime/utf16.h"

namespace tessil::host {

namespace {

void appendNumber(std::string& out, double value) {
  char buffer[32];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, error == std::errc() ? end : buffer);
}

void appendColor(std::string& out, platform::Rgb color) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", color.red, color.green, color.blue);
  out += buffer;
}

// ` name="value"` for a number.
void appendAttribute(std::string& out, std::string_view name, double value) {
  out += ' ';
  out += name;
  out += "=\"";
  appendNumber(out, value);
  out += '"';
}

void appendRect(std::string& out, const PixelRect& r) {
  appendAttribute(out, "x", r.left);
  appendAttribute(out, "y", r.top);
  appendAttribute(out, "width", r.width);
  appendAttribute(out, "height", r.height);
}

// A filled rectangle with sharp edges, as the pixels have them.
void appendFill(std::string& out, const PixelRect& r, platform::Rgb color) {
  out += "<rect";
  appendRect(out, r);
  out += " fill=\"";
  appendColor(out, color);
  out += "\" shape-rendering=\"crispEdges\"/>\n";
}

// Text and attribute values: markup escaped, and every character XML cannot hold (control
// characters, U+FFFE, U+FFFF, a malformed sequence) shown as the replacement character.
void appendEscaped(std::string& out, std::string_view text) {
  for (const char c : platform::xmlCharacters(text)) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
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
      plot, 0,
      [&](platform::Rgb color) {
        out += "<path fill=\"none\" stroke=\"";
        appendColor(out, color);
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

// The line's text in reading order; a run in a fallback face of another weight or slant than
// the element's is a span that names that face and its style, so a renderer takes the face
// the picture was shaped in rather than making one of its own.
void appendLine(std::string& out, const ShapedText& line, bool bold, bool italic) {
  // A fallback face of the weight and slant the element asks for needs no span: the
  // families the text element names lead a renderer to it.
  const auto styled = [&](const ShapedRun& run) {
    return run.ownStyle || ((run.weight >= 600) == bold && run.italic == italic);
  };
  const bool ownStyle = std::all_of(line.runs.begin(), line.runs.end(), styled);
  if (ownStyle) {
    appendEscaped(out, line.text);
    return;
  }
  std::vector<const ShapedRun*> reading;
  for (const ShapedRun& run : line.runs) reading.push_back(&run);
  std::sort(reading.begin(), reading.end(), [](const ShapedRun* a, const ShapedRun* b) { return a->start < b->start; });
  for (const ShapedRun* run : reading) {
    if (styled(*run)) {
      appendEscaped(out, run->text);
      continue;
    }
    out += "<tspan font-family=\"";
    appendEscaped(out, run->font.family);
    out += ", sans-serif\"";
    appendAttribute(out, "font-weight", run->weight);
    out += run->italic ? " font-style=\"italic\">" : " font-style=\"normal\">";
    appendEscaped(out, run->text);
    out += "</tspan>";
  }
}

void appendText(std::string& out, const SceneText& text) {
  out += "<text";
  appendAttribute(out, "x", text.originX);
  appendAttribute(out, "y", text.baseline);
  if (text.upward) {
    out += " transform=\"rotate(-90 ";
    appendNumber(out, text.originX);
    out += ' ';
    appendNumber(out, text.baseline);
    out += ")\"";
  }
  // The families the text was shaped in, so a renderer of the SVG takes the same faces.
  out += " font-family=\"";
  for (const std::string& family : text.shaped.families()) {
    appendEscaped(out, family);
    out += ", ";
  }
  out += "sans-serif\"";
  appendAttribute(out, "font-size", text.size);
  if (text.bold) out += " font-weight=\"bold\"";
  if (text.italic) out += " font-style=\"italic\"";
  out += " fill=\"";
  appendColor(out, text.color);
  out += "\" xml:space=\"preserve\">";
  appendLine(out, text.shaped, text.bold, text.italic);
  out += "</text>\n";
}

}  // namespace

std::string sceneSvg(const ControlScene& scene, int scale) {
  std::string out;
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"";
  appendAttribute(out, "width", scene.width * scale);
  appendAttribute(out, "height", scene.height * scale);
  out += " viewBox=\"0 0 ";
  appendNumber(out, scene.width);
  out += ' ';
  appendNumber(out, scene.height);
  out += "\">\n";
  for (const SceneFill& fill : scene.fills) appendFill(out, fill.rect, fill.color);
  for (const SceneText& text : scene.texts) appendText(out, text);
  const ScenePlot& plot = scene.plot;
  if (!plot.clip.empty()) {
    out += "<clipPath id=\"plot\"><rect";
    appendRect(out, plot.clip);
    out += "/></clipPath>\n<g clip-path=\"url(#plot)\">\n";
    appendFill(out, plot.place, plot.background);
    appendCurve(out, plot);
    out += "</g>\n";
  }
  for (const SceneFill& fill : scene.overlayFills) appendFill(out, fill.rect, fill.color);
  for (const SceneText& text : scene.overlayTexts) appendText(out, text);
  out += "</svg>\n";
  return out;
}

}  // namespace tessil::host
