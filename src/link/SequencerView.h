// What the search and the sequencer need from the window. The main window
// implements it; headless tools and tests implement it with plain records.
#pragma once

#include <cstdint>
#include <string_view>

#include "settings/Colours.h"

namespace ravset::link {

using settings::kBlack;
using settings::kCyan;
using settings::kKeepColour;
using settings::kNormalColour;
using settings::kRed;
using settings::kWhite;

class SequencerView {
 public:
  virtual ~SequencerView() = default;

  // Message line 1..4; text is a three-language text, empty = hide and free
  // the line; duration in TMR (>0 expires, <0 stays, 0 keeps the expiry).
  virtual void ShowMessage(int line, std::string_view langText, int32_t durationTmr,
                           uint32_t textColour, uint32_t backColour, int priority) = 0;
  // Progress gauge of line 2; colour kKeepColour leaves it.
  virtual void SetGauge(int percent, uint32_t colour) = 0;
  // The port label ("COM=3", "COM=(auto 3,4)", "COM=OFF" ...).
  virtual void SetPortLabel(std::string_view text) = 0;
  // Key text from the live block for the status bar; equal = versions match.
  virtual void SetKeyText(std::string_view text, bool equal) = 0;
  // Title, status bar, unit/PC comparison and version text.
  virtual void RefreshTitleAndStatus() = 0;
  virtual void RefreshComparison() = 0;
  // The settings image was replaced by the unit's: reload the pages, snapshot.
  virtual void SettingsReadFromUnit() = 0;
  // The settings now come from the unit: the title shows no file name.
  virtual void ClearFileName() = 0;
  // Modal message box with an OK button (version mismatch of the unit).
  virtual void MessageBox(std::string_view text) = 0;
  // A new information block (150 bytes) or live block (151 bytes, byte 0 unused).
  virtual void InfoBlockRead(const uint8_t* info150) = 0;
  virtual void LiveBlockTaken(const uint8_t* live151) = 0;

  // The request block of the next live poll (150 bytes, cleared before the call): test flags,
  // calibration codes, the pick-up stream wish. Without a monitor only the type key is sent.
  virtual void BuildLiveRequest(uint8_t* request150) { request150[149] = 0x69; }
  // A recording is being played back: live blocks of the unit are not taken then.
  virtual bool PlayingBack() const { return false; }
};

}  // namespace ravset::link
