// Instances of registered classes.
#include "platform/component/object_creation.h"

#include <utility>

#include "platform/component/call_errors.h"
#include "platform/runtime_error.h"

namespace tessil::platform {

// Resolves a programmatic identifier, loads its library and creates the instance through the class
// factory; a caller that already has the library loaded can enter at the second overload.
CreatedObject createObject(const Registry& registry, std::string_view progId) {
  const auto registered = registry.findProgId(progId);
  if (!registered)
    raiseError(ErrorNumber::CannotCreateObject,
               "Cannot create " + std::string(progId) + ": it is not registered in " + registry.path());
  return createObject(ComponentLibrary::load(registered->libraryPath), registered->classId);
}

CreatedObject createObject(std::shared_ptr<ComponentLibrary> library, const Guid& classId) {
  CreatedObject created;
  created.library = std::move(library);
  const auto factory = created.library->classFactory(classId);
  void* raw = nullptr;
  const Status made = factory->createInstance(nullptr, Unknown::kId, &raw);
  // Adopting before the check means raising cannot leak a reference that was returned. A null
  // pointer with a successful status becomes an unexpected error.
  created.object = InterfacePtr<Unknown>::adopt(static_cast<Unknown*>(raw));
  if (failed(made) || !created.object) raiseStatus(failed(made) ? made : status::kUnexpected);
  return created;
}

}  // namespace tessil::platform
