#pragma once
// A window stand-in for the player: the images, the view and the status it records, and a log
// of what playback applied. The clock moves by hand.
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "monitor/model/Player.h"
#include "monitor/model/RecordCsv.h"
#include "settings/LiveLayout.h"
#include "text/LangText.h"

namespace ravset::monitor::testing {

class HandClock final : public PlayerClock {
 public:
  int64_t NowMs() override { return now; }
  int64_t UnixSeconds() override { return 1'700'000'000; }
  int64_t now = 1000;
};

// One row of decoded values per applied live block (the CSV row without its time).
inline std::string Decoded(const uint8_t* live151) {
  char row[256];
  const int n = FormatRecordCsv(row, sizeof row, live151, 0.0);
  const std::string s(row, static_cast<size_t>(n));
  return s.substr(s.find(','));
}

class FakeHost final : public PlayerHost {
 public:
  FakeHost() {
    for (int i = 0; i < settings::RS_LEN_EXE; ++i) image.setB(i, i * 7);
    copy.setB(5, 99);
  }
  const settings::SettingsImage& Settings() override { return image; }
  bool UnitCopyValid() override { return copyValid; }
  const settings::SettingsImage& UnitCopy() override { return copy; }
  int StatusPort() override { return 5; }
  std::string_view StatusText() override { return "Unit = IGN   RSKEY=105.00"; }
  ViewState CurrentView() override { return view; }
  void ApplySettings(std::span<const uint8_t> im) override {
    ++settingsApplied;
    std::memcpy(playedImage.bytes().data(), im.data(), im.size());
  }
  void ApplyUnitCopy(std::span<const uint8_t>) override { ++unitCopies; }
  void ApplyLive(const uint8_t* live150) override {
    std::memcpy(live + 0, live150, 150);
    played.push_back(Decoded(live));
  }
  void ApplyView(const ViewState& v) override { views.push_back(v); }
  void PlayerChanged() override { ++changes; }
  void ShowError(std::string_view title, std::string_view t) override {
    errors.emplace_back(std::string(text::ResolveLangText(title)) + ": " + std::string(t));
  }

  settings::SettingsImage image, copy, playedImage;
  bool copyValid = true;
  ViewState view;
  uint8_t live[151] = {};
  std::vector<std::string> played;
  std::vector<ViewState> views;
  std::vector<std::string> errors;
  int settingsApplied = 0, unitCopies = 0, changes = 0;
};

// A folder of its own under the system's temporary folder, removed at the end.
class TempDir {
 public:
  TempDir() {
    char t[] = "/tmp/ravset2-monitor-XXXXXX";
    path = mkdtemp(t);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string File(const std::string& name) const { return path + "/" + name; }
  std::string path;
};

// A live block whose values follow n.
inline void MakeLive(uint8_t* b, int n) {
  std::memset(b, 0, 151);
  b[2] = static_cast<uint8_t>(n);
  b[3] = static_cast<uint8_t>(n >> 8);  // rpm
  b[8] = static_cast<uint8_t>(12000 + n);
  b[9] = static_cast<uint8_t>((12000 + n) >> 8);  // supply
  b[105] = static_cast<uint8_t>(100 + n % 40);
  b[109] = static_cast<uint8_t>(n & 15);
}

// A ride: speed and load swing through the map, advance follows speed, output 1 above 6000 rpm.
inline void RideBlock(uint8_t* b, int i) {
  std::memset(b, 0, 151);
  auto put = [&](int k, int v) {
    b[2 * k] = static_cast<uint8_t>(v);
    b[2 * k + 1] = static_cast<uint8_t>(v >> 8);
  };
  const double phase = i / 90.0;
  const int rpm = static_cast<int>(1800 + 4200 * (1 + std::sin(phase)) + 700 * std::sin(i / 7.0));
  const int load = static_cast<int>(35 + 32 * (1 + std::sin(phase * 0.7 + 1)));
  put(settings::MonwRpm, i % 1500 < 40 ? 0 : rpm);
  put(settings::MonwLoad, load);
  put(settings::MonwSensorVoltage, 500 + load * 40);
  put(settings::MonwSupply, 13600 + static_cast<int>(300 * std::sin(i / 33.0)));
  put(settings::MonwServoDesired, 1000 + load * 20);
  put(settings::MonwServoActual, 980 + load * 20 + (i % 9) * 4);
  put(settings::MonwAdvanceMax1, 36);
  b[settings::MonbAdvance1] = static_cast<uint8_t>(100 + 8 + rpm / 400);
  b[settings::MonbAdvance2] = static_cast<uint8_t>(100 + 6 + rpm / 450);
  b[settings::MonbOutputStates] = static_cast<uint8_t>((rpm > 6000 ? 1 : 0) | (i / 200 % 2) << 2);
}

}  // namespace ravset::monitor::testing
