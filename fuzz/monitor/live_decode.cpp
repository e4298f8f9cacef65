// Live blocks from the line, with any settings image behind them: every label stays a
// terminated, valid UTF-8 text, the speed label says the block's speed, and a CSV row has as
// many columns as its header. A run of blocks also drives the self-test and the requests.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "monitor/model/LiveMonitor.h"

using namespace ravset;

namespace {

bool ValidUtf8(const char* s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  while (*p) {
    int n = *p < 0x80 ? 0 : (*p >> 5) == 6 ? 1 : (*p >> 4) == 14 ? 2 : (*p >> 3) == 30 ? 3 : -1;
    if (n < 0) return false;
    ++p;
    for (; n > 0; --n, ++p)
      if ((*p & 0xC0) != 0x80) return false;
  }
  return true;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static monitor::LiveMonitor mon;
  static uint8_t request[settings::kLiveRequestLen];
  settings::SettingsImage image;
  // The first 1050 bytes (or what there is) are the settings, the rest a run of blocks.
  const size_t settingsPart = std::min<size_t>(size, settings::RS_LEN_EXE);
  std::memcpy(image.data().data(), data, settingsPart);
  const uint8_t* blocks = data + settingsPart;
  size_t left = size - settingsPart;
  if (left == 0) mon.ShowLive(nullptr, image);
  while (left > 0) {
    monitor::LiveBlock b{};
    const size_t n = std::min<size_t>(left, settings::kLiveBlockLen);
    std::memcpy(b.data() + 1, blocks, n);
    blocks += n;
    left -= n;
    if (b[1] == 0xA5) mon.StartSelftest();
    if (b[2] == 0x5A) mon.CalibrateSpa();
    const monitor::LiveDisplay& d = mon.ShowLive(b.data(), image);
    mon.Tick();
    mon.PollLive(request);
    Check(request[settings::ReqKey] == settings::kLiveRequestKey);
    for (const monitor::LiveLabel& l : d.labels) {
      Check(std::memchr(l.text, 0, sizeof l.text) != nullptr);
      Check(ValidUtf8(l.text));
    }
    char rpm[32];
    std::snprintf(rpm, sizeof rpm, "RPM = %u",
                  static_cast<unsigned>(monitor::LiveWord(b.data(), 1)));
    Check(std::strcmp(d.labels[monitor::LblRpm].text, rpm) == 0);
    char row[256];
    monitor::FormatLiveCsv(d.values, row, sizeof row);
    const std::string_view header = monitor::LiveCsvHeader();
    Check(std::count(row, row + std::strlen(row), ',') ==
          std::count(header.begin(), header.end(), ','));
  }
  return 0;
}
