// Instances of registered classes.
#include "platform/component/host/object_creation.h"

#include "platform/component/call_errors.h"
#include "platform/runtime/runtime_error.h"

namespace tessil::platform {

// Resolves a programmatic identifier to a library path and class, loads the library and asks its
// class factory for one instance, returned together with the library.
CreatedObject createObject(const Registry& registry, std::string_view progId) {
  const auto registered = registry.findProgId(progId);
  if (!registered)
    raiseError(ErrorNumber::CannotCreateObject,
               "Cannot create " + std::string(progId) + ": it is not registered in " + registry.path());
  return createObject(registered->libraryPath, registered->classId);
}

CreatedObject createObject(const std::string& libraryPath, const Guid& classId) {
  CreatedObject created;
  created.library = ComponentLibrary::load(libraryPath);
  const auto factory = created.library->classFactory(classId);
  void* raw = nullptr;
  const Status made = factory->createInstance(nullptr, Unknown::kId, &raw);
  // The pointer is adopted before the status is checked, so a reference that came with a failure
  // is still released. Success without an object is reported as unexpected.
  created.object = InterfacePtr<Unknown>::adopt(static_cast<Unknown*>(raw));
  if (failed(made) || !created.object) raiseStatus(failed(made) ? made : status::kUnexpected);
  return created;
}

}  // namespace tessil::platform
