// The self-test of the Test page: its start button, the result label and the report.
#pragma once

#include <QWidget>

#include "monitor/model/LiveDecoder.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace ravset::monitor {

class LiveMonitor;

class SelftestView : public QWidget {
  Q_OBJECT

 public:
  // ownButton: the view has its own ButtonSelftest; a page that keeps the button leaves it out.
  explicit SelftestView(LiveMonitor& monitor, QWidget* parent = nullptr, bool ownButton = true);

  // The label and the report as the monitor has them now (after each block and tick).
  void Refresh();
  void Retranslate();
  // The button works only while a unit is connected.
  void SetConnected(bool connected);

 signals:
  // ButtonSelftest was clicked; the host starts the test and asks for the reset it needs.
  void startRequested();

 private:
  LiveMonitor& monitor_;
  QPushButton* button_ = nullptr;
  QLabel* label_;
  QPlainTextEdit* report_;
  unsigned shownRevision_ = 0;
  LiveLabel shown_;
  bool shownValid_ = false;
};

}  // namespace ravset::monitor
