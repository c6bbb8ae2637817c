// The eight appearance properties.
#include <gtest/gtest.h>

#include "tests/control/control_fixture.h"

namespace tessil::control {
namespace {

using platform::OleColor;

TEST_F(ShownControl, AxesFontSizeChangesEveryTickLabelAndMovesNone) {
  // Read before the size changes, as the reference for the position checks below.
  const float left = control.ejex().item(3).left();
  const float top = control.ejey().item(3).top();
  control.setAxesFontSize(12);
  for (int16_t i = 0; i < 5; ++i) {
    EXPECT_EQ(control.ejex().item(i).fontSize(), 12);
    EXPECT_EQ(control.ejey().item(i).fontSize(), 12);
    EXPECT_EQ(control.ejey().item(i).height(), 255);
  }
  EXPECT_EQ(control.ejex().item(3).left(), left);
  EXPECT_EQ(control.ejey().item(3).top(), top);
  EXPECT_EQ(control.titulo().fontSize(), 8.25f);
}

TEST_F(ShownControl, TitleFontSizeLaysTheControlOutAsAResizeWould) {
  // The twin gets a second resize to the same size after it is shown, because that repeated layout
  // is what setting the title size has to reproduce. Comparing positions with it avoids fixed
  // coordinates here.
  Curvetta twin(ShownControl::services());
  twin.resize(kDesignWidth, kDesignHeight);
  twin.show();
  twin.resize(kDesignWidth, kDesignHeight);
  control.setTitleFontSize(18);
  EXPECT_EQ(control.titulo().fontSize(), 18);
  EXPECT_EQ(control.grafico().left(), twin.grafico().left());
  EXPECT_EQ(control.ejey().item(0).left(), twin.ejey().item(0).left());
  EXPECT_EQ(control.titulo().height(), 375);
}

TEST_F(ShownControl, EachColourGoesToItsOwnElements) {
  // Each property gets a different value, so a colour sent to the wrong element shows up in the
  // checks below.
  control.setXAxeColor(0x0000FF);
  control.setYAxeColor(0x00FF00);
  control.setTitleForecolor(0xFF0000);
  control.setGraphForeColor(0x123456);
  // The high bit marks a system colour; the literal is unsigned and does not fit a positive 32-bit
  // integer, hence the cast.
  control.setGraphBackColor(static_cast<OleColor>(0x8000000Fu));
  for (int16_t i = 0; i < 5; ++i) {
    EXPECT_EQ(control.ejex().item(i).foreColor(), 0x0000FF);
    EXPECT_EQ(control.ejey().item(i).foreColor(), 0x00FF00);
  }
  EXPECT_EQ(control.titulo().foreColor(), 0xFF0000);
  EXPECT_EQ(control.grafico().foreColor(), 0x123456);
  EXPECT_EQ(control.grafico().backColor(), static_cast<OleColor>(0x8000000Fu));
}

TEST_F(ShownControl, TitleTakesAnyTextTheEmptyOneIncluded) {
  // The last character lies outside the 16-bit range and takes two UTF-16 units, so the caption
  // must keep the pair together.
  control.setTitle(u"Presi\u00F3n \U0001F600");
  EXPECT_EQ(control.titulo().caption(), u"Presi\u00F3n \U0001F600");
  control.setTitle(u"");
  EXPECT_EQ(control.titulo().caption(), u"");
}

TEST_F(ShownControl, ValuesAnElementRefusesFailThePutAndChangeNothing) {
  // One above 0xFFFFFF, the highest plain RGB value, and without the high bit of a system colour.
  EXPECT_EQ(errorOf([&] { control.setXAxeColor(0x01000000); }), 380);
  EXPECT_EQ(control.ejex().item(0).foreColor(), platform::kSystemButtonText);
  EXPECT_EQ(errorOf([&] { control.setGraphBackColor(-1); }), 380);
  EXPECT_EQ(errorOf([&] { control.setAxesFontSize(0); }), 380);
  EXPECT_EQ(errorOf([&] { control.setAxesFontSize(-5); }), 380);
  EXPECT_EQ(errorOf([&] { control.setAxesFontSize(32767); }), 380);
  EXPECT_EQ(control.ejey().item(4).fontSize(), 8.25f);
  // A refused title size runs no layout: a second layout at this size would move the surface.
  control.resize(1000, 1000);
  // Taken after the resize, so that only the title size calls below can account for a move.
  const float left = control.grafico().left();
  EXPECT_EQ(errorOf([&] { control.setTitleFontSize(0); }), 380);
  EXPECT_EQ(control.grafico().left(), left);
  // An accepted size does move the surface, which shows that the equality just before could have
  // failed.
  control.setTitleFontSize(10);
  EXPECT_NE(control.grafico().left(), left);
}

}  // namespace
}  // namespace tessil::control
