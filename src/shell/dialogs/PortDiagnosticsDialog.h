// Tools -> "Serial port diagnostics…": every serial device with its rights, holders and the
// daemons that grab USB adapters, each problem with the command that fixes it.
#pragma once

#include <QDialog>
#include <functional>

#include "link/PortDiagnostics.h"

class QLabel;
class QTreeWidget;

namespace ravset::shell {

class PortDiagnosticsDialog : public QDialog {
  Q_OBJECT

 public:
  // `diagnose` runs the check; called at once and again on Refresh.
  explicit PortDiagnosticsDialog(std::function<link::PortDiagnostics()> diagnose,
                                 QWidget* parent = nullptr);

  const link::PortDiagnostics& Result() const { return result_; }
  void Refresh();

 private:
  void Retranslate();
  void Fill();
  void CopyReport();

  std::function<link::PortDiagnostics()> diagnose_;
  link::PortDiagnostics result_;
  QTreeWidget* tree_ = nullptr;
  QLabel* daemons_ = nullptr;
};

}  // namespace ravset::shell
