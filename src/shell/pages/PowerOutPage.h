// Page 4, "Power out": three switched outputs (a fourth set exists and stays
// hidden), each with its mode, the on/off or PWM/pulse table of that mode and
// the spin fields the mode uses.
#pragma once

#include <array>

#include "shell/pages/MapEditors.h"

namespace ravset::shell {

inline constexpr int kPowerOutSets = 4;  // the last one is never shown

class PowerOutPage : public MapPage {
  Q_OBJECT

 public:
  explicit PowerOutPage(ParameterPages& pages, QWidget* parent = nullptr);

  void RefreshStatus() override;

  struct Set {
    CodedRadioGroup* mode = nullptr;
    mapeditor::TTab* onOff = nullptr;
    mapeditor::TTab* pwm = nullptr;
    SpinField* hyster = nullptr;
    SpinField* duty = nullptr;
    SpinField* freq = nullptr;
    SpinField* pulse = nullptr;
    std::array<QLabel*, 4> labels{};  // hysteresis, PWM, frequency, pulse
    QLabel* monitor = nullptr;
    int shapedMode = -1;
    int shapedSensor = -1;
  };
  const Set& Output(int k) const { return sets_[k]; }

  // RadioGroupPOutClick: output k's mode changed.
  void RadioGroupPOutClick(int k);

 protected:
  void LoadExtra(const settings::SettingsImage& img) override;
  void StoreExtra(settings::SettingsImage& img) const override;
  void RetranslateExtra() override;

 private:
  void FillModes();

  std::array<Set, kPowerOutSets> sets_{};
};

}  // namespace ravset::shell
