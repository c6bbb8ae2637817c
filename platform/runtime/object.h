// The base of every object a variant can refer to (a recordset, a host element).
#pragma once

#include <memory>

namespace tessil::platform {

/// An object shared between a host and the control. References are counted: whoever holds
/// a `std::shared_ptr<Object>` keeps it alive, so a member holds its own reference for the
/// length of a call.
class Object {
 public:
  virtual ~Object() = default;
};

using ObjectRef = std::shared_ptr<Object>;

}  // namespace tessil::platform
