/*
 * Runs the unit self-test as a phase machine. Tick counts the current phase down and fails the
 * test when live blocks stop arriving. Step, given each live block, moves the test from restarting
 * to starting, testing, evaluating and result, sampling rpm, the two inputs and the output-1
 * voltage along the way. Evaluate turns the samples into the pass flag and a report of several
 * lines, and Label shows the phase with its countdown. The result stays for kSelftestResultTicks
 * ticks and then returns to idle.
 */
#include "monitor/model/Selftest.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "settings/Colours.h"
#include "settings/Layout.h"
#include "text/LangText.h"

namespace ravset::monitor {

namespace st = ravset::settings;

namespace {

class LocalClock final : public WallClock {
 public:
  WallTime Now() const override {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec};
  }
};

// Output 1 idles near the 5 V line and is pulled to half of it while under test.
constexpr unsigned kOut1IdleLow = 4964, kOut1IdleHigh = 5000;
constexpr unsigned kOut1TestLow = 2464, kOut1TestHigh = 2535;
// The measured test advance of both channels.
constexpr unsigned kTestAdvanceLow = 184, kTestAdvanceHigh = 192;
constexpr uint8_t kSelftestFlagsB = 0x0F;

constexpr char kRestarting[] =
    "###Restarting unit (%i)...##Neustart der Einheit (%i)...##Restart jednotky (%i)...";
constexpr char kRunning[] = "###Running test (%i)...##Test läuft (%i)...##Spouštím test (%i)...";
constexpr char kTesting[] = "###Testing (%i)...##Teste (%i)...##Testuji (%i)...";
constexpr char kResultOk[] = "###Result OK...##Ergebnis OK...##Výsledek OK...";
constexpr char kResultError[] = "###Result ERROR...##Ergebnis FEHLER...##Výsledek CHYBA...";

void Append(std::string& report, const char* line) {
  if (!report.empty()) report += '\n';
  report += line;
}

// The report's first line: "Selftest: " and the local time.
void StartReport(std::string& report, const WallTime& now) {
  char line[64];
  // %02i only sets a minimum width, so day, month and time fields get two digits while the year
  // prints in full.
  std::snprintf(line, sizeof line, "Selftest: %02i.%02i.%02i-%02i:%02i:%02i", now.day, now.month,
                now.year, now.hour, now.minute, now.second);
  report = line;
}

}  // namespace

const WallClock& SystemClock() {
  static const LocalClock clock;
  return clock;
}

bool Selftest::Start(const uint8_t* b) {
  // A turning engine must first pass the restart phase, which waits for rpm 0; the return value
  // tells the caller which phase began.
  const bool turning = LiveWord(b, st::MonwRpm) != 0;
  if (turning)
    Begin(SelftestRestarting, kSelftestRestartTicks);
  else
    Begin(SelftestStarting, kSelftestStartTicks);
  return turning;
}

void Selftest::Begin(int state, int countdown) {
  // Any other state is ignored, and the test stays as it was.
  if (state != SelftestRestarting && state != SelftestStarting) return;
  passed_ = false;
  state_ = state;
  countdown_ = countdown;
  quietTicks_ = 0;
}

void Selftest::Tick(const WallClock& clock) {
  if (state_ == SelftestIdle) return;
  // Ticks with no Step in between count toward kSelftestQuietTicks. The result phase is exempt so
  // it can still run out to idle.
  if (state_ != SelftestResult && ++quietTicks_ >= kSelftestQuietTicks) {
    Fail(clock, "0) live data: ERROR (no answer from the unit)");
    return;
  }
  // Reaching 0 in Restarting changes nothing here; Step then fails the test if the engine still
  // turns. After Restarting, Starting keeps the leftover count until Step sets the test's own.
  if (countdown_ <= 0) return;
  if (--countdown_ > 0) return;
  if (state_ == SelftestTesting) state_ = SelftestEvaluating;
  if (state_ == SelftestResult) state_ = SelftestIdle;
}

void Selftest::Fail(const WallClock& clock, const char* why) {
  // revision_ rises with each rewritten report.
  ++revision_;
  StartReport(report_, clock.Now());
  Append(report_, why);
  passed_ = false;
  state_ = SelftestResult;
  countdown_ = kSelftestResultTicks;
}

void Selftest::Step(const uint8_t* b, const LiveDisplay& shown, const st::SettingsImage& image,
                    const WallClock& clock, std::string_view unitStatus, uint8_t* testFlagsB) {
  const unsigned rpm = LiveWord(b, st::MonwRpm);
  const unsigned sensorMv = LiveWord(b, st::MonwSensorVoltage);
  // A live block proves that the unit answers, so the silence count for Tick restarts.
  quietTicks_ = 0;
  switch (state_) {
    case SelftestRestarting:
      if (rpm == 0)
        state_ = SelftestStarting;
      else if (countdown_ <= 0)
        Fail(clock, "0) restart: ERROR (the engine still turns)");
      break;
    case SelftestStarting:
      passed_ = false;
      state_ = SelftestTesting;
      countdown_ = kSelftestTestTicks;
      *testFlagsB |= kSelftestFlagsB;
      maxRpm_ = 0;
      for (int i = 0; i < 2; ++i)
        input_[i] = (b[st::MonbInputStates] >> (st::IsbInput0 + i) & 1) == 0 ? 1 : 0;
      out1StartMv_ = out1EndMv_ = sensorMv;
      // Output 1 is judged only if it starts in the idle window (4964, 5000] mV. It passes once a
      // block shows it in (2464, 2535] mV, and out1EndMv_ keeps the last reading until then.
      out1Waiting_ = sensorMv > kOut1IdleLow && sensorMv <= kOut1IdleHigh;
      out1Passed_ = false;
      break;
    case SelftestTesting:
      maxRpm_ = std::max(maxRpm_, rpm);
      for (int i = 0; i < 2; ++i)
        if (input_[i] == 1 && (b[st::MonbInputStates] >> (st::IsbInput0 + i) & 1)) input_[i] = 2;
      if (out1Waiting_ && !out1Passed_) {
        out1EndMv_ = sensorMv;
        out1Passed_ = sensorMv > kOut1TestLow && sensorMv <= kOut1TestHigh;
      }
      break;
    case SelftestEvaluating:
      // Evaluate works on this block's values, and the result then stays for kSelftestResultTicks
      // ticks.
      Evaluate(b, shown, image, clock.Now(), unitStatus);
      state_ = SelftestResult;
      countdown_ = kSelftestResultTicks;
      break;
    default:
      break;
  }
}

void Selftest::Evaluate(const uint8_t* b, const LiveDisplay& shown, const st::SettingsImage& image,
                        const WallTime& now, std::string_view unitStatus) {
  const bool servo = (b[st::MonbErrors] >> st::EbServoInOrder & 1) != 0;
  const unsigned target = image.b(st::AdrbTestRpm) * 100u;
  // The target is the settings byte times 100, and the peak must lie within 1% of it. Example:
  // byte 30 gives 3000, which accepts 2970..3030.
  const bool tacho = 100 * maxRpm_ >= 99 * target && 100 * maxRpm_ <= 101 * target;
  // A pick-up passes when the display currently shows its label green.
  const bool pickup1 = shown.labels[LblPickup1].back == settings::kGreen;
  const bool pickup2 = shown.labels[LblPickup2].back == settings::kGreen;
  auto advanceOk = [&](int k) {
    const unsigned a = LiveWord(b, k);
    return a > kTestAdvanceLow && a <= kTestAdvanceHigh;
  };
  const bool advance = advanceOk(st::MonwAdvanceMax1) && advanceOk(st::MonwAdvanceMax2);
  // The test passes only if every check holds; the advance words must each lie in (184, 192].
  passed_ = servo && pickup1 && pickup2 && tacho && out1Passed_ && input_[0] == 2 &&
            input_[1] == 2 && advance;

  char line[160];
  ++revision_;
  StartReport(report_, now);
  // The unit status text goes on its own line under the header.
  report_ += '\n';
  report_.append(unitStatus);
  Append(report_, servo ? "1) servo: OK" : "1) servo: ERROR");
  char speeds[48];
  std::snprintf(speeds, sizeof speeds, tacho ? "(%i=%i)" : "(%i<>%i)", static_cast<int>(maxRpm_),
                static_cast<int>(target));
  const char* pickups =
      pickup1
          ? (pickup2 ? "     PickUp1: OK    PickUp2: OK" : "     PickUp1: OK    PickUp2: ERROR")
          : (pickup2 ? "     PickUp1: ERROR PickUp2: OK" : "     PickUp1: ERROR PickUp2: ERROR");
  std::snprintf(line, sizeof line, "2) tacho: %s %s %s",
                tacho && pickup1 && pickup2 ? "OK" : "ERROR", speeds, pickups);
  Append(report_, line);
  std::snprintf(line, sizeof line, "3) Powerout1: %s (%0.3f->%0.3f)", out1Passed_ ? "OK" : "ERROR",
                out1StartMv_ / 1000.0, out1EndMv_ / 1000.0);
  Append(report_, line);
  // The columns line up: "In0: OK        In1:" and "In0: ERROR1   In1:".
  char in0[24], in1[24];
  // A failed input prints its state plus one: ERROR1 means it was not clear at the start, ERROR2
  // means it was clear but never set.
  if (input_[0] == 2)
    std::snprintf(in0, sizeof in0, "OK        ");
  else
    std::snprintf(in0, sizeof in0, "ERROR%i   ", input_[0] + 1);
  if (input_[1] == 2)
    std::snprintf(in1, sizeof in1, "OK");
  else
    std::snprintf(in1, sizeof in1, "ERROR%i", input_[1] + 1);
  std::snprintf(line, sizeof line, "4) Powerout2 - In0: %sIn1: %s", in0, in1);
  Append(report_, line);
  // The advance line is added only on failure, and it carries both raw words.
  if (!advance) {
    std::snprintf(line, sizeof line, "5) advance: ERROR (%u/%u)",
                  static_cast<unsigned>(LiveWord(b, st::MonwAdvanceMax1)),
                  static_cast<unsigned>(LiveWord(b, st::MonwAdvanceMax2)));
    Append(report_, line);
  }
}

void Selftest::Label(LiveLabel* l, int language) const {
  // The label starts plain and empty, and idle leaves it that way.
  l->back = settings::kNormalColour;
  l->text[0] = '\0';
  const char* format = nullptr;
  switch (state_) {
    case SelftestRestarting:
      format = kRestarting;
      break;
    case SelftestStarting:
      format = kRunning;
      break;
    case SelftestTesting:
    case SelftestEvaluating:
      format = kTesting;
      break;
    case SelftestResult: {
      const std::string_view t =
          text::ResolveLangText(passed_ ? kResultOk : kResultError, language);
      // The result text takes no count, so it is copied through %.*s and never used as a format.
      std::snprintf(l->text, sizeof l->text, "%.*s", static_cast<int>(t.size()), t.data());
      l->back = passed_ ? settings::kGreen : settings::kRed;
      return;
    }
    default:
      return;
  }
  const std::string_view f = text::ResolveLangText(format, language);
  char fmt[96];
  // Each remaining phase text takes one %i, which is filled with countdown_, the ticks left in the
  // phase.
  std::snprintf(fmt, sizeof fmt, "%.*s", static_cast<int>(f.size()), f.data());
  std::snprintf(l->text, sizeof l->text, fmt, countdown_);
}

}  // namespace ravset::monitor
