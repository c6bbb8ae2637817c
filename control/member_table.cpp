// The member table of the dispatch interface and the call of a member by identifier.
#include "control/member_table.h"

#include <algorithm>
#include <cctype>

#include "control/curvetta_control.h"
#include "platform/runtime/runtime_error.h"
#include "tessil/curvetta.h"

namespace tessil::control {

namespace {

using platform::Variant;
using Arguments = std::span<const Variant>;

// The colour and the size setters share these two descriptors, so a change here alters the
// declared type of every row that names them.
constexpr Parameter kColor{"color", ParameterType::Color};
constexpr Parameter kSize{"size", ParameterType::Integer};

Variant none() { return Variant(); }

// Member::call is a plain function pointer and can't carry a bound setter, so the setter is a
// template argument and each one gets its own function. args[0] is read unchecked: invokeMember
// has already matched the argument count and converted the value.
template <void (Curvetta::*setter)(platform::OleColor)>
Variant putColor(Curvetta& c, Arguments args) {
  (c.*setter)(args[0].asLong());
  return none();
}

// Works as putColor does for 16-bit values. A size beyond that range has already failed in
// coerceArgument and doesn't reach the setter.
template <void (Curvetta::*setter)(int16_t)>
Variant putSize(Curvetta& c, Arguments args) {
  (c.*setter)(args[0].asInteger());
  return none();
}

// A null array reference reads as an array that was never allocated.
const platform::DoubleArray& arrayArgument(const Variant& argument) {
  // Static because the function returns a reference, which a local array would not outlive. In the
  // other case the reference points at the argument's own array, which invokeMember's converted
  // vector holds until the call returns.
  static const platform::DoubleArray kNotAllocated;
  const auto& array = argument.asArray();
  return array ? *array : kNotAllocated;
}

template <double (Curvetta::*query)() const noexcept>
Variant getExtent(Curvetta& c, Arguments) {
  return Variant::real((c.*query)());
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  // The sizes are compared first because this form of std::equal takes no end for b and would read
  // past a shorter one.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // std::tolower is undefined for negative values other than EOF, hence the cast to
           // unsigned char.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// One row per member. The parameter list drives both the count check and the conversions, and the
// callable indexes args by the same positions, so the two must change together.
std::vector<Member> buildTable() {
  using K = MemberKind;
  using R = ResultType;
  return {
      {"setGraphBackColor", dispid::kSetGraphBackColor, K::PropertyPut, {kColor}, R::None, putColor<&Curvetta::setGraphBackColor>},
      {"setGraphForeColor", dispid::kSetGraphForeColor, K::PropertyPut, {kColor}, R::None, putColor<&Curvetta::setGraphForeColor>},
      {"setXAxeColor", dispid::kSetXAxeColor, K::PropertyPut, {kColor}, R::None, putColor<&Curvetta::setXAxeColor>},
      {"setYAxeColor", dispid::kSetYAxeColor, K::PropertyPut, {kColor}, R::None, putColor<&Curvetta::setYAxeColor>},
      {"setAxesFontSize", dispid::kSetAxesFontSize, K::PropertyPut, {kSize}, R::None, putSize<&Curvetta::setAxesFontSize>},
      {"setTitle", dispid::kSetTitle, K::PropertyPut, {{"title", ParameterType::String}}, R::None,
       [](Curvetta& c, Arguments args) {
         c.setTitle(args[0].asString());
         return none();
       }},
      {"setTitleForecolor", dispid::kSetTitleForecolor, K::PropertyPut, {kColor}, R::None, putColor<&Curvetta::setTitleForecolor>},
      {"setTitleFontSize", dispid::kSetTitleFontSize, K::PropertyPut, {kSize}, R::None, putSize<&Curvetta::setTitleFontSize>},
      {"drawFromRecordset", dispid::kDrawFromRecordset, K::Method, {{"records", ParameterType::Recordset}, {"col", ParameterType::Integer}},
       R::Variant, [](Curvetta& c, Arguments args) { return c.drawFromRecordset(args[0].asObject(), args[1].asInteger()); }},
      {"drawPolynomial", dispid::kDrawPolynomial, K::Method,
       {{"coef", ParameterType::DoubleArray},
        {"a", ParameterType::Double},
        {"b", ParameterType::Double},
        {"h", ParameterType::Double},
        {"mx", ParameterType::Integer}},
       R::Variant,
       [](Curvetta& c, Arguments args) {
         // The indexes follow the row's declaration: coef is 0, a, b and h are 1 to 3, mx is 4.
         return c.drawPolynomial(arrayArgument(args[0]), args[1].asDouble(), args[2].asDouble(), args[3].asDouble(),
                                 args[4].asInteger());
       }},
      {"drawLinear", dispid::kDrawLinear, K::Method, {{"tabla", ParameterType::DoubleArray}, {"col", ParameterType::Integer}},
       R::Variant, [](Curvetta& c, Arguments args) { return c.drawLinear(arrayArgument(args[0]), args[1].asInteger()); }},
      {"getMaxX", dispid::kGetMaxX, K::Method, {}, R::Double, getExtent<&Curvetta::getMaxX>},
      {"getMaxY", dispid::kGetMaxY, K::Method, {}, R::Double, getExtent<&Curvetta::getMaxY>},
      {"getMinX", dispid::kGetMinX, K::Method, {}, R::Double, getExtent<&Curvetta::getMinX>},
      {"getMinY", dispid::kGetMinY, K::Method, {}, R::Double, getExtent<&Curvetta::getMinY>},
      {"saveGraph", dispid::kSaveGraph, K::Method, {{"path", ParameterType::String}}, R::Variant,
       [](Curvetta& c, Arguments args) { return c.saveGraph(args[0].asString()); }},
  };
}

}  // namespace

const std::vector<Member>& memberTable() {
  // Built on the first call and constant afterwards, so the Member pointers and references handed
  // out below stay valid until the program ends.
  static const std::vector<Member> table = buildTable();
  return table;
}

const Member* findMember(int32_t dispatchId) {
  const auto& table = memberTable();
  // The first match wins, so a repeated identifier would hide the later row.
  const auto found = std::find_if(table.begin(), table.end(), [&](const Member& m) { return m.dispatchId == dispatchId; });
  return found == table.end() ? nullptr : &*found;
}

const Member* findMember(std::string_view name) {
  const auto& table = memberTable();
  const auto found = std::find_if(table.begin(), table.end(), [&](const Member& m) { return equalIgnoringCase(m.name, name); });
  return found == table.end() ? nullptr : &*found;
}

// The result holds exactly the type the callables read back: a Color becomes a long for asLong, an
// Integer a 16-bit value for asInteger. Failures leave as runtime errors from the conversion
// functions.
Variant coerceArgument(const Variant& argument, ParameterType type) {
  switch (type) {
    case ParameterType::Color: return Variant::longInteger(platform::toLong(argument));
    case ParameterType::Integer: return Variant::integer(platform::toInteger(argument));
    case ParameterType::Double: return Variant::real(platform::toDouble(argument));
    case ParameterType::String: return Variant::string(platform::toText(argument));
    case ParameterType::Recordset: return Variant::object(platform::toObject(argument));
    case ParameterType::DoubleArray: return Variant::array(platform::toDoubleArray(argument));
  }
  // Each enumerator returns above, so only a value outside the enumeration gets here.
  platform::raiseError(platform::ErrorNumber::TypeMismatch);
}

// The identifier is tested before the count, so an unknown member called with a wrong count
// reports the missing member.
const Member& memberToCall(int32_t dispatchId, std::size_t argumentCount) {
  const Member* member = findMember(dispatchId);
  if (member == nullptr) platform::raiseError(platform::ErrorNumber::ObjectDoesNotSupportMember);
  // The match is exact, with no optional arguments: drawPolynomial takes five, and four or six are
  // refused.
  if (argumentCount != member->parameters.size()) platform::raiseError(platform::ErrorNumber::WrongNumberOfArguments);
  return *member;
}

}  // namespace tessil::control
