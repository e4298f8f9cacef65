/*
 * Routes message boxes to an installed handler or, when there is none, records each one and
 * answers with its default button. One lazily built State holds the handler and the record under a
 * single mutex. The handler is copied out under the lock and then called without it. The record is
 * a deque capped at kMaxRecordedMessages, and it drops the oldest box first.
 */
#include "text/MessageBox.h"

#include <deque>
#include <mutex>
#include <utility>

namespace ravset::text {

namespace {

struct State {
  std::mutex mutex;
  MessageBoxHandler handler;
  std::deque<RecordedMessage> recorded;
};

State& GetState() {
  // A function-local static is built on first use, and C++ makes that initialisation thread-safe.
  static State state;
  return state;
}

}  // namespace

MsgResult FirstButton(MsgButtons buttons) {
  switch (buttons) {
    case MsgButtons::YesNo:
    case MsgButtons::YesNoCancel:
      return MsgResult::Yes;
    case MsgButtons::Ok:
    case MsgButtons::OkCancel:
      break;
  }
  return MsgResult::Ok;
}

void SetMessageBoxHandler(MessageBoxHandler handler) {
  State& s = GetState();
  std::lock_guard lock(s.mutex);
  s.handler = std::move(handler);
}

MsgResult ShowMessageBox(const MessageBoxRequest& request) {
  State& s = GetState();
  MessageBoxHandler handler;
  {
    std::lock_guard lock(s.mutex);
    handler = s.handler;
  }
  // The handler runs unlocked: a modal box may resolve texts that show boxes.
  if (handler) return handler(request);

  std::lock_guard lock(s.mutex);
  // With 1000 boxes held, the 1001st pushes out the first before it is stored, so the count never
  // exceeds the cap.
  if (s.recorded.size() >= kMaxRecordedMessages) s.recorded.pop_front();
  s.recorded.push_back(RecordedMessage{std::string(request.text), std::string(request.title),
                                       request.buttons, request.icon, request.default_button});
  // The recorded answer and the returned value are both the request's default button; system_modal
  // is not kept in the record.
  return request.default_button;
}

MsgResult ShowMessageBox(std::string_view text, std::string_view title, MsgButtons buttons,
                         MsgIcon icon) {
  return ShowMessageBox(text, title, buttons, icon, FirstButton(buttons));
}

MsgResult ShowMessageBox(std::string_view text, std::string_view title, MsgButtons buttons,
                         MsgIcon icon, MsgResult defaultButton) {
  MessageBoxRequest request;
  request.text = text;
  request.title = title;
  request.buttons = buttons;
  request.icon = icon;
  request.default_button = defaultButton;
  return ShowMessageBox(request);
}

std::vector<RecordedMessage> RecordedMessages() {
  State& s = GetState();
  std::lock_guard lock(s.mutex);
  return {s.recorded.begin(), s.recorded.end()};
}

void ClearRecordedMessages() {
  State& s = GetState();
  std::lock_guard lock(s.mutex);
  s.recorded.clear();
}

}  // namespace ravset::text
