/*
 * Builds an editor from at most the first 40 bytes, places the cursor and may open a cell edit. It
 * then pastes all remaining bytes as plain text, and traps if the edit text grows past
 * EDIT_TEXT_MAX or a sheet breaks its invariants.
 */
#include "FuzzEditor.h"
#include "mapeditor/model/TabClipboard.h"

using namespace ravset::mapeditor;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Reader r{data, size < 40 ? size : 40};
  fuzz::QuietHost host;
  auto tab = fuzz::MakeEditor(host, r);
  tab->SetCursor(r.Int(-1, 50), r.Int(-1, 30));
  if (r.Byte() == 7) tab->EditBegin(0, 0, false);
  const size_t used = (size < 40 ? size : 40) - r.n;
  const char* text = reinterpret_cast<const char*>(data + used);
  PastePlain(*tab, text, size - used);
  if (tab->editor.length > EDIT_TEXT_MAX) __builtin_trap();
  tab->EditCommit();
  fuzz::CheckSheets(*tab);
  return 0;
}
