// The C helpers libtessil.so exports for hosts without the C++ headers: texts, arrays,
// variants and exception information made and freed on the component's own terms.
#include <cstddef>

#include "tessil/component/array_value.h"
#include "tessil/component/class_factory.h"
#include "tessil/component/control_hosting.h"
#include "tessil/component/error_source.h"
#include "tessil/component/dispatch.h"
#include "tessil/component/exception_info.h"
#include "tessil/component/text.h"
#include "tessil/component/variant_value.h"
#include "tessil/curvetta.h"
#include "tessil/curvetta_c.h"

namespace {

namespace p = tessil::platform;

// The C layouts must stay those of the C++ types the component reads and writes.
static_assert(sizeof(tessil_guid) == sizeof(p::Guid));
// The payload's offset is pinned as well as the size, since two structures of equal size could
// still hold it in different places.
static_assert(sizeof(tessil_variant) == sizeof(p::VariantValue) && offsetof(tessil_variant, value) == 8);
static_assert(sizeof(tessil_array) == sizeof(p::ArrayValue) &&
              offsetof(tessil_array, data) == offsetof(p::ArrayValue, data) &&
              offsetof(tessil_array, dimensions) == offsetof(p::ArrayValue, dimensions));
static_assert(sizeof(tessil_array_dimension) == sizeof(p::ArrayDimension));
static_assert(sizeof(tessil_exception_info) == sizeof(p::ExceptionInfo) &&
              offsetof(tessil_exception_info, description) == offsetof(p::ExceptionInfo, description));
static_assert(sizeof(tessil_dispatch_parameters) == sizeof(p::DispatchParameters) &&
              offsetof(tessil_dispatch_parameters, argument_count) == offsetof(p::DispatchParameters, argumentCount));
// The C header spells these status values out for itself, so they are compared with the
// component's own. The next line tries the error-number macro on one sample, 380.
static_assert(TESSIL_DISP_E_EXCEPTION == p::status::kException && TESSIL_RPC_E_WRONG_THREAD == p::status::kWrongThread);
static_assert(TESSIL_ERROR_STATUS(380) == p::errorStatus(380));

// Compares all four fields of the identifier; constexpr so that the assertions below can run it
// during compilation.
constexpr bool same(const tessil_guid& c, const p::Guid& id) {
  for (int i = 0; i < 8; ++i)
    if (c.data4[i] != id.data4[i]) return false;
  return c.data1 == id.data1 && c.data2 == id.data2 && c.data3 == id.data3;
}
// A C host passes these identifiers as raw values, so one that differed from its C++ counterpart
// would name another class or interface. Here a difference stops the build.
static_assert(same(TESSIL_CLSID_CURVETTA, tessil::kCurvettaClassId));
static_assert(same(TESSIL_LIBID_TESSIL, tessil::kTessilTypeLibraryId));
static_assert(same(TESSIL_IID_CURVETTA, tessil::CurvettaInterface::kId));
static_assert(same(TESSIL_IID_CURVETTA_EVENTS, tessil::kCurvettaEventsId));
static_assert(same(TESSIL_IID_UNKNOWN, p::Unknown::kId));
static_assert(same(TESSIL_IID_DISPATCH, p::Dispatch::kId));
static_assert(same(TESSIL_IID_CLASS_FACTORY, p::ClassFactory::kId));
static_assert(same(TESSIL_IID_ERROR_SOURCE, p::ErrorSource::kId));
static_assert(same(TESSIL_IID_CONTROL_SITE, p::ControlSite::kId));
static_assert(same(TESSIL_IID_CONTROL_HOSTING, p::ControlHosting::kId));

}  // namespace

// C linkage keeps the names unmangled for C callers, and default visibility exports them even when
// the library is compiled with hidden symbols.
#define TESSIL_C_EXPORT extern "C" __attribute__((visibility("default")))

TESSIL_C_EXPORT tessil_text tessil_text_alloc(const tessil_char16* units, uint32_t length) {
  // A null pointer is accepted only with length 0; with any other length there would be nothing to
  // copy from.
  if (units == nullptr && length != 0) return nullptr;
  return reinterpret_cast<tessil_text>(p::allocText(reinterpret_cast<const char16_t*>(units), length));
}

// The counterpart of tessil_text_alloc: the text goes back to the component's own allocator, so a
// host must not pass it to free().
TESSIL_C_EXPORT void tessil_text_free(tessil_text text) { p::freeText(reinterpret_cast<char16_t*>(text)); }

TESSIL_C_EXPORT uint32_t tessil_text_length(const tessil_char16* text) {
  return p::textLength(reinterpret_cast<const char16_t*>(text));
}

TESSIL_C_EXPORT tessil_array* tessil_array_create_double(const tessil_array_dimension* dimensions,
                                                         uint16_t dimensionCount) {
  // As with texts, null dimensions are accepted only with a count of 0.
  if (dimensions == nullptr && dimensionCount != 0) return nullptr;
  // The cast is sound because the assertions above tie the two layouts together. The caller owns
  // the result and gives it back through tessil_array_destroy.
  return reinterpret_cast<tessil_array*>(
      p::createDoubleArray(reinterpret_cast<const p::ArrayDimension*>(dimensions), dimensionCount));
}

TESSIL_C_EXPORT void tessil_array_destroy(tessil_array* array) {
  p::destroyArray(reinterpret_cast<p::ArrayValue*>(array));
}

TESSIL_C_EXPORT void tessil_variant_clear(tessil_variant* variant) {
  // clearVariant takes a reference, so null is turned away here. The structure's own storage stays
  // with the caller and may be on its stack.
  if (variant != nullptr) p::clearVariant(*reinterpret_cast<p::VariantValue*>(variant));
}

TESSIL_C_EXPORT void tessil_exception_info_clear(tessil_exception_info* info) {
  // Null does nothing here too, and the structure itself is not freed.
  if (info != nullptr) p::clearExceptionInfo(*reinterpret_cast<p::ExceptionInfo*>(info));
}
