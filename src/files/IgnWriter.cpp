/*
 * Builds the text of a .ign settings file from a settings image and saves it. IgnOut gathers the
 * text: each Keyword starts a CRLF line with the keyword padded to the width from KeywordWidth,
 * and each Value adds a right-aligned number and a blank, so continuation lines line up with the
 * first value column. WriteIgnText writes the header and then the sections in a fixed order,
 * turning stored bytes into file units (rpm times 100, offsets of 100 removed, scale factors).
 * WriteIgnFile passes the finished text to SaveFile.
 */
#include "files/IgnWriter.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "files/SafeFile.h"

namespace ravset::files {

using settings::SettingsImage;
using namespace settings;

namespace {

class IgnOut {
 public:
  void Keyword(std::string_view k) {
    s_ += "\r\n";
    s_ += k;
    const int w = KeywordWidth(int(k.size()));
    if (int(k.size()) < w) s_.append(std::size_t(w) - k.size(), ' ');
  }
  // An empty keyword gives a line break followed by 15 blanks, the minimum width.
  void Continuation() { Keyword(""); }
  void Value(long v) {
    char buf[24];
    // %5li pads to five characters and adds a blank, so 7 becomes "    7 " and -100 becomes " -100
    // ". Wider numbers take more room.
    std::snprintf(buf, sizeof buf, "%5li ", v);
    s_ += buf;
  }
  void Raw(std::string_view t) { s_ += t; }
  std::string Take() { return std::move(s_); }

 private:
  std::string s_;
};

// Writes the low four bits as 0/1 values, bit 0 first, so 0x05 writes 1 0 1 0.
void Bits4(IgnOut& o, uint8_t byte) {
  for (int j = 0; j < 4; ++j) o.Value((byte >> j) & 1);
}

// Writes one map section in this order: the map byte, the row load words, the column count byte,
// the column rpm bytes times 100, then the cells row by row with 100 subtracted. Each row after
// the first goes on a continuation line.
void WriteMap(IgnOut& o, const SettingsImage& im, MapId m, int mapByte, int columnsByte,
              const char* mapKw, const char* columnsKw) {
  const MapDesc& d = Map(m);
  o.Keyword(mapKw);
  o.Value(im.b(mapByte));
  o.Keyword(d.loadKeyword);
  for (int r = 0; r < kMapRows; ++r) o.Value(im.w(MapLoadWord(m, r)));
  o.Keyword(columnsKw);
  o.Value(im.b(columnsByte));
  o.Keyword(d.rpmKeyword);
  for (int c = 0; c < kMapCols; ++c) o.Value(im.b(MapRpm(m, c)) * 100L);
  o.Keyword(d.cellKeyword);
  for (int r = 0; r < kMapRows; ++r) {
    if (r > 0) o.Continuation();
    for (int c = 0; c < kMapCols; ++c) o.Value(im.b(MapCell(m, r, c)) - 100L);
  }
  o.Continuation();
}

}  // namespace

int KeywordWidth(int n) {
  // Widths grow in steps of 6 from 15: n up to 13 gives 15, 14 to 19 gives 21, and 20 gives 27.
  // For n of 0 or 1, q truncates to 0. The width is always at least n+2, so at least two blanks
  // follow each keyword.
  const int q = (n - 2) / 6;
  return std::max(15, 6 * q + 9);
}

std::string BuildDate() {
  // These are the compile date and time of this source file, which DefaultWriteInfo puts on the
  // EXE line.
  return __DATE__;
}
std::string BuildTime() {
  return __TIME__;
}

IgnWriteInfo DefaultWriteInfo() {
  IgnWriteInfo i;
  i.exeDate = BuildDate();
  i.exeTime = BuildTime();
  return i;
}

std::string WriteIgnText(const SettingsImage& im, const IgnWriteInfo& info) {
  IgnOut o;
  // The header has no leading line break, and its 15 characters equal the minimum keyword width.
  o.Raw("VELMOTRA_KEY   ");
  o.Value(IGN_VERSION);
  o.Raw("RAVSET2");
  o.Raw("/");
  o.Raw("RAVSET2");
  o.Continuation();

  // Lobe bytes are decoded using the sync method, so it is read once for both lobe pairs.
  const int sync = im.b(AdrbSyncMethod);
  o.Keyword("BIKE");
  o.Value(im.b(AdrbBike));
  o.Continuation();
  o.Value(im.b(AdrbSyncMethod));
  o.Value(im.b(AdrbLobeCount));
  o.Value(im.b(AdrbOutputs));
  // Writes one line per n, each with the max lobe and then the start lobe as number, second-edge
  // flag and second-pickup flag.
  for (int n = 0; n < 2; ++n) {
    o.Continuation();
    for (int adr : {AdrbLobeMax(n), AdrbLobeStart(n)}) {
      const Lobe l = DecodeLobe(im.b(adr), sync);
      o.Value(l.number);
      o.Value(l.secondEdge ? 1 : 0);
      o.Value(l.secondPickup ? 1 : 0);
    }
  }
  // Two continuations in a row leave a line of blanks before the start revolutions.
  o.Continuation();
  o.Continuation();
  o.Value(im.b(AdrbStartRevolutions));
  // The single compensation byte is written four times.
  for (int i = 0; i < 4; ++i) o.Value(im.b(AdrbCompensation));

  o.Keyword("FOUR_STROKE");
  o.Value(im.b(AdrbFourStroke));
  o.Keyword("FOUR_STROKE_2ND_TURN");
  Bits4(o, im.b(AdrbSecondTurn));
  o.Keyword("BASE_ADV");
  o.Value(im.b(AdrbBaseAdvance));
  o.Keyword("CORR_ADVANCE");
  // Corrections are stored with an offset of 100, so a byte of 95 writes -5.
  for (int i = 0; i < 4; ++i) o.Value(im.b(AdrbAdvCorrection(i)) - 100L);
  o.Keyword("GEBER_MODE");
  o.Value(im.b(AdrbIgnitionsPerRev));
  o.Keyword("INPUT");
  for (int adr : {int(AdrbInputPolarity1), int(AdrbInputPolarity2), AdrbInputFunction(0),
                  AdrbInputFunction(1), int(AdrbNeutralSideStand)})
    o.Value(im.b(adr));

  static constexpr std::pair<const char*, int> kSingles[] = {
      {"SYNC_POLARITY", AdrbSyncPolarity},
      {"PICKUPS_INTERCHANGE", AdrbPickupsInterchange},
      {"NO_LOBE_CHECK", AdrbNoLobeCheck},
      {"INTERLOCK_INPUT", AdrbInterlockInput},
      {"SPARK_BEFORE_LOBE", AdrbSparkBeforeLobe},
      {"SPECIAL_START", AdrbSpecialStart},
      {"SPECIAL_START_PERC", AdrbSpecialStartPerc},
      {"LIMITER", AdrbLimiter},
      {"START_LIM", AdrbStartLimiter},
  };
  for (const auto& [kw, adr] : kSingles) {
    o.Keyword(kw);
    o.Value(im.b(adr));
  }
  o.Keyword("START_LIM_DELAY");
  o.Value(im.b(AdrbStartLimiterDelay) * 100L);
  o.Keyword("CLUTCH");
  // The clutch time byte is scaled by 5 and the pause byte by 10, so a time byte of 4 writes 20.
  o.Value(im.b(AdrbClutchTime) * 5L);
  o.Value(im.b(AdrbClutchPause) * 10L);
  o.Continuation();
  o.Keyword("RETARD");
  o.Value(im.b(AdrbRetard));
  o.Keyword("RPM");
  o.Value(im.b(AdrbTachoPulses));
  o.Value(im.b(AdrbTachoCorrection) - 100L);
  o.Keyword("PROPRIETARY");
  for (int i = 0; i < 5; ++i) o.Value(im.sw(AdrwProprietary(i)));
  o.Keyword("TPSIAP_SENSOR");
  o.Value(im.b(AdrbLoadSensor));
  o.Keyword("TPS");
  o.Value(im.w(AdrwTpsClosed));
  o.Value(im.w(AdrwTpsFull));
  o.Keyword("IAP_SENSOR");
  for (int i = 0; i < 4; ++i) o.Value(im.w(AdrwIapPressure1 + i));
  o.Keyword("SERVO_SENSOR");
  o.Value(im.b(AdrbServoSensor));
  o.Continuation();

  WriteMap(o, im, MapId::Advance1, AdrbAdvMap, AdrbAdvColumns, "ADV_MAP", "ADV_COLUMNS");
  WriteMap(o, im, MapId::Advance2, AdrbAdv2Map, AdrbAdv2Columns, "ADV2_MAP", "ADV2_COLUMNS");

  o.Keyword("SERVO_ENABLE");
  o.Value(im.b(AdrbServoEnable));
  o.Keyword("SERVO_PERCENT");
  o.Value(im.b(AdrbServoPercent));
  o.Keyword("SERVO_HYSTER");
  o.Value(im.b(AdrbServoHysteresis) * 5L);
  o.Keyword("SERVO_NO");
  o.Value(im.b(AdrbServoOff));
  o.Keyword("SERVO_MAP");
  o.Value(im.b(AdrbServoMap));
  o.Keyword("SERVO_IAP");
  for (int r = 0; r < kMapRows; ++r) o.Value(im.w(MapLoadWord(MapId::Servo, r)));
  o.Keyword("SERVO_COLUMNS");
  o.Value(im.b(AdrbServoColumns));
  o.Keyword("SERVO_RPM");
  for (int c = 0; c < kMapCols; ++c) o.Value(im.b(MapRpm(MapId::Servo, c)) * 100L);
  o.Keyword("SERVO");
  for (int r = 0; r < kMapRows; ++r) {
    if (r > 0) o.Continuation();
    // Servo cells are scaled by 20 and have no offset, unlike the advance map cells.
    for (int c = 0; c < kMapCols; ++c) o.Value(im.b(MapCell(MapId::Servo, r, c)) * 20L);
  }
  o.Continuation();

  for (int k = 0; k < kPowerOutputs; ++k) {
    const std::string base = "POWER_OUT" + std::to_string(k + 1);
    o.Keyword(base);
    o.Value(im.b(AdrbPowerOutFunction(k)));
    o.Continuation();
    for (int i = 0; i < 3; ++i) o.Value(im.b(AdrbPowerOutRpm(k, i)) * 100L);
    o.Value(im.b(AdrbPowerOutHysteresis(k)) * 10L);
    o.Continuation();
    o.Value(im.w(AdrwPowerOutLoad(k, 0)));
    o.Value(im.w(AdrwPowerOutLoad(k, 1)));
    for (int r = 0; r < 3; ++r) {
      o.Continuation();
      Bits4(o, im.b(AdrbPowerOutZone(k, r)));
    }
    o.Keyword(base + "_SP_PWM");
    o.Value(im.b(AdrbPowerOutSpwmDuty(k)));
    o.Keyword(base + "_SPWM_FR");
    o.Value(im.b(AdrbPowerOutSpwmFreq(k)));
    o.Keyword(base + "_SPULSE");
    o.Value(im.b(AdrbPowerOutSpulse(k)) * 5L);
    o.Keyword(base + "_PWM");
    for (int i = 0; i < 6; ++i) o.Value(im.b(AdrbPowerOutPwmRpm(k, i)) * 100L);
    o.Continuation();
    for (int r = 0; r < 4; ++r) o.Value(im.w(AdrwPowerOutPwmLoad(k, r)));
    for (int r = 0; r < 4; ++r) {
      o.Continuation();
      for (int c = 0; c < 6; ++c) o.Value(im.b(AdrbPowerOutPwmCell(k, r, c)));
    }
  }

  o.Keyword("VERSIONS");
  // The VERSIONS lines are raw tab-separated strings with no number formatting.
  o.Raw("\r\nHEX  ");
  o.Raw(info.unitDate);
  o.Raw("\t");
  o.Raw(info.unitTime);
  o.Raw("\t");
  o.Raw(info.unitVersion);
  o.Raw("\r\nEXE  ");
  o.Raw(info.exeDate);
  o.Raw("\t");
  o.Raw(info.exeTime);
  o.Continuation();

  // Calibration lines are written only when a unit is connected. Their values are plain decimals
  // with no padding or trailing blank.
  if (info.unitConnected) {
    const std::pair<const char*, int32_t> calib[] = {{"Mon_Calib_CoefEE", info.calibEE},
                                                     {"Mon_Calib_CoefFLASH", info.calibFlash},
                                                     {"Mon_Calib_CoefNEW", info.calibNew}};
    for (const auto& [kw, v] : calib) {
      o.Keyword(kw);
      o.Raw(std::to_string(v));
    }
  }
  return o.Take();
}

SaveResult WriteIgnFile(const std::string& path, const SettingsImage& image,
                        const IgnWriteInfo& info) {
  return SaveFile(path, WriteIgnText(image, info));
}

}  // namespace ravset::files
