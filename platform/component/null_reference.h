// A C caller's null pointer where the C++ side of an interface takes a reference.
#pragma once

namespace tessil::platform {

/// Whether `argument` stands for a null pointer. The binary interface passes identifiers
/// (`const Guid&`) as pointers, so a C host may pass NULL where the C++ declaration promises
/// a reference; the compiler would fold a plain comparison of its address to false, so the
/// address goes through an empty asm statement it cannot see into. Call it before anything
/// reads the argument.
template <class T>
bool isNullArgument(const T& argument) noexcept {
  const T* address = &argument;
  asm("" : "+r"(address));
  return address == nullptr;
}

}  // namespace tessil::platform
