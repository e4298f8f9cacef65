/*
 * Decides when page edits are applied. A request for another control, or of a different kind than
 * the one waiting, applies at once. A repeated spin request moves its deadline five ticks on, and
 * CheckPending applies it once that tick arrives.
 */
#include "shell/pages/ChangeScheduler.h"

namespace ravset::shell {

void ChangeScheduler::RequestApply(const void* control, ApplyKind kind, int32_t tick) {
  // Another control's change waiting: apply everything now.
  if (control_ != nullptr && control_ != control) kind = ApplyKind::Immediate;
  control_ = control;
  if (kind_ != ApplyKind::None && kind != kind_) {
    kind = ApplyKind::Immediate;
  } else {
    deadline_ = tick + kSpinApplyDelayTicks;
  }
  kind_ = kind;
  if (kind == ApplyKind::Immediate) {
    control_ = nullptr;
    kind_ = ApplyKind::None;
    if (apply_) apply_();
  }
}

void ChangeScheduler::CheckPending(int32_t tick) {
  if (control_ != nullptr && tick >= deadline_) RequestApply(control_, ApplyKind::Immediate, tick);
}

}  // namespace ravset::shell
