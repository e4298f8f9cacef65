#include "shell/commands/ToolCommands.h"

#include <string>
#include <vector>

#include "link/CCOMCOM.h"
#include "link/PortNames.h"
#include "shell/MainForm.h"
#include "shell/dialogs/CompareWindow.h"
#include "shell/dialogs/PortDiagnosticsDialog.h"

#include <QComboBox>
#include <cstdio>

#include "files/AppSettings.h"
#include "files/IgnWriter.h"
#include "files/ServiceCommands.h"
#include "shell/MainForm.h"
#include "shell/MapKeyRouter.h"
#include "shell/UpdateDialog.h"
#include "shell/commands/FileCommands.h"
#include "text/LangText.h"
#include "text/MessageBox.h"
#include "text/Messages.h"

namespace ravset::shell::commands {

namespace {

// The device paths the user added (--port, the simulated unit), in the order of their numbers.
std::vector<std::string> ExtraPorts(TMainForm& w) {
  std::vector<std::string> paths;
  for (int n = link::kFirstExtraPort; n <= link::kLastPort; ++n) {
    const char* path = w.Link().Port(n).Path;
    if (path[0] != 0) paths.emplace_back(path);
  }
  return paths;
}

// The maker's pages until an installer or the user names others in application.ini.
constexpr const char* kDownloadPage = "https://www.velmotra.example/en/ravset2/download";
constexpr const char* kDownloadPageCz = "https://www.velmotra.example/cz/ravset2/download";
constexpr const char* kManualPage = "https://www.velmotra.example/en/ravset2/manual";
constexpr const char* kManualPageCz = "https://www.velmotra.example/cz/ravset2/manual";

constexpr const char* kWebError =
    "###Error by opening www link##Fehler beim öffnen der www Link##Chyba při otevírání www "
    "odkazu";

constexpr const char* kNewDir = "./new_ign";
constexpr const char* kOldDir = "./new_ign_old";

// The text of the motorbike list item that carries a code; empty when none does.
std::string BikeListText(TMainForm& w, int code) {
  auto* bikes = w.findChild<QComboBox*>(QStringLiteral("ComboBoxBike"));
  if (!bikes) return {};
  const int i = bikes->findData(code);
  return i < 0 ? std::string() : bikes->itemText(i).toStdString();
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

void AdvanceStep(TMainForm& w, int delta) {
  if (MapKeyTarget* t = w.MapKeys().Focused()) t->StepSelection(delta);
}

void ToggleMonitorPlayer(TMainForm& w) {
  w.SetMonitorPlayerShown(!w.MonitorPlayerShown());
  w.SaveAppSettings();
}

std::string WebPageAddress(const TMainForm& w, WebPage page, int language) {
  const bool czech = language == text::kCzech;
  const bool download = page == WebPage::Download;
  const char* key =
      download ? (czech ? "DownloadURLCz" : "DownloadURL") : (czech ? "ManualURLCz" : "ManualURL");
  const char* builtIn =
      download ? (czech ? kDownloadPageCz : kDownloadPage) : (czech ? kManualPageCz : kManualPage);
  return w.AppIni().ReadString(files::APP_SECTION, key, builtIn);
}

void OpenWebPage(TMainForm& w, WebPage page) {
  const std::string address = WebPageAddress(w, page, text::EffectiveLanguage());
  if (OpenWebAddress(address)) return;
  const std::string error(text::ResolveLangText(kWebError, text::EffectiveLanguage()));
  const std::string message = error + " " + address + " !";
  text::ShowMessageBox(message, text::MessageText(text::msg::kError), text::MsgButtons::Ok,
                       text::MsgIcon::Error);
}

void SaveAllNew(TMainForm& w) {
  const files::SaveAllNewResult r = files::SaveAllNew(
      kNewDir, [&w](int code) { return BikeListText(w, code); }, files::DefaultWriteInfo());
  for (std::size_t i = 0; i < r.failed.size(); ++i) ShowFileError();
}

void CompareAllNew(TMainForm& w) {
  std::string report;
  if (!files::CompareAllNew(
          kOldDir, kNewDir, [&w](int code) { return BikeListText(w, code); }, &report)) {
    ShowFileError();
    return;
  }
  text::ShowMessageBox("Results in file \"" + report + "\"", "RAVSET2");
}

}  // namespace ravset::shell::commands
