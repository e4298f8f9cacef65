/*
 * Ties the parameter pages to the host's settings image. A control edit calls RequestApply, and
 * the scheduler later runs ApplyEdits. ApplyEdits stores the active page into the image, applies
 * the value rules, reloads that page and commits. Every page load runs inside Suppress, so
 * controls written by the program request no apply. The sent* fields hold the special values the
 * map editors last received.
 */
#include "shell/pages/ParameterPages.h"

#include "settings/Layout.h"
#include "shell/pages/Page.h"

namespace ravset::shell {

ParameterPages::ParameterPages(PageHost& host, QObject* parent)
    : QObject(parent), host_(host), scheduler_([this] { ApplyEdits(); }) {}

void ParameterPages::SetPage(int index, Page* page) {
  // An index outside 0..9 is silently ignored.
  if (index >= 0 && index < kParameterPages) pages_[static_cast<std::size_t>(index)] = page;
}

Page* ParameterPages::PageAt(int index) const {
  return index >= 0 && index < kParameterPages ? pages_[static_cast<std::size_t>(index)] : nullptr;
}

void ParameterPages::RequestApply(const void* control, ApplyKind kind) {
  // Control changes made during a load arrive here and are dropped.
  if (Suppressed()) return;
  scheduler_.RequestApply(control, kind, host_.TickCount());
}

void ParameterPages::ApplyEdits() {
  ++applies_;
  // The value rules may change what the page stored, so the reload writes the adjusted values back
  // into the controls.
  if (Page* p = PageAt(host_.ActivePage())) p->StoreTo(host_.Image());
  settings::ApplyValueRules(host_.Image(), host_.Rules());
  Reload(false);
  host_.CommitAndProgram();
}

void ParameterPages::LoadPage(int index) {
  Page* p = PageAt(index);
  if (!p) return;
  // The counter goes up for the load and down when s is destroyed, so nested loads stay suppressed
  // until the outermost one ends.
  Suppress s(*this);
  p->LoadFrom(host_.Image());
}

void ParameterPages::Reload(bool all) {
  RefreshStatus();
  if (all) {
    for (int i = 0; i < kParameterPages; ++i) LoadPage(i);
    allPagesLoaded_ = true;
  } else {
    LoadPage(host_.ActivePage());
  }
  RefreshStatus();
}

void ParameterPages::RefreshStatus() {
  // RefreshStatusExtras may lead back here; the flag makes that inner call return at once.
  if (inStatus_) return;
  inStatus_ = true;
  flags_ = DeriveInputFunctionFlags(host_.Image());
  host_.RefreshStatusExtras();
  inStatus_ = false;
}

void ParameterPages::Tick(int32_t tick) {
  scheduler_.CheckPending(tick);
}

void ParameterPages::PageChanged(int index) {
  (void)index;
  Reload(false);
  // The recorded page is the host's active page; the index argument is not used.
  host_.RecordPageChange(host_.ActivePage());
  if (host_.StartupComplete()) host_.FocusNeutral();
}

void ParameterPages::Retranslate() {
  Suppress s(*this);
  for (Page* p : pages_)
    if (p) p->Retranslate();
}

void ParameterPages::OnTableChanged(const TableChange& c) {
  using namespace settings;
  SettingsImage& img = host_.Image();
  // Special values first: the graph lets the user drag them.
  if (c.baseAdvance != img.b(AdrbBaseAdvance)) {
    img.setB(AdrbBaseAdvance, c.baseAdvance);
    // Resetting the cached base advance makes the next NoteSpecialValues call differ from it, so
    // that call notifies the editors.
    sentBase_ = -1;  // every editor receives the values again
    host_.Defaults().specialValuesChanged.Notify();
  }
  // The image keeps limiters in hundreds of rpm, for example 12550 rpm becomes 125, because
  // integer division truncates.
  img.setB(AdrbLimiter, c.limiterRpm / 100);
  img.setB(AdrbStartLimiter, c.startLimiterRpm / 100);
  // An empty takeTable leaves the table as it is.
  if (c.takeTable) c.takeTable(img);
  // Before AllowTableNotices the image takes the change, but nothing is stored, reloaded or
  // committed.
  if (tableNotices_) ApplyEdits();
  host_.RecordTableState();
}

void ParameterPages::NoteSpecialValues(int baseAdvance, int limiterRpm, int startLimiterRpm) {
  // The editors are notified only when at least one of the three values differs from what they
  // last received.
  if (baseAdvance == sentBase_ && limiterRpm == sentLimiter_ &&
      startLimiterRpm == sentStartLimiter_)
    return;
  sentBase_ = baseAdvance;
  sentLimiter_ = limiterRpm;
  sentStartLimiter_ = startLimiterRpm;
  host_.Defaults().specialValuesChanged.Notify();
}

}  // namespace ravset::shell
