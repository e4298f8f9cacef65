/*
 * Turns the Device commands into sequencer requests. Read, Verify and Program do nothing while the
 * sequencer has commands disabled. Verify and Program first store the active page and apply the
 * value rules. Program adds the first-start refusal, the model check and a backup before it asks
 * to program.
 */
#include "shell/commands/UnitCommands.h"

#include <string>

#include "link/Sequencer.h"
#include "settings/Layout.h"
#include "shell/MainForm.h"
#include "shell/commands/BackupCommands.h"
#include "text/MessageBox.h"
#include "text/Messages.h"

namespace ravset::shell::commands {

namespace {

// The active page's controls into the image, then the value rules.
void StoreAndApplyRules(TMainForm& w) {
  w.StoreActivePage();
  settings::ApplyValueRules(w.Image(), w.Rules());
  w.LoadActivePage();
}

// A system-modal box with a message of the table; its answer.
text::MsgResult Ask(int message, int title, text::MsgIcon icon, text::MsgButtons buttons) {
  const std::string body(text::MessageText(message));
  const std::string caption(text::MessageText(title));
  text::MessageBoxRequest r;
  r.text = body;
  r.title = caption;
  r.icon = icon;
  r.buttons = buttons;
  // With OK and Cancel, Cancel is the default, so Enter does not confirm writing another model.
  if (buttons == text::MsgButtons::OkCancel) r.default_button = text::MsgResult::Cancel;
  r.system_modal = true;
  return text::ShowMessageBox(r);
}

bool RefusedOnNewInstallation() {
  Ask(text::msg::kNewInstallation, text::msg::kAttention, text::MsgIcon::Error,
      text::MsgButtons::Ok);
  // Always true after the box, so Program never goes on at a first start.
  return true;
}

bool OtherModelConfirmed() {
  return Ask(text::msg::kDifferentModel, text::msg::kWarning, text::MsgIcon::Warning,
             text::MsgButtons::OkCancel) == text::MsgResult::Ok;
}

}  // namespace

void Read(TMainForm& w) {
  if (!w.Seq().CommandsEnabled()) return;
  w.Seq().RequestRead();
}

void Verify(TMainForm& w) {
  if (!w.Seq().CommandsEnabled()) return;
  StoreAndApplyRules(w);
  w.Seq().RequestVerify();
}

void Program(TMainForm& w) {
  if (!w.Seq().CommandsEnabled()) return;
  if (w.FirstStart() && RefusedOnNewInstallation()) return;
  const int model = w.UnitModelCode();
  // A negative model code skips the check; otherwise a model that differs from the image's bike
  // byte needs OK.
  if (model >= 0 && model != w.Image().b(settings::AdrbBike) && !OtherModelConfirmed()) return;
  StoreAndApplyRules(w);
  // Runs after the rules were applied; a backup that failed and that the user would not program
  // without stops here.
  if (!BackUpBeforeProgram(w)) return;
  w.Seq().RequestProgram(true);
}

void Reset(TMainForm& w) {
  // Set without the CommandsEnabled check that guards the other commands.
  w.Seq().UnitRequest = link::REQUEST_RESET;
}

}  // namespace ravset::shell::commands
