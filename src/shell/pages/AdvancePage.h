// Page 3, "Advance Map": the two advance maps in one editor, the base advance
// and the cylinder corrections.
#pragma once

#include <array>

#include "shell/pages/MapEditors.h"

namespace ravset::shell {

class AdvancePage : public MapPage {
  Q_OBJECT

 public:
  explicit AdvancePage(ParameterPages& pages, QWidget* parent = nullptr);

  void RefreshStatus() override;

  mapeditor::TTab* Editor() const { return tab_; }
  MapEditors& Editors() { return *editors_; }

 protected:
  void TickExtra() override { PaintBaseLabel(); }
  void LoadExtra(const settings::SettingsImage& img) override;
  void RetranslateExtra() override;

 private:
  void PaintBaseLabel();

  mapeditor::TTab* tab_;
  QLabel* baseLabel_ = nullptr;
  SpinField* base_ = nullptr;
  QLabel* corrections_ = nullptr;
  std::array<QLabel*, 4> corLabels_{};
  std::array<SpinField*, 4> cor_{};
  int green_ = -1;
};

// Both advance maps of `img` in a map editor of their own, set up as the page shows them, for
// reading only (the log viewer's hit counts).
mapeditor::TTab* MakeAdvanceMapView(const settings::SettingsImage& img, QWidget* parent);

}  // namespace ravset::shell
