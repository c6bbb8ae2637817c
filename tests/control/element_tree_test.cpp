// The control right after creation: design settings, zero extents, first tick labels.
#include <gtest/gtest.h>

#include "control/curvetta_control.h"
#include "tests/control/control_fixture.h"

namespace tessil::control {
namespace {

// Builds controls without any resize, show or drawing call and reads their elements back, so the
// values checked are what construction alone leaves. The separator handed over in HostServices is
// kept by the control and also serves as the whole caption of each tick label at this stage.
TEST(ElementTree, AfterCreationEverythingShowsTheDesignState) {
  HostServices services;
  services.decimalSeparator = u'.';
  const Curvetta control(services);
  EXPECT_EQ(control.getMaxX(), 0);
  EXPECT_EQ(control.getMinX(), 0);
  EXPECT_EQ(control.getMaxY(), 0);
  EXPECT_EQ(control.getMinY(), 0);
  EXPECT_EQ(control.titulo().caption(), u"T\u00EDtulo");
  const std::vector<std::u16string> dots(5, u".");
  EXPECT_EQ(captions(control.ejex()), dots);
  EXPECT_EQ(captions(control.ejey()), dots);

  EXPECT_EQ(control.userControl().width(), 6495);
  EXPECT_EQ(control.userControl().height(), 4710);
  // The first resize replaces these even at this same size: the frame's left goes from 240 to 0
  // and the surface's width from 4815 to 5520.75.
  EXPECT_EQ(control.cuadroGrafico().left(), 240);
  EXPECT_EQ(control.grafico().width(), 4815);
  // The property keeps the symbolic system colour; the pixel loop at the end checks the real
  // colour it resolves to.
  EXPECT_EQ(control.grafico().backColor(), platform::kSystemWindow);
  EXPECT_EQ(control.grafico().foreColor(), platform::kSystemWindowText);
  EXPECT_TRUE(control.grafico().autoRedraw());
  // Design stacking: ejey(0) at the top; the first layout turns it round.
  EXPECT_EQ(control.ejey().item(0).top(), 960);
  EXPECT_EQ(control.ejey().item(4).top(), 2880);
  EXPECT_EQ(control.ejex().item(3).left(), 3600);
  for (int16_t i = 0; i < 5; ++i) {
    EXPECT_EQ(control.ejex().item(i).alignment(), platform::Alignment::Centre);
    EXPECT_EQ(control.ejey().item(i).height(), 255);
    EXPECT_EQ(control.ejey().item(i).fontSize(), 8.25f);
  }
  EXPECT_EQ(control.titulo().font().name, u"Arial");
  EXPECT_TRUE(control.titulo().font().bold());

  // The surface is empty: window background everywhere.
  for (const auto& pixel : control.grafico().image().pixels()) ASSERT_EQ(pixel, (platform::Rgb{255, 255, 255}));
}

TEST(ElementTree, FollowsTheEnvironmentsSeparatorUnlessTheHostSetsOne) {
  // A comma differs from the point used above, so a separator fixed in the control would fail
  // here.
  const Curvetta fromHost(HostServices{nullptr, nullptr, u','});
  EXPECT_EQ(fromHost.decimalSeparator(), u',');
  EXPECT_EQ(fromHost.ejex().item(2).caption(), u",");
}

}  // namespace
}  // namespace tessil::control
