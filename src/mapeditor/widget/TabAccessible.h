#pragma once

class QAccessibleInterface;

namespace ravset::mapeditor {

// Registers the accessibility layer of the editor once per process: the table view is an
// accessible table with its header and cell texts, and the focused cell follows the cursor.
void InstallTabAccessibility();

// Child index of a cell of the editor's accessible table; -1 when it has none.
int AccessibleCellIndex(QAccessibleInterface* table, int row, int column);

}  // namespace ravset::mapeditor
