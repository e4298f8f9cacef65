// What the parameter pages see of the main window: the image, rules and
// defaults, the edit history's commit, the tick, the connection, the focus
// targets and the Test page's requests for the next live poll.
#pragma once

#include <array>
#include <cstdint>

#include "link/LiveListener.h"
#include "shell/pages/PageHost.h"

namespace ravset::shell {

class TMainForm;

class MainPageHost : public PageHost, public link::LiveListener {
 public:
  explicit MainPageHost(TMainForm& window) : w_(window) {}

  settings::SettingsImage& Image() override;
  settings::RulesContext Rules() override;
  settings::DefaultsContext& Defaults() override;
  void CommitAndProgram() override;
  int32_t TickCount() const override;
  int ActivePage() const override;
  bool StartupComplete() const override;
  bool UnitConnected() const override;
  void FocusNeutral() override;
  void FocusProgramAfterChange() override;
  void NewWithoutQuestion() override;
  void RefreshStatusExtras() override;

  void OrTestFlags(TestFlags which, uint8_t bits) override;
  void SetSpecialCodeCounter(int value) override { specialCode_ = value; }
  int LiveEngineSpeed() const override { return liveRpm_; }
  void StartSelftest(int state, int countdownTicks) override;
  void RequestUnit(int request) override;

  // The test flags A, B, C wait here for the next poll, which takes them once.
  void TakeTestFlags(uint8_t* request150);
  int SpecialCodeCounter() const { return specialCode_; }
  int SelftestState() const { return selftestState_; }
  int SelftestCountdown() const { return selftestCountdown_; }

  // LiveListener: the engine speed for the self-test start.
  void TakeLive(const uint8_t* live151) override;

 private:
  TMainForm& w_;
  std::array<uint8_t, 3> testFlags_{};
  int specialCode_ = 0;
  int liveRpm_ = 0;
  int selftestState_ = 0;
  int selftestCountdown_ = 0;
};

}  // namespace ravset::shell
