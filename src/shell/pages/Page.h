// What every parameter page offers the window. A page keeps no settings of its
// own between edits: it loads its controls from the image and stores them back.
#pragma once

#include <QWidget>
#include <cstdint>

namespace ravset::settings {
class SettingsImage;
}

namespace ravset::shell {

class Page : public QWidget {
 public:
  // index: the page group number (0 Miscellaneous ... 9 Test).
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
  // A new live block (151 bytes, byte 0 unused); nullptr when live data ended.
  virtual void TakeLive(const uint8_t* live151) { (void)live151; }
  // One tick of the 55 ms timer.
  virtual void Tick(int32_t tick) { (void)tick; }

 private:
  int index_;
};

}  // namespace ravset::shell
