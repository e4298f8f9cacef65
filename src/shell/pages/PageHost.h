// What the parameter pages need from the window: the image and its rules, the
// edit history's commit, the tick, the connection, focus targets, and the
// live monitor's request block for the Test page. Narrow on purpose, so the
// pages run in tests against a small fake.
#pragma once

#include <cstdint>

#include "settings/Defaults.h"
#include "settings/SettingsImage.h"
#include "settings/ValueRules.h"

class QWidget;

namespace ravset::shell {

// The test flag bytes of the live poll's request block.
enum class TestFlags : uint8_t { A = 0, B = 1, C = 2 };

class PageHost {
 public:
  virtual ~PageHost() = default;

  virtual settings::SettingsImage& Image() = 0;
  virtual settings::RulesContext Rules() = 0;
  virtual settings::DefaultsContext& Defaults() = 0;
  // Edit history: snapshot when changed; program the changed bytes when
  // "Programming after change" is ticked.
  virtual void CommitAndProgram() = 0;
  virtual int32_t TickCount() const = 0;
  virtual int ActivePage() const = 0;
  // Start-up complete: table change notices apply, page changes move focus.
  virtual bool StartupComplete() const = 0;
  virtual bool UnitConnected() const = 0;
  // The control outside the pages that holds the focus after a page change.
  virtual void FocusNeutral() = 0;
  // CheckBoxProgHned.
  virtual void FocusProgramAfterChange() = 0;
  // The New command without its question: defaults for all groups, reload.
  virtual void NewWithoutQuestion() = 0;
  // The rest of the status refresh: CheckBoxProgHned's colour, the status
  // bar, the live labels.
  virtual void RefreshStatusExtras() {}
  // The monitor recorder follows page and table changes.
  virtual void RecordPageChange(int page) { (void)page; }
  virtual void RecordTableState() {}

  // Test page: OR bits into a test flag byte of the next poll's request.
  virtual void OrTestFlags(TestFlags which, uint8_t bits) = 0;
  virtual void SetSpecialCodeCounter(int value) = 0;
  // Live engine speed (word 1 of the live block), 0 without live data.
  virtual int LiveEngineSpeed() const = 0;
  // The last live block (151 bytes), nullptr without live data.
  virtual const uint8_t* LiveBlock() const { return nullptr; }
  virtual void StartSelftest(int state, int countdownTicks) = 0;
  // UnitRequest for the sequencer (128: reset the unit).
  virtual void RequestUnit(int request) = 0;
  // The live labels again (the proprietary values' signed display changed).
  virtual void RefreshLive() {}
  // The Test page's places for the live labels and the self-test report.
  virtual void PlaceLive(QWidget* /*liveArea*/, QWidget* /*selftestArea*/) {}
};

}  // namespace ravset::shell
