#pragma once

namespace ravset::mapeditor {

// Registers the accessibility layer of the editor once per process: the table view is an
// accessible table with its header and cell texts, and the focused cell follows the cursor.
void InstallTabAccessibility();

}  // namespace ravset::mapeditor
