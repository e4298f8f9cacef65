// Pictures of the window's screens and the check that nothing on them is cut off.
#pragma once

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QString>
#include <QWidget>
#include <string>
#include <vector>

namespace ravset::shell::testing {

// Widgets whose text would be cut: narrower than their text needs, or
// reaching outside the page.
inline std::vector<std::string> Clipped(QWidget* page) {
  std::vector<std::string> out;
  const QRect pageRect = page->rect();
  for (QWidget* w : page->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(page) || w->objectName().isEmpty()) continue;
    const QRect r(w->mapTo(page, QPoint(0, 0)), w->size());
    const std::string name = w->objectName().toStdString();
    if (!pageRect.contains(r)) out.push_back(name + " leaves the page");
    int need = 0;
    if (auto* l = qobject_cast<QLabel*>(w)) {
      if (l->wordWrap()) {
        if (l->heightForWidth(l->width()) > l->height()) out.push_back(name + " wraps out");
        continue;
      }
      need = l->minimumSizeHint().width();
    } else if (qobject_cast<QAbstractButton*>(w)) {
      need = w->minimumSizeHint().width();
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
      need = g->fontMetrics().horizontalAdvance(g->title()) + 8;
    } else {
      continue;
    }
    if (w->width() < need) out.push_back(name + " is cut");
  }
  return out;
}

// "-200" for pictures taken at 200 %.
inline QString ScaleSuffix() {
  return qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
             ? QStringLiteral("-") + qEnvironmentVariable("QT_SCALE_FACTOR") + QStringLiteral("00")
             : QString();
}

// build/pictures/<what>, made when missing.
inline QString PictureDir(const QString& what) {
  const QString dir =
      QCoreApplication::applicationDirPath() + QStringLiteral("/../pictures/") + what;
  QDir().mkpath(dir);
  return dir;
}

}  // namespace ravset::shell::testing
