// A component library loaded from its file by a host, and its entry points.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/component/interface_ptr.h"
#include "tessil/component/class_factory.h"
#include "tessil/component/entry_points.h"

namespace tessil::platform {

/// One loaded library. It stays loaded while any holder of it lives; the last one unloads
/// it if the library agrees (DllCanUnloadNow) and otherwise leaves it loaded, since a client
/// may still hold one of its objects.
class ComponentLibrary {
 public:
  /// Loads the library at `path`. A file that does not exist, a file that is not a library
  /// and a library without the component entry points each raise error 429 saying which.
  static std::shared_ptr<ComponentLibrary> load(const std::string& path);

  ComponentLibrary(const ComponentLibrary&) = delete;
  ComponentLibrary& operator=(const ComponentLibrary&) = delete;
  ~ComponentLibrary();

  const std::string& path() const noexcept { return path_; }

  Status registerServer() const noexcept { return register_(); }
  Status unregisterServer() const noexcept { return unregister_(); }
  bool canUnloadNow() const noexcept { return canUnloadNow_() == status::kOk; }

  /// The class factory of `classId`; error 429 when the library does not serve it.
  InterfacePtr<ClassFactory> classFactory(const Guid& classId) const;

  /// Resource `type` number `id`, or nothing when the library carries none.
  std::optional<std::span<const uint8_t>> resource(std::string_view type, uint32_t id) const noexcept;

 private:
  ComponentLibrary(std::string path, void* handle);

  std::string path_;
  void* handle_;
  RegisterServerEntry register_ = nullptr;
  RegisterServerEntry unregister_ = nullptr;
  GetClassObjectEntry getClassObject_ = nullptr;
  CanUnloadNowEntry canUnloadNow_ = nullptr;
  GetResourceDirectoryEntry resources_ = nullptr;
};

}  // namespace tessil::platform
