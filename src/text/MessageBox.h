// The modal message box: a text with a title and buttons, owned by no window,
// returning the button pressed. The window installs the handler that really
// shows it; until then (and in programs without a window) each box is recorded
// and answered with its default button.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ravset::text {

enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgIcon { None, Error, Warning, Information, Question };
enum class MsgResult { Ok, Cancel, Yes, No };

struct MessageBoxRequest {
  std::string_view text;  // UTF-8, already in the language to show
  std::string_view title;
  MsgButtons buttons = MsgButtons::Ok;
  MsgIcon icon = MsgIcon::None;
  MsgResult default_button = MsgResult::Ok;
  bool system_modal = false;
};

// The first button of a set: Ok for Ok and OkCancel, Yes for YesNo and YesNoCancel.
MsgResult FirstButton(MsgButtons buttons);

using MessageBoxHandler = std::function<MsgResult(const MessageBoxRequest&)>;

// Installs the handler (an empty one removes it). Main thread only.
void SetMessageBoxHandler(MessageBoxHandler handler);

// Shows the box through the handler, or records it and returns its default button.
MsgResult ShowMessageBox(const MessageBoxRequest& request);

// Shorthand for a box whose default button is the first of its set.
MsgResult ShowMessageBox(std::string_view text, std::string_view title,
                         MsgButtons buttons = MsgButtons::Ok, MsgIcon icon = MsgIcon::None);
// The same with its own default button.
MsgResult ShowMessageBox(std::string_view text, std::string_view title, MsgButtons buttons,
                         MsgIcon icon, MsgResult defaultButton);

struct RecordedMessage {
  std::string text;
  std::string title;
  MsgButtons buttons;
  MsgIcon icon;
  MsgResult answer;
};

// Boxes shown while no handler was installed, oldest first. The record keeps
// the last kMaxRecordedMessages boxes so that a long unattended run stays bounded.
inline constexpr std::size_t kMaxRecordedMessages = 1000;
std::vector<RecordedMessage> RecordedMessages();
void ClearRecordedMessages();

}  // namespace ravset::text
