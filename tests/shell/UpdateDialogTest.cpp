/*
 * Checks the update dialog TFormPatch and the code around it. It checks the captions in three
 * languages, that the recommendation text is shown as plain text, and that the buttons hide when
 * their addresses are empty. It checks the choice each button returns from Ask and that
 * OpenWebAddress refuses anything but web addresses. It also runs one full pass from a loopback
 * server to the closed main window. Because Ask and the message boxes are modal and block, each
 * click is queued on a QTimer before the blocking call starts, so that it runs inside the modal
 * loop.
 */
#include "shell/UpdateDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <functional>
#include <thread>

#include "../update/LoopbackHttp.h"
#include "TestPaths.h"

namespace ravset::shell {
namespace {

// A recommendation with every field set, whose text holds a bold tag and an image tag, so any
// rendering as markup would change the text read back.
update::Recommendation Full() {
  update::Recommendation r;
  r.number = 6;
  r.text = "RAVSET2 106 is out.\n<b>Not markup</b> <img src=\"http://example.com/x.png\">";
  r.web = "https://example.com/news";
  r.download = "https://example.com/ravset2_setup.exe";
  return r;
}

// Looks a button up by object name and records a failed expectation naming it when none exists.
QPushButton* Button(TFormPatch& d, const char* name) {
  auto* b = d.findChild<QPushButton*>(QString::fromLatin1(name));
  EXPECT_NE(b, nullptr) << name;
  return b;
}

TEST(TFormPatch, CaptionsInEachLanguage) {
  struct Case {
    int language;
    const char* title;
    const char* download;
    const char* www;
    const char* cancelForGood;
    const char* cancel;
    const char* png;
  };
  // Language 0, 1 and 2 are English, German and Czech; each case also names the file its
  // screenshot is saved to.
  const Case cases[] = {
      {0, "Update", "Download update", "go to WWW", "Cancel (don't remind this update)",
       "Cancel (remaind later)", "update_dialog_en.png"},
      {1, "Aktualisierung", "Update herunterladen", "Zur Webseite",
       "Abbrechen (an dieses Update nicht mehr erinnern)", "Abbrechen (später erinnern)",
       "update_dialog_de.png"},
      {2, "Aktualizace", "Stáhni aktualizaci", "jdi na WWW", "Zpět (nepřipomínej tuto aktualizaci)",
       "Zpět (připomeň příště)", "update_dialog_cs.png"},
  };
  for (const Case& c : cases) {
    TFormPatch d;
    d.Prepare(Full(), c.language);
    d.show();
    // Lets the shown dialog lay out its buttons before their widths are compared with their size
    // hints.
    QApplication::processEvents();
    EXPECT_EQ(d.windowTitle(), QString::fromUtf8(c.title));
    EXPECT_EQ(Button(d, "ButtonPatchDownload")->text(), QString::fromUtf8(c.download));
    EXPECT_EQ(Button(d, "ButtonPatchWWW")->text(), QString::fromUtf8(c.www));
    EXPECT_EQ(Button(d, "ButtonPatchCancel1")->text(), QString::fromUtf8(c.cancelForGood));
    EXPECT_EQ(Button(d, "ButtonPatchCancel")->text(), QString::fromUtf8(c.cancel));
    // Every caption fits its button.
    for (auto* b : d.findChildren<QPushButton*>())
      EXPECT_GE(b->width(), b->sizeHint().width()) << b->objectName().toStdString();
    // The screenshot goes to the folder above the binary folder, and the save itself must succeed.
    EXPECT_TRUE(d.grab().save(QStringLiteral(RAVSET2_BIN_DIR "/../") + QLatin1String(c.png)));
  }
}

TEST(TFormPatch, TextIsPlainAndButtonsFollowTheAddresses) {
  TFormPatch d;
  update::Recommendation r = Full();
  // Language 0 gives the English captions, as in the first caption case.
  d.Prepare(r, 0);
  auto* text = d.findChild<QPlainTextEdit*>(QStringLiteral("RichEditPatch"));
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->isReadOnly());
  // The text must come back byte for byte, tags included, from a read-only editor.
  EXPECT_EQ(text->toPlainText().toStdString(), r.text) << "shown literally, never as markup";
  EXPECT_FALSE(Button(d, "ButtonPatchDownload")->isHidden());
  EXPECT_FALSE(Button(d, "ButtonPatchWWW")->isHidden());
  r.web.clear();
  r.download.clear();
  // Prepare can be called again on the same dialog, and empty web and download addresses hide both
  // buttons.
  d.Prepare(r, 0);
  EXPECT_TRUE(Button(d, "ButtonPatchDownload")->isHidden());
  EXPECT_TRUE(Button(d, "ButtonPatchWWW")->isHidden());
}

TEST(TFormPatch, ButtonsGiveTheirChoiceAndTheWebButtonKeepsTheDialog) {
  std::vector<std::string> opened;
  // The second argument receives each address the dialog would open, so nothing is really
  // launched.
  TFormPatch d(nullptr, [&](const std::string& a) { opened.push_back(a); });
  struct Case {
    const char* button;  // nullptr: the window is closed
    update::PatchChoice choice;
  };
  const Case cases[] = {{"ButtonPatchDownload", update::PatchChoice::Download},
                        {"ButtonPatchCancel1", update::PatchChoice::DontRemind},
                        {"ButtonPatchCancel", update::PatchChoice::RemindLater},
                        {nullptr, update::PatchChoice::RemindLater}};
  for (const Case& c : cases) {
    // A zero-delay timer fires only once Ask has entered its modal loop, so the clicks land on the
    // open dialog.
    QTimer::singleShot(0, &d, [&] {
      QTest::mouseClick(Button(d, "ButtonPatchWWW"), Qt::LeftButton);
      EXPECT_TRUE(d.isVisible()) << "the web button leaves the dialog open";
      if (c.button)
        QTest::mouseClick(Button(d, c.button), Qt::LeftButton);
      else
        d.reject();
    });
    // Ask blocks until a button or reject ends the dialog; closing the window counts as remind
    // later.
    EXPECT_EQ(d.Ask(Full(), 0), c.choice) << (c.button ? c.button : "closed");
  }
  // Each of the four rounds clicks the web button once, and the Download click adds nothing here,
  // so exactly four copies of the web address are expected.
  EXPECT_EQ(opened, std::vector<std::string>(4, "https://example.com/news"));
}

TEST(OpenWebAddress, RefusesEverythingButWebAddresses) {
  // A file URL, a script URL, a mail address, an empty string, a local path and an https address
  // without a host are all refused.
  for (const char* a : {"file:///etc/passwd", "javascript:alert(1)", "mailto:a@b.c", "",
                        "/usr/bin/xterm", "https:///x"})
    EXPECT_FALSE(OpenWebAddress(a)) << a;
}

// The whole way from the server to the closed window, with the real dialog
// and message box answered as a user would.
TEST(UpdateHost, DownloadOpensTheInstallerAddressShowsTheNoteAndClosesTheWindow) {
  using update::testing::LoopbackHttp;
  const std::string download = "https://example.com/ravset2_setup_106.exe";
  // Any request gets the same product answer, whose recommendation carries the download address
  // checked at the end.
  LoopbackHttp server([&](const std::string&) {
    return LoopbackHttp::Ok(
        "<product class=\"RAVSET2\" key=\"105\"><recommendation update_number=\"4\">"
        "<english>106</english><download>" +
        download + "</download></recommendation></product>");
  });
  QWidget window;
  QStringList status;
  std::vector<std::string> opened;
  bool closed = false;
  UpdateHost host(&window, server.Url(), "2026_12_12",
                  {[&](const QString& t) { status << t; },
                   {},
                   [&] { closed = true; },
                   [&](const std::string& a) { opened.push_back(a); }});
  QString note;
  // Polls every 10 ms for the active modal window: it clicks Download on the update dialog, or
  // keeps the message box's text and accepts it. It then schedules itself again until the host
  // reports the window closed.
  std::function<void()> answer = [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* d = qobject_cast<TFormPatch*>(modal)) {
      QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("ButtonPatchDownload")),
                        Qt::LeftButton);
    } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      note = box->text();
      box->accept();
    }
    if (!closed) QTimer::singleShot(10, answer);
  };
  QTimer::singleShot(10, answer);

  // The host's checker is driven by hand: its thread is started, then ticks are fed.
  update::UpdateChecker& c = host.checker();
  c.StartUpdateThread();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The tick value starts at 2050 and grows by 50 each round; the loop ends when the window closes
  // or after 10 seconds of wall time.
  for (uint32_t tmr = 2050; !closed && std::chrono::steady_clock::now() < deadline; tmr += 50) {
    c.UpdateTick(tmr, 0, host);
    // The short sleep gives the update thread and the queued timers time to run between ticks.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(closed);
  // Only the installer address is opened, once, and the note about running the new installer must
  // have been shown.
  EXPECT_EQ(opened, std::vector<std::string>{download});
  EXPECT_EQ(note, QStringLiteral("After downloading run new installer."));
  EXPECT_EQ(status.value(0), QStringLiteral("Trying updates..."));
}

}  // namespace
}  // namespace ravset::shell
