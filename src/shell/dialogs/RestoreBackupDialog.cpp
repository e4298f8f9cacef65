/*
 * Shows the backup rows handed in by the caller in a read-only, single-selection table and lets
 * the user open one. The columns are the date (with the file path as tooltip), the unit and the
 * count of differing fields. The table is never sorted here, so table row r stays rows_[r].
 * ChosenPath relies on this after the dialog is accepted.
 */
#include "shell/dialogs/RestoreBackupDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <string_view>

#include "shell/dialogs/DialogTexts.h"
#include "text/LangText.h"

namespace ravset::shell {

namespace {

constexpr auto T = LangQ;

}  // namespace

RestoreBackupDialog::RestoreBackupDialog(std::vector<commands::BackupRow> rows, QWidget* parent)
    : QDialog(parent), rows_(std::move(rows)) {
  setObjectName(QStringLiteral("RestoreBackupDialog"));
  setWindowTitle(T("###Restore backup##Sicherung wiederherstellen##Obnovit zálohu"));
  auto* v = new QVBoxLayout(this);
  auto* hint = new QLabel(
      T("###Backups of the unit's settings, made before each programming. The chosen one is "
        "opened like a settings file.##Sicherungen der Einstellungen der Einheit, vor jedem "
        "Programmieren angelegt. Die gewählte wird wie eine Einstellungsdatei geöffnet."
        "##Zálohy nastavení jednotky pořízené před každým programováním. Vybraná se otevře "
        "jako soubor nastavení."),
      this);
  hint->setWordWrap(true);
  v->addWidget(hint);
  // One table row per backup, three columns.
  table_ = new QTableWidget(static_cast<int>(rows_.size()), 3, this);
  table_->setObjectName(QStringLiteral("TableBackups"));
  table_->setAccessibleName(T("###Backups##Sicherungen##Zálohy"));
  table_->setHorizontalHeaderLabels(
      {T("###Date##Datum##Datum"), T("###Unit##Einheit##Jednotka"),
       T("###Differing fields##Abweichende Felder##Rozdílné položky")});
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->hide();
  table_->horizontalHeader()->setStretchLastSection(true);
  for (int r = 0; r < table_->rowCount(); ++r) {
    const commands::BackupRow& row = rows_[static_cast<std::size_t>(r)];
    auto* date = new QTableWidgetItem(QString::fromStdString(row.entry.stamp));
    date->setToolTip(QString::fromStdString(row.entry.path));
    table_->setItem(r, 0, date);
    table_->setItem(r, 1, new QTableWidgetItem(QString::fromStdString(row.entry.serial)));
    // A negative count marks a backup that could not be read; it is shown as "unreadable" instead
    // of a number.
    auto* count =
        new QTableWidgetItem(row.differingFields < 0 ? T("###unreadable##nicht lesbar##nečitelná")
                                                     : QString::number(row.differingFields));
    count->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    table_->setItem(r, 2, count);
  }
  table_->resizeColumnsToContents();
  v->addWidget(table_, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, this);
  QPushButton* open = buttons->button(QDialogButtonBox::Open);
  open->setObjectName(QStringLiteral("ButtonOpenBackup"));
  open->setText(T("###&Open##Ö&ffnen##&Otevřít"));
  buttons->button(QDialogButtonBox::Cancel)->setText(T("###Cancel##Abbrechen##Zrušit"));
  // Open starts disabled and then follows the selection. The selectRow(0) below fires the
  // selection handler, so with at least one backup the button is enabled from the start.
  open->setEnabled(false);
  connect(table_, &QTableWidget::itemSelectionChanged, this,
          [this, open] { open->setEnabled(!table_->selectedItems().isEmpty()); });
  // Double-clicking a cell accepts the dialog, as Open does.
  connect(table_, &QTableWidget::cellDoubleClicked, this, [this] { accept(); });
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  v->addWidget(buttons);
  if (table_->rowCount() > 0) table_->selectRow(0);
  resize(560, 380);
}

// Returns the path of the current row, or an empty string when no row is current (currentRow is
// -1) or the index is out of range.
std::string RestoreBackupDialog::ChosenPath() const {
  const int r = table_->currentRow();
  if (r < 0 || r >= static_cast<int>(rows_.size())) return {};
  return rows_[static_cast<std::size_t>(r)].entry.path;
}

}  // namespace ravset::shell
