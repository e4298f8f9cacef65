// The decoder's colours on Qt widgets: label backgrounds and gauge bars.
#pragma once

#include <cstdint>

#include "monitor/model/LiveDecoder.h"

class QLabel;
class QProgressBar;

namespace ravset::monitor {

// A background colour (0x00BBGGRR or a theme colour) on a label; changes nothing when equal.
void ApplyBackground(QLabel* label, uint32_t back);
void ApplyGauge(QProgressBar* bar, const LiveGauge& gauge);

}  // namespace ravset::monitor
