// The member table and calls by dispatch identifier with argument conversion.
#include "control/member_table.h"

#include <gtest/gtest.h>

#include "tests/control/control_fixture.h"

namespace tessil::control {
namespace {

using platform::Variant;

TEST(MemberTable, HoldsTheMembersWithTheirIdentifiers) {
  struct Expected {
    const char* name;
    int32_t id;
    MemberKind kind;
  } expected[] = {
      {"setGraphBackColor", 0x68030007, MemberKind::PropertyPut}, {"setGraphForeColor", 0x68030006, MemberKind::PropertyPut},
      {"setXAxeColor", 0x68030005, MemberKind::PropertyPut},      {"setYAxeColor", 0x68030004, MemberKind::PropertyPut},
      {"setAxesFontSize", 0x68030003, MemberKind::PropertyPut},   {"setTitle", 0x68030002, MemberKind::PropertyPut},
      {"setTitleForecolor", 0x68030001, MemberKind::PropertyPut}, {"setTitleFontSize", 0x68030000, MemberKind::PropertyPut},
      {"getMaxX", 0x6003000C, MemberKind::Method},                {"getMaxY", 0x6003000D, MemberKind::Method},
      {"getMinX", 0x6003000E, MemberKind::Method},                {"getMinY", 0x6003000F, MemberKind::Method},
      {"saveGraph", 0x60030012, MemberKind::Method},
  };
  for (const auto& e : expected) {
    const Member* byId = findMember(e.id);
    ASSERT_NE(byId, nullptr) << e.name;
    EXPECT_EQ(byId->name, e.name);
    EXPECT_EQ(byId->kind, e.kind);
    EXPECT_EQ(findMember(std::string(e.name)), byId);
  }
  EXPECT_EQ(findMember("SETGRAPHBACKCOLOR"), findMember(0x68030007));
  EXPECT_EQ(findMember("setTitleForeColor"), findMember(0x68030001));  // names compare without case
  EXPECT_EQ(findMember(0x12345678), nullptr);
}

TEST_F(ShownControl, InvokeConvertsArgumentsToTheDeclaredTypes) {
  const Variant size[] = {Variant::string(u"12.5")};  // CInt rounds half to even: 12
  invokeMember(control, 0x68030003, size);
  EXPECT_EQ(control.ejex().item(0).fontSize(), 12);
  Variant colour = Variant::real(255);
  const Variant byRef[] = {Variant::reference(colour)};
  invokeMember(control, 0x68030001, byRef);
  EXPECT_EQ(control.titulo().foreColor(), 255);
  const Variant title[] = {Variant::real(1.5)};
  invokeMember(control, 0x68030002, title);
  EXPECT_EQ(control.titulo().caption(), u"1.5");
  const Variant result = invokeMember(control, 0x6003000D, {});
  EXPECT_EQ(result.type(), platform::VariantType::Double);
  EXPECT_EQ(result.asDouble(), 0);
}

TEST_F(ShownControl, InvokeReportsWhatCannotBeCalled) {
  const Variant one[] = {Variant::integer(1)};
  const Variant two[] = {Variant::integer(1), Variant::integer(2)};
  EXPECT_EQ(errorOf([&] { invokeMember(control, 0x60030099, one); }), 438);
  EXPECT_EQ(errorOf([&] { invokeMember(control, 0x68030007, two); }), 450);
  EXPECT_EQ(errorOf([&] { invokeMember(control, 0x6003000C, one); }), 450);
  const Variant text[] = {Variant::string(u"red")};
  EXPECT_EQ(errorOf([&] { invokeMember(control, 0x68030007, text); }), 13);
  const Variant null[] = {Variant::null()};
  EXPECT_EQ(errorOf([&] { invokeMember(control, 0x68030002, null); }), 94);
  const Variant huge[] = {Variant::real(40000)};
  EXPECT_EQ(errorOf([&] { invokeMember(control, 0x68030000, huge); }), 6);
}

}  // namespace
}  // namespace tessil::control
