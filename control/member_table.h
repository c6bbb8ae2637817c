// The members of the control's dispatch interface as data, and the call by identifier.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/runtime/variant.h"

namespace tessil::control {

class Curvetta;

enum class MemberKind { PropertyPut, Method };

/// The declared type of a parameter; every argument is converted to it before the call.
enum class ParameterType {
  Color,        // 32-bit signed colour value
  Integer,      // 16-bit signed
  Double,
  String,
  Recordset,    // object reference
  DoubleArray,
};

enum class ResultType { None, Variant, Double };

struct Parameter {
  std::string_view name;
  ParameterType type;
};

struct Member {
  std::string_view name;
  int32_t dispatchId;
  MemberKind kind;
  std::vector<Parameter> parameters;
  ResultType result;
  /// Calls the member with arguments already converted to the declared types.
  platform::Variant (*call)(Curvetta& control, std::span<const platform::Variant> arguments);
};

/// The members in interface order.
const std::vector<Member>& memberTable();

/// The member with this dispatch identifier, or nullptr.
const Member* findMember(int32_t dispatchId);
/// The member with this name, compared without regard to case, or nullptr.
const Member* findMember(std::string_view name);

/// Converts a variant to a parameter's declared type (error 13, 94 or 6 when it cannot be).
platform::Variant coerceArgument(const platform::Variant& argument, ParameterType type);

/// Calls a member by dispatch identifier. An identifier the control does not have is error
/// 438, a wrong number of arguments error 450; each argument is converted to its declared
/// type, then the member runs.
platform::Variant invokeMember(Curvetta& control, int32_t dispatchId, std::span<const platform::Variant> arguments);

}  // namespace tessil::control
