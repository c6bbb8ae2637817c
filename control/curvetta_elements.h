// Reaching a hosted control's element tree, for hosts built from this same source tree.
#pragma once

#include "platform/runtime/build_identity.h"
#include "tessil/component/unknown.h"

namespace tessil::control {

class Curvetta;

/// Offered by the Curvetta component next to its dual interface. The pointer it gives is a
/// C++ object, so only a host built together with the library (the call-script host
/// printing `dump`) may use it; every other client goes through `_Curvetta`. Its
/// identifier is made from the headers and compiler of the build (build_identity.h), so a host that meets a
/// library of another build (an older installation, another checkout) finds no element
/// tree and says so, rather than reading objects laid out otherwise.
class CurvettaElements : public platform::Unknown {
 public:
  static constexpr platform::Guid kId = platform::guid(platform::kElementTreeIdentity);

  /// The control with its extents and elements, alive as long as the component is.
  virtual Curvetta* elementTree() noexcept = 0;

 protected:
  ~CurvettaElements() = default;
};

}  // namespace tessil::control
