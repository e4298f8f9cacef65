// Page 0, "Miscellaneous": limiters, quickshift, retard and the two
// multi-function inputs.
#pragma once

#include <array>

#include "shell/pages/BoundPage.h"

namespace ravset::shell {

class MiscPage : public BoundPage {
  Q_OBJECT

 public:
  explicit MiscPage(ParameterPages& pages, QWidget* parent = nullptr);

  void RefreshStatus() override;

  // Control lists, in the order of the number in their names.
  const std::array<CodedRadioGroup*, kShownInputs>& InputGroups() const { return inputs_; }
  const std::array<QCheckBox*, kShownInputs>& InverseBoxes() const { return inverse_; }
  // Places of the inputs' live labels (LabelMonInput1In...), filled by the monitor.
  const std::array<QLabel*, kShownInputs>& InputMonitorLabels() const { return monitor_; }

 protected:
  void LoadExtra(const settings::SettingsImage& img) override;
  void StoreExtra(settings::SettingsImage& img) const override;
  void RetranslateExtra() override;

 private:
  void FillInputGroups();

  struct Row {
    QLabel* label;
    SpinField* spin;
  };
  Row limiter_{}, startLimiter_{}, startDelay_{}, clutchTime_{}, clutchPause_{}, retard_{};
  QCheckBox* neutralSs_ = nullptr;
  std::array<CodedRadioGroup*, kShownInputs> inputs_{};
  std::array<QCheckBox*, kShownInputs> inverse_{};
  std::array<QLabel*, kShownInputs> monitor_{};
};

}  // namespace ravset::shell
