// Telling picture formats by name and by extension.
#include "platform/export/picture_format.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace tessil::host {

std::optional<PictureFormat> pictureFormatNamed(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower == "png") return PictureFormat::Png;
  if (lower == "svg") return PictureFormat::Svg;
  if (lower == "pdf") return PictureFormat::Pdf;
  return std::nullopt;
}

std::optional<PictureFormat> pictureFormatOfPath(std::string_view path) {
  const auto dot = path.rfind('.');
  const auto slash = path.rfind('/');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return std::nullopt;
  return pictureFormatNamed(path.substr(dot + 1));
}

}  // namespace tessil::host
