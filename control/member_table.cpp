// The member table of the dispatch interface, expanded from the rows of
// tessil/curvetta_members.h, and the call of a member by identifier.
#include "control/member_table.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "control/curvetta_control.h"
#include "platform/runtime/runtime_error.h"
#include "tessil/curvetta.h"
#include "tessil/curvetta_members.h"

namespace tessil::control {

namespace {

using platform::Variant;
using Arguments = std::span<const Variant>;

// The default-constructed variant is what adapt gives back for a member that returns void.
Variant none() { return Variant(); }

// A null array reference reads as an array that was never allocated.
const platform::DoubleArray& arrayArgument(const Variant& argument) {
  // Static because the function returns a reference: a local array would be gone before the member
  // read it.
  static const platform::DoubleArray kNotAllocated;
  const auto& array = argument.asArray();
  return array ? *array : kNotAllocated;
}

// An argument already converted to its declared type, as the control's member takes it.
template <class T>
decltype(auto) argumentAs(const Variant& argument) {
  using Plain = std::remove_cvref_t<T>;
  // The match is on the exact type once const and reference are stripped, so `const
  // std::u16string&` takes the string branch. The last branch's condition depends on T, so it
  // stops compilation only when a member really has a parameter of another type.
  if constexpr (std::is_same_v<Plain, int32_t>)
    return argument.asLong();
  else if constexpr (std::is_same_v<Plain, int16_t>)
    return argument.asInteger();
  else if constexpr (std::is_same_v<Plain, double>)
    return argument.asDouble();
  else if constexpr (std::is_same_v<Plain, std::u16string>)
    return argument.asString();
  else if constexpr (std::is_same_v<Plain, platform::ObjectRef>)
    return argument.asObject();
  else if constexpr (std::is_same_v<Plain, platform::DoubleArray>)
    return arrayArgument(argument);
  else
    static_assert(sizeof(T) == 0, "a parameter type the member table cannot pass");
}

// Declared without a body, so anything but a pointer to a Curvetta member function that one of the
// specialisations below matches fails to compile.
template <class Method>
struct MethodTraits;
template <class R, class... A>
struct MethodTraits<R (Curvetta::*)(A...)> {
  using Result = R;
  using Parameters = std::tuple<A...>;
};
// noexcept is part of a function's type, as const is, so each combination needs its own
// specialisation. All of them inherit Result and Parameters from the plain form.
template <class R, class... A>
struct MethodTraits<R (Curvetta::*)(A...) noexcept> : MethodTraits<R (Curvetta::*)(A...)> {};
template <class R, class... A>
struct MethodTraits<R (Curvetta::*)(A...) const> : MethodTraits<R (Curvetta::*)(A...)> {};
template <class R, class... A>
struct MethodTraits<R (Curvetta::*)(A...) const noexcept> : MethodTraits<R (Curvetta::*)(A...)> {};

// Whatever is neither void nor double counts as Variant here, and adapt then returns it as it is,
// so such a result must convert to Variant.
template <class R>
constexpr ResultType kResultOf = std::is_void_v<R>           ? ResultType::None
                                 : std::is_same_v<R, double> ? ResultType::Double
                                                             : ResultType::Variant;

// Calls the control's member `method` with the arguments, each as the member takes it.
template <auto method>
Variant adapt(Curvetta& c, Arguments args) {
  using Traits = MethodTraits<decltype(method)>;
  // The index pack pairs args[i] with the i-th parameter type. The length of `args` is not checked
  // here: invokeMember has memberToCall compare the count first, and a direct call through
  // Member::call must keep to the same rule.
  return [&]<std::size_t... i>(std::index_sequence<i...>)->Variant {
    if constexpr (std::is_void_v<typename Traits::Result>) {
      (c.*method)(argumentAs<std::tuple_element_t<i, typename Traits::Parameters>>(args[i])...);
      return none();
    } else if constexpr (std::is_same_v<typename Traits::Result, double>) {
      return Variant::real((c.*method)(argumentAs<std::tuple_element_t<i, typename Traits::Parameters>>(args[i])...));
    } else {
      return (c.*method)(argumentAs<std::tuple_element_t<i, typename Traits::Parameters>>(args[i])...);
    }
  }
  (std::make_index_sequence<std::tuple_size_v<typename Traits::Parameters>>());
}

// A row of the schema with its adapter. `parameters` ends with one unnamed entry, so that a
// member without parameters still has a list; the rest must match the control's member in
// number and its result in kind.
template <auto method, std::size_t N>
Member row(std::string_view interfaceName, std::string_view name, int32_t id, MemberKind kind, ResultType result,
           std::string_view doc, const Parameter (&parameters)[N]) {
  using Traits = MethodTraits<decltype(method)>;
  // N includes the unnamed closing entry: a member with two parameters arrives with N = 3 and must
  // take exactly 2.
  static_assert(std::tuple_size_v<typename Traits::Parameters> == N - 1,
                "the control's member takes another number of parameters than its row declares");
  // The closing entry is left out of the copy, so parameters.size() is the true argument count
  // that memberToCall compares with. Each member gets its own instantiation of adapt, which lets a
  // plain function pointer serve as the call.
  return Member{name,          id,  kind,          std::vector<Parameter>(parameters, parameters + N - 1), result,
                interfaceName, doc, &adapt<method>};
}

// The table macros paste a row's type word onto kParameter, so these constants are spelled after
// the schema's words, not the enumerators: SHORT becomes Integer, TEXT becomes String. A word
// without a constant here does not compile.
constexpr ParameterType kParameterCOLOR = ParameterType::Color;
constexpr ParameterType kParameterSHORT = ParameterType::Integer;
constexpr ParameterType kParameterDOUBLE = ParameterType::Double;
constexpr ParameterType kParameterTEXT = ParameterType::String;
constexpr ParameterType kParameterRECORDSET = ParameterType::Recordset;
constexpr ParameterType kParameterDOUBLE_ARRAY = ParameterType::DoubleArray;
// Pasted in the same way from a row's KIND word; the kResult constants below serve its RESULT
// word.
constexpr MemberKind kKindMETHOD = MemberKind::Method;
constexpr MemberKind kKindPROPERTY_PUT = MemberKind::PropertyPut;
constexpr MemberKind kKindPROPERTY_GET = MemberKind::PropertyGet;
constexpr ResultType kResultNONE = ResultType::None;
constexpr ResultType kResultVARIANT = ResultType::Variant;
constexpr ResultType kResultDOUBLE = ResultType::Double;

// Makes one kInterfaceName constant per interface tag, which TESSIL_TABLE_PUSH finds again by
// pasting the row's TAG.
#define TESSIL_INTERFACE_NAME(TAG, name, ...) constexpr std::string_view kInterfaceName##TAG = name;
TESSIL_CURVETTA_INTERFACES(TESSIL_INTERFACE_NAME)
#undef TESSIL_INTERFACE_NAME

#define TESSIL_TABLE_PARAMETER(TYPE, name) Parameter{#name, kParameter##TYPE},
std::vector<Member> buildTable() {
  std::vector<Member> table;
// Each row checks its declared result against the member's real one at compile time, then adds its
// entry. The row's parameters expand to items that each end in a comma, so the closing Parameter{}
// completes the list and keeps it from being empty.
#define TESSIL_TABLE_PUSH(context, TAG, name, Name, NAME, c_name, id, KIND, RESULT, doc, parameters)                   \
  static_assert(kResultOf<MethodTraits<decltype(&Curvetta::name)>::Result> == kResult##RESULT,                         \
                #name ": the control's member gives another kind of result than its row declares");                    \
  table.push_back(row<&Curvetta::name>(kInterfaceName##TAG, #name, dispid::k##Name, kKind##KIND, kResult##RESULT, doc, \
                                       {parameters Parameter{}}));
  // Rows are pushed in the order the schema lists them, and that order is the table's.
  TESSIL_MEMBERS(TESSIL_TABLE_PUSH, TESSIL_TABLE_PARAMETER, ~)
#undef TESSIL_TABLE_PUSH
  return table;
}

#undef TESSIL_TABLE_PARAMETER

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal takes its length from `a` alone and would read
  // past a shorter `b`. The casts are needed because std::tolower is undefined for negative char
  // values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

const std::vector<Member>& memberTable() {
  // Built on the first call and const from then on, so the pointers findMember returns stay valid
  // while the program runs.
  static const std::vector<Member> table = buildTable();
  return table;
}

const Member* findMember(int32_t dispatchId) {
  const auto& table = memberTable();
  const auto found =
      std::find_if(table.begin(), table.end(), [&](const Member& m) { return m.dispatchId == dispatchId; });
  return found == table.end() ? nullptr : &*found;
}

const Member* findMember(std::string_view name) {
  const auto& table = memberTable();
  const auto found =
      std::find_if(table.begin(), table.end(), [&](const Member& m) { return equalIgnoringCase(m.name, name); });
  return found == table.end() ? nullptr : &*found;
}

Variant coerceArgument(const Variant& argument, ParameterType type) {
  // Each case must produce the kind of variant that argumentAs reads for the matching C++ type:
  // Color gives a Long for asLong, Integer a 16-bit value for asInteger. A new parameter type
  // needs a case here, a branch there and a kParameter constant.
  switch (type) {
    case ParameterType::Color:
      return Variant::longInteger(platform::toLong(argument));
    case ParameterType::Integer:
      return Variant::integer(platform::toInteger(argument));
    case ParameterType::Double:
      return Variant::real(platform::toDouble(argument));
    case ParameterType::String:
      return Variant::string(platform::toText(argument));
    case ParameterType::Recordset:
      return Variant::object(platform::toObject(argument));
    case ParameterType::DoubleArray:
      return Variant::array(platform::toDoubleArray(argument));
  }
  // Reached only when `type` holds none of the enumerators.
  platform::raiseError(platform::ErrorNumber::TypeMismatch);
}

const Member& memberToCall(int32_t dispatchId, std::size_t argumentCount) {
  const Member* member = findMember(dispatchId);
  // The identifier is tested before the count, so an unknown member reports 438 whatever arguments
  // came with it. The lines below dereference `member` and rely on raiseError not returning.
  if (member == nullptr) platform::raiseError(platform::ErrorNumber::ObjectDoesNotSupportMember);
  // The count must match exactly; there are no optional arguments.
  if (argumentCount != member->parameters.size()) platform::raiseError(platform::ErrorNumber::WrongNumberOfArguments);
  return *member;
}

}  // namespace tessil::control
