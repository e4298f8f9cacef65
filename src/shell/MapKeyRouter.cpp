#include "shell/MapKeyRouter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <algorithm>

namespace ravset::shell {

MapKeyRouter::MapKeyRouter(QWidget& window) : QObject(nullptr), window_(window) {
  // Key presses go to the focus widget; only the application sees them before the widget's
  // own focus chain (Tab) and the shortcuts do.
  if (qApp) qApp->installEventFilter(this);
}

MapKeyRouter::~MapKeyRouter() {
  if (qApp) qApp->removeEventFilter(this);
}

void MapKeyRouter::Add(QWidget* editor, MapKeyTarget* target) {
  if (!editor || !target) return;
  Remove(editor);
  entries_.push_back({editor, target});
}

void MapKeyRouter::Remove(QWidget* editor) {
  std::erase_if(entries_, [editor](const Entry& e) { return e.editor == editor; });
}

MapKeyTarget* MapKeyRouter::Focused() const {
  const QWidget* focus = QApplication::focusWidget();
  if (!focus || focus->window() != &window_) return nullptr;
  for (const Entry& e : entries_)
    if (e.editor == focus || e.editor->isAncestorOf(focus)) return e.target;
  return nullptr;
}

bool MapKeyRouter::RoutedKey(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
      return true;
    default:
      return false;
  }
}

bool MapKeyRouter::eventFilter(QObject* watched, QEvent* e) {
  if (entries_.empty()) return false;
  if (e->type() != QEvent::KeyPress && e->type() != QEvent::ShortcutOverride) return false;
  // Each key reaches the filter once per receiver in its chain; take it at the focus widget.
  if (watched != QApplication::focusWidget()) return false;
  auto* k = static_cast<QKeyEvent*>(e);
  if (!RoutedKey(k->key())) return false;
  MapKeyTarget* t = Focused();
  if (!t) return false;
  if (e->type() == QEvent::ShortcutOverride) {
    // No shortcut may take the key from the editor; the press follows.
    e->accept();
    return true;
  }
  return t->OfferKey(k->key(), k->modifiers());
}

}  // namespace ravset::shell
