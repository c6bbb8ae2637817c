// Creating an object of a registered class: registry, library, class factory, instance.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/component/host/component_library.h"
#include "platform/component/interface_ptr.h"
#include "platform/component/registry.h"

namespace tessil::platform {

/// An object and the library that serves it; the object is released before the library.
struct CreatedObject {
  std::shared_ptr<ComponentLibrary> library;
  InterfacePtr<Unknown> object;
};

/// Creates an instance of the class registered under `progId`: error 429 for an identifier
/// the registry does not hold, a library file that is missing or is not a component
/// library, and a library that does not serve the registered class.
CreatedObject createObject(const Registry& registry, std::string_view progId);

/// Creates an instance of class `classId` from the library at `libraryPath`, without the
/// registry: error 429 for a library file that is missing or is not a component library,
/// and a library that does not serve the class.
CreatedObject createObject(const std::string& libraryPath, const Guid& classId);

}  // namespace tessil::platform
