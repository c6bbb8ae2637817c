// What hosts built against _Curvetta rely on and the member rows must reproduce exactly: the
// C function table's layout, the identifiers, the type library's bytes, and each C slot
// reaching its own member.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "control/server/curvetta_type_library.h"
#include "host/script/control_dump.h"
#include "control/curvetta_elements.h"
#include "platform/component/resources.h"
#include "platform/runtime/utf16.h"
#include "tessil/curvetta.h"
#include "tessil/curvetta_c.h"
#include "tests/control/server/server_fixture.h"

namespace tessil::testing {
namespace {

using namespace platform;

// The slots of tessil_curvetta_vtbl as hosts were built with them, in pointers from the start.
#define TESSIL_EXPECT_SLOT(slot, index) \
  static_assert(offsetof(tessil_curvetta_vtbl, slot) == (index) * sizeof(void*), #slot " has moved");
TESSIL_EXPECT_SLOT(query_interface, 0)
TESSIL_EXPECT_SLOT(add_ref, 1)
TESSIL_EXPECT_SLOT(release, 2)
TESSIL_EXPECT_SLOT(get_type_info_count, 3)
TESSIL_EXPECT_SLOT(get_type_info, 4)
TESSIL_EXPECT_SLOT(get_ids_of_names, 5)
TESSIL_EXPECT_SLOT(invoke, 6)
TESSIL_EXPECT_SLOT(set_graph_back_color, 7)
TESSIL_EXPECT_SLOT(set_graph_fore_color, 8)
TESSIL_EXPECT_SLOT(set_x_axe_color, 9)
TESSIL_EXPECT_SLOT(set_y_axe_color, 10)
TESSIL_EXPECT_SLOT(set_axes_font_size, 11)
TESSIL_EXPECT_SLOT(set_title, 12)
TESSIL_EXPECT_SLOT(set_title_forecolor, 13)
TESSIL_EXPECT_SLOT(set_title_font_size, 14)
TESSIL_EXPECT_SLOT(draw_from_recordset, 15)
TESSIL_EXPECT_SLOT(draw_polynomial, 16)
TESSIL_EXPECT_SLOT(draw_linear, 17)
TESSIL_EXPECT_SLOT(get_max_x, 18)
TESSIL_EXPECT_SLOT(get_max_y, 19)
TESSIL_EXPECT_SLOT(get_min_x, 20)
TESSIL_EXPECT_SLOT(get_min_y, 21)
TESSIL_EXPECT_SLOT(save_graph, 22)
#undef TESSIL_EXPECT_SLOT
static_assert(sizeof(tessil_curvetta_vtbl) == 23 * sizeof(void*));
static_assert(sizeof(tessil_curvetta) == sizeof(void*));

// The slots' parameter types, as hosts call them.
static_assert(
    std::is_same_v<decltype(tessil_curvetta_vtbl::set_title), tessil_status (*)(tessil_curvetta*, tessil_text*)>);
static_assert(std::is_same_v<decltype(tessil_curvetta_vtbl::draw_from_recordset),
                             tessil_status (*)(tessil_curvetta*, tessil_dispatch**, int16_t*, tessil_variant*)>);
static_assert(std::is_same_v<decltype(tessil_curvetta_vtbl::draw_polynomial),
                             tessil_status (*)(tessil_curvetta*, tessil_array**, double*, double*, double*, int16_t*,
                                               tessil_variant*)>);
static_assert(std::is_same_v<decltype(tessil_curvetta_vtbl::get_min_y), tessil_status (*)(tessil_curvetta*, double*)>);
static_assert(
    std::is_same_v<decltype(tessil_curvetta_vtbl::set_axes_font_size), tessil_status (*)(tessil_curvetta*, int16_t*)>);

// The dispatch identifiers and the interface identifier, as hosts were built with them.
static_assert(TESSIL_DISPID_SET_GRAPH_BACK_COLOR == 0x68030007 && TESSIL_DISPID_SET_GRAPH_FORE_COLOR == 0x68030006 &&
              TESSIL_DISPID_SET_X_AXE_COLOR == 0x68030005 && TESSIL_DISPID_SET_Y_AXE_COLOR == 0x68030004 &&
              TESSIL_DISPID_SET_AXES_FONT_SIZE == 0x68030003 && TESSIL_DISPID_SET_TITLE == 0x68030002 &&
              TESSIL_DISPID_SET_TITLE_FORECOLOR == 0x68030001 && TESSIL_DISPID_SET_TITLE_FONT_SIZE == 0x68030000);
static_assert(TESSIL_DISPID_DRAW_FROM_RECORDSET == 0x60030008 && TESSIL_DISPID_DRAW_POLYNOMIAL == 0x60030009 &&
              TESSIL_DISPID_DRAW_LINEAR == 0x6003000A && TESSIL_DISPID_GET_MAX_X == 0x6003000C &&
              TESSIL_DISPID_GET_MAX_Y == 0x6003000D && TESSIL_DISPID_GET_MIN_X == 0x6003000E &&
              TESSIL_DISPID_GET_MIN_Y == 0x6003000F && TESSIL_DISPID_SAVE_GRAPH == 0x60030012);
static_assert(dispid::kSetTitle == 0x68030002 && dispid::kSaveGraph == 0x60030012);
static_assert(CurvettaInterface::kId == *parseGuid("{F174BC4F-C118-4F07-AB8A-67B2A70DD32B}"));
static_assert(TESSIL_IID_CURVETTA.data1 == 0xF174BC4Fu && TESSIL_IID_CURVETTA.data2 == 0xC118u &&
              TESSIL_IID_CURVETTA.data3 == 0x4F07u && TESSIL_IID_CURVETTA.data4[0] == 0xAB &&
              TESSIL_IID_CURVETTA.data4[7] == 0x2B);

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

uint64_t fnv1a(std::string_view bytes) {
  uint64_t hash = 0xcbf29ce484222325u;
  for (unsigned char byte : bytes) hash = (hash ^ byte) * 0x100000001b3u;
  return hash;
}

// The `_Curvetta` entry of a description, from its opening brace to its closing one.
std::string_view curvettaEntry(std::string_view description) {
  const auto start = description.find("    {\n      \"name\": \"_Curvetta\",");
  if (start == std::string_view::npos) return {};
  const auto end = description.find("\n    },\n", start);
  return end == std::string_view::npos ? std::string_view() : description.substr(start, end + 8 - start);
}

class BinaryInterface : public ServerTest {};

// The checked-in file is the library as it was released; when an interface is added it
// grows, and the _Curvetta entry must still hash as it always has.
TEST_F(BinaryInterface, TheTypeLibraryIsTheReleasedOneByteForByte) {
  const std::string released =
      readFile(std::string(TESSIL_SOURCE_DIR) + "/tests/control/server/tessil_type_library.json");
  ASSERT_FALSE(released.empty());
  const std::string_view built = control::typeLibraryDescription();
  EXPECT_EQ(built, released);
  const auto resource = library->resource(kTypeLibraryResource, kDefaultTypeLibraryResourceId);
  ASSERT_TRUE(resource);
  EXPECT_EQ(resourceText(*resource), built);

  const std::string_view entry = curvettaEntry(built);
  EXPECT_EQ(entry.size(), 4073u);
  EXPECT_EQ(fnv1a(entry), 0x77329cd8eb0705d7u);
  EXPECT_EQ(curvettaEntry(released), entry);
}

Text text(std::u16string_view units) { return allocText(units.data(), static_cast<uint32_t>(units.size())); }

// Each put goes through its C slot with a value no other slot gets, on one control, and by
// identifier on another: a slot that reached another member leaves another tree.
TEST_F(BinaryInterface, EachCSlotReachesItsOwnMember) {
  registerLibrary();
  const auto viaSlots = createControl();
  const auto viaInvoke = createControl();
  auto* c = reinterpret_cast<tessil_curvetta*>(viaSlots->query<CurvettaInterface>().get());
  Dispatch& byId = viaInvoke->dispatch();

  struct Put {
    tessil_status (*tessil_curvetta_vtbl::*slot)(tessil_curvetta*, int32_t*);
    DispatchId id;
    int32_t color;
  };
  for (const Put& put : {Put{&tessil_curvetta_vtbl::set_graph_back_color, dispid::kSetGraphBackColor, 0x010203},
                         Put{&tessil_curvetta_vtbl::set_graph_fore_color, dispid::kSetGraphForeColor, 0x040506},
                         Put{&tessil_curvetta_vtbl::set_x_axe_color, dispid::kSetXAxeColor, 0x070809},
                         Put{&tessil_curvetta_vtbl::set_y_axe_color, dispid::kSetYAxeColor, 0x0A0B0C},
                         Put{&tessil_curvetta_vtbl::set_title_forecolor, dispid::kSetTitleForecolor, 0x0D0E0F}}) {
    int32_t color = put.color;
    ASSERT_EQ((c->vtbl->*put.slot)(c, &color), TESSIL_S_OK);
    ASSERT_EQ(invoke(byId, put.id, invoke_flag::kPropertyPut, {Variant::longInteger(put.color)})->status, status::kOk);
  }
  int16_t axes = 9, titleSize = 13;
  ASSERT_EQ(c->vtbl->set_axes_font_size(c, &axes), TESSIL_S_OK);
  ASSERT_EQ(c->vtbl->set_title_font_size(c, &titleSize), TESSIL_S_OK);
  tessil_text title = reinterpret_cast<tessil_text>(text(u"Lecturas"));
  ASSERT_EQ(c->vtbl->set_title(c, &title), TESSIL_S_OK);
  freeText(reinterpret_cast<Text>(title));
  ASSERT_EQ(invoke(byId, dispid::kSetAxesFontSize, invoke_flag::kPropertyPut, {Variant::integer(9)})->status,
            status::kOk);
  ASSERT_EQ(invoke(byId, dispid::kSetTitleFontSize, invoke_flag::kPropertyPut, {Variant::integer(13)})->status,
            status::kOk);
  ASSERT_EQ(invoke(byId, dispid::kSetTitle, invoke_flag::kPropertyPut, {Variant::string(u"Lecturas")})->status,
            status::kOk);

  // Four distinct extents, so each getter's slot is told from the others.
  // (The C helpers are the library's exports; this program has their C++ forms.)
  const ArrayDimension bounds[] = {{2, 1}, {3, 1}};
  auto* points = reinterpret_cast<tessil_array*>(createDoubleArray(bounds, 2));
  const double values[] = {1, -3, 2, 4, 7, 5};  // tabla(1, i) is x, tabla(2, i) y: x 1, 2, 7; y -3, 4, 5
  std::copy(std::begin(values), std::end(values), static_cast<double*>(points->data));
  int16_t col = 2;
  tessil_variant drawn{};
  ASSERT_EQ(c->vtbl->draw_linear(c, &points, &col, &drawn), TESSIL_S_OK);
  destroyArray(reinterpret_cast<ArrayValue*>(points));
  auto byIdTable = std::make_shared<DoubleArray>(std::vector<ArrayBound>{{1, 2}, {1, 3}});
  for (int32_t point = 1; point <= 3; ++point)
    for (int32_t k = 1; k <= 2; ++k) byIdTable->at({k, point}) = values[(point - 1) * 2 + (k - 1)];
  ASSERT_EQ(
      invoke(byId, dispid::kDrawLinear, invoke_flag::kMethod, {Variant::array(byIdTable), Variant::integer(2)})->status,
      status::kOk);

  EXPECT_EQ(host::dumpControl(*viaSlots->query<control::CurvettaElements>()->elementTree()),
            host::dumpControl(*viaInvoke->query<control::CurvettaElements>()->elementTree()));

  struct Get {
    tessil_status (*tessil_curvetta_vtbl::*slot)(tessil_curvetta*, double*);
    DispatchId id;
    double expected;
  };
  for (const Get& get : {Get{&tessil_curvetta_vtbl::get_max_x, dispid::kGetMaxX, 7},
                         Get{&tessil_curvetta_vtbl::get_max_y, dispid::kGetMaxY, 15},
                         Get{&tessil_curvetta_vtbl::get_min_x, dispid::kGetMinX, 1},
                         Get{&tessil_curvetta_vtbl::get_min_y, dispid::kGetMinY, -3}}) {
    double value = 0;
    ASSERT_EQ((c->vtbl->*get.slot)(c, &value), TESSIL_S_OK);
    EXPECT_EQ(value, get.expected);
    EXPECT_EQ(invoke(byId, get.id, invoke_flag::kMethod, {})->result.get().real, get.expected);
  }
}

}  // namespace
}  // namespace tessil::testing
