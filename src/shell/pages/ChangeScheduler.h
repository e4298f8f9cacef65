// When a page edit is applied: at once for typed values, lists, boxes and the
// calls of other parts; 5 ticks after the last arrow click of a spin field, so
// a run of clicks costs one apply. Qt-free; the control is only an identity.
#pragma once

#include <cstdint>
#include <functional>

namespace ravset::shell {

enum class ApplyKind : uint8_t { None, Immediate, Spin };

inline constexpr int32_t kSpinApplyDelayTicks = 5;

class ChangeScheduler {
 public:
  explicit ChangeScheduler(std::function<void()> applyEdits) : apply_(std::move(applyEdits)) {}

  // RequestApply(control, kind) at the given tick count.
  void RequestApply(const void* control, ApplyKind kind, int32_t tick);
  // The per-tick check: a pending change whose deadline has come is applied.
  void CheckPending(int32_t tick);

  const void* PendingControl() const { return control_; }
  ApplyKind PendingKind() const { return kind_; }
  int32_t Deadline() const { return deadline_; }

 private:
  std::function<void()> apply_;
  const void* control_ = nullptr;
  ApplyKind kind_ = ApplyKind::None;
  int32_t deadline_ = 0;
};

}  // namespace ravset::shell
