// The layout on resize and show.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/control/control_fixture.h"

namespace tessil::control {
namespace {

// Resizes a control and compares the position and size of its elements with the values the layout
// formulas give. A resize sizes the frame before the plot surface, and the title and tick labels
// take their places from the surface. The outcome also depends on the layout before it: a second
// resize to the same size still moves the surface, and a third changes nothing.
struct Box {
  float left, top, width, height;
};

// Copies the four values, so a Box taken before a resize or show still holds the old layout
// afterwards.
Box boxOf(const platform::Element& e) { return {e.left(), e.top(), e.width(), e.height()}; }

// The default tolerance suits expected values rounded to two decimals: the first x label's left is
// 609.75 - 386.4525 / 2 = 416.52375, written as 416.52.
void expectBox(const platform::Element& e, Box expected, float tolerance = 0.005f) {
  EXPECT_NEAR(e.left(), expected.left, tolerance) << e.name();
  EXPECT_NEAR(e.top(), expected.top, tolerance) << e.name();
  EXPECT_NEAR(e.width(), expected.width, tolerance) << e.name();
  EXPECT_NEAR(e.height(), expected.height, tolerance) << e.name();
}

TEST(Layout, TheFirstResizeAtTheDesignSizeGivesTheWorkedExample) {
  Curvetta control(HostServices{nullptr, nullptr, u'.'});
  control.resize(kDesignWidth, kDesignHeight);
  expectBox(control.cuadroGrafico(), {0, 0, 6495, 4710});
  // Exact values: each formula is computed in double and stored as a single.
  EXPECT_EQ(control.grafico().width(), 5520.75f);
  EXPECT_EQ(control.grafico().height(), 3297.0f);
  EXPECT_EQ(control.grafico().left(), 609.75f);
  EXPECT_EQ(control.grafico().top(), 834.0f);
  expectBox(control.titulo(), {720, 459, 5520.75f, 375});
  // Labels are centred on the quarter points of the surface. For x label 1 that is 609.75 +
  // 5520.75 / 4 - 193.22625 = 1796.71; y label 0 sits at the bottom edge, 834 + 3297 - 127.5 =
  // 4003.5, and each next one is 824.25 higher.
  const float xLefts[] = {416.52f, 1796.71f, 3176.90f, 4557.09f, 5937.27f};
  const float yTops[] = {4003.5f, 3179.25f, 2355, 1530.75f, 706.5f};
  for (int16_t i = 0; i < 5; ++i) {
    EXPECT_EQ(control.ejex().item(i).width(), 386.4525f);
    EXPECT_EQ(control.ejey().item(i).width(), 386.4525f);
    expectBox(control.ejex().item(i), {xLefts[i], 4194.75f, 386.4525f, 255});
    expectBox(control.ejey().item(i), {223.30f, yTops[i], 386.4525f, 255});
  }
}

TEST(Layout, TheSecondResizeMovesTheSurfaceOnceAndThenSettles) {
  Curvetta control(HostServices{nullptr, nullptr, u'.'});
  control.resize(kDesignWidth, kDesignHeight);
  control.resize(kDesignWidth, kDesignHeight);
  EXPECT_NEAR(control.grafico().left(), 453.57f, 0.005f);
  EXPECT_NEAR(control.ejex().item(0).left(), 260.34f, 0.005f);
  const Box second = boxOf(control.ejey().item(3));
  control.resize(kDesignWidth, kDesignHeight);
  EXPECT_NEAR(control.grafico().left(), 453.57f, 0.005f);
  // Compared exactly, without a tolerance: once settled, repeated layouts must not drift even by
  // rounding.
  EXPECT_EQ(control.ejey().item(3).left(), second.left);
  EXPECT_EQ(control.ejey().item(3).top(), second.top);
}

TEST(Layout, AZeroSizeControlIsLaidOutByTheSameFormulas) {
  Curvetta control(HostServices{nullptr, nullptr, u'.'});
  control.resize(0, 0);
  expectBox(control.cuadroGrafico(), {0, 0, 0, 0});
  EXPECT_EQ(control.grafico().width(), 0);
  EXPECT_EQ(control.grafico().height(), 0);
  // At the design size the title's top is (4710 - 3297) / 2 + 127.5 - 375 = 459; with no height
  // only 127.5 - 375 remains, so a negative top is accepted.
  EXPECT_EQ(control.titulo().top(), -247.5f);
  EXPECT_EQ(control.grafico().image().width(), 0);
}

TEST(Layout, TheTitleKeepsItsLeftWhateverTheSize) {
  Curvetta control(HostServices{nullptr, nullptr, u'.'});
  for (float width : {1000.0f, 6495.0f, 30000.0f}) {
    control.resize(width, 4000);
    EXPECT_EQ(control.titulo().left(), 720);
    EXPECT_EQ(control.titulo().height(), 375);
    EXPECT_EQ(control.titulo().width(), control.grafico().width());
  }
}

TEST_F(ShownControl, ShowRearrangesOnlyTheTickLabels) {
  const Box surface = boxOf(control.grafico());
  const Box label = boxOf(control.ejex().item(2));
  const auto texts = captions(control.ejey());
  control.show();
  // The snapshots were taken before show, so equality means that showing again moves neither the
  // surface nor the middle label sideways.
  EXPECT_EQ(control.grafico().left(), surface.left);
  EXPECT_EQ(control.ejex().item(2).left(), label.left);
  EXPECT_EQ(captions(control.ejey()), texts);
}

TEST(Layout, SizesNoElementCanTakeAreRefused) {
  Curvetta control(HostServices{nullptr, nullptr, u'.'});
  control.resize(kDesignWidth, kDesignHeight);
  EXPECT_EQ(errorOf([&] { control.resize(-1, 100); }), 380);
  EXPECT_EQ(errorOf([&] { control.resize(std::nanf(""), 100); }), 380);
  // A side beyond any bitmap fails at the plot surface; what came before it stays done.
  EXPECT_EQ(errorOf([&] { control.resize(1e9f, 1e9f); }), 7);
  EXPECT_EQ(control.cuadroGrafico().width(), 1e9f);
  // The surface keeps its last good width although the frame has already grown, and the next valid
  // resize brings both back into step.
  EXPECT_EQ(control.grafico().width(), 5520.75f);
  control.resize(kDesignWidth, kDesignHeight);
  EXPECT_EQ(control.grafico().image().width(), 368);
}

}  // namespace
}  // namespace tessil::control
