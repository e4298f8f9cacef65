// Shows the program's message boxes with QMessageBox.
#pragma once

namespace ravset::app {

void InstallQtMessageBox();

}  // namespace ravset::app
