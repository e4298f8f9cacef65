// The About box (TFormAbout): program, maker, build date and data version.
#pragma once

class QDialog;
class QWidget;

namespace ravset::shell {

// A new About box, centred on the screen, not yet shown; the caller owns it.
QDialog* CreateAboutBox(QWidget* parent);

}  // namespace ravset::shell
