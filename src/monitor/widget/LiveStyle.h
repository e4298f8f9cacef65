// The decoder's colours and texts on Qt widgets: label backgrounds, gauge bars, captions.
#pragma once

#include <QString>
#include <cstdint>
#include <string_view>

#include "monitor/model/LiveDecoder.h"

class QLabel;
class QProgressBar;

namespace ravset::monitor {

// A background colour (0x00BBGGRR or a theme colour) on a label; changes nothing when equal.
void ApplyBackground(QLabel* label, uint32_t back);
void ApplyGauge(QProgressBar* bar, const LiveGauge& gauge);
// A three-language text in the current language.
QString Lang(std::string_view langText);

}  // namespace ravset::monitor
