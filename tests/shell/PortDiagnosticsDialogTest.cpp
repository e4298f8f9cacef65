/*
 * Tests the port diagnostics dialog against one fixed machine description instead of a real scan.
 * Machine builds that description with a plain serial port and a USB adapter that has three
 * findings. The dialog takes a callable that returns the description and calls it once when it is
 * built and again on each Refresh click. The tests check the tree's rows, the daemon label and the
 * copied report. They then rebuild the dialog in each language to check that the problem texts are
 * translated and to save a picture of it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include "TestPaths.h"
#include "shell/dialogs/PortDiagnosticsDialog.h"
#include "text/LangText.h"

namespace ravset::shell {
namespace {

// What the check finds on a machine with an FTDI adapter of root:dialout 0660 held by a terminal
// program, a modem manager running, and a user outside the group.
link::PortDiagnostics Machine() {
  // Built fresh on every call, so each run of the dialog's callable gets an equal, independent
  // description.
  link::PortDiagnostics d;
  link::PortDiagnosis usb;
  usb.number = 33;
  usb.path = "/dev/ttyUSB0";
  usb.driver = "ftdi_sio";
  usb.usbVendor = "0403";
  usb.usbProduct = "6001";
  usb.manufacturer = "FTDI";
  usb.product = "FT232R USB UART";
  usb.nodeFound = true;
  // Mode 0660 is expected in the tree as "crw-rw----": read and write for the owner and the group,
  // nothing for others, with c for a character device.
  usb.mode = 0660;
  usb.owner = "root";
  usb.group = "dialout";
  usb.holders = {{4242, "minicom"}};
  // Each finding holds a problem kind, the detail shown with it and the command offered as its
  // fix.
  usb.findings = {
      {link::PortProblem::NotInGroup, "dialout", "sudo usermod -aG dialout alice"},
      {link::PortProblem::HeldBy, "minicom (4242)", "kill 4242"},
      {link::PortProblem::ModemManager, "812",
       "echo 'ATTRS{idVendor}==\"0403\", ATTRS{idProduct}==\"6001\", "
       "ENV{ID_MM_DEVICE_IGNORE}=\"1\"' | sudo tee -a /etc/udev/rules.d/99-ravset2.rules"}};
  link::PortDiagnosis uart;
  uart.number = 1;
  uart.path = "/dev/ttyS0";
  uart.driver = "serial8250";
  uart.nodeFound = true;
  uart.mode = 0660;
  uart.owner = "root";
  uart.group = "dialout";
  // Only the plain serial port can be opened, which gives "yes" in the first row and "no" in the
  // second.
  uart.canOpen = true;
  // This order fixes the tree's rows: the plain port is row 0 and the USB adapter is row 1.
  d.ports = {uart, usb};
  d.modemManager = {{812, "ModemManager"}};
  return d;
}

// Walks every item, including child rows, and collects the text of each column into one flat list.
// The const_cast is there only because the iterator's constructor takes a non-const tree.
QStringList Texts(const QTreeWidget& tree) {
  QStringList all;
  for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&tree)); *it; ++it)
    for (int c = 0; c < tree.columnCount(); ++c) all << (*it)->text(c);
  return all;
}

TEST(PortDiagnosticsDialog, ShowsEveryPortItsProblemsAndTheirFixes) {
  int runs = 0;
  // The counter shows how many times the dialog called the check: once on construction and once
  // more per Refresh.
  PortDiagnosticsDialog dialog([&] {
    ++runs;
    return Machine();
  });
  EXPECT_EQ(runs, 1);
  auto* tree = dialog.findChild<QTreeWidget*>(QStringLiteral("TreePorts"));
  ASSERT_NE(tree, nullptr);
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  QTreeWidgetItem* usb = tree->topLevelItem(1);
  EXPECT_EQ(usb->text(0), QStringLiteral("COM33 (/dev/ttyUSB0)"));
  EXPECT_EQ(usb->text(1), QStringLiteral("ftdi_sio, USB 0403:6001 (FTDI FT232R USB UART)"));
  EXPECT_EQ(usb->text(2), QStringLiteral("crw-rw---- root dialout"));
  EXPECT_EQ(usb->text(3), QStringLiteral("no"));
  EXPECT_EQ(tree->topLevelItem(0)->text(3), QStringLiteral("yes"));
  const QStringList all = Texts(*tree);
  EXPECT_TRUE(all.contains(QStringLiteral("sudo usermod -aG dialout alice")));
  EXPECT_TRUE(all.contains(QStringLiteral("held by: minicom (4242)")));
  // The modem rule fix and the quoted group name must each appear exactly once anywhere in the
  // tree.
  EXPECT_TRUE(all.filter(QStringLiteral("ID_MM_DEVICE_IGNORE")).size() == 1);
  EXPECT_TRUE(all.filter(QStringLiteral("\"dialout\"")).size() == 1);
  EXPECT_NE(dialog.findChild<QLabel*>(QStringLiteral("LabelDaemons"))
                ->text()
                .indexOf(QStringLiteral("812")),
            -1);

  dialog.findChild<QPushButton*>(QStringLiteral("ButtonRefresh"))->click();
  EXPECT_EQ(runs, 2);
  // The copied report carries each finding's fix with a "fix:" prefix.
  dialog.findChild<QPushButton*>(QStringLiteral("ButtonCopyReport"))->click();
  EXPECT_NE(QApplication::clipboard()->text().indexOf(QStringLiteral("fix: kill 4242")), -1);
}

TEST(PortDiagnosticsDialog, ThreeLanguagesAndPictures) {
  const std::pair<int, const char*> langs[] = {{text::kEnglish, "port_diagnostics_en.png"},
                                               {text::kGerman, "port_diagnostics_de.png"},
                                               {text::kCzech, "port_diagnostics_cs.png"}};
  QString english;
  for (auto [language, png] : langs) {
    text::SetCurrentLanguage(language);
    PortDiagnosticsDialog dialog([] { return Machine(); });
    dialog.resize(1000, 520);
    dialog.show();
    QApplication::processEvents();
    auto* tree = dialog.findChild<QTreeWidget*>(QStringLiteral("TreePorts"));
    // The second child row of the USB port holds a problem text. It is compared against the
    // English text to prove that each other language translates it.
    const QString problem = tree->topLevelItem(1)->child(1)->text(0);
    if (language == text::kEnglish)
      english = problem;
    else
      EXPECT_NE(problem, english);
    EXPECT_FALSE(tree->accessibleName().isEmpty());
    for (auto* b : dialog.findChildren<QPushButton*>()) EXPECT_FALSE(b->text().isEmpty());
    EXPECT_TRUE(dialog.grab().save(QStringLiteral(RAVSET2_BIN_DIR "/../") + QLatin1String(png)));
  }
  // The current language is global, so it is set back to English for the tests that run later.
  text::SetCurrentLanguage(text::kEnglish);
}

}  // namespace
}  // namespace ravset::shell
