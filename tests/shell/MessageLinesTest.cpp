#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/MessageLines.h"
#include "text/LangText.h"

namespace ravset::shell {
namespace {

// One recorded view call; HideLine records show false, empty text and zero colours.
struct Event {
  bool show;
  int line;
  std::string text;
  uint32_t textColour, backColour;
};

class RecordingView : public MessageLinesView {
 public:
  void ShowLine(int line, std::string_view text, uint32_t tc, uint32_t bc) override {
    events.push_back({true, line, std::string(text), tc, bc});
  }
  void HideLine(int line) override { events.push_back({false, line, {}, 0, 0}); }
  std::vector<Event> events;
};

class MessageLinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    text::SetCurrentLanguage(text::kEnglish);
    for (int line : {1, 2, 4}) lines.Bind(line);
    // The log is emptied after binding, so each test sees only the calls it makes itself.
    view.events.clear();
  }
  // The language is process-wide state, so it is set back for the next test.
  void TearDown() override { text::SetCurrentLanguage(text::kEnglish); }
  RecordingView view;
  MessageLines lines{&view};
};

TEST_F(MessageLinesTest, PriorityDecidesWhetherAMessageReplacesTheShownOne) {
  struct Case {
    int first, second;
    bool replaced;
  };
  const Case cases[] = {
      {10, 5, false},  // lower priority is dropped
      {10, 10, true},  // equal passes
      {10, 11, true},  // higher passes
      {10, -5, true},  // negative always passes
      {-1, 0, true},   // a line showing a negative priority takes anything
  };
  for (const Case& c : cases) {
    MessageLines l(&view);
    l.Bind(1);
    // Priority is the sixth argument and the tick the seventh; in English the text resolves to its
    // first part, "first".
    ASSERT_TRUE(l.Show(1, "###first##erste##prvni", -1, kKeepColour, kKeepColour, c.first, 1));
    EXPECT_EQ(l.Show(1, "second", -1, kKeepColour, kKeepColour, c.second, 2), c.replaced)
        << c.first << " then " << c.second;
    EXPECT_EQ(l.Shown(1), c.replaced ? "second" : "first");
  }
}

TEST_F(MessageLinesTest, DurationCountsInLinkClockUnitsOfFiftyPerTick) {
  lines.Show(1, "Read:", 4000, kKeepColour, kKeepColour, 10, 1000);
  // Duration 4000 at fifty per tick is 80 ticks, so expiry is 1000 + 80 = 1080; Expire hides the
  // line only once the tick is past that.
  EXPECT_EQ(lines.Line(1).expiry, 1080);
  lines.Expire(1080);
  EXPECT_TRUE(lines.Line(1).visible);
  lines.Expire(1081);
  EXPECT_FALSE(lines.Line(1).visible);
  EXPECT_EQ(lines.Line(1).expiry, 0);
  EXPECT_EQ(lines.Line(1).text, "Read:");  // the text stays until replaced
  // An expired line no longer defends its priority.
  EXPECT_TRUE(lines.Show(1, "low", 0, kKeepColour, kKeepColour, 1, 1082));
}

TEST_F(MessageLinesTest, NegativeDurationStaysAndZeroKeepsTheExpiry) {
  lines.Show(4, "a", 100, kKeepColour, kKeepColour, 0, 10);  // expiry 12
  // Zero duration keeps the expiry from the earlier show, 100 / 50 = 2 ticks after tick 10.
  lines.Show(4, "b", 0, kKeepColour, kKeepColour, 0, 11);
  EXPECT_EQ(lines.Line(4).expiry, 12);
  // A negative duration stores expiry -1, which Expire never clears.
  lines.Show(4, "c", -1, kKeepColour, kKeepColour, 0, 11);
  EXPECT_EQ(lines.Line(4).expiry, -1);
  lines.Expire(100000);
  EXPECT_EQ(lines.Shown(4), "c");
}

TEST_F(MessageLinesTest, EmptyTextHidesAndFreesTheLine) {
  lines.Show(2, "Saving:", -1, kKeepColour, kKeepColour, 20, 1);
  EXPECT_TRUE(lines.Show(2, "", 0, kKeepColour, kKeepColour, 30, 2));
  EXPECT_FALSE(lines.Line(2).visible);
  EXPECT_FALSE(lines.Line(2).hasText);
  ASSERT_FALSE(view.events.empty());
  EXPECT_FALSE(view.events.back().show);
  // Freed: a low priority is taken again.
  EXPECT_TRUE(lines.Show(2, "x", -1, kKeepColour, kKeepColour, 0, 3));
}

TEST_F(MessageLinesTest, LinesWithoutLabelAndOutsideTheRangeAreIgnored) {
  for (int line : {0, 3, 5, -1}) {
    // None of these lines is bound, so Show returns false and no event reaches the view.
    EXPECT_FALSE(lines.Show(line, "x", -1, kKeepColour, kKeepColour, 0, 1)) << line;
  }
  EXPECT_TRUE(view.events.empty());
}

TEST_F(MessageLinesTest, ColoursAreAppliedUnlessKeptAndTextIsResolvedForTheLanguage) {
  text::SetCurrentLanguage(text::kGerman);
  // German picks the second part of the text; kKeepColour leaves the background as it was stored.
  lines.Show(1, "###Off##Aus##Vypnut", -1, 0x0000FF, kKeepColour, 0, 1);
  ASSERT_EQ(view.events.size(), 1u);
  EXPECT_EQ(view.events[0].text, "Aus");
  EXPECT_EQ(lines.Line(1).textColour, 0x0000FFu);
  EXPECT_EQ(lines.Line(1).backColour, kKeepColour);
  text::SetCurrentLanguage(text::kCzech);
  // Retranslate resolves the stored text again and shows it anew with the same colours.
  lines.Retranslate();
  EXPECT_EQ(view.events.back().text, "Vypnut");
  EXPECT_EQ(lines.Line(1).textColour, 0x0000FFu);
}

}  // namespace
}  // namespace ravset::shell
