#pragma once

#include <cstddef>
#include <string>

#include "mapeditor/model/TTabModel.h"

namespace ravset::mapeditor {

// Name under which the private sheet format is registered with the clipboard.
inline constexpr const char* PRIVATE_FORMAT_NAME = "CF_VELMOTRA_SHEET";

// The three-language message of a private paste whose sizes the target cannot take.
const char* PasteSizeMessage();

// Copy: the selected values (or the editor's selected characters) as plain text; false
// when there is nothing to put on the clipboard.
bool CopySelectionText(const TTabModel& tab, std::string& out);

// Copy the entire table: the plain text and the private text of the current sheet.
bool CopyEntireTableTexts(const TTabModel& tab, std::string& plain, std::string& priv);

// Paste: the private text when present, else the plain text. Texts are untrusted and are
// read up to the clipboard buffer size.
void PasteTexts(TTabModel& tab, const char* plain, size_t plainLen, bool hasPlain, const char* priv,
                size_t privLen, bool hasPriv);

// Plain paste at the cursor (or into the open in-place editor); true when something was
// written.
bool PastePlain(TTabModel& tab, const char* text, size_t len);

enum class PrivatePasteResult { Pasted, Ignored, Refused };
PrivatePasteResult PastePrivate(TTabModel& tab, const char* text, size_t len);

// Whether a paste could write anything: plain text needs an editable target at the
// cursor, the private format an editable part.
bool CanPastePlain(const TTabModel& tab);
bool CanPastePrivate(const TTabModel& tab);

}  // namespace ravset::mapeditor
