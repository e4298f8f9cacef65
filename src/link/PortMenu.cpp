/*
 * Builds the port menu's rows from the link's port slots and its port choice. Rows 0 to 2 are
 * always offline, auto and a separator, and they are followed by one row per shown port. Rows is
 * set so the window knows how many rows to display.
 */
#include "link/PortMenu.h"

#include <cstdio>

#include "text/LangText.h"

namespace ravset::link {

void RebuildPortMenu(const CCOMSEARCH& link, PortMenu& menu, int language) {
  const int32_t choice = link.PortChoice;
  const int32_t connected = link.Connected.load();
  const bool automatic = choice == 0;
  // Ports shown: the present ones and a chosen port that is not present, in ascending order.
  int32_t ports[256];
  int count = 0;
  // A chosen port that is not present still gets a row, so its check mark stays visible; that row
  // is disabled.
  for (int n = 1; n <= kLastPort; ++n) {
    if (link.Port(n).Present || n == choice) ports[count++] = n;
  }
  // The three fixed rows plus one per port, capped at the array size: 40 ports give 30 rows, so 27
  // of them are port rows.
  const int rows = count + 3 < kPortMenuItems ? count + 3 : kPortMenuItems;
  // The row to be checked stays visible: the last row shows it when it lies further down.
  const int32_t target = choice > 0 ? choice : (automatic ? connected : 0);
  int target_index = -1;
  for (int i = 0; i < count; ++i) {
    if (ports[i] == target) target_index = i;
  }

  for (PortMenuItem& item : menu.Items) item = PortMenuItem{};
  const std::string_view offline =
      text::ResolveLangText("###COM &offline##COM &offline##COM &odpojen", language);
  const std::string_view autoText =
      text::ResolveLangText("###COM &auto##COM &auto##COM &automaticky", language);
  PortMenuItem& off = menu.Items[0];
  off.Visible = true;
  off.Checked = choice == -1;
  std::snprintf(off.Caption, sizeof off.Caption, "%.*s", static_cast<int>(offline.size()),
                offline.data());
  PortMenuItem& aut = menu.Items[1];
  aut.Visible = true;
  aut.Checked = automatic;
  std::snprintf(aut.Caption, sizeof aut.Caption, "%.*s", static_cast<int>(autoText.size()),
                autoText.data());
  menu.Items[2].Visible = true;
  menu.Items[2].Separator = true;

  for (int i = 0; i < count && 3 + i < rows; ++i) {
    const int row = 3 + i;
    int32_t port = ports[i];
    // With 40 ports and the target at index 35, rows 3 to 28 show ports[0..25] and row 29 shows
    // the target instead of ports[26].
    if (row == rows - 1 && target_index > i) port = target;
    PortMenuItem& item = menu.Items[row];
    const CCOM& slot = link.Port(port);
    item.Visible = true;
    item.Port = port;
    item.Radio = automatic;
    item.Checked = port == target && target != 0;
    item.Enabled = slot.Present != 0;
    if (slot.Path[0]) {
      std::snprintf(item.Caption, sizeof item.Caption, "COM&%i (%s)", port, slot.Path);
    } else {
      std::snprintf(item.Caption, sizeof item.Caption, "COM&%i", port);
    }
  }
  menu.Rows = rows;
}

}  // namespace ravset::link
