// A map editor of the pages as the window's key router sees it: its own key handler and its
// step commands (3 = +1, 4 = -1 of the editor's command numbers).
#pragma once

#include "mapeditor/widget/TTab.h"
#include "shell/MapKeyRouter.h"

namespace ravset::shell {

class TTabKeys : public MapKeyTarget {
 public:
  explicit TTabKeys(mapeditor::TTab& tab) : tab_(tab) {}
  bool OfferKey(int qtKey, Qt::KeyboardModifiers mods) override {
    return tab_.HandleKey(qtKey, mods);
  }
  void StepSelection(int delta) override {
    if (delta != 0) tab_.Command(delta > 0 ? kStepUp : kStepDown);
  }

 private:
  static constexpr int kStepUp = 3;
  static constexpr int kStepDown = 4;
  mapeditor::TTab& tab_;
};

}  // namespace ravset::shell
