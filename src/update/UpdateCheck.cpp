/*
 * Runs the update check as a small state machine across two threads. StartUpdateThread resets the
 * state and launches Worker, which idles until UpdateTick on the main thread moves the state to
 * REQUESTED. The worker then fetches once and publishes FETCHED, and the next tick moves to SHOWN
 * and offers the patch through the view. state_ and stop_ are atomics. descriptor_ is written only
 * before FETCHED and read only after it.
 */
#include "update/UpdateCheck.h"

#include <chrono>

#include "text/LangText.h"
#include "update/HttpGet.h"

namespace ravset::update {

std::string UpdateAddress(std::string_view stored, const char* environment) {
  // A set variable wins even when empty, and an empty value fails IsWebAddress, so the check is
  // off.
  const std::string_view chosen = environment != nullptr ? std::string_view(environment) : stored;
  return IsWebAddress(chosen) ? std::string(chosen) : std::string();
}

UpdateChecker::UpdateChecker(std::string address, std::string buildDate)
    : address_(IsWebAddress(address) ? std::move(address) : std::string()),
      buildDate_(std::move(buildDate)) {}

UpdateChecker::~UpdateChecker() {
  StopUpdate();
}

void UpdateChecker::StartUpdateThread() {
  // Any earlier worker is joined before the shared fields are reset, so no worker sees them change
  // mid-run.
  StopUpdate();
  stop_ = false;
  state_ = UPDATE_NOT_STARTED;
  descriptor_.clear();
  if (address_.empty()) return;
  thread_ = std::thread([this] { Worker(); });
}

void UpdateChecker::StopUpdate() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

std::size_t UpdateChecker::DescriptorSize() const {
  return state_.load() >= UPDATE_FETCHED ? descriptor_.size() : 0;
}

void UpdateChecker::Worker() {
  while (!stop_.load()) {
    if (state_.load() == UPDATE_REQUESTED) {
      std::string body;
      // The result is not checked: a failed fetch leaves an empty descriptor, which UpdateTick
      // never evaluates. Because the state is no longer NOT_STARTED, no new request follows in
      // this run.
      HttpGet(address_, stop_, &body);
      descriptor_ = std::move(body);
      state_ = UPDATE_FETCHED;
      return;  // one fetch per run
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

void UpdateChecker::UpdateTick(uint32_t tmr, int language, UpdateView& view) {
  const int state = state_.load();
  if (state == UPDATE_FETCHED && !descriptor_.empty()) {
    state_ = UPDATE_SHOWN;
    Evaluate(language, view);
    return;
  }
  // joinable() ensures a worker exists to answer the request; without it the state would stay
  // REQUESTED.
  if (state == UPDATE_NOT_STARTED && tmr > kUpdateStartTmr && !noPatchCheck_ && !address_.empty() &&
      thread_.joinable()) {
    view.ShowStatus(text::ResolveLangText(kTryingUpdates, language));
    state_ = UPDATE_REQUESTED;
  }
}

void UpdateChecker::Evaluate(int language, UpdateView& view) {
  const auto r = EvaluateDescriptor(descriptor_, buildDate_, language);
  // Numbers at or below the last declined one stay hidden: with 7 declined, recommendation 7 is
  // skipped and 8 is shown.
  if (!r || declinedUpdate_ >= r->number) return;
  switch (view.ShowPatch(*r)) {
    case PatchChoice::DontRemind:
      declinedUpdate_ = r->number;
      view.StoreAppSettings();
      break;
    case PatchChoice::Download:
      if (r->download.empty()) break;  // the dialog offers no download then
      view.OpenInBrowser(r->download);
      view.ShowDownloadNote(
          text::ResolveLangText(kDownloadingTitle, language),
          text::ResolveLangText(
              r->download.find("setup") != std::string::npos ? kRunInstaller : kStoreNewVersion,
              language));
      view.ShowStatus({});
      view.CloseMainWindow();
      return;
    case PatchChoice::RemindLater:
      break;
  }
  view.ShowStatus({});
}

}  // namespace ravset::update
