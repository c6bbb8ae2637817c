// The file formats the whole control can be pictured in.
#pragma once

#include <optional>
#include <string_view>

namespace tessil::host {

/// A picture of the whole control: PNG pixels, or SVG and PDF drawing with text as text.
enum class PictureFormat { Png, Svg, Pdf };

/// The smallest and largest scale factor of a picture.
inline constexpr int kMinPictureScale = 1;
inline constexpr int kMaxPictureScale = 4;

/// The format a file name's extension names (.png, .svg, .pdf, in any case), or none.
std::optional<PictureFormat> pictureFormatOfPath(std::string_view path);
/// The format called `name` (png, svg, pdf), or none.
std::optional<PictureFormat> pictureFormatNamed(std::string_view name);

}  // namespace tessil::host
