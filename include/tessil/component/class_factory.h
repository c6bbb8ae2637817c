// The class factory: what a component library hands out to create instances of its class.
#pragma once

#include "tessil/component/unknown.h"

namespace tessil::platform {

class ClassFactory : public Unknown {
 public:
  static constexpr Guid kId = guid("{21240739-DED0-4C51-9522-593164BA4848}");

  /// A new instance, queried for interface `id`. `outer` must be null: instances cannot be
  /// aggregated (kNoAggregation).
  virtual Status createInstance(Unknown* outer, const Guid& id, void** object) noexcept = 0;
  /// Keeps the library loaded while locked, whether or not instances live.
  virtual Status lockServer(bool lock) noexcept = 0;

 protected:
  ~ClassFactory() = default;
};

}  // namespace tessil::platform
