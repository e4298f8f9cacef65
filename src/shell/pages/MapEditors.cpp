/*
 * Keeps a page's map editors in one list. Each editor's table change goes to the pages together
 * with the current base advance and limiters, and on every tick each editor gets the live inputs
 * and those values. A hidden editor is not drawn at once: it goes on a stale list, and the event
 * filter reloads it when Qt shows it, so Reload, Tick and the Show event share that list. TakeLive
 * stores the live inputs that the next Tick hands out.
 */
#include "shell/pages/MapEditors.h"

#include <QEvent>
#include <algorithm>

#include "settings/Layout.h"
#include "settings/LiveLayout.h"
#include "shell/pages/MapImage.h"
#include "shell/pages/ParameterPages.h"
#include "text/LangText.h"

namespace ravset::shell {

using mapeditor::TTab;

MapEditors::MapEditors(ParameterPages& pages, QObject* parent) : QObject(parent), pages_(pages) {
  // Starts with the no-data inputs, so editors made before the first live block see every source
  // as absent.
  live_ = LiveInputsFrom(nullptr, kLoadNone);
}

TTab* MapEditors::Make(uint32_t options, int hostId, QWidget* parent, Take take) {
  auto* tab = new TTab(options, hostId, parent);
  tab->Model().SetLanguage(text::CurrentLanguage());
  tabs_.push_back(tab);
  // The filter is what lets eventFilter catch the Show event of a stale editor.
  tab->installEventFilter(this);
  connect(tab, &TTab::tableChanged, this, [this, tab, take](int sheet, uint32_t) {
    const mapeditor::TTabModel& m = tab->Model();
    TableChange c;
    c.baseAdvance = m.baseAdvance;
    c.limiterRpm = m.limiterRpm;
    c.startLimiterRpm = m.startLimiterRpm;
    // takeTable stays empty when take is null, so the page's own store brings the table back
    // instead.
    if (take) c.takeTable = [take, sheet](settings::SettingsImage& img) { take(img, sheet); };
    pages_.OnTableChanged(c);
  });
  return tab;
}

void MapEditors::Reload(TTab* tab) {
  if (tab->isVisible()) {
    std::erase(stale_, tab);
    tab->Reload();
    return;
  }
  tab->Model().AcceptHostValues();
  // Each editor appears at most once in the stale list, however often it is reloaded while hidden.
  if (std::find(stale_.begin(), stale_.end(), tab) == stale_.end()) stale_.push_back(tab);
}

bool MapEditors::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show) {
    auto it = std::find(stale_.begin(), stale_.end(), watched);
    if (it != stale_.end()) {
      stale_.erase(it);
      // Reloads once on the first show after going stale; later shows no longer find it in the
      // list.
      static_cast<TTab*>(watched)->Reload();
    }
  }
  return QObject::eventFilter(watched, event);
}

void MapEditors::TakeLive(const uint8_t* live151, int loadSensor) {
  hasLive_ = live151 != nullptr;
  const int previous = live_.rpm;
  live_ = LiveInputsFrom(live151, loadSensor);
  // previousRpm carries the speed from the block before, so a change between two blocks stays
  // visible to the editors.
  live_.previousRpm = previous;
  // Little-endian word: bytes 0x10 and 0x27 give 0x2710, which is 10000. Without a block it reads
  // 0.
  sensorMv_ = live151 ? (live151[2 * settings::MonwSensorVoltage] |
                         (live151[2 * settings::MonwSensorVoltage + 1] << 8))
                      : 0;
}

void MapEditors::LoadSpecial(const settings::SettingsImage& img) {
  for (TTab* t : tabs_) {
    mapeditor::TTabModel& m = t->Model();
    m.baseAdvance = img.b(settings::AdrbBaseAdvance);
    m.limiterRpm = img.b(settings::AdrbLimiter) * 100;
    m.startLimiterRpm = img.b(settings::AdrbStartLimiter) * 100;
  }
}

void MapEditors::Tick() {
  const settings::SettingsImage& img = pages_.Image();
  const int base = img.b(settings::AdrbBaseAdvance);
  const int lim = img.b(settings::AdrbLimiter) * 100;
  const int start = img.b(settings::AdrbStartLimiter) * 100;
  // Compared with the values pushed on the last tick (the fields start at -1), so editors get new
  // values only when one of the three changed.
  const bool special = base != sentBase_ || lim != sentLimiter_ || start != sentStart_;
  sentBase_ = base;
  sentLimiter_ = lim;
  sentStart_ = start;
  for (TTab* t : tabs_) {
    if (special) {
      mapeditor::TTabModel& m = t->Model();
      m.baseAdvance = base;
      m.limiterRpm = lim;
      m.startLimiterRpm = start;
      if (t->isVisible()) {
        t->Render();
        t->update();
      } else if (std::find(stale_.begin(), stale_.end(), t) == stale_.end()) {
        stale_.push_back(t);
      }
    }
    // Every editor gets the live inputs, whether shown or hidden.
    t->SetLive(live_);
    if (t->isVisible()) {
      t->Tick();
      continue;
    }
    // A hidden editor still commits a merged change, but draws when shown.
    mapeditor::TTabModel& m = t->Model();
    m.Tick(false, false, false);
    if (m.RedrawFlags()) {
      m.ClearRedraw();
      if (std::find(stale_.begin(), stale_.end(), t) == stale_.end()) stale_.push_back(t);
    }
  }
}

void MapEditors::Retranslate() {
  for (TTab* t : tabs_) t->SetLanguage(text::CurrentLanguage());
}

void MapPage::TakeLive(const uint8_t* live151) {
  editors_->TakeLive(live151, pages_.Image().b(settings::AdrbLoadSensor));
}

void MapPage::Tick(int32_t) {
  editors_->Tick();
  TickExtra();
}

}  // namespace ravset::shell
