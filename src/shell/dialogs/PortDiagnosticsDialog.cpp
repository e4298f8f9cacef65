/*
 * Builds a dialog that runs a caller-supplied serial-port check and shows the result as a tree.
 * Each port gets a top row with its device, rights and whether it opens. Under it are child rows
 * for the processes holding it and for each finding, with a grandchild row for the fix command
 * where one is given. Findings about the whole machine go under a separate top row, and a label
 * below reports the two daemons. The constructor lays out the widgets and sets their texts, then
 * calls Refresh, which stores a new result and rebuilds everything through Fill; the copy button
 * turns that same result into text.
 */
#include "shell/dialogs/PortDiagnosticsDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <string_view>

#include "shell/dialogs/DialogTexts.h"
#include "text/LangText.h"

namespace ravset::shell {

namespace {

// Short aliases: T resolves a three-language text to the current language, U converts a UTF-8
// string.
constexpr auto T = LangQ;
constexpr auto U = Utf8Q;

// Column indexes of the tree; kColumns is their count and sets how many columns the tree has.
enum Column { kPort, kDevice, kRights, kOpen, kColumns };

}  // namespace

PortDiagnosticsDialog::PortDiagnosticsDialog(std::function<link::PortDiagnostics()> diagnose,
                                             QWidget* parent)
    : QDialog(parent), diagnose_(std::move(diagnose)) {
  setObjectName(QStringLiteral("PortDiagnosticsDialog"));
  auto* v = new QVBoxLayout(this);
  tree_ = new QTreeWidget(this);
  tree_->setObjectName(QStringLiteral("TreePorts"));
  tree_->setColumnCount(kColumns);
  tree_->setRootIsDecorated(true);
  tree_->setWordWrap(true);
  tree_->setAlternatingRowColors(true);
  tree_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  v->addWidget(tree_, 1);
  daemons_ = new QLabel(this);
  daemons_->setObjectName(QStringLiteral("LabelDaemons"));
  daemons_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  daemons_->setWordWrap(true);
  v->addWidget(daemons_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  // Both action buttons get empty captions here. Retranslate finds them by object name and sets
  // the text, so it must run after they exist.
  auto* refresh = buttons->addButton(QString(), QDialogButtonBox::ActionRole);
  refresh->setObjectName(QStringLiteral("ButtonRefresh"));
  auto* copy = buttons->addButton(QString(), QDialogButtonBox::ActionRole);
  copy->setObjectName(QStringLiteral("ButtonCopyReport"));
  connect(refresh, &QPushButton::clicked, this, &PortDiagnosticsDialog::Refresh);
  connect(copy, &QPushButton::clicked, this, &PortDiagnosticsDialog::CopyReport);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  v->addWidget(buttons);
  Retranslate();
  // Runs the check once during construction, so the dialog opens already filled.
  Refresh();
  resize(860, 480);
}

void PortDiagnosticsDialog::Retranslate() {
  setWindowTitle(
      T("###Serial port diagnostics##Diagnose der seriellen Ports##Diagnostika sériových portů"));
  tree_->setHeaderLabels({T("###Port##Port##Port"), T("###Device##Gerät##Zařízení"),
                          T("###Rights##Rechte##Práva"),
                          T("###Can be opened##Kann geöffnet werden##Lze otevřít")});
  tree_->setAccessibleName(T("###Serial ports##Serielle Ports##Sériové porty"));
  findChild<QPushButton*>(QStringLiteral("ButtonRefresh"))
      ->setText(T("###&Refresh##&Aktualisieren##&Obnovit"));
  findChild<QPushButton*>(QStringLiteral("ButtonCopyReport"))
      ->setText(T("###&Copy report##Bericht &kopieren##&Kopírovat zprávu"));
}

void PortDiagnosticsDialog::Refresh() {
  // Without a check function the result is default-constructed; if its port list is empty, Fill
  // shows the "no serial devices" row.
  result_ = diagnose_ ? diagnose_() : link::PortDiagnostics{};
  Fill();
}

void PortDiagnosticsDialog::Fill() {
  const int language = text::CurrentLanguage();
  const QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  // Fill rebuilds from scratch, so a refresh leaves no rows from an earlier result.
  tree_->clear();
  auto addFindings = [&](QTreeWidgetItem* parent, const std::vector<link::PortFinding>& list) {
    for (const link::PortFinding& f : list) {
      auto* problem = new QTreeWidgetItem(parent);
      problem->setText(kPort, U(link::FindingText(f, language)));
      problem->setFirstColumnSpanned(true);
      problem->setIcon(kPort, style()->standardIcon(QStyle::SP_MessageBoxWarning));
      // A finding without a fix command gets no child row.
      if (f.fix.empty()) continue;
      auto* fix = new QTreeWidgetItem(problem);
      fix->setText(kPort, U(f.fix));
      fix->setFont(kPort, mono);
      fix->setFirstColumnSpanned(true);
      fix->setToolTip(kPort, U(f.fix));  // a long udev rule does not fit the column
    }
  };
  for (const link::PortDiagnosis& p : result_.ports) {
    auto* item = new QTreeWidgetItem(tree_);
    // A nonzero port number is shown as e.g. "COM3 (path)"; number 0 shows only the path.
    item->setText(kPort,
                  p.number ? QStringLiteral("COM%1 (%2)").arg(p.number).arg(U(p.path)) : U(p.path));
    QString device = p.driver.empty() ? QStringLiteral("–") : U(p.driver);
    // USB details are added only when a vendor id is present, e.g. driver "d", vendor "aaaa",
    // product "bbbb", name "X Y" gives "d, USB aaaa:bbbb (X Y)". An empty manufacturer and product
    // trim to nothing and add no brackets.
    if (!p.usbVendor.empty()) {
      device += QStringLiteral(", USB %1:%2").arg(U(p.usbVendor), U(p.usbProduct));
      const QString name = (U(p.manufacturer) + QLatin1Char(' ') + U(p.product)).trimmed();
      if (!name.isEmpty()) device += QStringLiteral(" (%1)").arg(name);
    }
    item->setText(kDevice, device);
    // The rights column stays blank when the device node was not found.
    if (p.nodeFound)
      item->setText(kRights, U(link::ModeText(p.mode) + " " + p.owner + " " + p.group));
    item->setText(kOpen, p.canOpen ? T("###yes##ja##ano") : T("###no##nein##ne"));
    item->setIcon(kOpen, style()->standardIcon(p.canOpen ? QStyle::SP_DialogApplyButton
                                                         : QStyle::SP_DialogCancelButton));
    for (const link::PortHolder& h : p.holders) {
      auto* held = new QTreeWidgetItem(item);
      held->setText(kPort, T("###held by:##geöffnet von:##drží:") + QLatin1Char(' ') +
                               QStringLiteral("%1 (%2)").arg(U(h.command)).arg(h.pid));
      held->setFirstColumnSpanned(true);
    }
    addFindings(item, p.findings);
  }
  // An empty port list still leaves one explanatory row.
  if (result_.ports.empty()) {
    auto* none = new QTreeWidgetItem(tree_);
    none->setText(kPort, T("###No serial devices found.##Keine seriellen Geräte "
                           "gefunden.##Nenalezena žádná sériová zařízení."));
    none->setFirstColumnSpanned(true);
  }
  if (!result_.findings.empty()) {
    auto* machine = new QTreeWidgetItem(tree_);
    machine->setText(kPort, T("###This computer##Dieser Rechner##Tento počítač"));
    machine->setFirstColumnSpanned(true);
    addFindings(machine, result_.findings);
  }
  // Every row is expanded, so holders, findings and fixes show without clicking.
  tree_->expandAll();
  for (int c = 0; c < kColumns; ++c) tree_->resizeColumnToContents(c);
  // Builds one half of the status line: the label, then "not running" or "running, process N" with
  // the pid of the first holder only.
  auto daemon = [&](std::string_view label, const std::vector<link::PortHolder>& list) {
    return T(label) + QLatin1Char(' ') +
           (list.empty() ? T("###not running##läuft nicht##neběží")
                         : T("###running, process##läuft, Prozess##běží, proces") +
                               QStringLiteral(" %1").arg(list[0].pid));
  };
  daemons_->setText(
      daemon("###Modem manager:##Modem-Manager:##Správce modemů:", result_.modemManager) +
      QStringLiteral("   ·   ") +
      daemon("###Braille-display daemon:##Braillezeilen-Dienst:##Služba Braillova řádku:",
             result_.brailleDaemon));
}

void PortDiagnosticsDialog::CopyReport() {
  // Copies the last stored result in the current language; it does not run a new check.
  QApplication::clipboard()->setText(U(link::DiagnosticsText(result_, text::CurrentLanguage())));
}

}  // namespace ravset::shell
