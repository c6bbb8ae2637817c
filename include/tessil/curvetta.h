// The Curvetta control as a C++ host sees it through the component model, the late-bound door
// beside tessil/chart.h: identifiers and the dual interface `_Curvetta`.
#pragma once

#include <cstdint>

#include "tessil/component/array_value.h"
#include "tessil/component/dispatch.h"
#include "tessil/component/guid.h"
#include "tessil/component/status.h"
#include "tessil/component/text.h"
#include "tessil/component/variant_value.h"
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

/// The dispatch identifiers of `_Curvetta`'s members, each named after its member: what a
/// client passes to Dispatch::invoke, and what the type library declares (their values are
/// those of tessil/dispatch_ids.h, which C hosts use).
namespace dispid {
inline constexpr platform::DispatchId kSetGraphBackColor = TESSIL_DISPID_SET_GRAPH_BACK_COLOR;
inline constexpr platform::DispatchId kSetGraphForeColor = TESSIL_DISPID_SET_GRAPH_FORE_COLOR;
inline constexpr platform::DispatchId kSetXAxeColor = TESSIL_DISPID_SET_X_AXE_COLOR;
inline constexpr platform::DispatchId kSetYAxeColor = TESSIL_DISPID_SET_Y_AXE_COLOR;
inline constexpr platform::DispatchId kSetAxesFontSize = TESSIL_DISPID_SET_AXES_FONT_SIZE;
inline constexpr platform::DispatchId kSetTitle = TESSIL_DISPID_SET_TITLE;
inline constexpr platform::DispatchId kSetTitleForecolor = TESSIL_DISPID_SET_TITLE_FORECOLOR;
inline constexpr platform::DispatchId kSetTitleFontSize = TESSIL_DISPID_SET_TITLE_FONT_SIZE;
inline constexpr platform::DispatchId kDrawFromRecordset = TESSIL_DISPID_DRAW_FROM_RECORDSET;
inline constexpr platform::DispatchId kDrawPolynomial = TESSIL_DISPID_DRAW_POLYNOMIAL;
inline constexpr platform::DispatchId kDrawLinear = TESSIL_DISPID_DRAW_LINEAR;
inline constexpr platform::DispatchId kGetMaxX = TESSIL_DISPID_GET_MAX_X;
inline constexpr platform::DispatchId kGetMaxY = TESSIL_DISPID_GET_MAX_Y;
inline constexpr platform::DispatchId kGetMinX = TESSIL_DISPID_GET_MIN_X;
inline constexpr platform::DispatchId kGetMinY = TESSIL_DISPID_GET_MIN_Y;
inline constexpr platform::DispatchId kSaveGraph = TESSIL_DISPID_SAVE_GRAPH;
}  // namespace dispid

/// `_Curvetta`, the control's default interface. It is dual: a client calls its members
/// through Dispatch::invoke by dispatch identifier, or directly through this function
/// table, which holds the dispatch functions and then the 16 members in type-library
/// order. Both ways give the same results and errors. Every parameter is passed by
/// reference and only read; a member's result comes back in its last parameter (the
/// caller frees a VariantValue result with clearVariant). A member that fails returns
/// errorStatus(number) and the control's ErrorSource describes the error; a call from a
/// thread other than the creating one returns kWrongThread and does nothing.
class CurvettaInterface : public platform::Dispatch {
 public:
  static constexpr platform::Guid kId = platform::guid("{F174BC4F-C118-4F07-AB8A-67B2A70DD32B}");

  // Property puts: colours are 32-bit colour values, sizes 16-bit integers.
  virtual platform::Status setGraphBackColor(int32_t* color) noexcept = 0;
  virtual platform::Status setGraphForeColor(int32_t* color) noexcept = 0;
  virtual platform::Status setXAxeColor(int32_t* color) noexcept = 0;
  virtual platform::Status setYAxeColor(int32_t* color) noexcept = 0;
  virtual platform::Status setAxesFontSize(int16_t* size) noexcept = 0;
  virtual platform::Status setTitle(platform::Text* title) noexcept = 0;
  virtual platform::Status setTitleForecolor(int32_t* color) noexcept = 0;
  virtual platform::Status setTitleFontSize(int16_t* size) noexcept = 0;

  // Drawing methods; each result is an empty variant.
  virtual platform::Status drawFromRecordset(platform::Dispatch** records, int16_t* col,
                                             platform::VariantValue* result) noexcept = 0;
  virtual platform::Status drawPolynomial(platform::ArrayValue** coef, double* a, double* b, double* h, int16_t* mx,
                                          platform::VariantValue* result) noexcept = 0;
  virtual platform::Status drawLinear(platform::ArrayValue** tabla, int16_t* col,
                                      platform::VariantValue* result) noexcept = 0;

  // Extent queries.
  virtual platform::Status getMaxX(double* result) noexcept = 0;
  virtual platform::Status getMaxY(double* result) noexcept = 0;
  virtual platform::Status getMinX(double* result) noexcept = 0;
  virtual platform::Status getMinY(double* result) noexcept = 0;

  /// Saves the plot surface as a bitmap file; the result is an empty variant.
  virtual platform::Status saveGraph(platform::Text* path, platform::VariantValue* result) noexcept = 0;

 protected:
  ~CurvettaInterface() = default;
};

}  // namespace tessil
