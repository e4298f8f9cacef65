/*
 * Checks that the restore-backup dialog lists each backup's date, unit and count of differing
 * fields, preselects the first row, follows a changed selection and closes as accepted through its
 * open button. An empty list must leave nothing chosen and the button disabled, and a picture of
 * the filled dialog is saved.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTableWidget>

#include "TestPaths.h"
#include "shell/dialogs/RestoreBackupDialog.h"

namespace ravset::shell {
namespace {

// Three rows, first one newest; differingFields 0, 4 and -1, where -1 is expected to show as
// "unreadable" in the third column.
std::vector<commands::BackupRow> Rows() {
  std::vector<commands::BackupRow> rows(3);
  rows[0].entry = {"/d/backups/2026-12-13_101500_SN1.ign", "2026-12-13 10:15:00", "SN1", 1};
  rows[0].differingFields = 0;
  rows[1].entry = {"/d/backups/2026-12-12_090000_SN1.ign", "2026-12-12 09:00:00", "SN1", 1};
  rows[1].differingFields = 4;
  rows[2].entry = {"/d/backups/2026-12-01_080000_noSN.ign", "2026-12-01 08:00:00", "noSN", 1};
  rows[2].differingFields = -1;
  return rows;
}

TEST(RestoreBackupDialog, ListsDateUnitAndDifferencesAndReturnsTheChosenOne) {
  RestoreBackupDialog dialog(Rows());
  auto* table = dialog.findChild<QTableWidget*>(QStringLiteral("TableBackups"));
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->rowCount(), 3);
  EXPECT_EQ(table->item(1, 0)->text(), QStringLiteral("2026-12-12 09:00:00"));
  EXPECT_EQ(table->item(1, 1)->text(), QStringLiteral("SN1"));
  EXPECT_EQ(table->item(1, 2)->text(), QStringLiteral("4"));
  EXPECT_EQ(table->item(2, 2)->text(), QStringLiteral("unreadable"));
  // No row was picked by hand, so ChosenPath reports row 0.
  EXPECT_EQ(dialog.ChosenPath(), "/d/backups/2026-12-13_101500_SN1.ign") << "newest preselected";
  table->selectRow(1);
  EXPECT_EQ(dialog.ChosenPath(), "/d/backups/2026-12-12_090000_SN1.ign");
  auto* open = dialog.findChild<QPushButton*>(QStringLiteral("ButtonOpenBackup"));
  ASSERT_TRUE(open && open->isEnabled());
  open->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);

  // With no rows there is nothing to choose: an empty path and a disabled open button.
  RestoreBackupDialog empty({});
  EXPECT_EQ(empty.ChosenPath(), "");
  EXPECT_FALSE(empty.findChild<QPushButton*>(QStringLiteral("ButtonOpenBackup"))->isEnabled());

  // The dialog is shown and events run before grab() so the picture has its real layout; only a
  // successful save is checked.
  dialog.show();
  QApplication::processEvents();
  EXPECT_TRUE(dialog.grab().save(QStringLiteral(RAVSET2_BIN_DIR "/../restore_backup.png")));
}

}  // namespace
}  // namespace ravset::shell
