// The descriptor of the class Curvetta, its version data and its resource directory.
#include "control/server/server_descriptor.h"

#include "control/server/curvetta_object.h"
#include "control/server/toolbox_bitmap.h"
#include "control/server/curvetta_type_library.h"
#include "platform/component/resources.h"
#include "platform/component/version_resource.h"
#include "tessil/curvetta.h"

#ifndef TESSIL_VERSION
#error "TESSIL_VERSION must name the project version"
#endif

namespace tessil::control {

namespace {

// Recompose on resize, can't link inside, inside-out, activate when visible, alignable,
// set the client site first: 0x00028191.
constexpr uint32_t kMiscStatus = 164241;

// Spanish (modern sort), UTF-16: the one string table. The key OLESelfRegister marks the
// library as self-registering.
constexpr std::string_view kVersionData = R"json({
  "language": 3082,
  "codePage": 1200,
  "strings": [
    ["OLESelfRegister", ""],
    ["FileDescription", "Curvetta, control de gráficos de líneas"],
    ["FileVersion", ")json" TESSIL_VERSION R"json("],
    ["InternalName", "tessil"],
    ["OriginalFilename", "tessil.ocx"],
    ["ProductName", "Curvetta"],
    ["ProductVersion", ")json" TESSIL_VERSION R"json("]
  ]
})json";

const uint8_t* bytesOf(std::string_view text) { return reinterpret_cast<const uint8_t*>(text.data()); }

const platform::ResourceDirectory& resources() {
  static const platform::ResourceEntry entries[] = {
      {"TYPELIB", kTypeLibraryResourceId, static_cast<uint32_t>(typeLibraryDescription().size()),
       bytesOf(typeLibraryDescription())},
      {"BITMAP", kToolboxBitmapResourceId, static_cast<uint32_t>(toolboxBitmap().size()), toolboxBitmap().data()},
      {"VERSION", platform::kVersionResourceId, static_cast<uint32_t>(kVersionData.size()), bytesOf(kVersionData)},
  };
  static const platform::ResourceDirectory directory{static_cast<uint32_t>(std::size(entries)), entries};
  return directory;
}

}  // namespace

const platform::ServerDescriptor& serverDescriptor() noexcept {
  static const platform::ServerDescriptor descriptor{
      "tessil",
      "Curvetta",
      kCurvettaClassId,
      "Apartment",
      true,
      kMiscStatus,
      kToolboxBitmapResourceId,
      kTypeLibraryResourceId,
      &resources(),
      &createCurvettaObject,
  };
  return descriptor;
}

}  // namespace tessil::control
