// What the parameter pages see of the main window: the image, rules and
// defaults, the edit history's commit, the tick, the connection, the focus
// targets and the Test page's requests for the next live poll.
#pragma once

#include <QPointer>
#include <cstdint>

#include "monitor/model/LiveMonitor.h"
#include "monitor/model/MonitorListener.h"
#include "monitor/widget/LivePanel.h"
#include "monitor/widget/SelftestView.h"
#include "shell/pages/PageHost.h"

namespace ravset::shell {

class TMainForm;

// It owns the window's live monitor: the Test page's buttons feed it, the poll asks it for the
// request, and its listener on the fan-out decodes each block for the Test page's views.
class MainPageHost : public PageHost {
 public:
  explicit MainPageHost(TMainForm& window);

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
  void SetSpecialCodeCounter(int value) override { monitor_.SetSpecialCodeCounter(value); }
  int LiveEngineSpeed() const override;
  void StartSelftest(int state, int countdownTicks) override;
  const uint8_t* LiveBlock() const override;
  void RequestUnit(int request) override;
  void RefreshLive() override;
  void PlaceLive(QWidget* liveArea, QWidget* selftestArea) override;
  // A map editor's sheet may have changed: the recorder notes the view.
  void RecordTableState() override;

  monitor::LiveMonitor& Monitor() { return monitor_; }
  // On the window's fan-out: decodes each block, counts the self-test down on the tick.
  link::LiveListener& Listener() { return listener_; }
  monitor::LivePanel* Panel() const { return panel_; }
  monitor::SelftestView* SelftestPanel() const { return selftest_; }

 private:
  void RefreshViews();

  TMainForm& w_;
  monitor::LiveMonitor monitor_;
  monitor::MonitorListener listener_;
  // The Test page's views; they go with the page.
  QPointer<monitor::LivePanel> panel_;
  QPointer<monitor::SelftestView> selftest_;
};

}  // namespace ravset::shell
