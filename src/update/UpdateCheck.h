// The once-per-run update check: a worker thread fetches the descriptor, the
// main thread's tick evaluates it and offers the update through a view.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>

#include "update/Descriptor.h"

namespace ravset::update {

// UpdateState values.
inline constexpr int UPDATE_NOT_STARTED = 0;
inline constexpr int UPDATE_REQUESTED = 1;
inline constexpr int UPDATE_FETCHED = 2;
inline constexpr int UPDATE_SHOWN = 3;

// The check starts once the link clock has passed this many TMR.
inline constexpr uint32_t kUpdateStartTmr = 2000;

inline constexpr const char* kTryingUpdates = "###Trying updates...####Zjišťuji aktualizace...";
inline constexpr const char* kDownloadingTitle = "###Downloading####Stahování";
inline constexpr const char* kRunInstaller =
    "###After downloading run new installer.####Po stažení spusťte nový instalátor.";
inline constexpr const char* kStoreNewVersion =
    "###After downloading store new version to suitable location instead of current "
    "version.####Po stažení novou verzi uložte do vhodné lokace namísto stávající verze.";

// Environment variable that replaces the stored descriptor address.
inline constexpr const char* kUpdateUrlVariable = "RAVSET2_UPDATE_URL";

// How the update dialog was left.
enum class PatchChoice { RemindLater, DontRemind, Download };

// What the check needs of the window; every call comes on the main thread.
class UpdateView {
 public:
  virtual ~UpdateView() = default;
  // Status-bar panel 0 (UTF-8); empty clears it.
  virtual void ShowStatus(std::string_view text) = 0;
  // The update dialog, modal; its web button opens r.web itself.
  virtual PatchChoice ShowPatch(const Recommendation& r) = 0;
  // The system's browser; only ever called with an http or https address.
  virtual void OpenInBrowser(const std::string& address) = 0;
  virtual void ShowDownloadNote(std::string_view title, std::string_view text) = 0;
  virtual void StoreAppSettings() = 0;
  virtual void CloseMainWindow() = 0;
};

// The descriptor address to use: the environment variable when it is set (an
// empty one turns the check off), else the stored one; empty when the result
// is not an http or https address.
std::string UpdateAddress(std::string_view stored, const char* environment);

class UpdateChecker {
 public:
  // address: empty or not http/https = no check. buildDate: "YYYY_MM_DD".
  UpdateChecker(std::string address, std::string buildDate);
  ~UpdateChecker();
  UpdateChecker(const UpdateChecker&) = delete;
  UpdateChecker& operator=(const UpdateChecker&) = delete;

  // Set from the command line before the first tick.
  void SetNoPatchCheck(bool on) { noPatchCheck_ = on; }
  // Clears the state and starts the worker (none when there is no address).
  void StartUpdateThread();
  // The main-thread step of every tick; `language` picks texts and addresses.
  void UpdateTick(uint32_t tmr, int language, UpdateView& view);
  // Sets the stop flag and waits for the worker, which ends within about 50 ms
  // even in the middle of a fetch.
  void StopUpdate();

  int UpdateState() const { return state_.load(); }
  // The fetched descriptor's size, 0 until a fetch succeeded.
  std::size_t DescriptorSize() const;
  int DeclinedUpdate() const { return declinedUpdate_; }
  void SetDeclinedUpdate(int number) { declinedUpdate_ = number; }

 private:
  void Worker();
  void Evaluate(int language, UpdateView& view);

  const std::string address_;
  const std::string buildDate_;
  bool noPatchCheck_ = false;
  int declinedUpdate_ = 0;
  std::atomic<int> state_{UPDATE_NOT_STARTED};
  std::atomic<bool> stop_{false};
  // Written by the worker before it sets UPDATE_FETCHED; read after.
  std::string descriptor_;
  std::thread thread_;
};

}  // namespace ravset::update
