// The whole control as PNG, SVG and PDF at every scale, each read back by an independent renderer.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <memory>

#include "painting/control_painter.h"
#include "host/hosting/picture_elements.h"
#include "painting/element_places.h"
#include "painting/png_writer.h"
#include "platform/runtime/bounded_array.h"
#include "platform/runtime/utf16.h"
#include "tests/control/control_fixture.h"
#include "tests/host/program_run.h"
#include "tests/support/bmp_reader.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/xvfb_server.h"

namespace tessil::host {
namespace {

using testing::DecodedImage;

// How far two renderings of the same picture may differ. Anti-aliasing and glyph hinting
// differ between renderers, so an edge moves by a fraction of a pixel: the whole picture
// differs a little on average, and within a block of 8 x 8 pixels the ink gained on one side
// of an edge is about what is lost on the other (a block's side grows with the scale). A label missing or out of place
// is ink gained or lost throughout its block.
constexpr double kMeanTolerance = 2.0;    // mean absolute difference per channel, in levels
constexpr double kBlockTolerance = 32.0;  // the worst block's mean signed difference

struct Difference {
  double mean = 0;
  double worstBlock = 0;
};

Difference compare(const DecodedImage& a, const DecodedImage& b, int scale) {
  if (a.width != b.width || a.height != b.height) return {1e9, 1e9};
  const int side = 8 * scale;
  Difference d;
  int64_t total = 0;
  for (int top = 0; top < a.height; top += side)
    for (int left = 0; left < a.width; left += side) {
      int64_t signedSum[3] = {0, 0, 0}, count = 0;
      for (int y = top; y < std::min(top + side, a.height); ++y)
        for (int x = left; x < std::min(left + side, a.width); ++x) {
          const auto p = a.at(x, y), q = b.at(x, y);
          const int diff[3] = {p.red - q.red, p.green - q.green, p.blue - q.blue};
          for (int c = 0; c < 3; ++c) signedSum[c] += diff[c], total += std::abs(diff[c]);
          ++count;
        }
      for (const int64_t sum : signedSum)
        d.worstBlock = std::max(d.worstBlock, std::abs(static_cast<double>(sum)) / static_cast<double>(count));
    }
  d.mean = static_cast<double>(total) / (3.0 * static_cast<double>(a.pixels.size()));
  return d;
}

platform::Bitmap toBitmap(const DecodedImage& image) {
  platform::Bitmap bitmap(image.width, image.height, {0, 0, 0});
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) bitmap.setPixel(x, y, image.at(x, y));
  return bitmap;
}

// Within tolerance, or a failure that leaves the actual, expected and difference images in
// test-output/ of the build folder.
::testing::AssertionResult agree(const DecodedImage& actual, const DecodedImage& expected, int scale,
                                 const std::string& name, double meanTolerance = kMeanTolerance) {
  const Difference d = compare(actual, expected, scale);
  if (d.mean <= meanTolerance && d.worstBlock <= kBlockTolerance) return ::testing::AssertionSuccess();
  const auto folder = std::filesystem::path(TESSIL_BINARY_DIR) / "test-output";
  std::filesystem::create_directories(folder);
  writePng(toBitmap(actual), (folder / (name + "-actual.png")).string());
  writePng(toBitmap(expected), (folder / (name + "-expected.png")).string());
  if (actual.width == expected.width && actual.height == expected.height) {
    platform::Bitmap difference(actual.width, actual.height, {0, 0, 0});
    for (int y = 0; y < actual.height; ++y)
      for (int x = 0; x < actual.width; ++x) {
        const auto a = actual.at(x, y), e = expected.at(x, y);
        difference.setPixel(
            x, y,
            {static_cast<uint8_t>(std::abs(a.red - e.red)), static_cast<uint8_t>(std::abs(a.green - e.green)),
             static_cast<uint8_t>(std::abs(a.blue - e.blue))});
      }
    writePng(difference, (folder / (name + "-diff.png")).string());
  }
  return ::testing::AssertionFailure() << actual.width << "x" << actual.height << " against " << expected.width << "x"
                                       << expected.height << ": mean difference " << d.mean << ", worst block "
                                       << d.worstBlock << "; images in " << folder.string();
}

class PictureFormats : public control::ShownControl {
 protected:
  PictureFormats() {
    control.setTitle(u"Temperatura (\u00B0C)");
    control.setGraphForeColor(0x00800000);
    auto table = std::make_shared<platform::DoubleArray>(std::vector<platform::ArrayBound>{{1, 2}, {1, 300}});
    for (int32_t i = 1; i <= 300; ++i) {
      table->at({1, i}) = i * 0.08;
      table->at({2, i}) = 1026.3 + 12 * std::sin(i * 0.05) + 3 * std::sin(i * 0.4);
    }
    control.drawLinear(*table, 1);
  }

  std::string write(PictureFormat format, int scale, const std::string& name) {
    const auto bytes = painter.encode(host::elementsOf(control), format, scale);
    const std::string path = folder.file(name);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  DecodedImage png(int scale) {
    const auto image = testing::readImageFile(write(PictureFormat::Png, scale, "control.png"));
    EXPECT_TRUE(image);
    return image.value_or(DecodedImage{});
  }

  // Runs a tool that the test needs; skips the test when it is not installed.
  void run(const std::string& tool, const std::vector<std::string>& arguments) {
    const auto found = testing::findProgram(tool);
    if (!found) GTEST_SKIP() << tool << " is not installed";
    const auto result = testing::runProgram(*found, arguments);
    ASSERT_EQ(result.status, 0) << tool << ": " << result.err;
  }

  ControlPainter painter{std::nullopt};
  testing::TemporaryFolder folder;
};

TEST_F(PictureFormats, SvgRenderedByLibrsvgAgreesWithThePngAtEachScale) {
  for (const int scale : {1, 2}) {
    const std::string svg = write(PictureFormat::Svg, scale, "control.svg");
    run("rsvg-convert", {svg, "-o", folder.file("rendered.png")});
    const auto rendered = testing::readImageFile(folder.file("rendered.png"));
    ASSERT_TRUE(rendered);
    EXPECT_TRUE(agree(*rendered, png(scale), scale, "svg-scale" + std::to_string(scale)));
  }
}

TEST_F(PictureFormats, PdfRenderedByPopplerAgreesWithThePngAtEachScale) {
  for (const int scale : {1, 2}) {
    const std::string pdf = write(PictureFormat::Pdf, scale, "control.pdf");
    // A PDF point is 1/72 inch and the picture's pixel 1/96: at 96 dots per inch the pages
    // come out in the picture's pixels.
    run("pdftoppm", {"-png", "-r", "96", "-singlefile", pdf, folder.file("rendered")});
    const auto rendered = testing::readImageFile(folder.file("rendered.png"));
    ASSERT_TRUE(rendered);
    EXPECT_TRUE(agree(*rendered, png(scale), scale, "pdf-scale" + std::to_string(scale)));
  }
}

// The rows and columns of the title's band (above the plot surface, inside the frame) that
// hold ink darker than the frame's face.
struct Ink {
  int left = 1 << 30, right = -1;
  double centre() const { return (left + right + 1) / 2.0; }
};
Ink titleInk(const DecodedImage& image, int bottom) {
  Ink ink;
  for (int y = 3; y < bottom; ++y)
    for (int x = 3; x < image.width - 3; ++x)
      if (image.at(x, y).red < 0x80) ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
  return ink;
}

TEST_F(PictureFormats, TitlesInEveryScriptDrawAsLibrsvgAndPopplerDrawThem) {
  const struct {
    const char* script;
    std::u16string title;
  } cases[] = {
      {"Latin", u"Ünïcödé (°C)"},
      {"Greek", u"θερμοκρασία"},
      {"Cyrillic", u"температура"},
      {"CJK", u"温度 气压"},
      {"Arabic", u"مرحبا بالعالم"},
      {"Devanagari", u"नमस्ते दुनिया"},
      {"emoji", u"😀 🚀"},
      {"mixed", u"Ünïcödé 温度 مرحبا नमस्ते 😀"},
  };
  // The title alone: the top y label reaches above the plot surface, into the title's band.
  for (const auto* labels : {&control.ejex(), &control.ejey()})
    for (int16_t i = 0; i < labels->count(); ++i) const_cast<platform::LabelArray*>(labels)->item(i).setCaption(u"");
  const int plotTop = static_cast<int>(control.grafico().top() / 15);
  const double plotCentre = (control.grafico().left() + control.grafico().width() / 2) / 15;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    control.setTitle(c.title);
    const DecodedImage ours = png(1);
    run("rsvg-convert", {write(PictureFormat::Svg, 1, "control.svg"), "-o", folder.file("svg.png")});
    run("pdftoppm",
        {"-png", "-r", "96", "-singlefile", write(PictureFormat::Pdf, 1, "control.pdf"), folder.file("pdf")});
    for (const char* form : {"svg", "pdf"}) {
      const auto rendered = testing::readImageFile(folder.file(std::string(form) + ".png"));
      ASSERT_TRUE(rendered);
      EXPECT_TRUE(agree(*rendered, ours, 1, std::string(c.script) + "-" + form)) << form;
      // Centred alike: the ink of each form's title about the plot surface's centre.
      const Ink theirs = titleInk(*rendered, plotTop);
      EXPECT_NEAR(theirs.centre(), plotCentre, 1.5) << form;
    }
    const Ink own = titleInk(ours, plotTop);
    ASSERT_GE(own.right, own.left);
    EXPECT_NEAR(own.centre(), plotCentre, 1.0);
  }
}

TEST_F(PictureFormats, WithNoFontInstalledThePictureIsDrawnWithoutTextAndTheRunSaysSo) {
  // A fontconfig configuration that names no font folder at all, and a cache of its own.
  const std::string configuration = folder.file("fonts.conf");
  std::ofstream(configuration) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
  std::ofstream(folder.file("t.csv")) << "x,y\n1,2\n2,3\n3,1\n";
  const testing::ProgramSettings settings{
      folder.path().string(),
      {{"FONTCONFIG_FILE", configuration}, {"XDG_CACHE_HOME", folder.file("cache")}, {"HOME", folder.path().string()}},
      ""};
  for (const std::string picture : {"t.png", "t.svg", "t.pdf"}) {
    SCOPED_TRACE(picture);
    const auto result = testing::runProgram(
        testing::curvettaProgram(), {"table", "t.csv", "--title", "T\xC3\xADtulo", "--snapshot", picture}, settings);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("no font is installed"), std::string::npos) << result.err;
    EXPECT_NE(result.out.find("wrote " + picture), std::string::npos) << result.out;
  }
  std::ifstream in(folder.file("t.svg"));
  const std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(svg.find("<text"), std::string::npos);
  EXPECT_NE(svg.find("<path"), std::string::npos);
  EXPECT_TRUE(testing::readImageFile(folder.file("t.png")));
}

TEST_F(PictureFormats, PdfKeepsTheTitleAndTheTenLabelsAsText) {
  const std::string pdf = write(PictureFormat::Pdf, 1, "control.pdf");
  run("pdftotext", {"-raw", pdf, folder.file("control.txt")});
  std::ifstream in(folder.file("control.txt"));
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Temperatura (\u00B0C)"), std::string::npos) << text;
  for (const auto* labels : {&control.ejex(), &control.ejey()})
    for (int16_t i = 0; i < labels->count(); ++i) {
      const std::string caption = platform::toUtf8(labels->item(i).caption());
      EXPECT_NE(text.find(caption), std::string::npos) << caption << " in " << text;
    }
}

TEST_F(PictureFormats, SvgKeepsTextAsTextAndTheCurveAsOnePath) {
  const auto bytes = painter.encode(host::elementsOf(control), PictureFormat::Svg, 1);
  const std::string svg(bytes.begin(), bytes.end());
  EXPECT_NE(svg.find(">Temperatura (\u00B0C)</text>"), std::string::npos);
  EXPECT_NE(svg.find(">" + platform::toUtf8(control.ejey().item(4).caption()) + "</text>"), std::string::npos);
  std::size_t paths = 0;
  for (auto at = svg.find("<path"); at != std::string::npos; at = svg.find("<path", at + 1)) ++paths;
  EXPECT_EQ(paths, 1u);
  // One move to the first point, then lines through the others (those a renderer could
  // not tell from the line they lie on left out).
  const auto d = svg.find(" d=\"");
  const auto end = svg.find('"', d + 4);
  const std::string data = svg.substr(d + 4, end - d - 4);
  EXPECT_EQ(std::count(data.begin(), data.end(), 'M'), 1);
  EXPECT_LE(std::count(data.begin(), data.end(), 'L'), 299);
  EXPECT_GE(std::count(data.begin(), data.end(), 'L'), 100);
}

// Characters an XML document or a PDF string cannot hold: the SVG shows each as U+FFFD and
// still parses, and the PDF is made, its title holding U+FFFD where cairo took none.
TEST_F(PictureFormats, TitlesWithCharactersNoDocumentHoldsAreWrittenWithTheReplacementCharacter) {
  // Control characters the title's layout drops before any writer sees them.
  const struct {
    const char* what;
    std::u16string title;
    const char* written;
  } cases[] = {
      {"U+FFFE", u"a\uFFFEb", "a\uFFFDb"},
      {"U+FFFF", u"a\uFFFFb", "a\uFFFDb"},
      {"U+0000", std::u16string(u"a\0b", 3), "ab"},
      {"a control character", u"a\u0001b", "ab"},
      {"a lone surrogate", std::u16string{u'a', char16_t{0xD800}, u'b'}, "a\uFFFDb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    control.setTitle(c.title);
    const std::string svg = write(PictureFormat::Svg, 1, "title.svg");
    run("xmllint", {"--noout", svg});
    std::ifstream in(svg);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The title's text, without the spans of the fonts that fall back for some of it.
    const std::string title =
        std::regex_replace(text.substr(text.find("<text")), std::regex("<tspan[^>]*>|</tspan>"), "");
    EXPECT_NE(title.find(std::string(">") + c.written + "</text>"), std::string::npos) << title.substr(0, 400);
    const std::string pdf = write(PictureFormat::Pdf, 1, "title.pdf");
    const auto info = testing::findProgram("pdfinfo");
    if (!info) GTEST_SKIP() << "pdfinfo is not installed";
    const auto result = testing::runProgram(*info, {pdf});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("Title:"), std::string::npos) << result.out;
  }
}

TEST_F(PictureFormats, ScaleTwoIsTwiceTheSizeAndAgreesWithScaleOneDownsampled) {
  const DecodedImage one = png(1), two = png(2);
  ASSERT_EQ(two.width, 2 * one.width);
  ASSERT_EQ(two.height, 2 * one.height);
  DecodedImage down{one.width, one.height, {}};
  for (int y = 0; y < one.height; ++y)
    for (int x = 0; x < one.width; ++x) {
      int r = 0, g = 0, b = 0;
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
          const auto p = two.at(2 * x + dx, 2 * y + dy);
          r += p.red, g += p.green, b += p.blue;
        }
      down.pixels.push_back(
          {static_cast<uint8_t>((r + 2) / 4), static_cast<uint8_t>((g + 2) / 4), static_cast<uint8_t>((b + 2) / 4)});
    }
  EXPECT_TRUE(agree(down, one, 1, "scale2-downsampled"));
}

TEST_F(PictureFormats, BadScalesAndPicturesTooLargeAreRefusedBeforeAnythingIsPainted) {
  for (const int scale : {0, 5, -1}) {
    EXPECT_EQ(control::errorOf([&] { painter.encode(host::elementsOf(control), PictureFormat::Png, scale); }), 380)
        << scale;
  }
  // 30000 pixels a side fit one picture, but not at scale 2.
  control.resize(30000 * 15, 100 * 15);
  EXPECT_EQ(control::errorOf([&] { painter.encode(host::elementsOf(control), PictureFormat::Png, 2); }), 7);
  EXPECT_EQ(control::errorOf([&] { painter.encode(host::elementsOf(control), PictureFormat::Pdf, 2); }), 7);
  control.resize(0, 0);
  EXPECT_EQ(control::errorOf([&] { painter.encode(host::elementsOf(control), PictureFormat::Svg, 1); }), 380);
}

}  // namespace
}  // namespace tessil::host

namespace tessil::host {
namespace {

// Three series with axis titles, a legend, round ticks and a grid: every format paints the
// same picture, the y title reads upwards and the legend lies over the curves. Three curves
// and a grid hold some three times the anti-aliased edges of one curve, where renderers
// differ by a fraction of a pixel: the mean difference may be half as much again.
constexpr double kChartMeanTolerance = 3.0;
class ChartPictures : public PictureFormats {
 protected:
  ChartPictures() {
    control.setXAxisTitle(u"tiempo (h)");
    control.setYAxisTitle(u"presión (hPa)");
    control.setTickStyle(1);
    control.setShowGrid(1);
    control.setShowLegend(1);
    control.setGraphBackColor(0xFFFFFF);
    for (const double shift : {0.0, 8.0}) {
      platform::DoubleArray table({{1, 2}, {1, 200}});
      for (int32_t i = 1; i <= 200; ++i) {
        table.at({1, i}) = i * 0.12;
        table.at({2, i}) = 1020 + shift + 6 * std::cos(i * 0.07 + shift);
      }
      control.addSeries(table, shift == 0 ? u"sur" : u"norte");
    }
  }
};

TEST_F(ChartPictures, SvgAndPdfAgreeWithThePngAtEachScale) {
  for (const int scale : {1, 2}) {
    const std::string svg = write(PictureFormat::Svg, scale, "chart.svg");
    run("rsvg-convert", {svg, "-o", folder.file("rendered-svg.png")});
    const auto fromSvg = testing::readImageFile(folder.file("rendered-svg.png"));
    ASSERT_TRUE(fromSvg);
    EXPECT_TRUE(agree(*fromSvg, png(scale), scale, "chart-svg-scale" + std::to_string(scale), kChartMeanTolerance));
    const std::string pdf = write(PictureFormat::Pdf, scale, "chart.pdf");
    run("pdftoppm", {"-png", "-r", "96", "-singlefile", pdf, folder.file("rendered-pdf")});
    const auto fromPdf = testing::readImageFile(folder.file("rendered-pdf.png"));
    ASSERT_TRUE(fromPdf);
    EXPECT_TRUE(agree(*fromPdf, png(scale), scale, "chart-pdf-scale" + std::to_string(scale), kChartMeanTolerance));
  }
}

TEST_F(ChartPictures, TheTitlesAndTheLegendShowWhereTheyBelong) {
  const DecodedImage image = png(1);
  const ElementPlaces places = placeElements(host::elementsOf(control));
  const auto dark = [&](const PixelRect& r) {
    int count = 0, top = 1 << 30, bottom = -1, left = 1 << 30, right = -1;
    for (int y = std::max(r.top, 0); y < std::min(r.bottom(), image.height); ++y)
      for (int x = std::max(r.left, 0); x < std::min(r.right(), image.width); ++x)
        if (image.at(x, y).red < 0x60 && image.at(x, y).green < 0x60) {
          ++count;
          top = std::min(top, y), bottom = std::max(bottom, y), left = std::min(left, x), right = std::max(right, x);
        }
    return std::tuple{count, PixelRect{left, top, right - left + 1, bottom - top + 1}};
  };
  // The x title under the x labels, centred on the plot surface.
  const PixelRect& plot = places.grafico;
  const auto [xInk, xBox] = dark({plot.left, places.tituloX.top, plot.width, places.tituloX.height + 4});
  EXPECT_GT(xInk, 20);
  EXPECT_NEAR(xBox.left + xBox.width / 2.0, plot.left + plot.width / 2.0, 3);
  // The y title left of the y labels, taller than wide: it reads upwards.
  const auto [yInk, yBox] = dark({places.tituloY.left, plot.top, places.tituloY.width, plot.height});
  EXPECT_GT(yInk, 20);
  EXPECT_GT(yBox.height, 3 * yBox.width);
  // The legend's samples in the series' colours, inside the plot surface.
  int samples[2] = {0, 0};
  for (int y = plot.top; y < plot.bottom(); ++y)
    for (int x = plot.left; x < plot.right(); ++x) {
      const auto p = image.at(x, y);
      for (int i = 0; i < 2; ++i) {
        const platform::Rgb want = platform::resolveColor(control.getSeriesColor(static_cast<int16_t>(i)).asLong());
        if (p.red == want.red && p.green == want.green && p.blue == want.blue) ++samples[i];
      }
    }
  EXPECT_GE(samples[0], 18 * 2);
  EXPECT_GE(samples[1], 18 * 2);
}

}  // namespace
}  // namespace tessil::host
