// The table of picture formats, and finding a format in it by name and by extension.
#include "platform/export/picture_format.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include "platform/runtime/runtime_error.h"

namespace tessil::host {

namespace {

// A new format is one row here and one encoder of the painter (painting/control_painter.cpp).
constexpr std::array kFormats{
    PictureFormatEntry{PictureFormat::Png, "png", true},
    PictureFormatEntry{PictureFormat::Svg, "svg", true},
    PictureFormatEntry{PictureFormat::Pdf, "pdf", true},
    PictureFormatEntry{PictureFormat::Bmp, "bmp", false},
};

// All accepts every row and any other value goes by the row's snapshot flag, so Snapshots lets
// png, svg and pdf through and leaves out bmp.
bool offers(PictureFormats offered, const PictureFormatEntry& entry) {
  return offered == PictureFormats::All || entry.snapshot;
}

// Only `text` is lowered, so a name in kFormats must be lowercase or nothing would match it. The
// four-iterator std::equal compares lengths too: "pn" and "pngx" both differ from "png". The
// characters are taken as unsigned because std::tolower is undefined for a negative char other
// than EOF.
bool sameLetters(std::string_view text, std::string_view name) {
  return std::equal(text.begin(), text.end(), name.begin(), name.end(),
                    [](unsigned char a, unsigned char b) { return std::tolower(a) == b; });
}

}  // namespace

std::span<const PictureFormatEntry> pictureFormats() { return kFormats; }

std::optional<PictureFormat> pictureFormatNamed(std::string_view name, PictureFormats offered) {
  for (const auto& entry : kFormats)
    if (offers(offered, entry) && sameLetters(name, entry.name)) return entry.format;
  return std::nullopt;
}

std::optional<PictureFormat> pictureFormatOfPath(std::string_view path, PictureFormats offered) {
  const auto dot = path.rfind('.');
  const auto slash = path.rfind('/');
  // A dot before the last slash belongs to a directory: "out.png/chart" has its dot at 3 and its
  // slash at 7, so it has no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return std::nullopt;
  return pictureFormatNamed(path.substr(dot + 1), offered);
}

std::string pictureFormatList(PictureFormats offered, std::string_view prefix, std::string_view last) {
  std::vector<std::string_view> names;
  for (const auto& entry : kFormats)
    if (offers(offered, entry)) names.push_back(entry.name);
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // With three names, ", " goes before the second and " or " before the third; two names are
    // joined by `last` alone.
    if (i > 0) list += i + 1 == names.size() ? " " + std::string(last) + " " : ", ";
    list += prefix;
    list += names[i];
  }
  return list;
}

PictureFormat pictureFormatFor(std::string_view path, std::optional<std::string_view> format, PictureFormats offered) {
  // A given name decides alone: when it is unknown the error is raised, even if the path's
  // extension would have matched.
  if (format) {
    if (const auto named = pictureFormatNamed(*format, offered)) return *named;
    platform::raiseError(
        platform::ErrorNumber::InvalidPropertyValue,
        "'" + std::string(*format) + "' is not a picture format: there are " + pictureFormatList(offered, "", "and"));
  }
  if (const auto named = pictureFormatOfPath(path, offered)) return *named;
  platform::raiseError(platform::ErrorNumber::InvalidPropertyValue,
                       "cannot tell the format of '" + std::string(path) + "': name a " +
                           pictureFormatList(offered, ".", "or") + " file, or give the format");
}

}  // namespace tessil::host
