// Reaching a hosted control's element tree, for hosts built from this same source tree.
#pragma once

#include "tessil/component/unknown.h"

namespace tessil::control {

class Curvetta;

/// Offered by the Curvetta component next to its dual interface. The pointer it gives is a
/// C++ object, so only a host built together with the library (the call-script host
/// printing `dump`) may use it; every other client goes through `_Curvetta`.
class CurvettaElements : public platform::Unknown {
 public:
  static constexpr platform::Guid kId = platform::guid("{606AED1D-33E8-4ECF-AC5E-FC0197BD8082}");

  /// The control with its extents and elements, alive as long as the component is.
  virtual Curvetta* elementTree() noexcept = 0;

 protected:
  ~CurvettaElements() = default;
};

}  // namespace tessil::control
