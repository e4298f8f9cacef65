// Printing the prepared window: Print (the page shown), Print all (every page
// whose tab shows, one device page each) and the export of all pages into one
// PDF file with a header per page. The same drawing serves printer and PDF.
#pragma once

#include <QString>
#include <string>

#include "shell/MainForm.h"

class QPagedPaintDevice;

namespace ravset::shell::print {

// What the PDF pages carry above the window picture.
struct PageHeader {
  QString fileName;  // empty: no file
  QString date;
  QString unit;
};
PageHeader HeaderFor(TMainForm& w);

// Prints the page shown (all = false) or every page whose tab shows onto the device, with
// every control given back afterwards. header null: the window picture alone. Returns the
// number of device pages drawn; -1 when the device cannot be painted on.
int PrintPages(TMainForm& w, QPagedPaintDevice& device, bool all,
               const PageHeader* header = nullptr);

// All pages as one PDF, written through the safe writer. On failure `error` says why.
bool ExportAllPagesPdf(TMainForm& w, const std::string& path, std::string* error);

// The menu commands: the print dialog, then Print or Print all; the save dialog, then the
// export.
void Print(TMainForm& w);
void PrintAll(TMainForm& w);
void ExportPdf(TMainForm& w);

// `ravset2 --export-pdf OUT [FILE.ign]`: a window that is never shown loads the file (when
// given) and exports. Messages go to stderr; returns the exit status (0 success, 1 failure).
int ExportPdfWithoutWindow(ShellOptions options, const std::string& out,
                           const std::string& settingsFile);

}  // namespace ravset::shell::print
