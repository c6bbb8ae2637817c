// Type information: the description of a library's classes and interfaces, read through calls.
#pragma once

#include <cstdint>

#include "tessil/component/dispatch.h"
#include "tessil/component/guid.h"
#include "tessil/component/unknown.h"
#include "tessil/component/variant_tag.h"

namespace tessil::platform {

class TypeLibrary;

/// What a type description describes.
enum class TypeKind : uint16_t {
  Dispatch = 4,  // a dispatch interface (dual or not)
  Class = 5,     // a component class and the interfaces it implements
};

/// Flags of a type (the conventional values).
namespace type_flag {
inline constexpr uint16_t kCreatable = 0x2;
inline constexpr uint16_t kHidden = 0x10;
inline constexpr uint16_t kControl = 0x20;
inline constexpr uint16_t kDual = 0x40;
inline constexpr uint16_t kNonExtensible = 0x80;
inline constexpr uint16_t kOleAutomation = 0x100;
inline constexpr uint16_t kDispatchable = 0x1000;
}  // namespace type_flag

/// Flags of a library.
namespace library_flag {
inline constexpr uint16_t kRestricted = 0x1;
inline constexpr uint16_t kControl = 0x2;
inline constexpr uint16_t kHidden = 0x4;
}  // namespace library_flag

/// Flags of an interface a class implements.
namespace implemented_flag {
inline constexpr uint16_t kDefault = 0x1;
inline constexpr uint16_t kSource = 0x2;
}  // namespace implemented_flag

/// Flags of a parameter.
namespace parameter_flag {
inline constexpr uint16_t kIn = 0x1;
inline constexpr uint16_t kOut = 0x2;
inline constexpr uint16_t kReturnValue = 0x8;
}  // namespace parameter_flag

/// A declared type: a variant tag (with kByReference and kArray as declared) and, for a type
/// that another library defines, its name and that library's name (both null otherwise).
struct TypeDescription {
  VariantTag tag;
  const char16_t* typeName;
  const char16_t* libraryName;
};

struct ParameterDescription {
  const char16_t* name;
  TypeDescription type;
  uint16_t flags;
};

/// One member of a dispatch interface. `invokeKind` is one invoke_flag value.
struct FunctionDescription {
  DispatchId id;
  const char16_t* name;
  uint16_t invokeKind;
  uint16_t parameterCount;
  const ParameterDescription* parameters;
  /// kVoid for no result.
  TypeDescription result;
};

struct TypeAttributes {
  Guid id;
  const char16_t* name;
  TypeKind kind;
  uint16_t flags;
  uint16_t majorVersion;
  uint16_t minorVersion;
  uint16_t functionCount;
  uint16_t implementedTypeCount;
};

struct LibraryAttributes {
  Guid id;
  const char16_t* name;
  const char16_t* helpString;
  uint32_t locale;
  uint16_t majorVersion;
  uint16_t minorVersion;
  uint16_t flags;
  uint16_t importCount;
  /// Names of the libraries whose types this one refers to.
  const char16_t* const* imports;
};

/// One type of a library. Descriptions handed out stay valid while the caller holds this
/// type information (or its library); nothing is freed by the caller.
class TypeInfo : public Unknown {
 public:
  static constexpr Guid kId = guid("{855F9F06-B77E-4095-9935-0F9395256073}");

  virtual Status getAttributes(const TypeAttributes** attributes) noexcept = 0;
  /// Member `index` in interface order; kBadIndex past the last.
  virtual Status getFunction(uint32_t index, const FunctionDescription** function) noexcept = 0;
  /// As Dispatch::getIdsOfNames: a member name, then names of its parameters (which get
  /// their positions from 0).
  virtual Status getIdsOfNames(const char16_t* const* names, uint32_t count, DispatchId* ids) noexcept = 0;
  /// For a class: implemented interface `index` and its implemented_flag flags.
  virtual Status getImplementedType(uint32_t index, uint16_t* flags, TypeInfo** type) noexcept = 0;
  /// The library holding this type and the type's index in it.
  virtual Status getContainingLibrary(TypeLibrary** library, uint32_t* index) noexcept = 0;

 protected:
  ~TypeInfo() = default;
};

/// A type library: its attributes and its types in order.
class TypeLibrary : public Unknown {
 public:
  static constexpr Guid kId = guid("{CF7877D1-E041-4E72-AC6F-30F6D0CB3BC8}");

  virtual Status getAttributes(const LibraryAttributes** attributes) noexcept = 0;
  virtual uint32_t getTypeInfoCount() noexcept = 0;
  virtual Status getTypeInfo(uint32_t index, TypeInfo** type) noexcept = 0;
  /// The type with this identifier; kElementNotFound when the library has none.
  virtual Status getTypeInfoOfId(const Guid& id, TypeInfo** type) noexcept = 0;

 protected:
  ~TypeLibrary() = default;
};

}  // namespace tessil::platform
