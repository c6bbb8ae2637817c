// A further dual interface made from rows alone, as the next one will be: `_Probe`, extending
// the newest interface (_Curvetta2) with two members, expanded by the same expansions as the real interfaces (the C
// table, the C++ class and the type library), without joining the control.
#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <iterator>
#include <string>
#include <type_traits>

#include "control/server/type_library_text.h"
#include "platform/component/type_library.h"
#include "platform/runtime/utf16.h"
#include "tessil/curvetta.h"
#include "tessil/curvetta_c.h"

// Each row is written once and takes its shape from the MEMBER and PARAMETER macros passed in,
// while CONTEXT is handed through unchanged. Row order is slot order in the C table and index
// order in the type library, so new rows may only go at the end. The last argument of
// getProbeCount is left empty because it takes no parameters.
#define TESSIL_PROBE_MEMBERS(MEMBER, PARAMETER, CONTEXT)                                                           \
  MEMBER(CONTEXT, PROBE, setProbeTitle, SetProbeTitle, SET_PROBE_TITLE, set_probe_title, 0x68040000, PROPERTY_PUT, \
         NONE, "Sets a probe's title.", PARAMETER(TEXT, title))                                                    \
  MEMBER(CONTEXT, PROBE, getProbeCount, GetProbeCount, GET_PROBE_COUNT, get_probe_count, 0x60040001, PROPERTY_GET, \
         DOUBLE, "A probe's count.", )
// Inherited rows must come first: the test below finds the probe's own members by counting past
// them.
#define TESSIL_PROBE_ALL_MEMBERS(MEMBER, PARAMETER, CONTEXT) \
  TESSIL_CURVETTA2_ALL_MEMBERS(MEMBER, PARAMETER, CONTEXT) TESSIL_PROBE_MEMBERS(MEMBER, PARAMETER, CONTEXT)
// The identifier is given as separate fields here and as text in the checks below, so a change to
// one needs the same change to the other.
#define TESSIL_PROBE_ROW(INTERFACE)                                                                           \
  INTERFACE(PROBE, "_Probe", ProbeInterface, Curvetta2Interface, tessil_probe, 0x17DB2D5Au, 0x2459u, 0x4D64u, \
            (0xA5, 0x5D, 0xC0, 0x51, 0x2B, 0x8A, 0x28, 0xD4))
#define TESSIL_PROBE_INTERFACES(INTERFACE) TESSIL_CURVETTA_INTERFACES(INTERFACE) TESSIL_PROBE_ROW(INTERFACE)

// The C table: _Curvetta's and _Curvetta2's slots where they are, the new ones after them.
TESSIL_PROBE_ROW(TESSIL_C_INTERFACE)
#define TESSIL_EXPECT_KEPT(slot) \
  static_assert(offsetof(tessil_probe_vtbl, slot) == offsetof(tessil_curvetta_vtbl, slot));
TESSIL_EXPECT_KEPT(query_interface)
TESSIL_EXPECT_KEPT(invoke)
TESSIL_EXPECT_KEPT(set_graph_back_color)
TESSIL_EXPECT_KEPT(draw_linear)
TESSIL_EXPECT_KEPT(save_graph)
#undef TESSIL_EXPECT_KEPT
static_assert(offsetof(tessil_probe_vtbl, add_series) == offsetof(tessil_curvetta2_vtbl, add_series));
// The first new slot starts exactly where the extended table ends, so nothing is inserted before
// it and no padding comes between.
static_assert(offsetof(tessil_probe_vtbl, set_probe_title) == sizeof(tessil_curvetta2_vtbl));
static_assert(offsetof(tessil_probe_vtbl, get_probe_count) == sizeof(tessil_curvetta2_vtbl) + sizeof(void*));
// Growth by exactly two pointers shows that the two rows add one slot each and nothing more.
static_assert(sizeof(tessil_probe_vtbl) == sizeof(tessil_curvetta2_vtbl) + 2 * sizeof(void*));
// The DOUBLE result of a getter becomes a trailing double* parameter, while a setter takes its
// value directly; both return a status.
static_assert(
    std::is_same_v<decltype(tessil_probe_vtbl::set_probe_title), tessil_status (*)(tessil_probe*, tessil_text*)>);
static_assert(std::is_same_v<decltype(tessil_probe_vtbl::get_probe_count), tessil_status (*)(tessil_probe*, double*)>);
// An inherited slot takes tessil_probe* as its first argument too, so C callers need no cast to
// the older interface.
static_assert(std::is_same_v<decltype(tessil_probe_vtbl::get_max_x), tessil_status (*)(tessil_probe*, double*)>);

// The C++ class: derived from _Curvetta's, its own members after those it inherits.
namespace tessil {
TESSIL_PROBE_ROW(TESSIL_CPP_INTERFACE)
static_assert(std::is_base_of_v<CurvettaInterface, ProbeInterface>);
static_assert(std::is_base_of_v<Curvetta2Interface, ProbeInterface>);
// The member pointer's class is ProbeInterface only if the member is declared there; for an
// inherited one, the type would name the base.
static_assert(std::is_same_v<decltype(&ProbeInterface::setProbeTitle),
                             platform::Status (ProbeInterface::*)(platform::Text*) noexcept>);
static_assert(
    std::is_same_v<decltype(&ProbeInterface::getProbeCount), platform::Status (ProbeInterface::*)(double*) noexcept>);
static_assert(ProbeInterface::kId == *platform::parseGuid("{17DB2D5A-2459-4D64-A55D-C0512B8A28D4}"));
static_assert(
    std::is_same_v<detail::NewestOf<void, CurvettaInterface, Curvetta2Interface, ProbeInterface>, ProbeInterface>);
// Expanding the probe's row above must leave this alias alone, since it follows only the real
// interfaces.
static_assert(std::is_same_v<NewestCurvettaInterface, Curvetta2Interface>);
}  // namespace tessil

namespace tessil::testing {
namespace {

using namespace platform;
using namespace control::type_library_text;

// Swallows a whole row and leaves +1, so three rows after a leading 0 would give 0 +1 +1 +1 = 3.
#define TESSIL_PROBE_COUNT(...) +1
constexpr InterfaceRow kProbeInterfaces[] = {TESSIL_PROBE_INTERFACES(TESSIL_TYPE_LIBRARY_INTERFACE)};
constexpr MemberRow kProbeMembers[] = {
    TESSIL_PROBE_ALL_MEMBERS(TESSIL_TYPE_LIBRARY_MEMBER, TESSIL_TYPE_LIBRARY_PARAMETER, ~)};

// Cuts one entry out of the JSON text by its exact indentation. The quotes around the name keep
// "_Curvetta" from matching "_Curvetta2" or "__Curvetta". The 8 is the length of the closing
// marker, which is kept in the slice. A missing name, or an entry without a comma after its brace,
// gives an empty view. The result points into the description, which must outlive it.
std::string_view entryOf(std::string_view description, std::string_view name) {
  const auto start = description.find("    {\n      \"name\": \"" + std::string(name) + "\",");
  if (start == std::string_view::npos) return {};
  const auto end = description.find("\n    },\n", start);
  return end == std::string_view::npos ? std::string_view() : description.substr(start, end + 8 - start);
}

// A null name becomes an empty view, so a comparison fails normally instead of reading through
// null.
std::u16string_view view(const char16_t* text) { return text ? std::u16string_view(text) : std::u16string_view(); }

TEST(FurtherInterface, TheTypeLibraryDescribesBothAndKeepsCurvettasEntryAsReleased) {
  const Description description = describeLibrary(kProbeInterfaces, kProbeMembers);
  // Binary mode keeps line endings untranslated, as the comparison is byte for byte.
  std::ifstream in(std::string(TESSIL_SOURCE_DIR) + "/tests/control/server/tessil_type_library.json", std::ios::binary);
  const std::string released((std::istreambuf_iterator<char>(in)), {});
  // Without this check, two failed lookups would compare as equal empty views and the next line
  // would pass.
  ASSERT_FALSE(entryOf(released, "_Curvetta").empty());
  EXPECT_EQ(entryOf(description.view(), "_Curvetta"), entryOf(released, "_Curvetta"));

  const auto library = loadTypeLibrary(description.view());
  // Four interfaces and the class that lists them.
  ASSERT_EQ(library->getTypeInfoCount(), 5u);
  InterfacePtr<TypeInfo> probe, curvetta;
  ASSERT_EQ(library->getTypeInfoOfId(*parseGuid("{17DB2D5A-2459-4D64-A55D-C0512B8A28D4}"), probe.put()), status::kOk);
  ASSERT_EQ(library->getTypeInfoOfId(CurvettaInterface::kId, curvetta.put()), status::kOk);
  const TypeAttributes* a = nullptr;
  ASSERT_EQ(probe->getAttributes(&a), status::kOk);
  EXPECT_EQ(view(a->name), u"_Probe");
  EXPECT_EQ(a->flags & type_flag::kDual, type_flag::kDual);
  // Counts the inherited rows, so the test keeps up when members are added to them. Function
  // indexes start at 0, which makes this number the index of setProbeTitle and the next one that
  // of getProbeCount.
  constexpr uint16_t kInherited = 0 TESSIL_CURVETTA2_ALL_MEMBERS(TESSIL_PROBE_COUNT, TESSIL_SCHEMA_NOTHING, ~);
  ASSERT_EQ(a->functionCount, kInherited + 2);
  // The inherited members first, as _Curvetta has them, then the new ones.
  for (uint16_t i = 0; i < 16; ++i) {
    const FunctionDescription* inherited = nullptr;
    const FunctionDescription* own = nullptr;
    ASSERT_EQ(curvetta->getFunction(i, &own), status::kOk);
    ASSERT_EQ(probe->getFunction(i, &inherited), status::kOk);
    EXPECT_EQ(inherited->id, own->id);
    EXPECT_EQ(view(inherited->name), view(own->name));
  }
  const FunctionDescription* put = nullptr;
  const FunctionDescription* get = nullptr;
  ASSERT_EQ(probe->getFunction(kInherited, &put), status::kOk);
  ASSERT_EQ(probe->getFunction(kInherited + 1, &get), status::kOk);
  EXPECT_EQ(view(put->name), u"setProbeTitle");
  EXPECT_EQ(put->invokeKind, invoke_flag::kPropertyPut);
  // Stops the test here if the count is wrong, before parameters[0] is read.
  ASSERT_EQ(put->parameterCount, 1);
  EXPECT_EQ(put->parameters[0].type.tag, variant_tag::kText | variant_tag::kByReference);
  EXPECT_EQ(view(get->name), u"getProbeCount");
  EXPECT_EQ(get->id, 0x60040001);
  EXPECT_EQ(get->invokeKind, invoke_flag::kPropertyGet);
  // The type library describes the getter's value as its result, although the C and C++ forms pass
  // it out through a double*.
  EXPECT_EQ(get->result.tag, variant_tag::kDouble);

  // Names of both sets answer through the newest interface's type information.
  const char16_t* names[] = {u"GETMAXY"};
  DispatchId id = 0;
  EXPECT_EQ(probe->getIdsOfNames(names, 1, &id), status::kOk);
  EXPECT_EQ(id, TESSIL_DISPID_GET_MAX_Y);
  // Both lookups use a different case from the declared names, so matching has to ignore case, for
  // inherited and new members alike.
  names[0] = u"getprobecount";
  EXPECT_EQ(probe->getIdsOfNames(names, 1, &id), status::kOk);
  EXPECT_EQ(id, 0x60040001);

  // The class's default is the newest interface; the one it extends stays listed.
  InterfacePtr<TypeInfo> type;
  ASSERT_EQ(library->getTypeInfoOfId(kCurvettaClassId, type.put()), status::kOk);
  const TypeAttributes* c = nullptr;
  ASSERT_EQ(type->getAttributes(&c), status::kOk);
  // The loop below indexes expected[] with the same four positions, so the count has to hold
  // first.
  ASSERT_EQ(c->implementedTypeCount, 4);
  const std::pair<std::u16string_view, uint16_t> expected[] = {
      {u"_Curvetta", 0},
      {u"_Curvetta2", 0},
      {u"_Probe", implemented_flag::kDefault},
      {u"__Curvetta", implemented_flag::kDefault | implemented_flag::kSource}};
  // Order matters as well as content. Two entries carry the default flag because one is the
  // default the class implements and the other, marked as source, is the default for its events;
  // the older interfaces carry no flags.
  for (uint16_t i = 0; i < 4; ++i) {
    uint16_t flags = 0;
    InterfacePtr<TypeInfo> implemented;
    ASSERT_EQ(type->getImplementedType(i, &flags, implemented.put()), status::kOk);
    const TypeAttributes* ia = nullptr;
    ASSERT_EQ(implemented->getAttributes(&ia), status::kOk);
    EXPECT_EQ(view(ia->name), expected[i].first);
    EXPECT_EQ(flags, expected[i].second);
  }
}

}  // namespace
}  // namespace tessil::testing
