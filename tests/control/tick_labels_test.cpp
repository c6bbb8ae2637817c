// The tick-label rule over the label table, both separators and an overflowing sum.
#include "control/tick_labels.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/runtime/utf16.h"
#include "tests/control/control_fixture.h"

namespace tessil::control {
namespace {

// Checks the captions written for a range across five labels, comparing them as UTF-8 text. The
// helper builds a fresh label array for every range, so no case sees another's captions. The
// overflow test keeps its own array instead, because it has to look at the labels after the call
// has failed.
std::vector<std::string> written(double low, double high, char16_t separator) {
  platform::LabelArray labels("ejex", 5);
  writeTickLabels(labels, low, high, separator);
  std::vector<std::string> texts;
  for (const auto& caption : captions(labels)) texts.push_back(platform::toUtf8(caption));
  return texts;
}

struct LabelCase {
  double low, high;
  std::vector<std::string> texts;
};

TEST(TickLabels, TheLabelTable) {
  const LabelCase cases[] = {
      {0, 0, {".", ".", ".", ".", "."}},
      {0, 10, {".", "2.5", "5.", "7.5", "10."}},
      {0, 1, {".", ".25", ".5", ".75", "1."}},
      {-4, 4, {"-4.", "-2.", ".", "2.", "4."}},
      // The quarter labels come from the midpoint as shown, .167: .084, not .083.
      {0, 1.0 / 3, {".", ".084", ".167", ".25", ".333"}},
      {0, 1000000, {".", "250000.", "500000.", "750000.", "1000000."}},
      {10, 0, {"10.", "7.5", "5.", "2.5", "."}},
  };
  for (const auto& c : cases) EXPECT_EQ(written(c.low, c.high, u'.'), c.texts) << c.low << ".." << c.high;
}

TEST(TickLabels, ACommaLocaleReadsTheMidpointBackWithItsOwnSeparator) {
  // The midpoint 2.5 is shown as "2,5" and must be read back with the comma to give the quarters
  // 1,25 and 3,75.
  EXPECT_EQ(written(0, 5, u','), (std::vector<std::string>{",", "1,25", "2,5", "3,75", "5,"}));
  EXPECT_EQ(written(0, 1.0 / 3, u','), (std::vector<std::string>{",", ",084", ",167", ",25", ",333"}));
}

TEST(TickLabels, AnOverflowingSumLeavesTheLaterLabelsAsTheyWere) {
  platform::LabelArray labels("ejey", 5);
  // A known caption in every label shows afterwards which ones the failed call reached.
  for (int16_t i = 0; i < 5; ++i) labels.item(i).setCaption(u"Label2");
  const double big = std::numeric_limits<double>::max();
  // Both ends are finite, but their sum exceeds the double range, so the end labels are written
  // before the midpoint raises error 6.
  EXPECT_EQ(errorOf([&] { writeTickLabels(labels, big, big, u'.'); }), 6);
  // The largest double has 309 digits before the separator, and the trailing separator makes 310.
  EXPECT_EQ(labels.item(0).caption().size(), 310u);
  EXPECT_EQ(labels.item(4).caption(), labels.item(0).caption());
  EXPECT_EQ(labels.item(2).caption(), u"Label2");
  EXPECT_EQ(labels.item(1).caption(), u"Label2");
  EXPECT_EQ(labels.item(3).caption(), u"Label2");
}

}  // namespace
}  // namespace tessil::control
