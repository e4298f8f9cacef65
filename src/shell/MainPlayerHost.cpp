#include "shell/MainPlayerHost.h"

#include <QTabWidget>
#include <algorithm>

#include "link/CCOMCOM.h"
#include "mapeditor/widget/TTab.h"
#include "settings/LiveLayout.h"
#include "shell/MainForm.h"

namespace ravset::shell {

const settings::SettingsImage& MainPlayerHost::Settings() {
  return w_.Image();
}

bool MainPlayerHost::UnitCopyValid() {
  return w_.History().UnitCopyValid();
}

const settings::SettingsImage& MainPlayerHost::UnitCopy() {
  return w_.History().UnitCopy();
}

int MainPlayerHost::StatusPort() {
  return w_.Link().Connected.load();
}

// Asked once per recording (the opening status record).
std::string_view MainPlayerHost::StatusText() {
  status_ = w_.StatusPanelText(4).toStdString();
  return status_;
}

namespace {

// The pages' map editors in their fixed order (creation order under the page control).
QList<mapeditor::TTab*> PageEditors(TMainForm& w) {
  auto* tabs = w.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
  return tabs ? tabs->findChildren<mapeditor::TTab*>() : QList<mapeditor::TTab*>();
}

}  // namespace

// The page shown and the sheet each map editor shows.
monitor::ViewState MainPlayerHost::CurrentView() {
  monitor::ViewState v;
  if (auto* tabs = w_.findChild<QTabWidget*>(QStringLiteral("PageControl1")))
    v.page = static_cast<uint8_t>(std::max(0, tabs->currentIndex()));
  const QList<mapeditor::TTab*> editors = PageEditors(w_);
  const size_t n = std::min<size_t>(static_cast<size_t>(editors.size()), v.editors.size());
  for (size_t i = 0; i < n; ++i) {
    const mapeditor::TTabModel& m = editors[static_cast<qsizetype>(i)]->Model();
    v.editors[i] = static_cast<uint8_t>(m.HostId());
    v.sheets[i] = static_cast<uint8_t>(std::max(0, m.CurrentIndex()));
  }
  return v;
}

void MainPlayerHost::ApplySettings(std::span<const uint8_t> image) {
  std::copy_n(image.begin(), std::min(image.size(), w_.Image().bytes().size()),
              w_.Image().bytes().begin());
  w_.LoadActivePage();
  w_.RefreshTitle();
}

void MainPlayerHost::ApplyUnitCopy(std::span<const uint8_t> image) {
  settings::SettingsImage copy;
  std::copy_n(image.begin(), std::min(image.size(), copy.bytes().size()), copy.bytes().begin());
  w_.History().SetUnitCopy(copy);
  w_.RefreshStatus();
}

// The recorded block drives the monitors as a unit's would; its last byte is the type code.
void MainPlayerHost::ApplyLive(const uint8_t* live150) {
  std::copy_n(live150, settings::kLiveBlockLen, live_);
  live_[settings::MonbUnitType] = 105;
  w_.FanOut().Live(live_);
}

void MainPlayerHost::ApplyView(const monitor::ViewState& view) {
  auto* tabs = w_.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
  if (tabs && view.page < tabs->count() && tabs->currentIndex() != view.page)
    tabs->setCurrentIndex(view.page);
  // Unused entries are zeros too, so an identifier counts at its first place only.
  for (mapeditor::TTab* tab : PageEditors(w_)) {
    const auto id = static_cast<uint8_t>(tab->Model().HostId());
    const auto at = std::find(view.editors.begin(), view.editors.end(), id);
    if (at != view.editors.end()) tab->ShowSheet(view.sheets[at - view.editors.begin()]);
  }
}

}  // namespace ravset::shell
