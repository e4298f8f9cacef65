// The five panels of the status bar: 0 the hint under the mouse, 1 unused (kept for the
// numbering), 2 program version, 3 the unit's key text, 4 the unit.
#pragma once

#include <QString>
#include <array>
#include <string>

#include "shell/ShellTexts.h"

class QLabel;
class QStatusBar;

namespace ravset::shell {

inline constexpr int kStatusPanels = 5;

class StatusPanels {
 public:
  explicit StatusPanels(QStatusBar& bar);

  void SetHint(const QString& longHint);
  void SetVersion(const std::string& text);
  // Empty hides the panel; a mismatch shows in red.
  void SetKeyText(const std::string& text, bool equal);
  void SetUnit(const UnitStatus& unit);
  QString Text(int panel) const;

 private:
  void Set(int panel, const QString& text);

  std::array<QLabel*, kStatusPanels> panels_{};
};

}  // namespace ravset::shell
