#include "shell/commands/UnitCommands.h"

#include <string>

#include "link/Sequencer.h"
#include "settings/Layout.h"
#include "shell/MainForm.h"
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

bool RefusedOnNewInstallation() {
  text::MessageBoxRequest r;
  const std::string body(text::MessageText(text::msg::kNewInstallation));
  const std::string title(text::MessageText(text::msg::kAttention));
  r.text = body;
  r.title = title;
  r.icon = text::MsgIcon::Error;
  r.system_modal = true;
  text::ShowMessageBox(r);
  return true;
}

bool OtherModelConfirmed() {
  text::MessageBoxRequest r;
  const std::string body(text::MessageText(text::msg::kDifferentModel));
  const std::string title(text::MessageText(text::msg::kWarning));
  r.text = body;
  r.title = title;
  r.buttons = text::MsgButtons::OkCancel;
  r.icon = text::MsgIcon::Warning;
  r.default_button = text::MsgResult::Cancel;
  r.system_modal = true;
  return text::ShowMessageBox(r) == text::MsgResult::Ok;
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
  if (model >= 0 && model != w.Image().b(settings::AdrbBike) && !OtherModelConfirmed()) return;
  StoreAndApplyRules(w);
  w.Seq().RequestProgram(true);
}

void Reset(TMainForm& w) {
  w.Seq().UnitRequest = link::REQUEST_RESET;
}

}  // namespace ravset::shell::commands
