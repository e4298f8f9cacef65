// Page 2, "Sensors": the load sensor, the servo sensor input and the
// two-point calibrations of the throttle and pressure sensors (and the lambda
// curve, made but never shown).
#pragma once

#include <QPushButton>

#include "shell/pages/MapEditors.h"

namespace ravset::shell {

class SensorsPage : public MapPage {
  Q_OBJECT

 public:
  explicit SensorsPage(ParameterPages& pages, QWidget* parent = nullptr);

  void RefreshStatus() override;

  mapeditor::TTab* TpEditor() const { return tp_; }
  mapeditor::TTab* IapEditor() const { return iap_; }
  mapeditor::TTab* LambdaEditor() const { return lambda_; }
  // BitBtnTps0Click (row 0) and BitBtnTps100Click (row 1): the live sensor voltage.
  void TakeTpVoltage(int row);

 protected:
  void LoadExtra(const settings::SettingsImage& img) override;
  void StoreExtra(settings::SettingsImage& img) const override;
  void RetranslateExtra() override;

 private:
  void FillItems();

  CodedRadioGroup* loadSensor_ = nullptr;
  CodedRadioGroup* servoSensor_ = nullptr;
  QPushButton* tps0_ = nullptr;
  QPushButton* tps100_ = nullptr;
  mapeditor::TTab* tp_ = nullptr;
  mapeditor::TTab* iap_ = nullptr;
  mapeditor::TTab* lambda_ = nullptr;  // hidden: the unit has no lambda settings
};

}  // namespace ravset::shell
