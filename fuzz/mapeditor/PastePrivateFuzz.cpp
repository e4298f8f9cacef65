/*
 * Builds an editor from at most the first 40 bytes and pastes the rest as private clipboard text.
 * The sheets must stay valid, both copied-out texts must stay shorter than CLIP_BUFFER, and
 * pasting the private copy back must again leave valid sheets.
 */
#include <string>

#include "FuzzEditor.h"
#include "mapeditor/model/TabClipboard.h"

using namespace ravset::mapeditor;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Reader r{data, size < 40 ? size : 40};
  fuzz::QuietHost host;
  auto tab = fuzz::MakeEditor(host, r);
  const size_t used = (size < 40 ? size : 40) - r.n;
  const char* text = reinterpret_cast<const char*>(data + used);
  PastePrivate(*tab, text, size - used);
  fuzz::CheckSheets(*tab);
  // What was pasted copies out and pastes back without harm.
  std::string plain, priv;
  CopyEntireTableTexts(*tab, plain, priv);
  if (priv.size() >= CLIP_BUFFER || plain.size() >= CLIP_BUFFER) __builtin_trap();
  PastePrivate(*tab, priv.data(), priv.size());
  fuzz::CheckSheets(*tab);
  return 0;
}
