/*
 * Formats one live block as a CSV row whose columns follow RecordCsvHeader in order.
 */
#include "monitor/model/RecordCsv.h"

#include <cstdio>

#include "settings/LiveLayout.h"

namespace ravset::monitor {

using namespace settings;

std::string_view RecordCsvHeader() {
  return "time_s,rpm,advance1_deg,advance2_deg,max_advance1_deg,max_advance2_deg,sensor,load,"
         "sensor_mv,supply_mv,out1,out2,out3,out4,servo_actual_mv,servo_desired_mv,"
         "save_countdown_ms";
}

int FormatRecordCsv(char* out, size_t size, const uint8_t* b, double seconds) {
  // w(k) reads the 16-bit little-endian word k from bytes 2k and 2k+1 of the block.
  auto w = [&](int k) { return static_cast<unsigned>(b[2 * k] | b[2 * k + 1] << 8); };
  char adv[2][8] = {};
  // Each advance byte holds degrees plus 100: raw 112 prints 12 and raw 90 prints -10. The column
  // stays empty for raw 0.
  for (int c = 0; c < 2; ++c) {
    // Raw 0 is the base advance: no number of its own.
    if (b[MonbAdvance1 + c] != 0)
      std::snprintf(adv[c], sizeof adv[c], "%i", b[MonbAdvance1 + c] - 100);
  }
  // Bits 0..3 of this byte become the out1..out4 columns.
  const int outs = b[MonbOutputStates];
  const int n =
      std::snprintf(out, size, "%.3f,%u,%s,%s,%u,%u,%s,%u,%u,%u,%i,%i,%i,%i,%u,%u,%u", seconds,
                    w(MonwRpm), adv[0], adv[1], w(MonwAdvanceMax1), w(MonwAdvanceMax2),
                    b[MonbSensorKind] >= 2 ? "map" : "tps", w(MonwLoad), w(MonwSensorVoltage),
                    w(MonwSupply), outs & 1, outs >> 1 & 1, outs >> 2 & 1, outs >> 3 & 1,
                    w(MonwServoActual), w(MonwServoDesired), w(MonwSaveCountdown));
  if (n < 0) return 0;
  // snprintf reports the untruncated length, so a row that did not fit reports size - 1; an
  // encoding error gives 0.
  return static_cast<size_t>(n) < size ? n : static_cast<int>(size) - 1;
}

}  // namespace ravset::monitor
