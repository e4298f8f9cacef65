#pragma once
// The port menu as plain data: the window shows these rows and hands clicks to
// Sequencer::MenuCom1Click with the row's index and caption.

#include <cstdint>

#include "link/CCOMSEARCH.h"
#include "link/PortNames.h"

namespace ravset::link {

constexpr int kPortMenuItems = 30;

struct PortMenuItem {
  bool Visible = false;
  bool Separator = false;
  bool Radio = false;  // shown as a radio item (automatic mode)
  bool Checked = false;
  bool Enabled = true;     // a port row is enabled only while the port is present
  int32_t Port = 0;        // the port of a port row, 0 for the first three rows
  char Caption[176] = {};  // "COM &offline", "COM &auto", "COM&33 (/dev/ttyUSB0)"
};

struct PortMenu {
  PortMenuItem Items[kPortMenuItems];
  int Rows = 0;  // visible rows
};

// Builds the menu from the port slots and the port choice; texts in the given language
// (-1 = current). Run when PortsChanged is set and after every click.
void RebuildPortMenu(const CCOMSEARCH& link, PortMenu& menu, int language = -1);

}  // namespace ravset::link
