// The map editors of one page: each made with its host id and options, its
// changes sent through the table change notice of the machinery (the special
// values first, then the page's take of the table), and fed each tick with the
// live inputs and, when the settings changed, the base advance and limiters.
#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <vector>

#include "mapeditor/widget/TTab.h"
#include "settings/SettingsImage.h"
#include "shell/pages/BoundPage.h"

namespace ravset::shell {

class ParameterPages;

class MapEditors : public QObject {
  Q_OBJECT

 public:
  // take(image, sheet) brings a table back into the image; null when the
  // page's store takes it.
  using Take = std::function<void(settings::SettingsImage&, int sheet)>;

  MapEditors(ParameterPages& pages, QObject* parent);

  mapeditor::TTab* Make(uint32_t options, int hostId, QWidget* parent, Take take);
  // After the page wrote an editor's values: a shown editor draws at once, a
  // hidden one takes the values and draws when it is shown, so a reload of
  // every page draws only what is on screen.
  void Reload(mapeditor::TTab* tab);
  const std::vector<mapeditor::TTab*>& All() const { return tabs_; }

  // The live block (null: no live data).
  void TakeLive(const uint8_t* live151, int loadSensor);
  // Special values when they changed, the live inputs, the editors' own tick.
  void Tick();
  void Retranslate();
  // Base advance and limiters from the image, before the page reloads its editors:
  // a change notice reports them back, so they must be current.
  void LoadSpecial(const settings::SettingsImage& img);

  bool HasLive() const { return hasLive_; }
  int LiveRpm() const { return live_.rpm; }
  int LiveSensorVoltage() const { return sensorMv_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ParameterPages& pages_;
  std::vector<mapeditor::TTab*> tabs_;
  std::vector<mapeditor::TTab*> stale_;
  mapeditor::LiveInputs live_;
  bool hasLive_ = false;
  int sensorMv_ = 0;
  int sentBase_ = -1, sentLimiter_ = -1, sentStart_ = -1;
};

// A page with map editors: they hear its live blocks and ticks.
class MapPage : public BoundPage {
  Q_OBJECT

 public:
  MapPage(int index, ParameterPages& pages, QWidget* parent)
      : BoundPage(index, pages, parent), editors_(new MapEditors(pages, this)) {}

  void TakeLive(const uint8_t* live151) override;
  void Tick(int32_t tick) override;

 protected:
  // The page's own per-tick work after its editors'.
  virtual void TickExtra() {}

  MapEditors* editors_;
};

}  // namespace ravset::shell
