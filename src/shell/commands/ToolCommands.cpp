/*
 * Opens the Tools windows. Port diagnostics run as a modal dialog fed by a callback that receives
 * the user-added port paths; the compare window opens non-modal and deletes itself when closed.
 */
#include "shell/commands/ToolCommands.h"

#include <string>
#include <vector>

#include "link/CCOMCOM.h"
#include "link/PortNames.h"
#include "shell/MainForm.h"
#include "shell/dialogs/CompareWindow.h"
#include "shell/dialogs/PortDiagnosticsDialog.h"

namespace ravset::shell::commands {

namespace {

// The device paths the user added (--port, the simulated unit), in the order of their numbers.
std::vector<std::string> ExtraPorts(TMainForm& w) {
  std::vector<std::string> paths;
  // Port numbers run from kFirstExtraPort to kLastPort inclusive; a slot whose path starts with a
  // zero byte is unused and skipped.
  for (int n = link::kFirstExtraPort; n <= link::kLastPort; ++n) {
    const char* path = w.Link().Port(n).Path;
    if (path[0] != 0) paths.emplace_back(path);
  }
  return paths;
}

}  // namespace

void ShowPortDiagnostics(TMainForm& w) {
  const std::vector<std::string> extra = ExtraPorts(w);
  PortDiagnosticsDialog dialog(
      [extra] {
        return link::DiagnosePorts(link::DiagnosticRoots{}, link::DiagnosticUser::Current(), extra);
      },
      &w);
  dialog.exec();
}

void ShowCompare(TMainForm& w) {
  auto* compare = new CompareWindow(w, &w);
  compare->setAttribute(Qt::WA_DeleteOnClose);
  compare->show();
}

}  // namespace ravset::shell::commands
