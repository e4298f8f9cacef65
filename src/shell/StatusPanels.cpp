/*
 * Creates and fills the five status-bar labels; the window updates them through typed setters that
 * all go through Set, so each label's accessible name always matches its text.
 */
#include "shell/StatusPanels.h"

#include <QApplication>
#include <QLabel>
#include <QStatusBar>

namespace ravset::shell {

StatusPanels::StatusPanels(QStatusBar& bar) {
  bar.setObjectName(QStringLiteral("StatusBar1"));
  bar.setSizeGripEnabled(true);
  // The labels are children of the bar, so Qt deletes them with it; panels_ only points at them.
  for (int i = 0; i < kStatusPanels; ++i) {
    auto* l = new QLabel(&bar);
    l->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    l->setContentsMargins(4, 0, 4, 0);
    if (i == 0) {
      l->setMinimumWidth(120);
      // Panel 0 is an ordinary widget on the left taking the spare width; the others are permanent
      // widgets on the right, which Qt does not cover with temporary status messages.
      bar.addWidget(l, 3);
    } else {
      l->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
      bar.addPermanentWidget(l, 0);
    }
    panels_[static_cast<std::size_t>(i)] = l;
  }
  panels_[1]->setVisible(false);  // nothing shows there
  panels_[3]->setVisible(false);  // until a unit sends its key text
}

// No range check here: the callers pass fixed indices.
void StatusPanels::Set(int panel, const QString& text) {
  QLabel* l = panels_[static_cast<std::size_t>(panel)];
  l->setText(text);
  l->setAccessibleName(text);
}

void StatusPanels::SetHint(const QString& longHint) {
  Set(0, longHint);
}

void StatusPanels::SetVersion(const std::string& text) {
  Set(2, QString::fromStdString(text));
}

void StatusPanels::SetKeyText(const std::string& text, bool equal) {
  QLabel* l = panels_[3];
  QPalette p = l->palette();
  // On a match the colour goes back to the application's default, so an earlier red does not
  // linger.
  p.setColor(QPalette::WindowText,
             equal ? QApplication::palette(l).color(QPalette::WindowText) : QColor(Qt::red));
  l->setPalette(p);
  Set(3, QString::fromStdString(text));
  // Empty text hides the panel, and any text shows it again.
  l->setVisible(!text.empty());
}

void StatusPanels::SetUnit(const UnitStatus& unit) {
  Set(4, QString::fromStdString(UnitStatusText(unit)));
}

QString StatusPanels::Text(int panel) const {
  if (panel < 0 || panel >= kStatusPanels) return {};
  return panels_[static_cast<std::size_t>(panel)]->text();
}

}  // namespace ravset::shell
