#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace ravset::mapeditor {

// The editor's button pictures, drawn as vectors so they stay sharp at any scale.
enum class TabIcon {
  Copy,
  CopySheet,
  Paste,
  PasteSheet,
  ViewTable,
  View2D,
  View3D,
  CheckOff,
  CheckOn,
  ToGraph,       // small table-to-graph toggle
  ToTable,       // small graph-to-table toggle
  Proportional,  // on/off grid spacing toggles
  Even,
  Lambda,
};

// Draws the picture into r; greyed when not enabled.
void DrawTabIcon(QPainter& p, TabIcon icon, const QRectF& r, bool enabled);

}  // namespace ravset::mapeditor
