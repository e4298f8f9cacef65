/*
 * Asks before unprogrammed changes are lost and, on "Program now", starts Program and polls for
 * its end. MayLeave first drops any earlier wait timer. It answers true at once when nothing is
 * unprogrammed or the user turned the question off, and otherwise shows the three-way box.
 * WaitForProgram keeps a named child timer of the window that calls `again` once the result line
 * reads the program-OK text, no request is pending and the images match. HasUnprogrammedChanges is
 * both the entry test and part of that end test.
 */
#include "shell/commands/UnprogrammedChanges.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <memory>
#include <string_view>

#include "files/AppSettings.h"
#include "link/Sequencer.h"
#include "link/SequencerTexts.h"
#include "shell/MainForm.h"
#include "shell/commands/UnitCommands.h"
#include "shell/dialogs/DialogTexts.h"
#include "text/LangText.h"

namespace ravset::shell::commands {

namespace {

constexpr auto T = LangQ;

constexpr int kPollMs = 100;
constexpr int kResultLine = 2;
constexpr int kGiveUpMs = 120000;
// Object name of the wait timer; MayLeave finds and deletes an earlier wait by it.
const char* const kWaitName = "UnprogrammedWait";

enum class Answer { ProgramNow, GoOn, Cancel };

Answer Ask(TMainForm& w, Leaving why) {
  QMessageBox box(
      QMessageBox::Warning,
      T("###Unprogrammed changes##Nicht programmierte Änderungen##Nenaprogramované změny"),
      T("###The program's settings differ from the unit's and were changed since the "
        "last read or program.##Die Einstellungen des Programms weichen von denen der "
        "Einheit ab und wurden seit dem letzten Lesen oder Programmieren geändert."
        "##Nastavení programu se liší od nastavení jednotky a od posledního čtení nebo "
        "programování byla změněna."),
      QMessageBox::NoButton, &w);
  box.setObjectName(QStringLiteral("UnprogrammedQuestion"));
  QPushButton* program = box.addButton(
      T("###&Program now##Jetzt &programmieren##&Naprogramovat nyní"), QMessageBox::AcceptRole);
  program->setObjectName(QStringLiteral("ButtonProgramNow"));
  QPushButton* goOn = box.addButton(
      why == Leaving::Close ? T("###Close &anyway##&Trotzdem schließen##Přesto &zavřít")
                            : T("###Continue &anyway##&Trotzdem fortfahren##Přesto &pokračovat"),
      QMessageBox::DestructiveRole);
  goOn->setObjectName(QStringLiteral("ButtonGoOnAnyway"));
  QPushButton* cancel = box.addButton(T("###Cancel##Abbrechen##Zrušit"), QMessageBox::RejectRole);
  cancel->setObjectName(QStringLiteral("ButtonCancel"));
  box.setDefaultButton(program);
  box.setEscapeButton(cancel);
  auto* dontAsk =
      new QCheckBox(T("###&Do not ask again##&Nicht mehr fragen##&Již se neptat"), &box);
  dontAsk->setObjectName(QStringLiteral("CheckBoxDontAsk"));
  box.setCheckBox(dontAsk);
  box.exec();
  // Cancel, Escape or a box closed with no button clicked all count as Cancel, and the "do not
  // ask" choice is then not stored.
  if (box.clickedButton() == cancel || box.clickedButton() == nullptr) return Answer::Cancel;
  if (dontAsk->isChecked()) {
    files::SaveAskUnprogrammed(w.Ini(), false);
    w.SaveAppSettings();
  }
  return box.clickedButton() == program ? Answer::ProgramNow : Answer::GoOn;
}

// Polls until the program ended, then `again`. A lost unit or the time limit ends the wait;
// a failed program leaves it waiting until the user asks anew (see MayLeave).
void WaitForProgram(TMainForm& w, std::function<void()> again) {
  auto* timer = new QTimer(&w);
  timer->setObjectName(QString::fromLatin1(kWaitName));
  // Shared so each timeout call of the lambda reads the same start time.
  auto started = std::make_shared<QElapsedTimer>();
  started->start();
  QObject::connect(timer, &QTimer::timeout, &w, [&w, timer, started, again = std::move(again)] {
    // Done once the result line says so and the unit holds the program's settings.
    const bool ok = w.Lines().Line(kResultLine).text == link::kTextProgramOk;
    // All three must hold, so an OK text left on the line while the images still differ is not
    // enough.
    if (ok && w.UnitRequest() == 0 && !HasUnprogrammedChanges(w)) {
      timer->deleteLater();
      again();
    } else if (!w.Seq().Connected() || started->elapsed() > kGiveUpMs) {
      timer->deleteLater();
    }
  });
  timer->start(kPollMs);
}

}  // namespace

bool HasUnprogrammedChanges(TMainForm& w) {
  const settings::EditHistory& h = w.History();
  // Needs a valid unit copy, an edit since the last read or program, and images that differ byte
  // for byte; with no unit copy the answer is false.
  return h.UnitCopyValid() && h.AnyChanged() && h.UnitCopy().bytes() != w.Image().bytes();
}

bool MayLeave(TMainForm& w, Leaving why, std::function<void()> again) {
  // A new request replaces a wait for an earlier "Program now".
  delete w.findChild<QTimer*>(QString::fromLatin1(kWaitName));
  if (!HasUnprogrammedChanges(w)) return true;
  // An askUnprogrammed of 0, stored by "Do not ask again", lets the caller go on without a
  // question.
  if (files::LoadAppState(w.Ini(), files::AppState{}).askUnprogrammed == 0) return true;
  switch (Ask(w, why)) {
    case Answer::GoOn:
      return true;
    case Answer::Cancel:
      return false;
    case Answer::ProgramNow:
      Program(w);
      // The wait starts only when a request is pending after Program; if Program left none,
      // `again` is never called and the caller stays put.
      if (w.UnitRequest() != 0) WaitForProgram(w, std::move(again));
      return false;
  }
  return false;
}

}  // namespace ravset::shell::commands
