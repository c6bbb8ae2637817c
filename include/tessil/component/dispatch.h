// The dispatch interface: members called by identifier with variant arguments.
#pragma once

#include <cstdint>

#include "tessil/component/guid.h"
#include "tessil/component/status.h"
#include "tessil/component/unknown.h"

namespace tessil::platform {

struct VariantValue;
struct ExceptionInfo;
class TypeInfo;

/// A member's dispatch identifier.
using DispatchId = int32_t;

/// The identifier GetIDsOfNames gives a name it does not know.
inline constexpr DispatchId kUnknownDispatchId = -1;
/// The named argument that marks the value of a property put.
inline constexpr DispatchId kPropertyPutArgument = -3;

/// How a member is invoked; a client calling a method by name passes method | property get.
namespace invoke_flag {
inline constexpr uint16_t kMethod = 1;
inline constexpr uint16_t kPropertyGet = 2;
inline constexpr uint16_t kPropertyPut = 4;
inline constexpr uint16_t kPropertyPutReference = 8;
}  // namespace invoke_flag

/// The arguments of one invoke, last argument first (arguments[0] is the last one passed).
struct DispatchParameters {
  VariantValue* arguments;
  DispatchId* namedArgumentIds;
  uint32_t argumentCount;
  uint32_t namedArgumentCount;
};

/// Late binding: a client looks members up by name and calls them by identifier.
class Dispatch : public Unknown {
 public:
  static constexpr Guid kId = guid("{575D71AC-498D-40E1-889A-1D969184E03A}");

  /// 1 when the object offers type information, 0 otherwise.
  virtual Status getTypeInfoCount(uint32_t* count) noexcept = 0;
  /// The type information of the object's dispatch interface (index 0).
  virtual Status getTypeInfo(uint32_t index, uint32_t locale, TypeInfo** info) noexcept = 0;
  /// The identifiers of a member name (names[0]) and of its parameter names (the rest),
  /// compared without regard to case; kUnknownName, with kUnknownDispatchId in place,
  /// when any is not known.
  virtual Status getIdsOfNames(const Guid& reserved, const char16_t* const* names, uint32_t count, uint32_t locale,
                               DispatchId* ids) noexcept = 0;
  /// Calls member `member`. On kException `exception` holds the error; on kTypeMismatch and
  /// kOverflow `argumentError` holds the index in parameters->arguments of the argument that
  /// could not be converted. `result` may be null when the caller wants none.
  virtual Status invoke(DispatchId member, const Guid& reserved, uint32_t locale, uint16_t flags,
                        DispatchParameters* parameters, VariantValue* result, ExceptionInfo* exception,
                        uint32_t* argumentError) noexcept = 0;

 protected:
  ~Dispatch() = default;
};

}  // namespace tessil::platform
