// Where a top-level window goes: centred on its screen, or a stored rectangle brought onto
// one of the monitors.
#pragma once

class QWidget;

namespace ravset::shell {

void CentreOnScreen(QWidget& w);
// Stored left, top, width, height; kept when it fits a monitor, else moved onto one.
void PlaceOnMonitors(QWidget& w, int left, int top, int width, int height);

}  // namespace ravset::shell
