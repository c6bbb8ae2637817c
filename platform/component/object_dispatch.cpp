// The holder that carries a platform object through a dispatch pointer.
#include "platform/component/object_dispatch.h"

#include "platform/component/module_usage.h"
#include "platform/runtime/runtime_error.h"

namespace tessil::platform {

namespace {

class HeldObject final : public Dispatch, public ObjectHolder, CountedObject {
 public:
  explicit HeldObject(ObjectRef object) : object_(std::move(object)) {}

  Status queryInterface(const Guid& id, void** out) noexcept override {
    if (out == nullptr) return status::kPointer;
    if (id == Unknown::kId || id == Dispatch::kId)
      *out = static_cast<Dispatch*>(this);
    else if (id == ObjectHolder::kId)
      *out = static_cast<ObjectHolder*>(this);
    else
      return *out = nullptr, status::kNoInterface;
    addReference();
    return status::kOk;
  }
  uint32_t addRef() noexcept override { return addReference(); }
  uint32_t release() noexcept override { return dropReference(); }

  // The holder carries the object; it has no members to be called by a client.
  Status getTypeInfoCount(uint32_t* count) noexcept override {
    if (count == nullptr) return status::kPointer;
    *count = 0;
    return status::kOk;
  }
  Status getTypeInfo(uint32_t, uint32_t, TypeInfo** info) noexcept override {
    if (info != nullptr) *info = nullptr;
    return status::kBadIndex;
  }
  Status getIdsOfNames(const Guid&, const char16_t* const*, uint32_t count, uint32_t,
                       DispatchId* ids) noexcept override {
    for (uint32_t i = 0; ids != nullptr && i < count; ++i) ids[i] = kUnknownDispatchId;
    return status::kUnknownName;
  }
  Status invoke(DispatchId, const Guid&, uint32_t, uint16_t, DispatchParameters*, VariantValue*, ExceptionInfo*,
                uint32_t*) noexcept override {
    return status::kMemberNotFound;
  }

  const ObjectRef* heldObject() noexcept override { return &object_; }

 private:
  ObjectRef object_;
};

}  // namespace

InterfacePtr<Dispatch> dispatchOfObject(const ObjectRef& object) {
  if (!object) return {};
  if (const auto* foreign = dynamic_cast<const DispatchObject*>(object.get()))
    return InterfacePtr<Dispatch>::share(foreign->dispatch());
  // A holder starts with one reference, so it is adopted; sharing it would leave one too many.
  return InterfacePtr<Dispatch>::adopt(new HeldObject(object));
}

ObjectRef objectOfPointer(Unknown* pointer) {
  if (pointer == nullptr) return nullptr;
  // The holder is tried first because it answers Dispatch too and would otherwise be wrapped
  // again. The returned ObjectRef is copied before the temporary holder reference is released.
  if (const auto holder = queryInterface<ObjectHolder>(pointer)) return *holder->heldObject();
  auto dispatch = queryInterface<Dispatch>(pointer);
  if (!dispatch) raiseError(ErrorNumber::TypeMismatch);
  return std::make_shared<DispatchObject>(std::move(dispatch));
}

}  // namespace tessil::platform
