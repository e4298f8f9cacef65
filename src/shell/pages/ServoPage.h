// Page 5, "Servo": the exhaust-valve servo map in volts or per cent, its
// enable switch, hysteresis and off threshold.
#pragma once

#include "shell/pages/MapEditors.h"

namespace ravset::shell {

class ServoPage : public MapPage {
  Q_OBJECT

 public:
  explicit ServoPage(ParameterPages& pages, QWidget* parent = nullptr);

  void RefreshStatus() override;

  mapeditor::TTab* Editor() const { return tab_; }

 protected:
  void LoadExtra(const settings::SettingsImage& img) override;
  void StoreExtra(settings::SettingsImage& img) const override;
  void RetranslateExtra() override;

 private:
  mapeditor::TTab* tab_ = nullptr;
  QCheckBox* enable_ = nullptr;
  QCheckBox* percent_ = nullptr;
  SpinField* hyster_ = nullptr;
  SpinField* off_ = nullptr;
  QLabel* hysterLabel_ = nullptr;
  QLabel* offLabel_ = nullptr;
  uint32_t colour_ = 0;
};

}  // namespace ravset::shell
