// The row of message lines above the pages: the labels of lines 1, 2 and 4 and the progress
// gauge beside line 2. It shows what MessageLines decides.
#pragma once

#include <QFrame>
#include <array>
#include <cstdint>

#include "shell/MessageLines.h"

class QLabel;
class QProgressBar;

namespace ravset::shell {

// 0x00BBGGRR to a Qt colour.
QColor ToQColor(uint32_t colour);

class MessageArea : public QFrame, public MessageLinesView {
 public:
  explicit MessageArea(QWidget* parent);

  MessageLines& Lines() { return lines_; }
  const MessageLines& Lines() const { return lines_; }
  // Binds the lines that have a label and hides them.
  void BindLines();
  void SetGauge(int percent, uint32_t colour);
  void HideGauge();

  // MessageLinesView
  void ShowLine(int line, std::string_view text, uint32_t textColour, uint32_t backColour) override;
  void HideLine(int line) override;

 private:
  QLabel* AddLabel(const char* name, int stretch);

  MessageLines lines_;
  std::array<QLabel*, kMessageLines> labels_{};
  QProgressBar* gauge_ = nullptr;
};

}  // namespace ravset::shell
