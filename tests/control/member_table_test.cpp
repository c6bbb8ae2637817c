// The member table and calls by dispatch identifier with argument conversion.
#include "control/member_table.h"

#include <gtest/gtest.h>

#include "tests/control/control_fixture.h"
#include "tessil/curvetta.h"

namespace tessil::control {
namespace {

using platform::Variant;

// The expected list ties each name to its identifier and kind, so a renumbered or renamed member
// shows up here.
TEST(MemberTable, HoldsTheMembersWithTheirIdentifiers) {
  struct Expected {
    const char* name;
    int32_t id;
    MemberKind kind;
  } expected[] = {
      {"setGraphBackColor", dispid::kSetGraphBackColor, MemberKind::PropertyPut},
      {"setGraphForeColor", dispid::kSetGraphForeColor, MemberKind::PropertyPut},
      {"setXAxeColor", dispid::kSetXAxeColor, MemberKind::PropertyPut},
      {"setYAxeColor", dispid::kSetYAxeColor, MemberKind::PropertyPut},
      {"setAxesFontSize", dispid::kSetAxesFontSize, MemberKind::PropertyPut},
      {"setTitle", dispid::kSetTitle, MemberKind::PropertyPut},
      {"setTitleForecolor", dispid::kSetTitleForecolor, MemberKind::PropertyPut},
      {"setTitleFontSize", dispid::kSetTitleFontSize, MemberKind::PropertyPut},
      {"getMaxX", dispid::kGetMaxX, MemberKind::Method},
      {"getMaxY", dispid::kGetMaxY, MemberKind::Method},
      {"getMinX", dispid::kGetMinX, MemberKind::Method},
      {"getMinY", dispid::kGetMinY, MemberKind::Method},
      {"saveGraph", dispid::kSaveGraph, MemberKind::Method},
  };
  for (const auto& e : expected) {
    const Member* byId = findMember(e.id);
    // Stops the test when a member is missing, since the next checks read through the pointer.
    ASSERT_NE(byId, nullptr) << e.name;
    EXPECT_EQ(byId->name, e.name);
    EXPECT_EQ(byId->kind, e.kind);
    // Compares addresses: looking up by name and by identifier must lead to the same entry, not
    // merely to an equal one.
    EXPECT_EQ(findMember(std::string(e.name)), byId);
  }
  EXPECT_EQ(findMember("SETGRAPHBACKCOLOR"), findMember(dispid::kSetGraphBackColor));
  EXPECT_EQ(findMember("setTitleForeColor"), findMember(dispid::kSetTitleForecolor));  // names compare without case
  // An identifier that no member has gives a null pointer, so a caller must check before using the
  // result.
  EXPECT_EQ(findMember(0x12345678), nullptr);
}

// Each call passes a type other than the one the member takes, and the effect is read back from
// the control's own elements, so both the conversion and the routing to the right member are
// checked.
TEST_F(ShownControl, InvokeConvertsArgumentsToTheDeclaredTypes) {
  const Variant size[] = {Variant::string(u"12.5")};  // CInt rounds half to even: 12
  invokeMember(control, dispid::kSetAxesFontSize, size);
  EXPECT_EQ(control.ejex().item(0).fontSize(), 12);
  Variant colour = Variant::real(255);
  // The argument is a reference to a variant holding a real, so the call must follow the reference
  // and then turn 255.0 into a whole colour value.
  const Variant byRef[] = {Variant::reference(colour)};
  invokeMember(control, dispid::kSetTitleForecolor, byRef);
  EXPECT_EQ(control.titulo().foreColor(), 255);
  const Variant title[] = {Variant::real(1.5)};
  invokeMember(control, dispid::kSetTitle, title);
  EXPECT_EQ(control.titulo().caption(), u"1.5");
  // Nothing has been drawn in this test, so the extent is still 0; a method's result comes back as
  // a Double.
  const Variant result = invokeMember(control, dispid::kGetMaxY, {});
  EXPECT_EQ(result.type(), platform::VariantType::Double);
  EXPECT_EQ(result.asDouble(), 0);
}

// Each call breaks one rule and has its own error number: an identifier in no entry gives 438, and
// a wrong argument count gives 450, both for two values to a setter and for one to a getter that
// takes none.
TEST_F(ShownControl, InvokeReportsWhatCannotBeCalled) {
  const Variant one[] = {Variant::integer(1)};
  const Variant two[] = {Variant::integer(1), Variant::integer(2)};
  EXPECT_EQ(errorOf([&] { invokeMember(control, 0x60030099, one); }), 438);
  EXPECT_EQ(errorOf([&] { invokeMember(control, dispid::kSetGraphBackColor, two); }), 450);
  EXPECT_EQ(errorOf([&] { invokeMember(control, dispid::kGetMaxX, one); }), 450);
  const Variant text[] = {Variant::string(u"red")};
  // Text that does not read as a number cannot become a colour.
  EXPECT_EQ(errorOf([&] { invokeMember(control, dispid::kSetGraphBackColor, text); }), 13);
  const Variant null[] = {Variant::null()};
  // A null is refused with an error of its own, even for a text property; it does not become an
  // empty title.
  EXPECT_EQ(errorOf([&] { invokeMember(control, dispid::kSetTitle, null); }), 94);
  const Variant huge[] = {Variant::real(40000)};
  // 40000 is a valid number but lies above 32767, the most a 16-bit integer holds, so the
  // conversion overflows.
  EXPECT_EQ(errorOf([&] { invokeMember(control, dispid::kSetTitleFontSize, huge); }), 6);
}

}  // namespace
}  // namespace tessil::control
