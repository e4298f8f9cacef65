// Captions, hints, tool tips and accessible names of the main window's own controls in the
// current language. Every visible control gets an accessible name: its caption, its hint, or,
// for a picture-only button, its tool tip.
#pragma once

#include <QString>

class QMainWindow;
class QTabWidget;
class QWidget;

namespace ravset::shell {

void ApplyWindowTexts(QMainWindow& window, QTabWidget& pages);

// The caption the window gives the control `name` in the current language; empty when none.
QString WindowCaption(const char* name);

// Gives every control below `root` without an accessible name the one its caption, title or
// tool tip offers. Pages call it after their own Retranslate.
void NameControls(QWidget& root);

}  // namespace ravset::shell
