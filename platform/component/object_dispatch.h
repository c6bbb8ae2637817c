// Objects of the platform (recordsets, host elements) as dispatch pointers, and back.
#pragma once

#include "platform/component/interface_ptr.h"
#include "platform/runtime/build_identity.h"
#include "platform/runtime/object.h"
#include "tessil/component/dispatch.h"

namespace tessil::platform {

/// The interface through which a platform object crosses a library boundary within one
/// process: a dispatch pointer made by dispatchOfObject answers it with the object it
/// holds, so every library built with this runtime gets the very same object back.
class ObjectHolder : public Unknown {
 public:
  /// This build's own, so that a library or host of another build, whose objects are laid
  /// out otherwise, never takes a holder of this one for its own (nor this one its).
  static constexpr Guid kId = guid(kObjectHolderIdentity);

  /// The object held, alive as long as the holder is.
  virtual const ObjectRef* heldObject() noexcept = 0;

 protected:
  ~ObjectHolder() = default;
};

/// An object of the platform that stands for a dispatch pointer it did not make (an
/// automation object of another runtime); converted back, it is that same pointer.
class DispatchObject : public Object {
 public:
  explicit DispatchObject(InterfacePtr<Dispatch> dispatch) : dispatch_(std::move(dispatch)) {}
  Dispatch* dispatch() const noexcept { return dispatch_.get(); }

 private:
  InterfacePtr<Dispatch> dispatch_;
};

/// A dispatch pointer for `object` (null for no object): the dispatch pointer itself for a
/// DispatchObject, otherwise a new holder of the object. It offers no members of its own.
InterfacePtr<Dispatch> dispatchOfObject(const ObjectRef& object);

/// The object a dispatch or unknown pointer stands for: what a holder holds, a
/// DispatchObject for any other dispatch pointer, no object for null. Error 13 for an
/// object with neither interface.
ObjectRef objectOfPointer(Unknown* pointer);

}  // namespace tessil::platform
