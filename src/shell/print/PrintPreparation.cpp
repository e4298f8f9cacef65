/*
 * Gets the main window ready for printing and puts it back afterwards. Prepare whitens the window,
 * hides the named status and tool controls and the size grips, then walks the widget tree. Each
 * widget is mapped to a class name and code, and Handle changes it by code: hidden, made
 * transparent, painted white, spin arrows removed, or map tabs switched to print mode. Each
 * control change is stored as a CPrintObj in undo_ before it is made, and the window's palette is
 * kept in its own fields. Undo replays the records by class code and then empties both lists.
 */
#include "shell/print/PrintPreparation.h"

#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSizeGrip>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <utility>

#include "mapeditor/widget/TTab.h"
#include "shell/pages/Page.h"

namespace ravset::shell::print {

namespace {

// Names are stored without the leading "T"; ClassCodeOfName scans this table in order.
constexpr std::pair<std::string_view, int> kClassNames[] = {
    {"Label", kClassLabel},
    {"UpDown", kClassUpDown},
    {"DeciUpDown", kClassDeciUpDown},
    {"RadioButton", kClassRadioButton},
    {"RadioGroup", kClassRadioGroup},
    {"CheckBox", kClassCheckBox},
    {"ComboBox", kClassComboBox},
    {"Button", kClassButton},
    {"GroupBox", kClassGroupBox},
    {"Tab", kClassTab},
    {"PageControl", kClassPageControl},
    {"TabSheet", kClassTabSheet},
    {"CGauge", kClassGauge},
    {"Image", kClassImage},
    {"Edit", kClassEdit},
    {"BitBtn", kClassBitBtn},
    {"SpeedButton", kClassSpeedButton},
    {"Bevel", kClassBevel},
    {"StatusBar", kClassStatusBar},
    {"Memo", kClassMemo},
    {"DeciEdit", kClassDeciEdit},
};

// Status and tool controls that never go on paper. The message frame goes too: with its
// lines hidden it would print as an empty box.
constexpr const char* kHiddenOnPaper[] = {
    "LabelPocetProgramovani", "GroupBoxToolBar", "ToolBar1",     "CheckBoxProgHned",
    "LabelConnection",        "LabelCongruence", "PanelMessages"};

// A colour the control sets itself; inherited colours follow the window.
bool OwnWindowColour(const QWidget& w, const QColor& c) {
  // Requiring WA_SetPalette leaves out inherited colours, because those already turn white with
  // the window.
  return w.testAttribute(Qt::WA_SetPalette) && w.palette().color(QPalette::Window) == c;
}

// Both the Window and Button roles are set, so backgrounds and button faces turn white, and
// children without their own palette inherit it.
void PaintWhite(QWidget& w) {
  QPalette p = w.palette();
  p.setColor(QPalette::Window, Qt::white);
  p.setColor(QPalette::Button, Qt::white);
  w.setPalette(p);
}

// A QTabWidget keeps its pages in an inner stack widget, so the tab widget is the sheet's
// grandparent. A sheet outside any tab widget counts as not visible.
bool TabVisible(const QWidget& sheet) {
  // A sheet sits in the page control's stack.
  QWidget* stack = sheet.parentWidget();
  auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
  if (!tabs) return false;
  const int i = tabs->indexOf(const_cast<QWidget*>(&sheet));
  return i >= 0 && tabs->isTabVisible(i);
}

}  // namespace

// True unless hide or setVisible(false) was called on the widget itself. A widget hidden only
// through a parent, or never shown, still counts as visible.
bool OwnVisible(const QWidget& w) {
  return !(w.testAttribute(Qt::WA_WState_ExplicitShowHide) &&
           w.testAttribute(Qt::WA_WState_Hidden));
}

int ClassCodeOfName(std::string_view name) {
  // For example, "TTab" strips to "Tab" and gives kClassTab. For "Tab", the stripped "ab" fails,
  // and the second loop then matches the full "Tab". A lone "T" skips stripping.
  if (name.size() > 1 && name.front() == 'T') {
    for (auto [n, code] : kClassNames)
      if (n == name.substr(1)) return code;
  }
  for (auto [n, code] : kClassNames)
    if (n == name) return code;
  return kClassOther;
}

// Order matters: TTab and Page come before QTabWidget, QDoubleSpinBox comes before
// QAbstractSpinBox, and QLabel comes before the general QFrame check that it would also pass.
std::string_view ClassNameOf(const QWidget* w) {
  if (!w) return {};
  if (qobject_cast<const mapeditor::TTab*>(w)) return "Tab";
  if (dynamic_cast<const Page*>(w)) return "TabSheet";
  if (qobject_cast<const QTabWidget*>(w)) return "PageControl";
  if (qobject_cast<const QStatusBar*>(w)) return "StatusBar";
  if (qobject_cast<const QProgressBar*>(w)) return "CGauge";
  if (qobject_cast<const QDoubleSpinBox*>(w)) return "DeciUpDown";
  if (qobject_cast<const QAbstractSpinBox*>(w)) return "UpDown";
  if (auto* e = qobject_cast<const QLineEdit*>(w))
    return qobject_cast<const QDoubleSpinBox*>(e->parentWidget()) ? "DeciEdit" : "Edit";
  if (qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w)) return "Memo";
  if (qobject_cast<const QComboBox*>(w)) return "ComboBox";
  if (qobject_cast<const QCheckBox*>(w)) return "CheckBox";
  if (qobject_cast<const QRadioButton*>(w)) return "RadioButton";
  if (qobject_cast<const QToolButton*>(w)) return "SpeedButton";
  if (auto* b = qobject_cast<const QPushButton*>(w))
    return b->icon().isNull() ? "Button" : "BitBtn";
  // A group box that directly owns a QButtonGroup counts as a radio group.
  if (auto* g = qobject_cast<const QGroupBox*>(w))
    return g->findChild<QButtonGroup*>(QString(), Qt::FindDirectChildrenOnly) ? "RadioGroup"
                                                                              : "GroupBox";
  if (auto* l = qobject_cast<const QLabel*>(w))
    return l->text().isEmpty() && !l->pixmap().isNull() ? "Image" : "Label";
  if (auto* f = qobject_cast<const QFrame*>(w)) {
    const auto shape = f->frameShape();
    if (shape == QFrame::HLine || shape == QFrame::VLine) return "Bevel";
  }
  return {};
}

PrintPreparation::PrintPreparation(QMainWindow& window) : window_(window) {}

// The returned record lets callers add the spin arrows or size policy. QPointer turns null if the
// control is destroyed before Undo.
CPrintObj* PrintPreparation::Record(QWidget& w, int code, int kind) {
  auto* r = new CPrintObj;
  r->classCode = code;
  r->kind = kind;
  r->colour = w.palette();
  r->control = &w;
  undo_.Insert(r);
  return r;
}

void PrintPreparation::Prepare() {
  // Restores first, so the saved state is the original look and never the print look.
  if (prepared_) Undo();
  prepared_ = true;
  // The window and its status bar white; controls that inherit their colours follow.
  face_ = window_.palette().color(QPalette::Window);
  // Undo restores an own palette, or resets the window to an empty QPalette so it inherits again.
  windowOwnPalette_ = window_.testAttribute(Qt::WA_SetPalette);
  windowPalette_ = window_.palette();
  PaintWhite(window_);
  const auto hide = [this](QWidget* w) {
    // Only controls that were not already hidden get a record, so Undo's setVisible(true) shows
    // only what this code hid.
    if (w && OwnVisible(*w)) {
      Record(*w, kClassOther, kKindHidden);
      w->setVisible(false);
    }
  };
  for (const char* name : kHiddenOnPaper)
    hide(window_.findChild<QWidget*>(QString::fromLatin1(name)));
  // The status bar's size grip is a handle for the mouse, nothing the settings say.
  for (QSizeGrip* grip : window_.findChildren<QSizeGrip*>()) hide(grip);
  // Runs after the hiding, so hidden controls are still walked and handled by their own class.
  Walk(window_);
}

void PrintPreparation::Walk(QWidget& container) {
  const QObjectList children = container.children();
  for (QObject* o : children) {
    auto* w = qobject_cast<QWidget*>(o);
    // Top-level windows parented to the main window are skipped.
    if (!w || w->isWindow()) continue;
    // Containers are walked before Handle, so their children are changed before the container
    // itself.
    const int code = ClassCodeOf(w);
    // Containers first; a plain widget holding others is walked like a group box.
    if (code == kClassGroupBox || code == kClassPageControl || code == kClassTabSheet ||
        (code == kClassOther && !ClassNameOf(w).size()))
      Walk(*w);
    Handle(*w, code);
  }
}

void PrintPreparation::Handle(QWidget& w, int code) {
  switch (code) {
    case kClassLabel:
      // Only labels filled with exactly the face colour become transparent and show the white
      // behind them. Undo turns the fill back on.
      if (w.autoFillBackground() && w.palette().color(QPalette::Window) == face_) {
        Record(w, code, kKindTransparent);
        w.setAutoFillBackground(false);
      }
      break;
    case kClassUpDown:
      // The arrows are the up-down; the number stays.
      if (auto* s = qobject_cast<QAbstractSpinBox*>(&w);
          s && OwnVisible(w) && s->buttonSymbols() != QAbstractSpinBox::NoButtons) {
        Record(w, code, kKindHidden)->arrows = s->buttonSymbols();
        s->setButtonSymbols(QAbstractSpinBox::NoButtons);
      }
      break;
    case kClassButton:
    case kClassGauge:
    case kClassBitBtn:
      if (OwnVisible(w)) {
        // The original policy is recorded before retain-size is set, so Undo can return it
        // unchanged.
        Record(w, code, kKindHidden)->policy = w.sizePolicy();
        QSizePolicy keep = w.sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        w.setSizePolicy(keep);
        w.setVisible(false);
      }
      break;
    case kClassRadioGroup:
    case kClassCheckBox:
      if (OwnWindowColour(w, face_)) {
        Record(w, code, kKindColour);
        PaintWhite(w);
      }
      break;
    case kClassGroupBox:
      // Any own non-white colour is whitened here, not only the face colour.
      if (w.testAttribute(Qt::WA_SetPalette) && w.palette().color(QPalette::Window) != Qt::white) {
        Record(w, code, kKindColour);
        PaintWhite(w);
      }
      break;
    case kClassTab:
      if (OwnVisible(w)) {
        Record(w, code, kKindTab);
        auto& tab = static_cast<mapeditor::TTab&>(w);
        // Paper and PDF readers zoom in further than a screen.
        tab.SetPictureScale(3);
        tab.SetPrintMode(true);
      }
      break;
    case kClassTabSheet:
      // Sheets are only listed for printing and have no undo record.
      if (TabVisible(w)) sheets_.Insert(&w);
      break;
    default:
      break;
  }
}

void PrintPreparation::Undo() {
  if (windowOwnPalette_)
    window_.setPalette(windowPalette_);
  else
    window_.setPalette(QPalette());
  for (int i = 0; i < undo_.Count(); ++i) {
    auto* r = static_cast<CPrintObj*>(undo_.ObjAt(i));
    QWidget* w = r->control;
    // Controls destroyed since Prepare are skipped.
    if (!w) continue;
    // Dispatch goes by class code; controls hidden by Prepare's list are kClassOther and get shown
    // again.
    switch (r->classCode) {
      case kClassUpDown:
        if (auto* s = qobject_cast<QAbstractSpinBox*>(w))
          s->setButtonSymbols(static_cast<QAbstractSpinBox::ButtonSymbols>(r->arrows));
        break;
      case kClassOther:
        w->setVisible(true);
        break;
      case kClassButton:
      case kClassGauge:
      case kClassBitBtn:
        w->setVisible(true);
        w->setSizePolicy(r->policy);
        break;
      case kClassLabel:
        w->setAutoFillBackground(true);
        break;
      case kClassRadioGroup:
      case kClassCheckBox:
      case kClassGroupBox:
        w->setPalette(r->colour);
        break;
      case kClassTab: {
        auto* tab = static_cast<mapeditor::TTab*>(w);
        tab->SetPrintMode(false);
        tab->SetPictureScale(0);
        break;
      }
      default:
        break;
    }
  }
  // Records are released only after every control has been restored.
  undo_.FreeAll();
  sheets_.Clear();
  prepared_ = false;
}

}  // namespace ravset::shell::print
