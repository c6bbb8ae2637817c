// The Curvetta control as a C++ host sees it through the component model, the late-bound door
// beside tessil/chart.h: identifiers and the dual interface `_Curvetta`, expanded
// from the member rows of tessil/curvetta_members.h.
#pragma once

#include <cstdint>

#include "tessil/component/array_value.h"
#include "tessil/component/dispatch.h"
#include "tessil/component/guid.h"
#include "tessil/component/status.h"
#include "tessil/component/text.h"
#include "tessil/component/variant_value.h"
#include "tessil/curvetta_members.h"
#include "tessil/dispatch_ids.h"

namespace tessil {

/// The class a host creates, by identifier or by its programmatic identifier.
inline constexpr platform::Guid kCurvettaClassId = platform::guid("{A182CE30-9F18-4D4E-8013-70DBAE7F7F03}");
inline constexpr char kCurvettaProgId[] = "tessil.Curvetta";

/// The type library `tessil` and its version.
inline constexpr platform::Guid kTessilTypeLibraryId = platform::guid("{4C851A1D-2A5F-41B6-97E6-C5B5D5CEADAF}");
inline constexpr uint16_t kTessilTypeLibraryMajorVersion = 1;
inline constexpr uint16_t kTessilTypeLibraryMinorVersion = 0;

/// `__Curvetta`, the control's source interface. It has no members: the control raises no
/// events.
inline constexpr platform::Guid kCurvettaEventsId = platform::guid("{93F379AF-9013-4C51-9880-0CEE0CE2A11C}");

/// The dispatch identifiers of the control's members, each named after its member: what a
/// client passes to Dispatch::invoke, and what the type library declares (their values are
/// those of tessil/dispatch_ids.h, which C hosts use).
namespace dispid {
#define TESSIL_CPP_DISPATCH_ID(context, tag, name, Name, NAME, ...) \
  inline constexpr platform::DispatchId k##Name = TESSIL_DISPID_##NAME;
TESSIL_MEMBERS(TESSIL_CPP_DISPATCH_ID, TESSIL_SCHEMA_NOTHING, ~)
#undef TESSIL_CPP_DISPATCH_ID
}  // namespace dispid

namespace detail {
// A dual member's parameter and result types, by the schema's names.
using CppParameterCOLOR = int32_t;
using CppParameterSHORT = int16_t;
using CppParameterDOUBLE = double;
using CppParameterTEXT = platform::Text;
using CppParameterRECORDSET = platform::Dispatch*;
using CppParameterDOUBLE_ARRAY = platform::ArrayValue*;
}  // namespace detail

#define TESSIL_CPP_PARAMETER(TYPE, name) , detail::CppParameter##TYPE* name
#define TESSIL_CPP_RESULT_NONE
#define TESSIL_CPP_RESULT_VARIANT , platform::VariantValue* result
#define TESSIL_CPP_RESULT_DOUBLE , double* result
#define TESSIL_CPP_SLOT_PARAMETERS(...) TESSIL_CPP_SLOT_PARAMETERS_(__VA_ARGS__)
#define TESSIL_CPP_SLOT_PARAMETERS_(nothing, ...) __VA_ARGS__
#define TESSIL_CPP_SLOT(context, tag, name, Name, NAME, c_name, id, KIND, RESULT, doc, parameters) \
  virtual platform::Status name(TESSIL_CPP_SLOT_PARAMETERS(parameters TESSIL_CPP_RESULT_##RESULT)) noexcept = 0;

/// `_Curvetta`, the control's default interface (and the interfaces that extend it, each
/// deriving from the one before). It is dual: a client calls its members through
/// Dispatch::invoke by dispatch identifier, or directly through this function table, which
/// holds the dispatch functions and then the members in the order of
/// tessil/curvetta_members.h (its rows give each one's parameters and doc line). Both ways
/// give the same results and errors. Every parameter is passed by reference and only read:
/// colours are 32-bit colour values, sizes 16-bit integers. A member's result comes back in
/// its last parameter (the caller frees a VariantValue result with clearVariant): an empty
/// variant from the drawing members and saveGraph, a double from the extent queries. A
/// member that fails returns errorStatus(number) and the control's ErrorSource describes
/// the error; a null parameter returns kPointer; a call from a thread other than the
/// creating one returns kWrongThread and does nothing.
#define TESSIL_CPP_INTERFACE(TAG, name, Class, Base, c_struct, data1, data2, data3, data4) \
  class Class : public Base {                                                              \
   public:                                                                                 \
    static constexpr platform::Guid kId{data1, data2, data3, {TESSIL_SCHEMA_OPEN data4}};  \
    TESSIL_##TAG##_MEMBERS(TESSIL_CPP_SLOT, TESSIL_CPP_PARAMETER, ~)                       \
                                                                                           \
        protected : ~Class() = default;                                                    \
  };
// TESSIL_CPP_INTERFACE(...) expands one row of TESSIL_CURVETTA_INTERFACES into its class (in
// namespace tessil); it stays defined, as do the slot and parameter expansions it uses.
TESSIL_CURVETTA_INTERFACES(TESSIL_CPP_INTERFACE)

namespace detail {
template <class... Interfaces>
struct Newest;
template <class Only>
struct Newest<Only> {
  using type = Only;
};
template <class First, class... Rest>
struct Newest<First, Rest...> : Newest<Rest...> {};
#define TESSIL_CPP_INTERFACE_TYPE(TAG, name, Class, ...) , Class
template <class Ignored, class... Interfaces>
using NewestOf = typename Newest<Interfaces...>::type;
}  // namespace detail

/// The newest dual interface: it extends every other, and its type information describes
/// every member.
using NewestCurvettaInterface = detail::NewestOf<void TESSIL_CURVETTA_INTERFACES(TESSIL_CPP_INTERFACE_TYPE)>;
#undef TESSIL_CPP_INTERFACE_TYPE

}  // namespace tessil
