// The file formats a picture of the whole control is written in, in one table: each door (the
// chart commands, call scripts, the typed API, Python) finds a format here by its name or
// by a file name's extension, and the painter encodes it.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tessil::host {

/// A picture of the whole control: PNG and BMP pixels, or SVG and PDF drawing with text as text.
enum class PictureFormat { Png, Svg, Pdf, Bmp };

/// Which formats a door offers.
enum class PictureFormats {
  /// The snapshots of the chart commands and call scripts, whose BMP is the plot surface's
  /// alone (saveGraph, -o).
  Snapshots,
  /// Every format, as the typed API and Python write them.
  All,
};

/// One format: its name, which is also its file names' extension (in any case).
struct PictureFormatEntry {
  PictureFormat format;
  std::string_view name;
  /// Offered among PictureFormats::Snapshots.
  bool snapshot;
};

/// The formats, in the order messages list them.
std::span<const PictureFormatEntry> pictureFormats();

/// The smallest and largest scale factor of a picture.
inline constexpr int kMinPictureScale = 1;
inline constexpr int kMaxPictureScale = 4;

/// The format of `offered` a file name's extension names (.png, .svg, .pdf, .bmp, in any
/// case), or none.
std::optional<PictureFormat> pictureFormatOfPath(std::string_view path,
                                                 PictureFormats offered = PictureFormats::Snapshots);
/// The format of `offered` called `name` (png, svg, pdf, bmp, in any case), or none.
std::optional<PictureFormat> pictureFormatNamed(std::string_view name,
                                                PictureFormats offered = PictureFormats::Snapshots);
/// The names of the formats of `offered`, each after `prefix`, listed as in "png, svg or pdf"
/// with `last` ("or", "and") before the last.
std::string pictureFormatList(PictureFormats offered, std::string_view prefix, std::string_view last);

/// The format a door was asked for: `format` by name when given, else the one `path`'s
/// extension names. Error 380, with a message naming the path or the name and the formats
/// there are, when there is no such format.
PictureFormat pictureFormatFor(std::string_view path, std::optional<std::string_view> format,
                               PictureFormats offered = PictureFormats::All);

}  // namespace tessil::host
