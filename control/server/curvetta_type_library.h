// The type library of tessil: the class Curvetta and its two dispatch interfaces, as data.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/component/resources.h"

namespace tessil::control {

/// The resource number the type library is kept under.
inline constexpr uint32_t kTypeLibraryResourceId = platform::kDefaultTypeLibraryResourceId;

/// The type library's description, in the form platform::loadTypeLibrary reads.
std::string_view typeLibraryDescription() noexcept;

}  // namespace tessil::control
