/*
 * Checks the message-box layer. With no handler installed, each box is answered with its default
 * button and appended to a bounded record. An installed handler receives every box instead,
 * including the error box raised by a malformed language text, and its answer is returned. The
 * handler and the record are shared state, so the fixture resets both around each test.
 */
#include "text/MessageBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/LangText.h"

namespace ravset::text {
namespace {

class MessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test begins with no handler and an empty record, whatever the previous test left
    // behind.
    SetMessageBoxHandler(nullptr);
    ClearRecordedMessages();
  }
  // Removing the handler matters because the second test's lambda captures a local vector by
  // reference, and that reference would dangle once the test ends.
  void TearDown() override { SetMessageBoxHandler(nullptr); }
};

TEST_F(MessageBoxTest, WithoutHandlerTheBoxIsRecordedAndAnsweredWithItsDefault) {
  // No default_button is given here, and a Yes/No/Cancel box is answered Yes.
  EXPECT_EQ(ShowMessageBox("Do you want default setting?", "", MsgButtons::YesNoCancel),
            MsgResult::Yes);
  MessageBoxRequest warning;
  warning.text = "different bike";
  warning.title = "Warning";
  warning.buttons = MsgButtons::OkCancel;
  warning.icon = MsgIcon::Warning;
  warning.default_button = MsgResult::Cancel;
  EXPECT_EQ(ShowMessageBox(warning), MsgResult::Cancel);

  const std::vector<RecordedMessage> shown = RecordedMessages();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, "Do you want default setting?");
  EXPECT_EQ(shown[0].buttons, MsgButtons::YesNoCancel);
  EXPECT_EQ(shown[0].answer, MsgResult::Yes);
  EXPECT_EQ(shown[1].title, "Warning");
  EXPECT_EQ(shown[1].icon, MsgIcon::Warning);
  EXPECT_EQ(shown[1].answer, MsgResult::Cancel);

  ClearRecordedMessages();
  EXPECT_TRUE(RecordedMessages().empty());
}

TEST_F(MessageBoxTest, InstalledHandlerShowsTheBoxAndItsAnswerIsReturned) {
  std::vector<std::string> seen;
  SetMessageBoxHandler([&](const MessageBoxRequest& r) {
    seen.push_back(std::string(r.title) + ": " + std::string(r.text));
    return MsgResult::No;
  });
  EXPECT_EQ(ShowMessageBox("question", "Title", MsgButtons::YesNo), MsgResult::No);
  // A malformed text reaches the window's box too.
  EXPECT_EQ(ResolveLangText("##x"), "##x");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], "Title: question");
  EXPECT_EQ(seen[1], "Error: Chybi ### na zacatku v jazykovem retezci !\n##x");
  // Nothing is recorded while a handler is installed; recording resumes as soon as the handler is
  // removed.
  EXPECT_TRUE(RecordedMessages().empty());

  SetMessageBoxHandler(nullptr);
  ShowMessageBox("after removal", "T");
  EXPECT_EQ(RecordedMessages().size(), 1u);
}

TEST_F(MessageBoxTest, RecordKeepsTheNewestBoxesWithinItsBound) {
  // Shows kMaxRecordedMessages + 1 boxes, texted "0" up to the bound. The first is dropped, so the
  // record runs from "1" to the bound.
  for (std::size_t i = 0; i <= kMaxRecordedMessages; ++i) {
    ShowMessageBox(std::to_string(i), "T");
  }
  const std::vector<RecordedMessage> shown = RecordedMessages();
  ASSERT_EQ(shown.size(), kMaxRecordedMessages);
  EXPECT_EQ(shown.front().text, "1");
  EXPECT_EQ(shown.back().text, std::to_string(kMaxRecordedMessages));
}

}  // namespace
}  // namespace ravset::text
