/*
 * Positions top-level windows: centred on the widget's own or the primary screen, or a stored
 * rectangle fitted onto the monitors' free areas through files::FitWindow.
 */
#include "shell/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <vector>

#include "files/FitWindow.h"

namespace ravset::shell {

void CentreOnScreen(QWidget& w) {
  QScreen* s = w.screen() ? w.screen() : QGuiApplication::primaryScreen();
  if (!s) return;
  const QRect g = s->geometry();
  // Uses the full screen geometry; an 800-wide window on a 1920-wide screen at x 0 goes to x 560.
  w.move(g.x() + (g.width() - w.width()) / 2, g.y() + (g.height() - w.height()) / 2);
}

void PlaceOnMonitors(QWidget& w, int left, int top, int width, int height) {
  // WinRect holds edges: left 100, top 50, 800 by 600 becomes {100, 50, 900, 650}.
  files::WinRect r{left, top, left + width, top + height};
  std::vector<files::WinRect> monitors;
  for (QScreen* s : QGuiApplication::screens()) {
    // availableGeometry leaves out task bars and docks.
    const QRect g = s->availableGeometry();
    monitors.push_back({g.x(), g.y(), g.x() + g.width(), g.y() + g.height()});
  }
  r = files::FitWindow(r, monitors);
  // An empty result leaves the window where it is.
  if (r.width() > 0 && r.height() > 0) w.setGeometry(r.left, r.top, r.width(), r.height());
}

}  // namespace ravset::shell
