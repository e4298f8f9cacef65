/*
 * Checks EditHistory, which keeps snapshots of one SettingsImage and drives its window through the
 * HistoryHost interface. FakeWindow implements that interface by counting calls and logging
 * arguments, so tests can see what the history asked the window to do. The fixture builds the
 * image from StartImage and binds the history to that image and the fake window. It calls
 * StartHistory before any edit. Each edit sets the active page, changes one byte and commits. Undo
 * and Redo copy a snapshot back into the same image object, so tests compare that object against
 * saved copies.
 */
#include <gtest/gtest.h>

#include <vector>

#include "TestImages.h"
#include "settings/EditHistory.h"

namespace ravset::settings {
namespace {

// Stands in for the main window.
struct FakeWindow : HistoryHost {
  // Returned as ActivePage. Tests set it to stand for the page an edit happens on.
  int page = 0;
  bool programAfterChange = false;
  bool undoEnabled = true, redoEnabled = true;
  int loads = 0, programRequests = 0, recorded = 0, titles = 0, focus = 0;
  bool lastTitleEqual = false;
  // switches logs every page the history asks to show. line4 logs every unit comparison result.
  std::vector<int> switches;
  std::vector<UnitComparison> line4;

  int ActivePage() const override { return page; }
  void LoadActivePage() override { ++loads; }
  void SwitchToPage(int p) override {
    switches.push_back(p);
    page = p;
  }
  void SetUndoRedoEnabled(bool u, bool r) override {
    undoEnabled = u;
    redoEnabled = r;
  }
  bool ProgramAfterChange() const override { return programAfterChange; }
  void RequestProgramChanged() override { ++programRequests; }
  void FocusProgramAfterChange() override { ++focus; }
  void RecordImage(const SettingsImage&) override { ++recorded; }
  void RefreshTitle(bool equal) override {
    ++titles;
    lastTitleEqual = equal;
  }
  void ShowUnitComparison(UnitComparison c) override { line4.push_back(c); }
};

class EditHistoryTest : public ::testing::Test {
 protected:
  // The members are declared image, window, history, so the first two are built before the history
  // binds to them.
  EditHistoryTest() : image(fixtures::StartImage()), history(image, window) {
    history.StartHistory();
  }
  // An edit on page p: set byte b to v and commit.
  bool Edit(int p, int b, int v) {
    window.page = p;
    image.setB(b, v);
    return history.CommitAndProgram();
  }

  SettingsImage image;
  FakeWindow window;
  EditHistory history;
};

TEST_F(EditHistoryTest, AfterStartNothingToUndoOrRedo) {
  // Right after StartHistory there is nothing to undo or redo, and the window has not been asked
  // to focus.
  EXPECT_FALSE(window.undoEnabled);
  EXPECT_FALSE(window.redoEnabled);
  EXPECT_FALSE(history.Undo());
  EXPECT_FALSE(history.Redo());
  EXPECT_FALSE(history.AnyChanged());
  EXPECT_EQ(window.focus, 0);
}

TEST_F(EditHistoryTest, CommitWithoutChangeTakesNoSnapshot) {
  // Even with programming after change on, a commit with no byte changed must return false and
  // trigger no snapshot, title refresh, comparison, record or program request.
  window.programAfterChange = true;
  EXPECT_FALSE(history.CommitAndProgram());
  EXPECT_EQ(history.current(), 0);
  EXPECT_EQ(window.titles, 0);  // no comparison either
  EXPECT_TRUE(window.line4.empty());
  EXPECT_EQ(window.recorded, 0);
  EXPECT_EQ(window.programRequests, 0);
  EXPECT_FALSE(window.undoEnabled);
}

TEST_F(EditHistoryTest, CommitMarksExactlyTheChangedBytes) {
  image.setW(AdrwTpsFull, 1000);  // 3790 -> 1000: both bytes differ
  image.setB(AdrbLimiter, 120);
  EXPECT_TRUE(history.Commit());
  for (int i = 0; i < RS_LEN_EXE; ++i)
    EXPECT_EQ(history.ChangedFlags()[i], i == 2 || i == 3 || i == AdrbLimiter) << i;
  EXPECT_TRUE(window.undoEnabled);
  EXPECT_FALSE(window.redoEnabled);
  EXPECT_EQ(window.recorded, 1);
  EXPECT_EQ(window.programRequests, 0);  // Commit alone never programs
}

TEST_F(EditHistoryTest, UndoAndRedoWalkTheSnapshots) {
  const SettingsImage start = image;
  Edit(0, AdrbLimiter, 120);
  const SettingsImage first = image;
  Edit(0, AdrbRetard, 9);
  const SettingsImage second = image;

  EXPECT_TRUE(history.Undo());
  EXPECT_EQ(image, first);
  EXPECT_TRUE(window.redoEnabled);
  EXPECT_TRUE(history.Undo());
  EXPECT_EQ(image, start);
  EXPECT_FALSE(window.undoEnabled);
  EXPECT_FALSE(history.Undo());
  EXPECT_TRUE(history.Redo());
  EXPECT_TRUE(history.Redo());
  EXPECT_EQ(image, second);
  EXPECT_FALSE(window.redoEnabled);
  EXPECT_FALSE(history.Redo());
  // Four successful undo and redo steps give four focus calls. The failed steps add none.
  EXPECT_EQ(window.focus, 4);
}

TEST_F(EditHistoryTest, RingKeepsTheLast199Steps) {
  // 205 commits, each with its own value of two bytes.
  for (int n = 1; n <= 205; ++n) {
    // 205 commits after the start snapshot. The history holds 200 snapshots, so only 199 undo
    // steps remain and they end at commit 6's value.
    image.setW(AdrwProprietary(0), n);
    ASSERT_TRUE(history.Commit());
  }
  int undos = 0;
  while (history.Undo()) ++undos;
  EXPECT_EQ(undos, 199);
  EXPECT_EQ(image.w(AdrwProprietary(0)), 6);  // start and commits 1..5 are gone
  EXPECT_FALSE(window.undoEnabled);
  int redos = 0;
  while (history.Redo()) ++redos;
  EXPECT_EQ(redos, 199);
  EXPECT_EQ(image.w(AdrwProprietary(0)), 205);
}

TEST_F(EditHistoryTest, NewCommitDropsTheRedoPath) {
  Edit(0, AdrbLimiter, 120);
  // After one undo, a new commit drops the redo path, so the 130 can no longer come back.
  Edit(0, AdrbLimiter, 130);
  ASSERT_TRUE(history.Undo());
  EXPECT_TRUE(history.CanRedo());
  Edit(0, AdrbRetard, 3);
  EXPECT_FALSE(history.CanRedo());
  EXPECT_FALSE(window.redoEnabled);
  EXPECT_FALSE(history.Redo());
  EXPECT_EQ(image.b(AdrbLimiter), 120);
  EXPECT_EQ(image.b(AdrbRetard), 3);
}

TEST_F(EditHistoryTest, UndoShowsThePageOfTheUndoneChange) {
  Edit(GroupServo, AdrbServoHysteresis, 40);
  // Undo switches back to the Servo page where the change was made, even though the window now
  // shows Advance. The hysteresis returns to its start value of 20.
  window.page = GroupAdvance;  // the user moves on without a change
  ASSERT_TRUE(history.Undo());
  EXPECT_EQ(window.switches, std::vector<int>{GroupServo});
  EXPECT_EQ(image.b(AdrbServoHysteresis), 20);

  window.page = GroupBike;
  ASSERT_TRUE(history.Redo());  // redo shows the page of the restored snapshot
  EXPECT_EQ(window.switches, (std::vector<int>{GroupServo, GroupServo}));
  EXPECT_EQ(image.b(AdrbServoHysteresis), 40);
}

TEST_F(EditHistoryTest, UndoStaysOnThePageWhenTheSnapshotWasTakenThere) {
  Edit(GroupMisc, AdrbLimiter, 120);
  Edit(GroupMisc, AdrbRetard, 4);
  // The snapshot's page is already active, so undo does not switch pages but reloads the page
  // once.
  const int loads = window.loads;
  ASSERT_TRUE(history.Undo());
  EXPECT_TRUE(window.switches.empty());
  EXPECT_EQ(window.loads, loads + 1);
}

TEST_F(EditHistoryTest, ProgrammingAfterChange) {
  window.programAfterChange = true;
  Edit(0, AdrbLimiter, 120);
  EXPECT_EQ(window.programRequests, 1);

  // The unit was programmed: flags cleared. Undo programs the restored byte.
  history.ClearChangedFlags();
  // Undo flags the restored limiter byte again and, with programming after change on, requests a
  // second programming.
  ASSERT_TRUE(history.Undo());
  EXPECT_EQ(window.programRequests, 2);
  EXPECT_EQ(history.ChangedFlags()[AdrbLimiter], 1);
  EXPECT_EQ(image.b(AdrbLimiter), 110);

  // With the option off, neither redo nor a new edit requests programming.
  window.programAfterChange = false;
  ASSERT_TRUE(history.Redo());
  EXPECT_EQ(window.programRequests, 2);
  Edit(0, AdrbRetard, 1);
  EXPECT_EQ(window.programRequests, 2);
}

TEST_F(EditHistoryTest, CompareAgainstUnitAndFile) {
  // With no unit copy, the comparison reports Cleared. Without a reference image, the title
  // reports a difference.
  history.Compare();
  EXPECT_EQ(window.line4.back(), UnitComparison::Cleared);  // no unit read yet
  EXPECT_FALSE(window.lastTitleEqual);                      // never loaded from a file

  history.SetReference(image);
  history.SetUnitCopy(image);
  history.Compare();
  EXPECT_EQ(window.line4.back(), UnitComparison::Identical);
  EXPECT_TRUE(history.UnitEqual());
  EXPECT_TRUE(window.lastTitleEqual);

  // Commit and undo rerun the comparison themselves, so line4 follows each step without another
  // Compare call.
  Edit(0, AdrbLimiter, 120);
  EXPECT_EQ(window.line4.back(), UnitComparison::Different);
  EXPECT_FALSE(history.UnitEqual());
  EXPECT_FALSE(window.lastTitleEqual);

  ASSERT_TRUE(history.Undo());
  EXPECT_EQ(window.line4.back(), UnitComparison::Identical);
  EXPECT_TRUE(window.lastTitleEqual);

  history.InvalidateUnitCopy();
  history.Compare();
  EXPECT_EQ(window.line4.back(), UnitComparison::Cleared);
  EXPECT_FALSE(history.UnitEqual());
}

}  // namespace
}  // namespace ravset::settings
