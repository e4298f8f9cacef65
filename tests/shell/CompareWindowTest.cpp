/*
 * Checks the compare dialog, which sets the window's settings image against another source and
 * lets the user take fields from either side. The fixture writes a settings file that differs from
 * the window's image in exactly two places: the limiter, and one Advance 1 map cell. So each test
 * starts with two differing fields on two pages. The tests take fields from the file side into the
 * window, undo a take, refresh, save the CSV report, refuse a file that is not settings, and check
 * captions and accessible names in German and Czech.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "TestPaths.h"
#include "WindowFixture.h"
#include "files/IgnWriter.h"
#include "link/MemorySerial.h"
#include "settings/Layout.h"
#include "shell/MainForm.h"
#include "shell/commands/FileCommands.h"
#include "shell/dialogs/CompareWindow.h"
#include "text/LangText.h"
#include "text/MessageBox.h"

namespace ravset::shell {
namespace {

namespace fs = std::filesystem;
using settings::AdrbLimiter;
using settings::MapCell;
using settings::MapId;

class CompareWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // The window must exist before its image can be copied into the other file.
    Make();
    // The file: the program's settings with another limiter and one advance cell.
    settings::SettingsImage other = window_->Image();
    // Raising the limiter by 10 makes it the one differing field on the Miscellaneous page; the
    // map cell below is the one differing field on the Advance Map page.
    other.setB(AdrbLimiter, other.b(AdrbLimiter) + 10);
    other.setB(MapCell(MapId::Advance1, 2, 4), other.b(MapCell(MapId::Advance1, 2, 4)) + 3);
    file_ = (dir_ / "other.ign").string();
    ASSERT_TRUE(files::WriteIgnFile(file_, other, files::DefaultWriteInfo()));
    // Keeps the window's own limiter value so the tests can tell whether a take or an undo changed
    // it.
    limiter_ = window_->Image().b(AdrbLimiter);
  }
  // Reads the whole file as raw bytes so the report's exact line breaks can be counted.
  static std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string file_;
  int limiter_ = 0;
};

TEST_F(CompareWindowTest, TakeOneFieldIsOneUndoStepAndTheCsvListsBoth) {
  CompareWindow compare(*window_);
  ASSERT_TRUE(compare.SetSide(CompareWindow::kRight, CompareWindow::Source::File, file_));
  // There are two pages with one differing field each, so both counts are 2.
  ASSERT_EQ(compare.Current().pages.size(), 2u);
  EXPECT_EQ(compare.Current().FieldCount(), 2);
  auto* tree = compare.findChild<QTreeWidget*>(QStringLiteral("TreeDifferences"));
  // Column 3's header names the right side by the file's name only, not its full path.
  EXPECT_EQ(tree->headerItem()->text(3), QStringLiteral("other.ign"));
  EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Miscellaneous"));
  EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), QStringLiteral("Limiter"));
  EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(1), QStringLiteral("rpm"));
  // The map's cell: one coloured cell at row 3, column 5 of the grid.
  auto* grid = compare.findChild<QTableWidget*>(QStringLiteral("GridCells_adv_cells"));
  ASSERT_NE(grid, nullptr);
  // Only a differing cell gets an item: cell (2, 4) carries the signed difference "+3", and the
  // unchanged cell (0, 0) has no item at all.
  ASSERT_NE(grid->item(2, 4), nullptr);
  EXPECT_EQ(grid->item(2, 4)->text(), QStringLiteral("+3"));
  EXPECT_EQ(grid->item(0, 0), nullptr);
  compare.resize(1000, 620);
  compare.show();
  QApplication::processEvents();
  // Saves a picture of the shown dialog for inspection; the save must succeed.
  EXPECT_TRUE(compare.grab().save(QStringLiteral(RAVSET2_BIN_DIR "/../compare_window.png")));

  // The program's own side gives nothing to take.
  EXPECT_FALSE(
      compare.findChild<QPushButton*>(QStringLiteral("ButtonTakeLeft_limiter"))->isEnabled());
  // Records the history position before the take, so the undo below can prove the take was a
  // single step.
  const int undoSlot = window_->History().current();
  compare.findChild<QPushButton*>(QStringLiteral("ButtonTakeRight_limiter"))->click();
  EXPECT_EQ(window_->Image().b(AdrbLimiter), limiter_ + 10);
  // Taking the limiter field must leave the map cell at the window's own value, not the file's.
  EXPECT_NE(window_->Image().b(MapCell(MapId::Advance1, 2, 4)),
            compare.Current().pages.at(0).fields.at(0).cells.at(0).right)
      << "the map is not taken";
  // Once the limiter matches, the Miscellaneous page has no differences left and drops out,
  // leaving only the Advance group.
  ASSERT_EQ(compare.Current().pages.size(), 1u);
  EXPECT_EQ(compare.Current().pages[0].group, settings::GroupAdvance);

  commands::Undo(*window_);
  // One Undo goes back to the recorded slot and restores the limiter, so the whole take was one
  // undo step.
  EXPECT_EQ(window_->History().current(), undoSlot);
  EXPECT_EQ(window_->Image().b(AdrbLimiter), limiter_);
  // The dialog does not follow the undo by itself; Refresh compares the sides again and finds both
  // differences.
  compare.Refresh();
  EXPECT_EQ(compare.Current().FieldCount(), 2);

  const fs::path csv = dir_ / "report.csv";
  ASSERT_TRUE(compare.SaveReport(csv.string()));
  const std::string text = Slurp(csv);
  EXPECT_NE(text.find("Miscellaneous,Limiter,rpm,,"), std::string::npos) << text;
  // "3/5" is the cell at row 2, column 4, counted from 1 in the report.
  EXPECT_NE(text.find("Advance Map,Advance 1,°,3/5,"), std::string::npos) << text;
  // Three line breaks: the two field rows plus one more line.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
}

TEST_F(CompareWindowTest, TakeAllOfAPageAndRefuseAFileThatIsNone) {
  CompareWindow compare(*window_);
  ASSERT_TRUE(compare.SetSide(CompareWindow::kRight, CompareWindow::Source::File, file_));
  // Takes every differing field of one page at once; the limiter check below confirms it touched
  // only the Advance Map page.
  compare.findChild<QPushButton*>(QStringLiteral("ButtonTakeAllRight_3"))->click();
  EXPECT_EQ(window_->Image().b(AdrbLimiter), limiter_) << "only the Advance Map page";
  // The limiter is the one difference left.
  ASSERT_EQ(compare.Current().FieldCount(), 1);

  // Creates a file with the settings extension but contents the reader refuses.
  std::ofstream(dir_ / "junk.ign") << "not settings";
  text::ClearRecordedMessages();
  EXPECT_FALSE(compare.SetSide(CompareWindow::kLeft, CompareWindow::Source::File,
                               (dir_ / "junk.ign").string()));
  const auto boxes = text::RecordedMessages();
  ASSERT_EQ(boxes.size(), 1u) << "the refusal is told";
  EXPECT_EQ(boxes[0].text,
            "Not a settings file this program reads.\n" + (dir_ / "junk.ign").string());
  // A refused file changes nothing: the field count and the left side's source choice both stay as
  // they were.
  EXPECT_EQ(compare.Current().FieldCount(), 1) << "the side keeps what it had";
  EXPECT_EQ(compare.findChild<QComboBox*>(QStringLiteral("ComboLeft"))->currentIndex(), 0);
}

TEST_F(CompareWindowTest, ThreeLanguages) {
  struct Case {
    int language;
    const char* png;
    const char* page;
    const char* limiter;  // the Miscellaneous page's own caption of the limiter
  };
  for (const Case& k : {Case{text::kGerman, "compare_window_de.png", "Verschiedenes", "Begrenzer"},
                        Case{text::kCzech, "compare_window_cs.png", "Různé", "Omezovač"}}) {
    // The language is set before the dialog is built, so its captions are made in that language.
    text::SetCurrentLanguage(k.language);
    CompareWindow compare(*window_);
    ASSERT_TRUE(compare.SetSide(CompareWindow::kRight, CompareWindow::Source::File, file_));
    auto* tree = compare.findChild<QTreeWidget*>(QStringLiteral("TreeDifferences"));
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QString::fromUtf8(k.page));
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), QString::fromUtf8(k.limiter));
    // The unit text "rpm" is the same in every language.
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(1), QStringLiteral("rpm"));
    compare.resize(1000, 620);
    compare.show();
    QApplication::processEvents();
    int walked = 0;
    // An empty list means every walked control has an accessible name; walked counts how many
    // controls were looked at.
    EXPECT_EQ(UnnamedControls(compare, walked), std::vector<std::string>{}) << k.png;
    EXPECT_GE(walked, 8) << "the side choices and the take buttons were walked";
    EXPECT_TRUE(compare.grab().save(QStringLiteral(RAVSET2_BIN_DIR "/../") + QLatin1String(k.png)));
  }
}

}  // namespace
}  // namespace ravset::shell
