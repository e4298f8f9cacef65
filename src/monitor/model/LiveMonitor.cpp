/*
 * Carries the user's actions to the unit and the unit's live blocks back to the display. Clicks OR
 * bits into three test-flag bytes, and calibration clicks set a counter that walks kCodeSteps.
 * PollLive copies both into the next request and clears the flags, so each click is sent once.
 * ShowLive keeps a copy of the block, decodes it, arms a capture when a stream is announced and
 * steps the self-test. The self-test label is refreshed after every self-test call, because
 * DecodeLive leaves it alone.
 */
#include "monitor/model/LiveMonitor.h"

#include <algorithm>
#include <cstring>

namespace ravset::monitor {

namespace st = ravset::settings;

namespace {

// kButtonBits rows are indexed by TestButton's value, so their order must follow that enum.
struct ButtonBit {
  int flags;  // 0 A, 1 B, 2 C
  int bit;
};
constexpr ButtonBit kButtonBits[] = {
    {0, st::TfaIgn1}, {0, st::TfaIgn2},      {0, st::TfaIgn3},       {0, st::TfaIgn4},
    {1, st::TfbOut1}, {1, st::TfbOut2},      {1, st::TfbRpm},        {1, st::TfbOut3},
    {1, st::TfbOut4}, {2, st::TfcServoPlus}, {2, st::TfcServoMinus},
};

// The code pair a counter value sends, and the value that follows it.
struct CodeStep {
  int counter;
  st::SpecialCode code;
  int next;
};
// Dwell: counter 2 sends its first pair and moves to 1, which sends the second pair and returns to
// 0. SPA does the same from 22 through 21. Counter 0 matches no row, so no code is sent.
constexpr CodeStep kCodeSteps[] = {
    {kDwellCalibrationStart, st::kDwellCalibration1, 1},
    {1, st::kDwellCalibration2, 0},
    {kSpaCalibrationStart, st::kSpaCalibration1, 21},
    {21, st::kSpaCalibration2, 0},
};

}  // namespace

void LiveMonitor::PressTest(TestButton button) {
  const ButtonBit b = kButtonBits[static_cast<int>(button)];
  OrTestFlags(b.flags, static_cast<uint8_t>(1 << b.bit));
}

void LiveMonitor::OrTestFlags(int which, uint8_t bits) {
  // An index outside 0 to 2 is ignored.
  if (which < 0 || which > 2) return;
  flags_[which] = static_cast<uint8_t>(flags_[which] | bits);
}

void LiveMonitor::CalibrateDwell() {
  OrTestFlags(0, 1 << st::TfaCalibDwell);
  special_ = kDwellCalibrationStart;
}

void LiveMonitor::CalibrateSpa() {
  OrTestFlags(0, 1 << st::TfaCalibSpa);
  special_ = kSpaCalibrationStart;
}

void LiveMonitor::PollLive(uint8_t* r) {
  std::memset(r, 0, st::kLiveRequestLen);
  r[st::ReqTestFlagsA] = flags_[0];
  r[st::ReqTestFlagsB] = flags_[1];
  r[st::ReqTestFlagsC] = flags_[2];
  // Clearing here makes each click go out in exactly one poll.
  std::fill(std::begin(flags_), std::end(flags_), 0);
  r[st::ReqPickupStream] = streamWanted_ ? 1 : 0;
  for (const CodeStep& step : kCodeSteps) {
    if (step.counter != special_) continue;
    r[st::ReqSpecialCode] = step.code.first;
    r[st::ReqSpecialCode + 1] = step.code.second;
    // Only one step runs per poll, so a calibration's two pairs go out on two successive polls.
    special_ = step.next;
    break;
  }
  r[st::ReqKey] = st::kLiveRequestKey;
}

const LiveDisplay& LiveMonitor::ShowLive(const uint8_t* live151,
                                         const settings::SettingsImage& image,
                                         link::CaptureBox* capture) {
  // Without data the kept block is zeroed, so Block and SaveCountdown read 0.
  haveData_ = live151 != nullptr;
  if (haveData_)
    std::memcpy(block_.data(), live151, block_.size());
  else
    block_.fill(0);
  DecodeLive(haveData_ ? block_.data() : nullptr, image, options_, &display_);
  const StreamAnnouncement& s = display_.stream;
  if (capture && s.mode != 0) capture->Arm(s.mode, s.count, s.xorCheck, s.sumCheck, s.spanCode);
  // The self-test sees the kept block even when it is zeroed, and it gets a pointer to test flags
  // B, the byte the next PollLive sends.
  selftest_.Step(block_.data(), display_, image, clock_, unitStatus_, &flags_[1]);
  selftest_.Label(&display_.labels[LblSelftest], options_.language);
  return display_;
}

bool LiveMonitor::StartSelftest() {
  const bool reset = selftest_.Start(block_.data());
  selftest_.Label(&display_.labels[LblSelftest], options_.language);
  return reset;
}

void LiveMonitor::BeginSelftest(int state, int countdown) {
  selftest_.Begin(state, countdown);
  selftest_.Label(&display_.labels[LblSelftest], options_.language);
}

void LiveMonitor::Tick() {
  selftest_.Tick(clock_);
  selftest_.Label(&display_.labels[LblSelftest], options_.language);
}

}  // namespace ravset::monitor
