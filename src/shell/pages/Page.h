// What every parameter page offers the window. A page keeps no settings of its
// own between edits: it loads its controls from the image and stores them back.
// Ticks and live blocks reach it through the window's one fan-out (link/LiveListener.h):
// the page registry registers every page.
#pragma once

#include <QWidget>
#include <cstdint>

#include "link/LiveListener.h"

namespace ravset::settings {
class SettingsImage;
}

namespace ravset::shell {

class Page : public QWidget, public link::LiveListener {
 public:
  // index: the page group number (0 Miscellaneous ... 9 Test), see PageIndex.h.
  explicit Page(int index, QWidget* parent = nullptr) : QWidget(parent), index_(index) {}

  int Index() const { return index_; }

  // Image -> controls, with the controls' change events suppressed.
  virtual void LoadFrom(const settings::SettingsImage& image) = 0;
  // Controls -> image.
  virtual void StoreTo(settings::SettingsImage& image) const = 0;
  // Enabled and visible states that follow the image or the connection.
  virtual void RefreshStatus() {}
  // Captions, hints and accessible names in the current language.
  virtual void Retranslate() = 0;
  // TakeLive(live151) and Tick(tick) come from link::LiveListener.

 private:
  int index_;
};

}  // namespace ravset::shell
