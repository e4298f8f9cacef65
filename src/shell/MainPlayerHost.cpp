#include "shell/MainPlayerHost.h"

#include <QTabWidget>
#include <algorithm>

#include "link/CCOMCOM.h"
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

// The page shown; the map editors do not report their sheets yet.
monitor::ViewState MainPlayerHost::CurrentView() {
  monitor::ViewState v;
  if (auto* tabs = w_.findChild<QTabWidget*>(QStringLiteral("PageControl1")))
    v.page = static_cast<uint8_t>(std::max(0, tabs->currentIndex()));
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
}

}  // namespace ravset::shell
