// The members of the control's dispatch interface as data, and the call by identifier.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/runtime/variant.h"

namespace tessil::control {

class Curvetta;

enum class MemberKind { PropertyPut, Method, PropertyGet };

/// The declared type of a parameter; every argument is converted to it before the call.
enum class ParameterType {
  Color,    // 32-bit signed colour value
  Integer,  // 16-bit signed
  Double,
  String,
  Recordset,  // object reference
  DoubleArray,
};

enum class ResultType { None, Variant, Double };

struct Parameter {
  std::string_view name;
  ParameterType type;
};

/// One row of tessil/curvetta_members.h.
struct Member {
  std::string_view name;
  int32_t dispatchId;
  MemberKind kind;
  std::vector<Parameter> parameters;
  ResultType result;
  /// The interface that brings the member ("_Curvetta").
  std::string_view interfaceName;
  std::string_view doc;
  /// Calls the member with arguments already converted to the declared types.
  platform::Variant (*call)(Curvetta& control, std::span<const platform::Variant> arguments);
};

/// The members of every interface, in slot order.
const std::vector<Member>& memberTable();

/// The member with this dispatch identifier, or nullptr.
const Member* findMember(int32_t dispatchId);
/// The member with this name, compared without regard to case, or nullptr.
const Member* findMember(std::string_view name);

/// Converts a variant to a parameter's declared type (error 13, 94 or 6 when it cannot be).
platform::Variant coerceArgument(const platform::Variant& argument, ParameterType type);

/// The member a call by dispatch identifier with `argumentCount` arguments reaches: an
/// identifier the control does not have is error 438, a wrong number of arguments error 450.
const Member& memberToCall(int32_t dispatchId, std::size_t argumentCount);

/// Calls a member by dispatch identifier: every way of calling a member comes here. The
/// arguments are read one at a time in declaration order, `argumentAt(i)` giving the i-th;
/// each is converted to its declared type as it is read, then the member runs. When reading
/// or converting an argument fails, `failedArgument` (when given) receives its index before
/// the error goes on to the caller.
template <class ArgumentAt>
platform::Variant invokeMember(Curvetta& control, int32_t dispatchId, std::size_t argumentCount,
                               ArgumentAt&& argumentAt, std::size_t* failedArgument = nullptr) {
  const Member& member = memberToCall(dispatchId, argumentCount);
  std::vector<platform::Variant> converted;
  converted.reserve(argumentCount);
  for (std::size_t i = 0; i < argumentCount; ++i) {
    try {
      converted.push_back(coerceArgument(argumentAt(i), member.parameters[i].type));
    } catch (...) {
      if (failedArgument != nullptr) *failedArgument = i;
      throw;
    }
  }
  return member.call(control, converted);
}

/// Calls a member by dispatch identifier with arguments in declaration order.
inline platform::Variant invokeMember(Curvetta& control, int32_t dispatchId,
                                      std::span<const platform::Variant> arguments) {
  return invokeMember(control, dispatchId, arguments.size(),
                      [arguments](std::size_t i) -> const platform::Variant& { return arguments[i]; });
}

}  // namespace tessil::control
