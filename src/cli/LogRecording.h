// Recording the live data of `ravset2-cli live --record`, as the window's player records it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "settings/SettingsImage.h"

namespace ravset::cli {

class LiveRecording {
 public:
  LiveRecording();
  ~LiveRecording();
  // Starts with the opening snapshot of the unit's settings; false with a message on stderr
  // when no file can be created there.
  bool Start(const std::string& path, const settings::SettingsImage& unitSettings, int port,
             std::string_view unitText);
  // One live block (151 bytes, byte 0 unused).
  void Live(const uint8_t* live151);
  // False once a limit has ended (and saved) the recording.
  bool Recording() const;
  // Writes the file; false with a message on stderr.
  bool Finish();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ravset::cli
