// The live values of the Test page: one label per monitor value with the decoder's text and
// colour, the speed and load gauges, and in service mode the test and proprietary values.
// The panel only shows what the monitor decoded; it keeps no values of its own.
#pragma once

#include <QWidget>
#include <array>

#include "monitor/model/LiveDecoder.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QProgressBar;

namespace ravset::monitor {

class LiveMonitor;

class LivePanel : public QWidget {
  Q_OBJECT

 public:
  // signedBoxes: the panel has its own CheckBoxPropMon1..5; a page that keeps them sets the
  // monitor's options itself and asks for the block again.
  explicit LivePanel(LiveMonitor& monitor, QWidget* parent = nullptr, bool signedBoxes = true);

  // Shows the monitor's last decoded display.
  void Refresh();
  // Captions and accessible names in the current language.
  void Retranslate();
  // The ten service values and their check boxes.
  void SetServiceMode(bool on);

  QLabel* Label(int id) const { return labels_[static_cast<size_t>(id)]; }

 signals:
  // A proprietary value's signed check box changed: show the block again.
  void reshowRequested();

 private:
  QLabel* AddValue(int id);
  void ShowLabel(int id, const LiveLabel& l, bool force);

  LiveMonitor& monitor_;
  std::array<QLabel*, LiveLabelCount> labels_{};
  // What each label shows now, so an unchanged value costs a comparison only.
  std::array<LiveLabel, LiveLabelCount> shown_{};
  bool shownValid_ = false;
  std::array<QLabel*, LiveLabelCount> captions_{};  // beside the values that need one
  std::array<QCheckBox*, 5> propSigned_{};
  QProgressBar* rpmGauge_ = nullptr;
  QProgressBar* sensorGauge_ = nullptr;
  QGroupBox* engine_ = nullptr;
  QGroupBox* functions_ = nullptr;
  QGroupBox* inputs_ = nullptr;
  QGroupBox* outputs_ = nullptr;
  QGroupBox* counters_ = nullptr;
  QGroupBox* service_ = nullptr;
};

}  // namespace ravset::monitor
