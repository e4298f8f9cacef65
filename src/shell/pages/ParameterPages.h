// The binding machinery of the parameter pages: event suppression while the
// program writes controls, the scheduling of applies, ApplyEdits, the reloads,
// the status refresh, and the map editors' table change notice.
#pragma once

#include <QObject>
#include <array>
#include <cstdint>
#include <functional>

#include "link/LiveListener.h"
#include "shell/pages/ChangeScheduler.h"
#include "shell/pages/InputFunctions.h"
#include "shell/pages/PageHost.h"

namespace ravset::shell {

class Page;

inline constexpr int kParameterPages = 10;

// A map editor's change: the three values every editor carries for its graph,
// then its table, taken into the image by the page that owns it.
struct TableChange {
  int baseAdvance = 0;      // degrees
  int limiterRpm = 0;       // rpm
  int startLimiterRpm = 0;  // rpm
  std::function<void(settings::SettingsImage&)> takeTable;
};

class ParameterPages : public QObject, public link::LiveListener {
  Q_OBJECT

 public:
  explicit ParameterPages(PageHost& host, QObject* parent = nullptr);

  PageHost& Host() { return host_; }
  settings::SettingsImage& Image() { return host_.Image(); }

  // Pages by index (0..9); a hidden page or one not yet built stays null.
  void SetPage(int index, Page* page);
  Page* PageAt(int index) const;

  // SuppressEvents: set while the program writes controls.
  bool Suppressed() const { return suppress_ > 0; }
  class Suppress {
   public:
    explicit Suppress(ParameterPages& p) : p_(p) { ++p_.suppress_; }
    ~Suppress() { --p_.suppress_; }
    Suppress(const Suppress&) = delete;
    Suppress& operator=(const Suppress&) = delete;

   private:
    ParameterPages& p_;
  };

  // RequestApply(control, kind); nothing while events are suppressed.
  void RequestApply(const void* control, ApplyKind kind);
  // Other parts apply at once with the window as the control.
  void RequestApplyNow() { scheduler_.RequestApply(this, ApplyKind::Immediate, host_.TickCount()); }
  const ChangeScheduler& Scheduler() const { return scheduler_; }

  // Store the active page, the value rules, reload the active page, commit.
  void ApplyEdits();
  // LoadPage of every page (all) or the active one, with the status refresh
  // before and after.
  void Reload(bool all);
  void LoadPage(int index);
  // Input function flags, then the window's part. Not re-entered.
  void RefreshStatus();
  const InputFunctionFlags& Flags() const { return flags_; }
  bool AllPagesLoaded() const { return allPagesLoaded_; }
  void ClearAllPagesLoaded() { allPagesLoaded_ = false; }

  // The per-tick step: the pending change. The pages hear the tick themselves.
  void Tick(int32_t tick) override;
  // PageControl1Change: the page became active.
  void PageChanged(int index);
  // Captions of every page in the current language.
  void Retranslate();

  // OnTableChanged of the map editors. Until AllowTableNotices() the table is
  // taken into the image but nothing is applied.
  void OnTableChanged(const TableChange& change);
  void AllowTableNotices() { tableNotices_ = true; }
  // The map editors receive base advance, limiter and start limiter again
  // when the values differ from what they last received.
  void NoteSpecialValues(int baseAdvance, int limiterRpm, int startLimiterRpm);
  // Editors call this (or ask after a page load) to know what to draw.
  int SentLimiterRpm() const { return sentLimiter_; }
  int SentStartLimiterRpm() const { return sentStartLimiter_; }
  int SentBaseAdvance() const { return sentBase_; }

  // Counters for tests and benchmarks of the apply path.
  int ApplyCount() const { return applies_; }

 private:
  PageHost& host_;
  ChangeScheduler scheduler_;
  std::array<Page*, kParameterPages> pages_{};
  int suppress_ = 0;
  bool inStatus_ = false;
  bool allPagesLoaded_ = false;
  bool tableNotices_ = false;
  InputFunctionFlags flags_;
  int sentBase_ = -1;
  int sentLimiter_ = -1;
  int sentStartLimiter_ = -1;
  int applies_ = 0;
};

}  // namespace ravset::shell
