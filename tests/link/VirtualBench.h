#pragma once
// The link with the simulated unit behind an in-memory serial backend, on a clock the test
// advances: the unit's time is the link clock (1 TMR = 1.1 ms). Between clock steps the
// harness waits until the port workers and the job engine have done what they can at that
// moment, so a run does not depend on the speed of the machine.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "link/CCOMCOM.h"
#include "link/PortNames.h"
#include "link/Sequencer.h"
#include "link/SerialBackend.h"
#include "link/TickDriver.h"
#include "settings/SettingsImage.h"
#include "sim/SimUnit.h"
#include "text/LangText.h"

namespace ravset::link::testing {

// One device: a simulated unit, or a loop-back plug that returns what it is sent.
class SimLine {
 public:
  SimLine(const std::atomic<uint64_t>* clock_us, const sim::SimConfig* config)
      : clock_us_(clock_us) {
    if (config) unit_ = std::make_unique<sim::SimUnit>(*config);
  }
  // Without a unit the line returns what it is sent, or, when a reply is set, that reply to
  // every write.
  void SetReply(std::vector<uint8_t> reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    reply_ = std::move(reply);
  }

  void Opened(int32_t baud) {
    std::lock_guard<std::mutex> lock(mutex_);
    baud_ = baud;
    out_.clear();
    if (unit_) unit_->LineReset();
    ++opens_;
  }
  void Write(const uint8_t* data, int32_t n) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++writes_;
    if (!unit_ && !reply_.empty()) {
      out_.insert(out_.end(), reply_.begin(), reply_.end());
    } else if (!unit_) {
      out_.insert(out_.end(), data, data + n);
    } else if (static_cast<uint32_t>(baud_) == unit_->Baud()) {
      unit_->Receive(std::span<const uint8_t>(data, static_cast<size_t>(n)), clock_us_->load());
    } else {
      foreign_ += static_cast<uint32_t>(n);  // another rate: the unit hears noise
    }
  }
  int32_t Waiting() {
    std::lock_guard<std::mutex> lock(mutex_);
    Pull();
    return static_cast<int32_t>(out_.size());
  }
  int32_t Read(uint8_t* data, int32_t n) {
    std::lock_guard<std::mutex> lock(mutex_);
    Pull();
    const int32_t got = std::min<int32_t>(n, static_cast<int32_t>(out_.size()));
    std::copy_n(out_.begin(), got, data);
    out_.erase(out_.begin(), out_.begin() + got);
    return got;
  }
  void Purge() {
    std::lock_guard<std::mutex> lock(mutex_);
    out_.clear();
  }
  // Nothing is due that the port has not taken yet.
  bool Quiet() {
    std::lock_guard<std::mutex> lock(mutex_);
    Pull();
    return out_.empty();
  }
  template <typename F>
  auto WithUnit(F f) {
    std::lock_guard<std::mutex> lock(mutex_);
    return f(*unit_);
  }
  bool IsUnit() const { return unit_ != nullptr; }
  int32_t Opens() {
    std::lock_guard<std::mutex> lock(mutex_);
    return opens_;
  }
  int32_t Writes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return writes_;
  }
  uint32_t Foreign() {
    std::lock_guard<std::mutex> lock(mutex_);
    return foreign_;
  }

 private:
  void Pull() {
    if (!unit_) return;
    uint8_t buffer[1024];
    for (;;) {
      const size_t n = unit_->Transmit(buffer, clock_us_->load());
      out_.insert(out_.end(), buffer, buffer + n);
      if (n < sizeof buffer) break;
    }
  }

  const std::atomic<uint64_t>* clock_us_;
  std::mutex mutex_;
  std::unique_ptr<sim::SimUnit> unit_;
  std::deque<uint8_t> out_;
  int32_t baud_ = 0;
  int32_t opens_ = 0;
  int32_t writes_ = 0;
  uint32_t foreign_ = 0;
  std::vector<uint8_t> reply_;
};

class SimPort final : public SerialPort {
 public:
  explicit SimPort(std::shared_ptr<SimLine> line) : line_(std::move(line)) {}
  int32_t waiting() override { return line_->Waiting(); }
  int32_t read(uint8_t* data, int32_t n) override { return line_->Read(data, n); }
  int32_t write(const uint8_t* data, int32_t n) override {
    line_->Write(data, n);
    return n;
  }
  void purge() override { line_->Purge(); }
  void close() override {}

 private:
  std::shared_ptr<SimLine> line_;
};

class SimBackend final : public SerialBackend {
 public:
  std::shared_ptr<SimLine> Add(const std::string& path, const sim::SimConfig* config) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto line = std::make_shared<SimLine>(&clock_us_, config);
    lines_[path] = line;
    changed_ = announce.load();
    return line;
  }
  void Remove(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.erase(path);
    changed_ = announce.load();
  }
  bool changed() override { return changed_.exchange(false); }
  // Nodes appearing or going are told at once, as the device watch does on a real machine.
  std::atomic<bool> announce{false};
  bool list(std::vector<std::string>& paths) override {
    std::lock_guard<std::mutex> lock(mutex_);
    paths.clear();
    for (const auto& [path, line] : lines_) paths.push_back(path);
    return true;
  }
  bool exists(const std::string& path) override {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_.count(path) != 0;
  }
  std::unique_ptr<SerialPort> open(const std::string& path, int32_t baud,
                                   SerialError* error) override {
    std::shared_ptr<SimLine> line;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = lines_.find(path);
      if (it != lines_.end()) line = it->second;
    }
    if (!line) {
      if (error) *error = SerialError::NotFound;
      return nullptr;
    }
    line->Opened(baud);
    return std::make_unique<SimPort>(line);
  }
  bool Quiet() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [path, line] : lines_) {
      if (!line->Quiet()) return false;
    }
    return true;
  }
  std::atomic<uint64_t> clock_us_{0};

 private:
  std::atomic<bool> changed_{false};
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<SimLine>> lines_;
};

// Waits until the port workers and the job engine of `link` have done what they can at the
// present moment of the backend's clock.
class LinkSettler {
 public:
  LinkSettler(CCOMCOM& link, SimBackend& backend) : link_(&link), backend_(&backend) {}
  void Settle() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    int calm = 0;
    while (std::chrono::steady_clock::now() < deadline && calm < 3) {
      calm = Calm() ? calm + 1 : 0;
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  }
  bool Calm() {
    if (!backend_->Quiet()) return false;
    for (int n = 1; n <= kLastPort; ++n) {
      const CCOM& slot = link_->Port(n);
      if (slot.TxCount.load() != 0) return false;
      const uint8_t io = slot.IoState.load();
      if (io == IO_OPENING || io == IO_CLOSING) return false;
      if (slot.Command.load() != CMD_NONE && slot.WorkerState.load() == WORKER_RUNNING)
        return false;
    }
    // A new connection waits for the engine to take the link record over at its next round;
    // an idle engine sleeps up to 50 ms between rounds.
    if (link_->Connected.load() != 0 && link_->LinkState.load() == LINK_OFF) {
      const uint32_t rounds = link_->Rounds.load();
      if (handoff_mark_ < 0) handoff_mark_ = static_cast<int64_t>(rounds);
      if (rounds - static_cast<uint32_t>(handoff_mark_) < 2) return false;
    } else {
      handoff_mark_ = -1;
    }
    const int32_t job = link_->Job.load();
    const bool running = job != 0 && job != JOB_DONE && job != JOB_FAILED;
    const int32_t connected = link_->Connected.load();
    if (running && connected) {
      const int32_t state = link_->LinkState.load();
      if (state == LINK_READY || state == LINK_SENDING) return false;
      if (!link_->Port(connected).RingEmpty()) return false;
    }
    return true;
  }

 private:
  CCOMCOM* link_;
  SimBackend* backend_;
  int64_t handoff_mark_ = -1;
};

// Records what the sequencer shows, in English.
class RecordingView : public SequencerView {
 public:
  struct Message {
    int line;
    std::string text;
    uint32_t back;
    int priority;
    int32_t duration;
    int32_t tmr;  // the link clock when it was shown (0 without a clock)
  };
  void ShowMessage(int line, std::string_view langText, int32_t duration, uint32_t, uint32_t back,
                   int priority) override {
    if (langText.empty()) return;
    messages.push_back({line, std::string(text::ResolveLangText(langText, 0)), back, priority,
                        duration, clock ? *clock : 0});
    raw.emplace_back(langText);
  }
  void SetGauge(int percent, uint32_t colour) override {
    gauge.push_back(percent);
    if (colour != kKeepColour) gauge_colour = colour;
  }
  void SetPortLabel(std::string_view t) override { labels.emplace_back(t); }
  void SetKeyText(std::string_view t, bool equal) override {
    key_text = std::string(t);
    key_equal = equal;
  }
  void RefreshTitleAndStatus() override { ++title_refreshes; }
  void RefreshComparison() override { ++comparisons; }
  void SettingsReadFromUnit() override { ++reads_from_unit; }
  void ClearFileName() override { ++file_name_clears; }
  void MessageBox(std::string_view t) override { boxes.emplace_back(t); }
  void InfoBlockRead(const uint8_t*) override { ++info_blocks; }
  void LiveBlockTaken(const uint8_t* live) override {
    ++live_blocks;
    std::memcpy(last_live, live, sizeof last_live);
    if (live_taken) live_taken(live);
  }
  void BuildLiveRequest(uint8_t* request150) override {
    if (build_request)
      build_request(request150);
    else
      SequencerView::BuildLiveRequest(request150);
  }
  // A monitor behind the view: builds the requests, takes the blocks.
  std::function<void(uint8_t*)> build_request;
  std::function<void(const uint8_t*)> live_taken;

  // The link clock when `text` was first shown; -1 when it was not.
  int32_t When(const std::string& text) const {
    for (const Message& m : messages)
      if (m.text == text) return m.tmr;
    return -1;
  }
  bool Saw(const std::string& text) const {
    return std::any_of(messages.begin(), messages.end(),
                       [&](const Message& m) { return m.text == text; });
  }
  size_t Count(const std::string& text) const {
    return static_cast<size_t>(std::count_if(messages.begin(), messages.end(),
                                             [&](const Message& m) { return m.text == text; }));
  }
  const Message* Last(int line) const {
    for (auto it = messages.rbegin(); it != messages.rend(); ++it)
      if (it->line == line) return &*it;
    return nullptr;
  }
  void Clear() {
    messages.clear();
    raw.clear();
    gauge.clear();
    boxes.clear();
  }

  std::vector<Message> messages;
  std::vector<std::string> raw;
  std::vector<int> gauge;
  uint32_t gauge_colour = 0;
  std::vector<std::string> labels;
  std::string key_text;
  bool key_equal = false;
  int title_refreshes = 0, comparisons = 0, reads_from_unit = 0, file_name_clears = 0;
  int info_blocks = 0, live_blocks = 0;
  std::vector<std::string> boxes;
  uint8_t last_live[151] = {};
  const int32_t* clock = nullptr;  // where the time of a message is read
};

// The whole main-thread side on the virtual clock: link, sequencer, view, image.
class VirtualBench : private StepSink {
 public:
  VirtualBench() : VirtualBench(nullptr, nullptr) {}
  // The sequencer on an image and edit history of the caller's (the window's pages).
  VirtualBench(settings::SettingsImage* external, settings::EditHistory* history)
      : backend_(std::make_shared<SimBackend>()) {
    link_ = std::make_unique<CCOMCOM>(backend_);
    settler_ = std::make_unique<LinkSettler>(*link_, *backend_);
    seq_ = std::make_unique<Sequencer>(*link_, view, external ? *external : image, history);
    // The clock walks up to each tick in small steps, the threads settling after each.
    ticks_ = std::make_unique<TickDriver>(*link_, *seq_, [this](int32_t, int32_t to) {
      while (tmr_ < to) {
        tmr_ = std::min(tmr_ + step_, to);
        SetClock(tmr_);
        settler_->Settle();
        if (quick_ && step_soon_.exchange(false)) ticks_->StepNow();
      }
    });
    link_->SetStepSink(this);
    view.clock = &tmr_;
  }
  // As the window runs the link: device nodes told at once and a sequencer step as soon as a
  // job ends. Off, the link sees only the periodic listing and the ticks.
  void CloseToTheWire(bool on) {
    quick_ = on;
    backend_->announce = on;
  }
  // The clock's step between settles, in TMR: smaller steps see news sooner (and run slower).
  void SetClockStep(int32_t step) { default_step_ = step; }
  ~VirtualBench() override {
    link_->SetStepSink(nullptr);
    ticks_.reset();
    seq_.reset();
    link_.reset();
  }

  // A simulated unit on a device path ("/dev/ttyS4" is COM5 by the fixed rule).
  std::shared_ptr<SimLine> AddUnit(const std::string& path, const sim::SimConfig& config) {
    return backend_->Add(path, &config);
  }
  std::shared_ptr<SimLine> AddEcho(const std::string& path) { return backend_->Add(path, nullptr); }
  void Remove(const std::string& path) { backend_->Remove(path); }

  // Advances the clock in steps of `step` TMR up to the next sequencer step (two ticks), which
  // runs the sequencer once.
  void Tick(int32_t step = 0) {
    step_ = step > 0 ? step : default_step_;
    while (!ticks_->Tick()) {
    }
    settler_->Settle();
  }
  // Ticks until `done` holds or `limit` sequencer ticks have passed; true when it held.
  template <typename F>
  bool TickUntil(F done, int limit = 400) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Tick();
    }
    return done();
  }
  int32_t TickCount() const { return ticks_->Count(); }
  int32_t Tmr() const { return tmr_; }

  CCOMCOM& link() { return *link_; }
  Sequencer& seq() { return *seq_; }

  RecordingView view;
  settings::SettingsImage image;

 private:
  void SetClock(int32_t tmr) {
    link_->SetTmr(tmr);
    backend_->clock_us_.store(static_cast<uint64_t>(tmr) * 1100);
  }
  std::shared_ptr<SimBackend> backend_;
  std::unique_ptr<CCOMCOM> link_;
  std::unique_ptr<Sequencer> seq_;
  std::unique_ptr<TickDriver> ticks_;
  std::unique_ptr<LinkSettler> settler_;
  void StepSoon() override { step_soon_ = true; }

  std::atomic<bool> step_soon_{false};
  bool quick_ = false;
  int32_t step_ = 25;
  int32_t default_step_ = 25;
  int32_t tmr_ = 0;
};

}  // namespace ravset::link::testing
