/*
 * Shows two settings images side by side and lets fields or whole pages be taken from either side
 * into the program's settings. Each side is the program's settings, the unit's last read copy, a
 * chosen file or a backup. A combo choice goes through SetSide, which loads into a copy and keeps
 * the side only on success; every change of a side rebuilds comparison_ from both images, and Fill
 * redraws the tree from it. Take writes into the program's image as one undo step and then calls
 * Refresh, which reloads both sides and compares again.
 */
#include "shell/dialogs/CompareWindow.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "files/Backups.h"
#include "files/SafeFile.h"
#include "link/Sequencer.h"
#include "settings/EditHistory.h"
#include "shell/MainForm.h"
#include "shell/commands/BackupCommands.h"
#include "shell/dialogs/DialogTexts.h"
#include "text/LangText.h"
#include "text/MessageBox.h"

namespace ravset::shell {

namespace {

constexpr auto T = LangQ;
constexpr auto U = Utf8Q;

// Tree columns in order; kColumns is their count and sizes the tree and the column loop in Fill.
enum Column { kField, kUnits, kLeftValue, kRightValue, kTake, kColumns };
// Combo items: the program, the unit, a file chosen by the user, then the backups.
enum Item { kItemProgram, kItemUnit, kItemFile, kFirstBackup };

constexpr int kCellWidth = 40;
constexpr int kCellHeight = 20;

// Light for a small difference, strong for the largest of the map.
QColor DifferenceColour(int difference, int largest) {
  // t runs from 0 to 1 by the difference's share of the largest. A difference of -5 with a largest
  // of 10 gives t 0.5, halfway between the two colours; a largest of 0 gives the light colour.
  const double t = largest > 0 ? std::min(1.0, std::abs(difference) / double(largest)) : 0.0;
  const QColor small(255, 243, 196), big(226, 92, 70);
  return QColor::fromRgbF(small.redF() + t * (big.redF() - small.redF()),
                          small.greenF() + t * (big.greenF() - small.greenF()),
                          small.blueF() + t * (big.blueF() - small.blueF()));
}

QString Values(const files::FieldDiff& d, bool left) {
  // A single-value field shows its one value; a map shows how many of its values differ against
  // its total, as in "3 of 64 values differ".
  if (d.field->count == 1) return QString::number(left ? d.cells[0].left : d.cells[0].right);
  return T("###%1 of %2 values differ##%1 von %2 Werten verschieden##%1 z %2 hodnot se liší")
      .arg(d.cells.size())
      .arg(d.field->count);
}

}  // namespace

CompareWindow::CompareWindow(TMainForm& window, QWidget* parent)
    : QDialog(parent), window_(window) {
  setObjectName(QStringLiteral("CompareWindow"));
  setWindowTitle(T("###Compare settings##Einstellungen vergleichen##Porovnat nastavení"));
  auto* v = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  for (Side side : {kLeft, kRight}) {
    BuildSideCombo(sides_[side], side);
    auto* label = new QLabel(
        side == kLeft ? T("###&Left:##&Links:##&Vlevo:") : T("###&Right:##&Rechts:##V&pravo:"),
        this);
    label->setBuddy(sides_[side].combo);
    form->addRow(label, sides_[side].combo);
  }
  v->addLayout(form);
  tree_ = new QTreeWidget(this);
  tree_->setObjectName(QStringLiteral("TreeDifferences"));
  tree_->setAccessibleName(T("###Differences##Unterschiede##Rozdíly"));
  tree_->setColumnCount(kColumns);
  tree_->setAlternatingRowColors(true);
  tree_->setSelectionMode(QAbstractItemView::NoSelection);
  v->addWidget(tree_, 1);
  summary_ = new QLabel(this);
  summary_->setObjectName(QStringLiteral("LabelSummary"));
  v->addWidget(summary_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  buttons->button(QDialogButtonBox::Close)->setText(T("###&Close##&Schließen##&Zavřít"));
  auto* refresh =
      buttons->addButton(T("###R&efresh##A&ktualisieren##O&bnovit"), QDialogButtonBox::ActionRole);
  refresh->setObjectName(QStringLiteral("ButtonRefresh"));
  auto* save = buttons->addButton(T("###&Save report…##Bericht &speichern…##&Uložit zprávu…"),
                                  QDialogButtonBox::ActionRole);
  save->setObjectName(QStringLiteral("ButtonSaveReport"));
  connect(refresh, &QPushButton::clicked, this, &CompareWindow::Refresh);
  connect(save, &QPushButton::clicked, this, &CompareWindow::ChooseReportFile);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  v->addWidget(buttons);
  // Left the program's settings, right the unit's when there is a unit.
  sides_[kRight].source = window_.Seq().UnitCopyValid() ? Source::Unit : Source::Program;
  sides_[kRight].combo->setCurrentIndex(sides_[kRight].source == Source::Unit ? kItemUnit
                                                                              : kItemProgram);
  // Connected after the starting index is set. activated fires only on a user's choice, so the
  // setCurrentIndex calls here and in SetSide do not call ComboChosen.
  for (Side side : {kLeft, kRight})
    connect(sides_[side].combo, qOverload<int>(&QComboBox::activated), this,
            [this, side](int index) { ComboChosen(side, index); });
  Refresh();
  resize(980, 620);
}

void CompareWindow::BuildSideCombo(SideState& s, Side side) {
  s.combo = new QComboBox(this);
  s.combo->setObjectName(side == kLeft ? QStringLiteral("ComboLeft")
                                       : QStringLiteral("ComboRight"));
  // Items are added in the order of the Item enum. The backups follow from kFirstBackup, each with
  // its path as item data, which ComboChosen loads and SetSide looks up with findData.
  s.combo->addItem(T("###Program's settings##Einstellungen des Programms##Nastavení programu"));
  s.combo->addItem(
      T("###Unit's settings (last read)##Einstellungen der Einheit (zuletzt gelesen)##Nastavení "
        "jednotky (naposledy přečtené)"));
  s.combo->addItem(T("###Settings file…##Einstellungsdatei…##Soubor nastavení…"));
  for (const files::BackupEntry& b :
       files::ListBackups(files::BackupFolder(window_.AppFilePaths().folder))) {
    s.combo->addItem(
        T("###Backup##Sicherung##Záloha") + QStringLiteral(" %1  %2").arg(U(b.stamp), U(b.serial)),
        U(b.path));
  }
}

void CompareWindow::ComboChosen(Side side, int index) {
  SideState& s = sides_[side];
  bool ok = true;
  if (index == kItemProgram) {
    ok = SetSide(side, Source::Program);
  } else if (index == kItemUnit) {
    ok = SetSide(side, Source::Unit);
  } else if (index == kItemFile) {
    // An empty path means the file dialog was cancelled, which counts as a failed choice.
    const QString path = QFileDialog::getOpenFileName(
        this, T("###Settings file##Einstellungsdatei##Soubor nastavení"), QString(),
        T("###Settings files (*.ign)##Einstellungsdateien (*.ign)##Soubory nastavení (*.ign)"));
    ok = !path.isEmpty() && SetSide(side, Source::File, path.toStdString());
  } else {
    ok = SetSide(side, Source::File, s.combo->itemData(index).toString().toStdString());
  }
  // On failure the combo goes back to the program or unit item when that is what the side shows;
  // the side itself is unchanged, since SetSide did not store it.
  if (!ok) {
    // Back to what the side shows.
    const int shown = s.source == Source::Program ? kItemProgram
                      : s.source == Source::Unit  ? kItemUnit
                                                  : -1;
    if (shown >= 0) s.combo->setCurrentIndex(shown);
  }
}

bool CompareWindow::SetSide(Side side, Source source, const std::string& path) {
  // Loaded into a copy, so a failed load leaves the side's source, path and image as they were.
  SideState next = sides_[side];
  next.source = source;
  next.path = path;
  if (!Load(next)) {
    // Only a file gets a message; a unit side fails silently when there is no valid unit copy.
    if (source == Source::File) {
      const std::string body(text::ResolveLangText(
          "###Not a settings file this program reads.##Keine Einstellungsdatei, die dieses "
          "Programm liest.##Není to soubor nastavení, který tento program čte."));
      text::ShowMessageBox(body + "\n" + path,
                           text::ResolveLangText("###Compare##Vergleichen##Porovnat"),
                           text::MsgButtons::Ok, text::MsgIcon::Warning);
    }
    return false;
  }
  sides_[side].source = next.source;
  sides_[side].path = next.path;
  sides_[side].image = next.image;
  if (source == Source::File) {
    // A chosen file shows as the "Settings file…" row with its name.
    QComboBox* c = sides_[side].combo;
    // A path that is one of the listed backups selects its backup item; any other file renames the
    // "Settings file…" item to the file's name and selects it.
    const int backup = c->findData(U(path));
    if (backup >= kFirstBackup) {
      c->setCurrentIndex(backup);
    } else {
      c->setItemText(kItemFile, QFileInfo(U(path)).fileName());
      c->setCurrentIndex(kItemFile);
    }
  } else {
    sides_[side].combo->setCurrentIndex(source == Source::Program ? kItemProgram : kItemUnit);
  }
  // Every successful change of a side compares both images anew and redraws the tree.
  comparison_ =
      files::CompareSettings(sides_[kLeft].image, sides_[kRight].image, text::CurrentLanguage());
  Fill();
  return true;
}

bool CompareWindow::Load(SideState& s) {
  switch (s.source) {
    case Source::Program:
      // A copy of the program's image at this moment; later edits show only after Refresh.
      s.image = window_.Image();
      return true;
    case Source::Unit:
      if (!window_.Seq().UnitCopyValid()) return false;
      s.image = window_.Seq().UnitCopy();
      return true;
    case Source::File:
      // False for a file LoadAsOpenWould does not take, which SetSide then reports.
      return commands::LoadAsOpenWould(window_, s.path, s.image);
  }
  return false;
}

void CompareWindow::Refresh() {
  for (SideState& s : sides_) {
    // The unit item is selectable only while a unit copy is valid; the cast works because a
    // combo's own model is a QStandardItemModel.
    if (auto* items = qobject_cast<QStandardItemModel*>(s.combo->model()))
      items->item(kItemUnit)->setEnabled(window_.Seq().UnitCopyValid());
    // A side whose source no longer loads falls back to the program's settings, such as the unit
    // after its copy became invalid, or a file no longer readable.
    if (!Load(s)) {
      s.source = Source::Program;
      s.image = window_.Image();
      s.combo->setCurrentIndex(kItemProgram);
    }
  }
  comparison_ =
      files::CompareSettings(sides_[kLeft].image, sides_[kRight].image, text::CurrentLanguage());
  Fill();
}

QString CompareWindow::SideName(const SideState& s) const {
  switch (s.source) {
    case Source::Program:
      return T("###Program##Programm##Program");
    case Source::Unit:
      return T("###Unit##Einheit##Jednotka");
    case Source::File:
      // A file side is headed by its file name without its folder.
      return QFileInfo(U(s.path)).fileName();
  }
  return {};
}

QWidget* CompareWindow::TakeButtons(const settings::FieldDef* field, int group) {
  auto* box = new QWidget;
  auto* h = new QHBoxLayout(box);
  h->setContentsMargins(2, 0, 2, 0);
  for (Side side : {kLeft, kRight}) {
    // A null field makes the page row's take-all buttons for the group; otherwise the buttons take
    // that one field.
    const bool page = field == nullptr;
    QString caption =
        page ? (side == kLeft
                    ? T("###Take all from left##Alles von links übernehmen##Převzít vše zleva")
                    : T("###Take all from right##Alles von rechts übernehmen##Převzít vše zprava"))
             : (side == kLeft ? T("###Take left##Links übernehmen##Převzít levou")
                              : T("###Take right##Rechts übernehmen##Převzít pravou"));
    auto* b = new QPushButton(caption, box);
    const QString suffix = page ? QString::number(group) : QString::fromLatin1(field->name);
    // This gives names such as ButtonTakeAllLeft_3 for the page of group 3, or ButtonTakeRight_
    // followed by the field's name for one field.
    b->setObjectName((page ? QStringLiteral("ButtonTakeAll") : QStringLiteral("ButtonTake")) +
                     (side == kLeft ? QStringLiteral("Left_") : QStringLiteral("Right_")) + suffix);
    // Taking from the program's own settings changes nothing.
    b->setEnabled(sides_[side].source != Source::Program);
    b->setToolTip(
        T("###Into the program's settings (one undo step)##In die Einstellungen des Programms (ein "
          "Rückgängig-Schritt)##Do nastavení programu (jeden krok zpět)"));
    connect(b, &QPushButton::clicked, this, [this, field, group, side] {
      if (field)
        TakeField(field, side);
      else
        TakePage(group, side);
    });
    h->addWidget(b);
  }
  h->addStretch(1);
  return box;
}

QWidget* CompareWindow::CellGrid(const files::FieldDiff& d) {
  // One table cell per map cell; only the differing cells get an item, and the others stay empty.
  auto* grid = new QTableWidget(d.rows, d.cols);
  grid->setObjectName(QStringLiteral("GridCells_") + QString::fromLatin1(d.field->name));
  grid->setAccessibleName(U(d.label.caption));
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionMode(QAbstractItemView::NoSelection);
  // Nothing to select, so the corner's select-all button does nothing; a screen reader still
  // meets it, so it carries the map's name.
  grid->setCornerButtonEnabled(false);
  if (auto* corner = grid->findChild<QAbstractButton*>())
    corner->setAccessibleName(U(d.label.caption));
  grid->horizontalHeader()->setDefaultSectionSize(kCellWidth);
  grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid->verticalHeader()->setDefaultSectionSize(kCellHeight);
  grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  const int largest = d.MaxDifference();
  for (const files::CellDiff& c : d.cells) {
    auto* item = new QTableWidgetItem(
        QStringLiteral("%1%2").arg(c.right > c.left ? "+" : "").arg(c.right - c.left));
    // Coloured by the cell's magnitude against the map's largest difference.
    item->setBackground(DifferenceColour(c.right - c.left, largest));
    item->setForeground(Qt::black);
    item->setTextAlignment(Qt::AlignCenter);
    item->setToolTip(QStringLiteral("%1 → %2").arg(c.left).arg(c.right));
    grid->setItem(c.row, c.col, item);
  }
  // The fixed size fits the row header, all columns and rows, and both frame edges, so the whole
  // map shows without scroll bars. For 8 columns the width is the header's width plus 320 pixels
  // plus twice the frame.
  const int w =
      grid->verticalHeader()->sizeHint().width() + d.cols * kCellWidth + 2 * grid->frameWidth();
  const int h =
      grid->horizontalHeader()->sizeHint().height() + d.rows * kCellHeight + 2 * grid->frameWidth();
  grid->setFixedSize(w, h);
  // Wrapped with a stretch so the grid keeps its fixed size at the left of the spanning tree row.
  auto* holder = new QWidget;
  auto* lay = new QHBoxLayout(holder);
  lay->setContentsMargins(0, 2, 0, 4);
  lay->addWidget(grid);
  lay->addStretch(1);
  return holder;
}

void CompareWindow::Fill() {
  // The tree is rebuilt from comparison_ each time, and the value columns are headed by the names
  // of the two sides.
  tree_->clear();
  tree_->setHeaderLabels({T("###Field##Feld##Položka"), T("###Units##Einheit##Jednotky"),
                          SideName(sides_[kLeft]), SideName(sides_[kRight]), QString()});
  QFont bold = tree_->font();
  bold.setBold(true);
  for (const files::PageDiff& p : comparison_.pages) {
    auto* page = new QTreeWidgetItem(tree_);
    page->setText(kField, U(p.title));
    page->setFont(kField, bold);
    // Page rows get take-all buttons for their group; each differing field gets its own child row
    // with take buttons.
    tree_->setItemWidget(page, kTake, TakeButtons(nullptr, p.group));
    for (const files::FieldDiff& d : p.fields) {
      auto* row = new QTreeWidgetItem(page);
      row->setText(kField, U(d.label.caption));
      row->setText(kUnits, U(d.label.units));
      row->setText(kLeftValue, Values(d, true));
      row->setText(kRightValue, Values(d, false));
      tree_->setItemWidget(row, kTake, TakeButtons(d.field, p.group));
      // A map field gets one more child row, spanning all columns, that holds its cell grid; a
      // single value needs none, since its values are already in the value columns.
      if (d.field->count == 1) continue;
      auto* cells = new QTreeWidgetItem(row);
      cells->setFirstColumnSpanned(true);
      tree_->setItemWidget(cells, kField, CellGrid(d));
    }
  }
  // Differing reserved bytes get one row listing their offsets in the left value column, with no
  // take buttons.
  if (!comparison_.reserved.empty()) {
    auto* reserved = new QTreeWidgetItem(tree_);
    reserved->setText(kField, T("###Reserved bytes##Reservierte Bytes##Rezervované bajty"));
    QStringList offsets;
    for (int off : comparison_.reserved) offsets << QString::number(off);
    reserved->setText(kLeftValue, offsets.join(QStringLiteral(", ")));
    reserved->setFirstColumnSpanned(false);
  }
  // Expanded first, so every page's rows are shown at once.
  tree_->expandAll();
  for (int c = 0; c < kColumns; ++c) tree_->resizeColumnToContents(c);
  summary_->setText(comparison_.Equal()
                        ? T("###The settings are identical.##Die Einstellungen sind "
                            "gleich.##Nastavení jsou shodná.")
                        : T("###%1 differing fields##%1 abweichende Felder##%1 rozdílných položek")
                              .arg(comparison_.FieldCount()));
}

void CompareWindow::Take(const std::vector<const settings::FieldDef*>& fields, Side from) {
  // The active page's controls go into the image first, so edits not yet stored are part of the
  // image the fields are taken into and of the no-change test below.
  window_.StoreActivePage();
  settings::SettingsImage target = window_.Image();
  // The fields are copied into a copy of the program's image, with the window's value rules passed
  // to TakeFields.
  files::TakeFields(target, sides_[from].image, fields, window_.Rules());
  // When nothing changed, such as when the taken values already match, there is no undo step and
  // no refresh.
  if (target.bytes() == window_.Image().bytes()) return;
  window_.Image() = target;
  window_.LoadActivePage();
  // One history step for the whole take, whether one field or a whole page; the page's controls
  // were reloaded just before.
  window_.History().CommitAndProgram();
  Refresh();
}

void CompareWindow::TakeField(const settings::FieldDef* field, Side from) {
  Take({field}, from);
}

void CompareWindow::TakePage(int group, Side from) {
  // The page's differing fields, as listed in the comparison, for the group's take-all.
  Take(files::PageFields(comparison_, group), from);
}

bool CompareWindow::SaveReport(const std::string& path) const {
  const std::string left = SideName(sides_[kLeft]).toStdString();
  const std::string right = SideName(sides_[kRight]).toStdString();
  // A .csv suffix in any case, such as "REPORT.CSV", writes CSV; any other suffix writes the text
  // report.
  const bool csv =
      QFileInfo(U(path)).suffix().compare(QStringLiteral("csv"), Qt::CaseInsensitive) == 0;
  const int language = text::CurrentLanguage();
  return files::WriteFileSafely(path,
                                csv ? files::ComparisonCsv(comparison_, left, right, language)
                                    : files::ComparisonText(comparison_, left, right, language));
}

void CompareWindow::ChooseReportFile() {
  QString filter;
  const QString path = QFileDialog::getSaveFileName(
      this, T("###Save report##Bericht speichern##Uložit zprávu"), QString(),
      T("###Text (*.txt)##Text (*.txt)##Text (*.txt)") + QStringLiteral(";;CSV (*.csv)"), &filter);
  if (path.isEmpty()) return;
  QString target = path;
  // A name typed without a suffix gets the chosen filter's suffix: "report" with the CSV filter
  // becomes "report.csv", otherwise "report.txt".
  if (QFileInfo(path).suffix().isEmpty())
    target +=
        filter.contains(QStringLiteral("csv")) ? QStringLiteral(".csv") : QStringLiteral(".txt");
  // A failed write is reported together with the path, and the window stays open.
  if (!SaveReport(target.toStdString())) {
    const std::string body =
        std::string(text::ResolveLangText("###The report could not be written.##Der Bericht konnte "
                                          "nicht geschrieben werden.##Zprávu nelze zapsat.")) +
        "\n" + target.toStdString();
    text::ShowMessageBox(body, text::ResolveLangText("###Compare##Vergleichen##Porovnat"),
                         text::MsgButtons::Ok, text::MsgIcon::Error);
  }
}

}  // namespace ravset::shell
