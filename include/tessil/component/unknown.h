// The base of every interface: interface queries and reference counting.
#pragma once

#include <cstdint>

#include "tessil/component/guid.h"
#include "tessil/component/status.h"

namespace tessil::platform {

/// Every interface is an abstract class of pure virtual functions only, declared in a fixed
/// order, so its function table has the same layout in every library built for the
/// platform. Only such interfaces and the plain-data types beside them cross a library
/// boundary; no call throws across one.
class Unknown {
 public:
  static constexpr Guid kId = guid("{3261D4A3-52AA-4587-97EC-727274C6EDCA}");

  /// Stores in `object` the object's interface `id`, counted, or null with kNoInterface.
  virtual Status queryInterface(const Guid& id, void** object) noexcept = 0;
  /// Adds a reference; returns the new count (for diagnostics only).
  virtual uint32_t addRef() noexcept = 0;
  /// Drops a reference; the object goes when the last one does.
  virtual uint32_t release() noexcept = 0;

 protected:
  ~Unknown() = default;
};

}  // namespace tessil::platform
