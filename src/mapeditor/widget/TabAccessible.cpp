/*
 * Exposes the editor's table widget to assistive tools through Qt's accessibility framework. A
 * factory, installed once per process, wraps each TTab in a TabAccessible. That object answers as
 * a table whose row and column counts come from the current sheet, and they are zero unless the
 * table view is shown. Header and cell objects are TabCell instances that Item makes lazily,
 * registers with QAccessible and caches under a key built from row and column. The cache is
 * dropped when the table is destroyed or told of a model change. Each TabCell reads its name,
 * value, geometry and selection back through its TTab and the sheet's marks, so it keeps no copy
 * of the data.
 */
#include "mapeditor/widget/TabAccessible.h"

#include <QAccessibleWidget>
#include <QHash>

#include "mapeditor/widget/TTab.h"

namespace ravset::mapeditor {

// Declared ahead because TabCell keeps a pointer to the table, and its out-of-line methods,
// defined after the class, call the table's counts and Item.
class TabAccessible;

namespace {

// A cell of the table, or with row -1 (column -1) a header of a column (row).
class TabCell : public QAccessibleInterface, public QAccessibleTableCellInterface {
 public:
  TabCell(TabAccessible* table, TTab* tab, int row, int column)
      : table_(table), tab_(tab), row_(row), column_(column) {}

  // Defined after TabAccessible: a cell turns invalid once its widget is gone or the sheet has
  // shrunk below its row or column.
  bool isValid() const override;
  QObject* object() const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override {
    if (!isValid()) return {};
    if (t == QAccessible::Name) return tab_->AccessibleName(column_, row_);
    if (t == QAccessible::Value)
      return IsHeader() ? QString() : tab_->AccessibleValue(column_, row_);
    return {};
  }
  void setText(QAccessible::Text, const QString&) override {}
  // Maps the widget-local rectangle to screen coordinates, which is where assistive tools expect
  // it.
  QRect rect() const override {
    if (!isValid()) return {};
    const QRect r = tab_->ValueRect(column_, row_);  // empty when scrolled out of view
    return QRect(tab_->mapToGlobal(r.topLeft()), r.size());
  }
  QAccessible::Role role() const override {
    return row_ < 0      ? QAccessible::ColumnHeader
           : column_ < 0 ? QAccessible::RowHeader
                         : QAccessible::Cell;
  }
  // Headers report only whether they are scrolled out of view. Cells are focused only when the
  // cursor sits on them and the widget itself has focus, and they are read-only when the sheet
  // data is not editable.
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) return s;
    const CSheet* sh = tab_->Model().Current();
    s.invisible = tab_->ValueRect(column_, row_).isEmpty();
    if (IsHeader()) return s;
    s.selectable = true;
    s.focusable = true;
    s.selected = isSelected();
    s.focused = sh && sh->sel.cursorC == column_ && sh->sel.cursorR == row_ && tab_->hasFocus();
    s.readOnly = sh && !sh->data.editable;
    return s;
  }
  // Headers do not offer the table-cell interface, so tools know them only by their role.
  void* interface_cast(QAccessible::InterfaceType t) override {
    return t == QAccessible::TableCellInterface && !IsHeader()
               ? static_cast<QAccessibleTableCellInterface*>(this)
               : nullptr;
  }

  bool IsHeader() const { return row_ < 0 || column_ < 0; }
  bool isSelected() const override {
    if (IsHeader()) return false;
    const CSheet* sh = tab_ ? tab_->Model().Current() : nullptr;
    // The marks are laid out row by row with ROW_STRIDE entries per row, so row 2, column 5 reads
    // entry 2 * ROW_STRIDE + 5.
    return sh && (sh->sel.cellMarks[row_ * ROW_STRIDE + column_] & MARK_SELECTED);
  }
  QList<QAccessibleInterface*> columnHeaderCells() const override;
  QList<QAccessibleInterface*> rowHeaderCells() const override;
  int columnIndex() const override { return column_; }
  int rowIndex() const override { return row_; }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface* table() const override;

 private:
  TabAccessible* table_;
  // Guarded pointer that turns null when the widget is destroyed, which makes isValid false.
  QPointer<TTab> tab_;
  int row_, column_;
};

}  // namespace

class TabAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
 public:
  explicit TabAccessible(TTab* tab) : QAccessibleWidget(tab, QAccessible::Table), tab_(tab) {}
  // Deletes every registered header and cell so that none outlives the table that its parent
  // pointer refers to.
  ~TabAccessible() override { Forget(); }

  TTab* Tab() const { return tab_; }
  const CSheet* Sheet() const { return tab_ ? tab_->Model().Current() : nullptr; }

  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return tab_ ? tab_->SheetTitle() : QString();
    return QAccessibleWidget::text(t);
  }
  // Children: the column headers, the row headers, then the cells row by row.
  int childCount() const override {
    const int cols = columnCount(), rows = rowCount();
    // With 3 columns and 2 rows that is 3 + 2 + 6 = 11 children.
    return cols + rows + rows * cols;
  }
  QAccessibleInterface* child(int index) const override {
    const int cols = columnCount(), rows = rowCount();
    if (cols <= 0 || index < 0 || index >= childCount()) return nullptr;
    if (index < cols) return Item(-1, index);
    if (index < cols + rows) return Item(index - cols, -1);
    index -= cols + rows;
    // In that 3 by 2 table, index 9 leaves 4 after the headers, which gives row 1, column 1.
    return cellAt(index / cols, index % cols);
  }
  int indexOfChild(const QAccessibleInterface* c) const override {
    // Only interfaces already made by Item can be found, since the loop walks the cache. The key
    // decodes back, for example key 3 to row -1, column 2: the column header at index 2.
    for (const auto& [key, id] : cells_.asKeyValueRange())
      if (QAccessible::accessibleInterface(id) == c) {
        const int row = key / KEY_STRIDE - 1, column = key % KEY_STRIDE - 1;
        // Entries left from a larger sheet get -1.
        if (row >= rowCount() || column >= columnCount()) return -1;
        if (row < 0) return column;
        if (column < 0) return columnCount() + row;
        return CellIndex(row, column);
      }
    return -1;
  }
  // CellIndex(1, 1) in the 3 by 2 table is 3 + 2 + 3 + 1 = 9, the same index that child maps back
  // to that cell.
  int CellIndex(int row, int column) const {
    return columnCount() + rowCount() + row * columnCount() + column;
  }
  QAccessibleInterface* focusChild() const override {
    const CSheet* s = Sheet();
    // A negative cursor coordinate means no focused cell. cellAt also yields null for a cursor
    // outside the current counts.
    if (!s || s->sel.cursorC < 0 || s->sel.cursorR < 0) return nullptr;
    return cellAt(s->sel.cursorR, s->sel.cursorC);
  }

  // QAccessibleTableInterface
  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  QAccessibleInterface* cellAt(int row, int column) const override {
    if (row < 0 || column < 0) return nullptr;
    return Item(row, column);
  }
  // A cell, or a header with row (column) -1; made once and kept until the shape changes.
  QAccessibleInterface* Item(int row, int column) const {
    // Rejects the corner (-1, -1) and anything past the current counts, so headers exist only for
    // rows and columns the sheet has.
    if (row < -1 || column < -1 || (row < 0 && column < 0) || row >= rowCount() ||
        column >= columnCount())
      return nullptr;
    // Adding one to each coordinate keeps -1 at zero. Keys stay distinct while column + 1 stays
    // below KEY_STRIDE.
    const int key = (row + 1) * KEY_STRIDE + column + 1;
    auto it = cells_.find(key);
    if (it != cells_.end()) return QAccessible::accessibleInterface(it.value());
    auto* cell = new TabCell(const_cast<TabAccessible*>(this), tab_, row, column);
    // Only the Id is cached, and the interface is looked up from it on each later request.
    const QAccessible::Id id = QAccessible::registerAccessibleInterface(cell);
    cells_.insert(key, id);
    return cell;
  }
  int selectedCellCount() const override {
    const CSheet* s = Sheet();
    // Takes the sheet's own count instead of scanning, and reports none unless the selection is of
    // cells.
    return s && s->sel.kind == SEL_CELLS ? s->sel.count : 0;
  }
  QList<QAccessibleInterface*> selectedCells() const override {
    QList<QAccessibleInterface*> out;
    const CSheet* s = Sheet();
    if (!s || s->sel.kind != SEL_CELLS) return out;
    for (int r = 0; r < rowCount(); ++r)
      for (int c = 0; c < columnCount(); ++c)
        if (s->sel.cellMarks[r * ROW_STRIDE + c] & MARK_SELECTED) out << cellAt(r, c);
    return out;
  }
  QString columnDescription(int column) const override {
    return tab_ ? tab_->CellText(column, -1) : QString();
  }
  QString rowDescription(int row) const override {
    return tab_ ? tab_->CellText(-1, row) : QString();
  }
  int columnCount() const override {
    const CSheet* s = Sheet();
    return s && (tab_->Model().View() & VIEW_TABLE) ? s->CellsX() : 0;
  }
  int rowCount() const override {
    const CSheet* s = Sheet();
    return s && (tab_->Model().View() & VIEW_TABLE) ? s->CellsY() : 0;
  }
  int selectedColumnCount() const override { return static_cast<int>(selectedColumns().size()); }
  int selectedRowCount() const override { return static_cast<int>(selectedRows().size()); }
  QList<int> selectedColumns() const override {
    QList<int> out;
    for (int c = 0; c < columnCount(); ++c)
      if (isColumnSelected(c)) out << c;
    return out;
  }
  QList<int> selectedRows() const override {
    QList<int> out;
    for (int r = 0; r < rowCount(); ++r)
      if (isRowSelected(r)) out << r;
    return out;
  }
  // Selected only when every row's mark in the column has MARK_SELECTED, and an empty table has no
  // selected columns. isRowSelected works the same way across a row.
  bool isColumnSelected(int column) const override {
    const CSheet* s = Sheet();
    if (!s || rowCount() == 0) return false;
    for (int r = 0; r < rowCount(); ++r)
      if (!(s->sel.cellMarks[r * ROW_STRIDE + column] & MARK_SELECTED)) return false;
    return true;
  }
  bool isRowSelected(int row) const override {
    const CSheet* s = Sheet();
    if (!s || columnCount() == 0) return false;
    for (int c = 0; c < columnCount(); ++c)
      if (!(s->sel.cellMarks[row * ROW_STRIDE + c] & MARK_SELECTED)) return false;
    return true;
  }
  bool selectColumn(int column) override {
    if (!tab_ || column < 0 || column >= columnCount()) return false;
    // SelectCells takes the column before the row for each corner. The column is selected from row
    // 0 to the last row, and then the widget repaints.
    tab_->Model().SelectCells(column, 0, column, rowCount() - 1);
    tab_->update();
    return true;
  }
  bool selectRow(int row) override {
    if (!tab_ || row < 0 || row >= rowCount()) return false;
    tab_->Model().SelectCells(0, row, columnCount() - 1, row);
    tab_->update();
    return true;
  }
  bool unselectColumn(int) override { return false; }
  bool unselectRow(int) override { return false; }
  // Dropping the cache makes the next request build headers and cells for the new shape.
  void modelChange(QAccessibleTableModelChangeEvent*) override { Forget(); }

 private:
  // Cells are made again after the sheet changed shape.
  void Forget() {
    for (QAccessible::Id id : std::as_const(cells_)) QAccessible::deleteAccessibleInterface(id);
    cells_.clear();
  }
  static constexpr int KEY_STRIDE = ROW_STRIDE + 1;
  QPointer<TTab> tab_;
  // Mutable because the const Item fills it lazily.
  mutable QHash<int, QAccessible::Id> cells_;
};

namespace {

bool TabCell::isValid() const {
  return tab_ && row_ < table_->rowCount() && column_ < table_->columnCount();
}
QAccessibleInterface* TabCell::parent() const {
  return table_;
}
QAccessibleInterface* TabCell::table() const {
  return table_;
}
QList<QAccessibleInterface*> TabCell::columnHeaderCells() const {
  QAccessibleInterface* h = table_->Item(-1, column_);
  return h ? QList<QAccessibleInterface*>{h} : QList<QAccessibleInterface*>{};
}
QList<QAccessibleInterface*> TabCell::rowHeaderCells() const {
  QAccessibleInterface* h = table_->Item(row_, -1);
  return h ? QList<QAccessibleInterface*>{h} : QList<QAccessibleInterface*>{};
}

// Only an object whose class name matches and that is a widget gets a table; returning null leaves
// every other object to the other factories.
QAccessibleInterface* Factory(const QString& className, QObject* object) {
  if (className == QLatin1String("ravset::mapeditor::TTab") && object && object->isWidgetType())
    return new TabAccessible(static_cast<TTab*>(object));
  return nullptr;
}

}  // namespace

int AccessibleCellIndex(QAccessibleInterface* table, int row, int column) {
  auto* t = dynamic_cast<TabAccessible*>(table);
  if (!t || row < 0 || column < 0 || row >= t->rowCount() || column >= t->columnCount()) return -1;
  return t->CellIndex(row, column);
}

void InstallTabAccessibility() {
  // Keeps the factory from being added again on repeated calls.
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(Factory);
}

}  // namespace ravset::mapeditor
