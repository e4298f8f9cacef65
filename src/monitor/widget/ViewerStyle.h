// Colours and texts of the log viewer and the player box, in one place.
#pragma once

#include <QColor>
#include <QString>

#include "text/LangText.h"

namespace ravset::monitor {

// A three-language text in the current language.
inline QString Tr(const char* langText) {
  return QString::fromUtf8(text::ResolveLangText(langText));
}

}  // namespace ravset::monitor

namespace ravset::monitor::colours {

inline QColor Series(int series) {
  static const QColor kSeries[] = {
      QColor(0x1f, 0x4e, 0x9c),  // rpm
      QColor(0xc0, 0x39, 0x2b),  // advance 1
      QColor(0x27, 0x8c, 0x4a),  // advance 2
      QColor(0x8e, 0x44, 0xad),  // load
      QColor(0xb9, 0x77, 0x0e),  // supply
      QColor(0x16, 0xa0, 0x85),  // outputs 1..4
      QColor(0xd3, 0x54, 0x00), QColor(0x2c, 0x3e, 0x50),
      QColor(0xc2, 0x18, 0x5b), QColor(0x34, 0x49, 0x5e),  // servo actual
      QColor(0x95, 0xa5, 0xa6),                            // servo desired
  };
  return kSeries[series];
}
inline const QColor kGrid(0xe3, 0xe6, 0xea);
inline const QColor kFrame(0xa0, 0xa6, 0xad);
inline const QColor kCursor(0xe0, 0x1b, 0x24);
inline const QColor kStripBack(0xff, 0xff, 0xff);
inline const QColor kRecord(0xd0, 0x10, 0x10);

}  // namespace ravset::monitor::colours
