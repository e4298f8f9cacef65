// Page 9, "Test": test buttons that ask the unit for one test each, the
// tachometer and servo test values, the self-test start and the proprietary
// values. The live labels of this page belong to the monitor, which fills the
// places left for it here.
#pragma once

#include <QPushButton>
#include <array>

#include "shell/pages/BoundPage.h"

class QScrollArea;

namespace ravset::shell {

inline constexpr int kSelftestReset = 128;  // UnitRequest: reset the unit

class TestPage : public BoundPage {
  Q_OBJECT

 public:
  explicit TestPage(ParameterPages& pages, QWidget* parent = nullptr);

  void RefreshStatus() override;
  void RetranslateExtra() override;
  void LoadExtra(const settings::SettingsImage& image) override;
  // The output buttons carry the function each output has in the unit.
  void TakeLive(const uint8_t* live151) override;

  // Where the monitor puts its live labels (LabelRpm ... on this page).
  QWidget* LiveArea() const { return liveArea_; }
  // Where the monitor puts LabelSelftest and MemoSelftest.
  QWidget* SelftestArea() const { return selftestArea_; }

  void ButtonTestClick(QPushButton* button);
  void ButtonSelftestClick();

 private:
  QPushButton* Button(const char* name, QWidget* parent);
  void CaptionOutputButtons(const uint8_t* live151);

  QScrollArea* liveScroll_ = nullptr;
  QWidget* liveArea_ = nullptr;
  QWidget* selftestArea_ = nullptr;
  std::array<QPushButton*, 4> outputButtons_{};
  // The captions shown, so a block that changes nothing costs no text.
  std::array<std::array<char, 64>, 4> outputCaptions_{};
};

}  // namespace ravset::shell
