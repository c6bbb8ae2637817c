// A counted reference to an interface: releases on the way out, whatever the way.
#pragma once

#include <utility>

#include "tessil/component/unknown.h"

namespace tessil::platform {

/// Holds one reference to an interface. Copies add references; moving hands it over.
template <typename T>
class InterfacePtr {
 public:
  InterfacePtr() noexcept = default;
  InterfacePtr(const InterfacePtr& other) noexcept : pointer_(other.pointer_) {
    if (pointer_ != nullptr) pointer_->addRef();
  }
  InterfacePtr(InterfacePtr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
  InterfacePtr& operator=(InterfacePtr other) noexcept {
    std::swap(pointer_, other.pointer_);
    return *this;
  }
  ~InterfacePtr() { reset(); }

  /// Takes over a reference the caller holds already (a call's out-parameter).
  static InterfacePtr adopt(T* pointer) noexcept {
    InterfacePtr held;
    held.pointer_ = pointer;
    return held;
  }
  /// Adds a reference of its own.
  static InterfacePtr share(T* pointer) noexcept {
    if (pointer != nullptr) pointer->addRef();
    return adopt(pointer);
  }

  T* get() const noexcept { return pointer_; }
  T* operator->() const noexcept { return pointer_; }
  T& operator*() const noexcept { return *pointer_; }
  explicit operator bool() const noexcept { return pointer_ != nullptr; }

  void reset() noexcept {
    if (pointer_ != nullptr) std::exchange(pointer_, nullptr)->release();
  }
  /// Releases what is held and gives the slot to a call that returns a reference in it.
  T** put() noexcept {
    reset();
    return &pointer_;
  }
  /// Hands the reference to the caller.
  T* detach() noexcept { return std::exchange(pointer_, nullptr); }

 private:
  T* pointer_ = nullptr;
};

/// Interface U of `object`, or null when it has none.
template <typename U, typename T>
InterfacePtr<U> queryInterface(T* object) noexcept {
  if (object == nullptr) return {};
  void* raw = nullptr;
  if (failed(object->queryInterface(U::kId, &raw))) return {};
  return InterfacePtr<U>::adopt(static_cast<U*>(raw));
}

}  // namespace tessil::platform
