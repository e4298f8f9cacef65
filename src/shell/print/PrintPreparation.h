// Getting the main window ready for paper and back: status and tool controls
// hidden, grey faces made white, map editors in their print look. Every change
// is kept as a CPrintObj in the undo list, so Undo gives every control back
// exactly what it had; the tab sheets whose tab shows are listed for Print all.
#pragma once

#include <QColor>
#include <QPalette>
#include <QPointer>
#include <QSizePolicy>
#include <QWidget>
#include <string_view>

#include "shell/print/CLIST.h"

class QMainWindow;

namespace ravset::shell::print {

// Which kind of control a record is about; decides the undo.
enum ClassCode : int {
  kClassOther = 0,
  kClassLabel = 1,
  kClassUpDown = 2,
  kClassDeciUpDown = 3,
  kClassRadioButton = 4,
  kClassRadioGroup = 5,
  kClassCheckBox = 6,
  kClassComboBox = 7,
  kClassButton = 8,
  kClassGroupBox = 9,
  kClassTab = 10,
  kClassPageControl = 15,
  kClassTabSheet = 16,
  kClassGauge = 17,
  kClassImage = 18,
  kClassEdit = 19,
  kClassBitBtn = 21,
  kClassSpeedButton = 22,
  kClassBevel = 23,
  kClassStatusBar = 24,
  kClassMemo = 25,
  kClassDeciEdit = 26,
};

// The code of a class name; a leading "T" is ignored; unknown names give 0.
int ClassCodeOfName(std::string_view name);
// The class name a Qt widget plays in this window ("Label", "UpDown", "Tab" ...); "" for
// plain containers and anything else.
std::string_view ClassNameOf(const QWidget* w);
inline int ClassCodeOf(const QWidget* w) {
  return ClassCodeOfName(ClassNameOf(w));
}

// The control's own visible flag, whatever its parents do (the window may never be shown).
bool OwnVisible(const QWidget& w);

enum PrintKind : int { kKindTab = 0, kKindTransparent = 1, kKindColour = 2, kKindHidden = 3 };

// One undo record of the preparation.
class CPrintObj : public COBJ {
 public:
  int classCode = kClassOther;
  int kind = kKindHidden;
  // The control's own palette before the change (its colour lives there).
  QPalette colour;
  // Arrows of a spin field before they were hidden.
  int arrows = 0;
  // A hidden control keeps its room, so the rest of the page does not move on paper.
  QSizePolicy policy;
  QPointer<QWidget> control;
};

class PrintPreparation {
 public:
  explicit PrintPreparation(QMainWindow& window);
  PrintPreparation(const PrintPreparation&) = delete;
  PrintPreparation& operator=(const PrintPreparation&) = delete;

  void Prepare();
  // Gives everything back; both lists are empty afterwards.
  void Undo();

  const CLISTOBJ& Records() const { return undo_; }
  int SheetCount() const { return sheets_.Count(); }
  QWidget* Sheet(int i) const { return static_cast<QWidget*>(sheets_.At(i)); }

 private:
  void Walk(QWidget& container);
  void Handle(QWidget& w, int code);
  CPrintObj* Record(QWidget& w, int code, int kind);

  QMainWindow& window_;
  CLISTOBJ undo_{50, 50};
  CLIST sheets_{20, 20};
  QColor face_;
  bool windowOwnPalette_ = false;
  QPalette windowPalette_;
  bool prepared_ = false;
};

}  // namespace ravset::shell::print
