// Commands of the Tools menu that open their own windows.
#pragma once

namespace ravset::shell {
class TMainForm;
}

namespace ravset::shell::commands {

// Tools -> "Serial port diagnostics…": the machine's serial devices as this user sees them.
void ShowPortDiagnostics(TMainForm& w);
// Tools -> "Compare…": the compare window, beside the main window (not modal).
void ShowCompare(TMainForm& w);

}  // namespace ravset::shell::commands
