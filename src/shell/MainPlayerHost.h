// The main window as the recording player sees it: the image, the unit copy, the status and the
// page it records, and where a played record goes (image and pages, unit copy, the live fan-out,
// the page shown).
#pragma once

#include <cstdint>
#include <string>

#include "monitor/model/Player.h"

namespace ravset::shell {

class TMainForm;

class MainPlayerHost final : public monitor::PlayerHost {
 public:
  explicit MainPlayerHost(TMainForm& window) : w_(window) {}

  const settings::SettingsImage& Settings() override;
  bool UnitCopyValid() override;
  const settings::SettingsImage& UnitCopy() override;
  int StatusPort() override;
  std::string_view StatusText() override;
  monitor::ViewState CurrentView() override;
  void ApplySettings(std::span<const uint8_t> image) override;
  void ApplyUnitCopy(std::span<const uint8_t> image) override;
  void ApplyLive(const uint8_t* live150) override;
  void ApplyView(const monitor::ViewState& view) override;
  void PlayerChanged() override {}
  void ShowError(std::string_view, std::string_view) override {}

 private:
  TMainForm& w_;
  std::string status_;
  uint8_t live_[151] = {};
};

}  // namespace ravset::shell
