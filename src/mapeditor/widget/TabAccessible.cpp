#include "mapeditor/widget/TabAccessible.h"

#include <QAccessibleWidget>
#include <QHash>

#include "mapeditor/widget/TTab.h"

namespace ravset::mapeditor {

class TabAccessible;

namespace {

class TabCell : public QAccessibleInterface, public QAccessibleTableCellInterface {
 public:
  TabCell(TabAccessible* table, TTab* tab, int row, int column)
      : table_(table), tab_(tab), row_(row), column_(column) {}

  bool isValid() const override;
  QObject* object() const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override {
    if (!isValid()) return {};
    if (t == QAccessible::Name || t == QAccessible::Value) return tab_->CellText(column_, row_);
    return {};
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!isValid()) return {};
    const TableLayout& l = tab_->Layout();
    const QRect r(l.ColumnLeft(column_), l.RowTop(row_), l.cellWidth, l.cellHeight);
    return QRect(tab_->mapToGlobal(r.topLeft()), r.size());
  }
  QAccessible::Role role() const override { return QAccessible::Cell; }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) return s;
    const CSheet* sh = tab_->Model().Current();
    s.selectable = true;
    s.focusable = true;
    s.selected = isSelected();
    s.focused = sh && sh->sel.cursorC == column_ && sh->sel.cursorR == row_ && tab_->hasFocus();
    s.readOnly = sh && !sh->data.editable;
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType t) override {
    return t == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this)
                                                : nullptr;
  }

  bool isSelected() const override {
    const CSheet* sh = tab_ ? tab_->Model().Current() : nullptr;
    return sh && (sh->sel.cellMarks[row_ * ROW_STRIDE + column_] & MARK_SELECTED);
  }
  QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
  QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
  int columnIndex() const override { return column_; }
  int rowIndex() const override { return row_; }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface* table() const override;

 private:
  TabAccessible* table_;
  QPointer<TTab> tab_;
  int row_, column_;
};

}  // namespace

class TabAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
 public:
  explicit TabAccessible(TTab* tab) : QAccessibleWidget(tab, QAccessible::Table), tab_(tab) {}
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
  int childCount() const override { return rowCount() * columnCount(); }
  QAccessibleInterface* child(int index) const override {
    const int cols = columnCount();
    if (cols <= 0 || index < 0 || index >= childCount()) return nullptr;
    return cellAt(index / cols, index % cols);
  }
  int indexOfChild(const QAccessibleInterface* c) const override {
    if (!c || c->role() != QAccessible::Cell) return -1;
    auto* cell = const_cast<QAccessibleInterface*>(c)->tableCellInterface();
    return cell ? cell->rowIndex() * columnCount() + cell->columnIndex() : -1;
  }
  QAccessibleInterface* focusChild() const override {
    const CSheet* s = Sheet();
    if (!s || s->sel.cursorC < 0 || s->sel.cursorR < 0) return nullptr;
    return cellAt(s->sel.cursorR, s->sel.cursorC);
  }

  // QAccessibleTableInterface
  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  QAccessibleInterface* cellAt(int row, int column) const override {
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount()) return nullptr;
    const int key = row * ROW_STRIDE + column;
    auto it = cells_.find(key);
    if (it != cells_.end()) return QAccessible::accessibleInterface(it.value());
    auto* cell = new TabCell(const_cast<TabAccessible*>(this), tab_, row, column);
    const QAccessible::Id id = QAccessible::registerAccessibleInterface(cell);
    cells_.insert(key, id);
    return cell;
  }
  int selectedCellCount() const override {
    const CSheet* s = Sheet();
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
  void modelChange(QAccessibleTableModelChangeEvent*) override { Forget(); }

 private:
  // Cells are made again after the sheet changed shape.
  void Forget() {
    for (QAccessible::Id id : std::as_const(cells_)) QAccessible::deleteAccessibleInterface(id);
    cells_.clear();
  }
  QPointer<TTab> tab_;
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

QAccessibleInterface* Factory(const QString& className, QObject* object) {
  if (className == QLatin1String("ravset::mapeditor::TTab") && object && object->isWidgetType())
    return new TabAccessible(static_cast<TTab*>(object));
  return nullptr;
}

}  // namespace

void InstallTabAccessibility() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(Factory);
}

}  // namespace ravset::mapeditor
