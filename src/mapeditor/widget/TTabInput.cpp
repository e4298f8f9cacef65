// Mouse, wheel, keyboard, popup menu and hints of the editor.
#include <QAccessible>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "mapeditor/model/FormatValue.h"
#include "mapeditor/model/TabClipboard.h"
#include "mapeditor/widget/TTab.h"
#include "mapeditor/widget/TabAccessible.h"

namespace ravset::mapeditor {

namespace {

// Decodes a target from its column and row. Both -1 means no target. Row -1 means the X axis value
// at that column, column -1 means the Y axis value at that row, and anything else is a data cell.
// Each case checks the editable flag and bounds of its own part, so (3, -1) with x.count 4 depends
// only on x.editable.
bool TargetEditable(const CSheet& s, int column, int row) {
  if (row == -1 && column == -1) return false;
  if (row == -1) return s.x.editable && column >= 0 && column < s.x.count;
  if (column == -1) return s.y.editable && row >= 0 && row < s.y.count;
  return s.data.editable && column >= 0 && row >= 0 && column < s.CellsX() && row < s.CellsY();
}

// Uses the same column and row encoding as TargetEditable and tests the MARK_SELECTED bit in
// xMarks, yMarks or cellMarks. Cell marks are indexed row * ROW_STRIDE + column. Any pair with a
// negative index other than these two axis cases gives false.
bool IsSelected(const CSheet& s, int column, int row) {
  const TSel& t = s.sel;
  if (row == -1 && column >= 0) return t.xMarks[column] & MARK_SELECTED;
  if (column == -1 && row >= 0) return t.yMarks[row] & MARK_SELECTED;
  if (column >= 0 && row >= 0) return t.cellMarks[row * ROW_STRIDE + column] & MARK_SELECTED;
  return false;
}

// Bounding rectangle of the selected cells; false without selected cells.
bool SelectionBox(const CSheet& s, int& c1, int& r1, int& c2, int& r2) {
  // Only a cell selection has a box, so X or Y axis value selections return false here.
  if (s.sel.kind != SEL_CELLS) return false;
  // Minimums start at MAX_X and MAX_Y and maximums at -1, so the first selected cell sets all
  // four. With cells (2,1) and (4,3) selected the result is c1=2, r1=1, c2=4, r2=3. With no marks,
  // c2 stays -1 and the function returns false.
  c1 = MAX_X, r1 = MAX_Y, c2 = -1, r2 = -1;
  for (int r = 0; r < s.CellsY(); ++r)
    for (int c = 0; c < s.CellsX(); ++c)
      if (s.sel.cellMarks[r * ROW_STRIDE + c] & MARK_SELECTED)
        c1 = std::min(c1, c), c2 = std::max(c2, c), r1 = std::min(r1, r), r2 = std::max(r2, r);
  return c2 >= 0;
}

}  // namespace

// ---------------------------------------------------------------- hover

bool TTab::SpinAt(QPoint pos, int& column, int& row, int& button) const {
  // The spin control belongs to the active value (activeC, activeR), not to the mouse position. It
  // is never offered while the in-place editor is open.
  const CSheet* s = model_->Current();
  if (!s || model_->editor.active) return false;
  const QRect r = SpinRect(s->sel.activeC, s->sel.activeR);
  // An empty SpinRect means the active value shows no spin, for example when it is -2 after the
  // mouse left the table.
  if (r.isEmpty() || !r.contains(pos)) return false;
  column = s->sel.activeC;
  row = s->sel.activeR;
  // The upper half of the spin rectangle is button 1 and the lower half is button 2. With top 100
  // and height 20, y 105 gives 1 and y 110 gives 2, because 110 < 110 is false.
  button = pos.y() < r.top() + r.height() / 2 ? 1 : 2;
  return true;
}

// Returns an encoded graph target: a curve point as k * MAX_X + i, GRAPH_BASE_POINT,
// GRAPH_LIMITER, GRAPH_START_LIMITER, or -100 for nothing. Curve 1, point 3 becomes MAX_X + 3, and
// callers split it again with / and % MAX_X.
int TTab::GraphTargetAt(QPoint pos) const {
  const CSheet* sp = model_->Current();
  if (!sp || !plotValid_ || plotView_.isEmpty() || !plotView_.contains(pos)) return -100;
  const CSheet& s = *sp;
  // With SF_SWAP_AXES the Y axis runs horizontally, so H is the axis whose indices walk along each
  // curve.
  const bool swap = (s.flags & SF_SWAP_AXES) != 0;
  const CAxe& H = swap ? s.y : s.x;
  const int curves = model_->CurveCount();
  // The active curve is tried first: it lies on top.
  for (int pass = 0; pass < 2; ++pass)
    for (int k = 0; k < curves; ++k) {
      // Pass 0 tries only the active curve and pass 1 tries the others. Where points overlap, the
      // active curve wins.
      if ((k == activeCurve_) != (pass == 0)) continue;
      for (int i = 0; i < H.count; ++i) {
        int c, r;
        // Curve indices without a backing cell are skipped, so they can never be grabbed.
        if (!model_->CurvePointCell(k, i, c, r)) continue;
        if (PointHit(PlacePoint(plot_, HorizontalPos(H, i), s.Cell(c, r), k), pos.x(), pos.y()))
          return k * MAX_X + i;
      }
    }
  // The base point before the first value is a target only with SF_BASE_BELOW_FIRST and no
  // SF_NO_LEFT_EXTEND, and only when the horizontal axis is named RPM. Curve points are checked
  // first and take precedence over it.
  if ((s.flags & SF_BASE_BELOW_FIRST) && H.NameIs("RPM") && !(s.flags & SF_NO_LEFT_EXTEND)) {
    const ScreenPoint st = CurveStartPoint(plot_, *model_, activeCurve_);
    if (PointHit(st, pos.x(), pos.y())) return GRAPH_BASE_POINT;
  }
  const int top = plot_.bottom - plot_.height;
  // Maps a limiter rpm to a screen x by dividing by the axis scale. A hit lies within 3 px left or
  // right and between the plot top and bottom. A zero or negative rpm means no line to hit.
  auto nearLine = [&](int32_t rpm) {
    if (rpm <= 0) return false;
    const int x = PlacePoint(plot_, static_cast<int32_t>(rpm / H.scale), 0, 0).x;
    return std::abs(pos.x() - x) <= 3 && pos.y() >= top && pos.y() <= plot_.bottom;
  };
  // The limiter line is tested before the start limiter, so when both lines lie within 3 px the
  // limiter is returned.
  if ((s.flags & SF_RANGE_LIMITER) && H.NameIs("RPM") && nearLine(model_->limiterRpm))
    return GRAPH_LIMITER;
  if ((s.flags & SF_RANGE_START_LIMITER) && H.NameIs("RPM") && nearLine(model_->startLimiterRpm))
    return GRAPH_START_LIMITER;
  return -100;
}

// Central hover pass, run on every move, press, release, wheel and click. It resets all hover
// state, recomputes it for pos, then refreshes the hint and cursor. The press, wheel and menu code
// all read the fields it sets.
void TTab::Hover(QPoint pos) {
  mouse_ = pos;
  CSheet* s = model_->Current();
  // Old values are kept only to decide at the end whether a redraw is needed.
  const int oldButton = hoverButton_, oldTab = hoverTab_, oldTarget = hoverTarget_;
  const bool oldMarker = hoverMarker_;
  const int oldBoundary = hoverBoundary_;
  const int oldActiveC = s ? s->sel.activeC : 0, oldActiveR = s ? s->sel.activeR : 0;
  hoverButton_ = -1;
  hoverTab_ = 0;
  overTable_ = overGraph_ = over3DPanel_ = false;
  hoverEdge_ = 0;
  hoverFill_ = hoverMarker_ = hoverEditor_ = false;
  hoverTarget_ = -100;
  hoverBoundary_ = -1;
  hoverHit_ = TableHitResult();
  // With live editing disabled, nothing is hit-tested and all hover fields stay in their reset
  // state.
  if (s && model_->LiveEnabled()) {
    // While dragging, no hit-testing is done and the targets stay reset. The hint and cursor then
    // come from drag_ and dragTarget_ instead.
    if (drag_ != Drag::None) {
      DragTo(pos);
    } else if (s->enabled && s->available) {
      const int view = model_->View();
      if ((view & VIEW_TABLE) && !(view & VIEW_ONOFF) && table_.cellWidth > 0) {
        const TableLayout& l = table_;
        // The table area reaches 15 px past the last cell on the right and bottom, and overTable_
        // decides whether a press is routed to PressTable.
        overTable_ = QRect(l.headerLeft, l.headerTop, l.CellsRight() - l.headerLeft + 15,
                           l.CellsBottom() - l.headerTop + 15)
                         .contains(pos);
        hoverHit_ = HitTable(l, *s, pos.x(), pos.y());
        int c1, r1, c2, r2;
        const bool editable = s->data.editable != 0;
        // The fill handle and the move edges exist only for editable data with a cell selection.
        if (editable && SelectionBox(*s, c1, r1, c2, r2)) {
          const QRect box(l.ColumnLeft(c1), l.RowTop(r1), (c2 - c1 + 1) * l.cellWidth,
                          (r2 - r1 + 1) * l.cellHeight);
          // Within 5 px of the box's bottom-right corner is the fill handle. It is tested before
          // the edges, so that corner never starts a move.
          if (std::abs(pos.x() - box.right()) <= 5 && std::abs(pos.y() - box.bottom()) <= 5) {
            hoverFill_ = true;
          } else if (box.adjusted(-2, -2, 2, 2).contains(pos) &&
                     !box.adjusted(2, 2, -2, -2).contains(pos)) {
            if (std::abs(pos.y() - box.top()) <= 2) hoverEdge_ |= 1;
            if (std::abs(pos.x() - box.left()) <= 2) hoverEdge_ |= 2;
            if (std::abs(pos.x() - box.right()) <= 2) hoverEdge_ |= 4;
            if (std::abs(pos.y() - box.bottom()) <= 2) hoverEdge_ |= 8;
          }
          ScreenTriangle tri[4];
          // TableInterpolationMarkers fills at most the four triangles passed in and returns how
          // many are valid.
          const int n = TableInterpolationMarkers(l, *s, tri);
          for (int k = 0; k < n; ++k)
            hoverMarker_ = hoverMarker_ || InTriangle(tri[k], pos.x(), pos.y());
        }
        const InPlaceEditor& ed = model_->editor;
        // Hovering the open editor only switches the cursor to an I-beam in UpdateHintAndCursor.
        if (ed.active && ValueRect(ed.column, ed.row).contains(pos)) hoverEditor_ = true;
        // The spin follows the mouse over editable values.
        int sc, sr, sb;
        const bool onSpin = SpinAt(pos, sc, sr, sb);
        // The active value follows the mouse unless the mouse is on the spin, a handle, an edge or
        // a marker. This keeps the spin in place while the mouse moves onto it. Non-editable
        // targets set -2, meaning no active value, which wheelEvent checks.
        if (!onSpin && !hoverEdge_ && !hoverFill_ && !hoverMarker_) {
          const TableHit k = hoverHit_.kind;
          if ((k == TableHit::Cell || k == TableHit::XValue || k == TableHit::YValue) &&
              TargetEditable(*s, hoverHit_.column, hoverHit_.row)) {
            s->sel.activeC = hoverHit_.column;
            s->sel.activeR = hoverHit_.row;
          } else {
            s->sel.activeC = s->sel.activeR = -2;
          }
        }
      }
      // The 2D plot, the 3D view and the on/off grid each set overGraph_, which the hints and the
      // copy-graph menu item use.
      if (!plotView_.isEmpty() && plotView_.contains(pos)) {
        overGraph_ = true;
        hoverTarget_ = GraphTargetAt(pos);
        // Interpolation markers count only when no graph point is under the mouse, so points take
        // precedence.
        if (hoverTarget_ == -100 && plotValid_ && s->data.editable) {
          ScreenTriangle tri[4];
          const int n = GraphInterpolationMarkers(plot_, *model_, tri);
          for (int k = 0; k < n; ++k)
            hoverMarker_ = hoverMarker_ || InTriangle(tri[k], pos.x(), pos.y());
        }
      }
      if (!view3D_.isEmpty() && view3D_.contains(pos)) {
        overGraph_ = true;
        // The left projection_.panelWidth pixels of the 3D view are the panel. The wheel sets the
        // actual value there instead of rotating.
        over3DPanel_ = pos.x() < view3D_.left() + projection_.panelWidth;
      }
      // The on/off grid accepts the mouse 5 px beyond its edges so boundaries on the border can be
      // grabbed.
      if (!onOffView_.isEmpty() && onOffGrid_.adjusted(-5, -5, 5, 5).contains(pos)) {
        overGraph_ = true;
        // Boundaries can be grabbed only in the proportional layout. OnOffBoundary gives a 0..1
        // fraction of the grid, so with width 200 a fraction of 0.25 lies at left + 50.
        if (proportional_) {
          for (int i = 0; i < s->x.count && s->x.editable; ++i) {
            const int x = onOffGrid_.left() +
                          static_cast<int>(
                              std::lround(OnOffBoundary(s->x, true, i, true) * onOffGrid_.width()));
            // No break here: when several X boundaries lie within 5 px, the last one wins.
            if (std::abs(pos.x() - x) <= 5) hoverBoundary_ = i;
          }
          // Y boundaries are tried only when no X boundary matched. They are encoded as 100 +
          // index and measured upward from the grid bottom.
          for (int i = 0; i < s->y.count && s->y.editable && !s->y.collapsed && hoverBoundary_ < 0;
               ++i) {
            const int y = onOffGrid_.bottom() + 1 -
                          static_cast<int>(std::lround(OnOffBoundary(s->y, false, i, true) *
                                                       onOffGrid_.height()));
            if (std::abs(pos.y() - y) <= 5) hoverBoundary_ = 100 + i;
          }
        }
      }
    }
    // hoverTab_ is 1-based so that 0 can mean no tab. SelectHoveredSheet subtracts 1 again.
    if (pos.y() < TopBand())
      for (int i = 0; i < model_->SheetCount(); ++i)
        if (TabRect(i).contains(pos)) hoverTab_ = i + 1;
    // hoverButton_ stores the button's command, and the code uses that same number to index
    // buttons_. The first shown and available button containing pos wins.
    if (!printMode_)
      for (const Button& b : buttons_)
        if (b.shown && b.available && b.rect.contains(pos)) {
          hoverButton_ = b.command;
          break;
        }
    // A held non-toggle button is released without running once the mouse leaves it.
    // mouseReleaseEvent then finds pressedButton_ at -1 and runs nothing.
    if (pressedButton_ >= 0 && hoverButton_ != pressedButton_) {
      buttons_[pressedButton_].pressed = false;  // left the button: no action
      pressedButton_ = -1;
    }
  }
  UpdateHintAndCursor();
  // Redraw only when something visible changed, or on every move during a drag.
  const bool changed = oldButton != hoverButton_ || oldTab != hoverTab_ ||
                       oldTarget != hoverTarget_ || oldMarker != hoverMarker_ ||
                       oldBoundary != hoverBoundary_ ||
                       (s && (oldActiveC != s->sel.activeC || oldActiveR != s->sel.activeR));
  if (changed || drag_ != Drag::None) Redraw();
}

// Hints are chosen in priority order: button, interpolation marker, graph point, on/off boundary,
// 3D panel, 3D graph, then view toggle. The short hint becomes the tooltip and the long one goes
// out through statusHint.
void TTab::UpdateHintAndCursor() {
  QString shortHint, longHint;
  const CSheet* s = model_->Current();
  // A button with an empty hint string falls through to the lower-priority hints.
  if (hoverButton_ >= 0 && buttons_[hoverButton_].hint[0]) {
    shortHint = longHint = Lang(buttons_[hoverButton_].hint);
  } else if (hoverMarker_) {
    shortHint = longHint = Lang("###Interpolation##Interpolation##Interpolace");
  } else if (s && (hoverTarget_ != -100 || drag_ == Drag::Point)) {
    char text[400];
    // During a point drag, the dragged target and the dragging flag are used, so the hint follows
    // the point even when the mouse slips off it.
    GraphHintText(*model_, drag_ == Drag::Point ? dragTarget_ : hoverTarget_, drag_ == Drag::Point,
                  text, sizeof text);
    shortHint = longHint = QString::fromUtf8(text);
  } else if (s && (hoverBoundary_ >= 0 || drag_ == Drag::Boundary)) {
    const int b = drag_ == Drag::Boundary ? dragTarget_ : hoverBoundary_;
    // Uses the same encoding as in Hover: 100 and above is a Y boundary at index b - 100.
    const CAxe& ax = b >= 100 ? s->y : s->x;
    const int i = b >= 100 ? b - 100 : b;
    char prefix[64] = "";
    if (drag_ == Drag::Boundary)
      LangPart("###Dragging: ##Ziehen: ##Tažení: ", model_->Language(), prefix, sizeof prefix);
    char val[64];
    // The index is clamped into the values array before it is read.
    FormatValue(val, sizeof val, ax.values[std::clamp(i, 0, MAX_X - 1)], ax.scale, ax.unit, true);
    shortHint = longHint = QStringLiteral("%1%2 = %3")
                               .arg(QString::fromUtf8(prefix),
                                    Lang(ax.label[0] ? ax.label : ax.name), QString::fromUtf8(val));
  } else if (!view3D_.isEmpty() && over3DPanel_) {
    longHint = Lang(
        "###Set actual value - mouse wheel##Istwert setzen - Mausrad##Nastav aktuální "
        "hodnotu - kolečko myši");
    // The tooltip for the panel is shown only until the wheel has been used there once. The status
    // line always keeps it.
    if (!wheelUsed3DPanel_) shortHint = longHint;
  } else if (!view3D_.isEmpty() && overGraph_) {
    longHint = Lang(
        "###Rotate: drag mouse (X, XY) and wheel (XYZ)   \nGraph quality: CTRL+mouse wheel   "
        "\nView "
        "values: SHIFT + mouse wheel##Drehen: Ziehen Sie die Maus (X, XY) und Rad (XYZ)  nGraph "
        "Qualität: STRG + Mausrad  nView Werte: SHIFT + Mausrad##Otáčení - tažení myší (X a XY) a "
        "kolečkem (XYZ)  \nJemnost vykreslení grafu: CTRL+kolečko myši   \nZobrazení hodnot: "
        "SHIFT+kolečko myši");
    // rotatedOnce_ is set by any rotate drag or 3D wheel action, after which the long help leaves
    // the tooltip.
    if (!rotatedOnce_) shortHint = longHint;
    // Modes 4 and 5 are the two finest height-colour grains in the menu list, and they add the
    // CPU-time warning.
    if (colourMode_ >= 4)
      longHint += QStringLiteral("  ") +
                  Lang(
                      "###high graph drawing quality takes lot of CPU time##hohe Qualität "
                      "Zeichnen von Graphen nimmt sehr viel CPU-Zeit##vysoká kvalita vykreslení "
                      "grafu značně zatěžuje počítač");
  } else if (!toggleRect_.isEmpty() && toggleRect_.contains(mouse_)) {
    shortHint = longHint =
        model_->Compact()
            ? Lang(
                  "###Proporcional / nonproporcional view##Proporcional / nonproporcional "
                  "view##Proporcionální / neproporcionální zobrazení")
            : Lang(
                  "###2D Graph / Table view##2D Graph / Table view##2D Graf / Tabulkové "
                  "zobrazení");
  }
  // The status line is single-line, so the embedded line breaks become spaces. simplified() then
  // collapses the runs of spaces.
  longHint.replace(QLatin1Char('\n'), QLatin1Char(' '));
  // setToolTip is called only on change. An empty hint hides a tooltip that is already visible
  // instead of leaving the stale one up.
  if (toolTip() != shortHint) {
    setToolTip(shortHint);
    if (shortHint.isEmpty()) QToolTip::hideText();
  }
  emit statusHint(longHint.simplified());
  // Cursor priority is editor, then fill, then move, and each holds for both hovering and the
  // matching drag.
  Qt::CursorShape shape = Qt::ArrowCursor;
  if (hoverEditor_)
    shape = Qt::IBeamCursor;
  else if (hoverFill_ || drag_ == Drag::Fill)
    shape = Qt::CrossCursor;
  else if (hoverEdge_ || drag_ == Drag::Move)
    shape = Qt::SizeAllCursor;
  if (cursor().shape() != shape) setCursor(shape);
}

// ---------------------------------------------------------------- buttons

void TTab::mouseMoveEvent(QMouseEvent* e) {
  Hover(e->position().toPoint());
}

void TTab::leaveEvent(QEvent*) {
  // During a drag, leaving the widget keeps all state, so the drag continues and Autoscroll can
  // keep working.
  if (drag_ != Drag::None) return;
  CSheet* s = model_->Current();
  // The active value is cleared unless the spin is held down, in which case the spin keeps its
  // value.
  if (s && !model_->spin.pressed) s->sel.activeC = s->sel.activeR = -2;
  hoverButton_ = -1;
  hoverTab_ = 0;
  hoverTarget_ = -100;
  hoverMarker_ = false;
  emit statusHint(QString());
  Redraw();
}

void TTab::mousePressEvent(QMouseEvent* e) {
  // Presses are ignored while inHandler_ is set, just as keys are in HandleKey.
  if (inHandler_) return;
  const QPoint pos = e->position().toPoint();
  // Takes keyboard focus so that following keys reach HandleKey.
  setFocus(Qt::MouseFocusReason);
  if (e->button() == Qt::RightButton) {
    RightClick(pos);
    return;
  }
  if (e->button() != Qt::LeftButton) return;
  // Hover recomputes every target at the press position before dispatching, so the fields read
  // below match this click.
  Hover(pos);
  CSheet* s = model_->Current();
  if (!s) return;
  if (hoverTab_) {
    SelectHoveredSheet();
    Redraw();
    return;
  }
  // The title checkbox runs command 19, the same as the enable or disable item in the context
  // menu.
  if (!TitleCheckRect().isEmpty() && TitleCheckRect().contains(pos)) {
    Command(19);
    return;
  }
  // A disabled or unavailable sheet still allows tab switching and its title checkbox, but nothing
  // below.
  if (!s->enabled || !s->available) return;
  if (hoverButton_ >= 0) {
    Button& b = buttons_[hoverButton_];
    // Toggle buttons act on press. Others only show as pressed, and RunButton runs them on a
    // release over the same button.
    if (b.toggle) {
      Command(b.command);
    } else {
      b.pressed = true;
      pressedButton_ = b.command;
      Redraw();
    }
    return;
  }
  if (!toggleRect_.isEmpty() && toggleRect_.contains(pos)) {
    if (model_->Compact()) {
      proportional_ = !proportional_;
    } else {
      // The toolbar depends on the view, so it is rebuilt after switching between table and 2D
      // graph.
      model_->SetView((model_->View() & VIEW_TABLE) ? VIEW_GRAPH2D : VIEW_TABLE);
      RebuildToolbar();
    }
    Redraw();
    return;
  }
  const int view = model_->View();
  // Areas are dispatched in this order: table, 2D plot, 3D view outside the panel, on/off grid. A
  // press elsewhere commits any open edit and clears the selection.
  if ((view & VIEW_TABLE) && !(view & VIEW_ONOFF) && overTable_) {
    PressTable(e);
    AnnounceCursor();
  } else if (!plotView_.isEmpty() && plotView_.contains(pos)) {
    Press2D(e);
  } else if (!view3D_.isEmpty() && view3D_.contains(pos) && !over3DPanel_) {
    // Rotation is computed from the press position and the angles at press time, so DragTo applies
    // the total offset rather than per-move steps.
    drag_ = Drag::Rotate;
    dragStart_ = pos;
    dragAngles_ = angles_;
    rotatedOnce_ = true;
  } else if (!onOffView_.isEmpty() && onOffGrid_.adjusted(-5, -5, 5, 5).contains(pos)) {
    PressOnOff(e);
  } else {
    if (model_->editor.active) model_->EditCommit();
    model_->ClearSelection();
  }
  Redraw();
}

// Requires a current sheet, which mousePressEvent has already checked.
void TTab::PressTable(QMouseEvent* e) {
  CSheet& s = *model_->Current();
  const QPoint pos = e->position().toPoint();
  int sc, sr, sb;
  // The spin wins over everything else in the table. spinPressed_ lets mouseReleaseEvent finish
  // it.
  if (SpinAt(pos, sc, sr, sb)) {
    model_->SpinPress(sc, sr, sb);
    spinPressed_ = true;
    return;
  }
  if (hoverMarker_) {
    // Command 101 is the interpolate command, also used by the context menu's Interpolate item.
    Command(101);
    return;
  }
  InPlaceEditor& ed = model_->editor;
  // A click inside the editor only moves the caret. A click elsewhere commits the edit and then
  // continues as a normal table click.
  if (ed.active) {
    const QRect r = ValueRect(ed.column, ed.row);
    if (r.contains(pos)) {
      // Caret to the nearest character boundary.
      const QFontMetrics fm(EditorFont(r));
      const QString text = QString::fromLatin1(ed.text, ed.length);
      // The text is drawn centred, so x0 is its left end. The loop picks the prefix whose end is
      // nearest the click. For "12" with 7 px glyphs and centre 100, x0 is 93, and a click at 99
      // gives distances 6, 1 and 8, so the caret goes to 1.
      const int x0 = r.center().x() - fm.horizontalAdvance(text) / 2;
      int best = 0, bestD = INT32_MAX;
      for (int i = 0; i <= ed.length; ++i) {
        const int d = std::abs(x0 + fm.horizontalAdvance(text.left(i)) - pos.x());
        if (d < bestD) bestD = d, best = i;
      }
      ed.caret = best;
      ed.selStart = ed.selEnd = -1;
      Redraw();  // the selection is part of the picture
      return;
    }
    model_->EditCommit();
  }
  const TableHitResult h = HitTable(table_, s, pos.x(), pos.y());
  const bool shift = e->modifiers() & Qt::ShiftModifier,
             ctrl = e->modifiers() & Qt::ControlModifier;
  switch (h.kind) {
    case TableHit::CornerCells: {
      // The corner of the cell area toggles select-all: if every cell is selected it clears the
      // selection, otherwise it selects all cells.
      const bool all = s.sel.kind == SEL_CELLS && s.sel.count == s.CellsX() * s.CellsY();
      if (all)
        model_->ClearSelection();
      else
        model_->SelectCells(0, 0, s.CellsX() - 1, s.CellsY() - 1);
      return;
    }
    case TableHit::CornerX:
      model_->SelectXValues(0, s.x.count - 1);
      return;
    case TableHit::CornerY:
      model_->SelectYValues(0, s.y.count - 1);
      return;
    case TableHit::HorizontalBar:
    case TableHit::VerticalBar: {
      // ScrollPart gives 1 to 5. Parts 1 and 5 step by one, 2 and 4 step by a page of visible - 1
      // (at least 1), and 3 grabs the thumb. With first 10 and 8 visible, part 4 gives 17.
      const bool vertical = h.kind == TableHit::VerticalBar;
      const auto& bar = vertical ? table_.verticalBarRect : table_.horizontalBarRect;
      const int len = vertical ? bar.height : bar.width;
      const int along = vertical ? pos.y() - bar.top : pos.x() - bar.left;
      const int first = vertical ? table_.firstRow : table_.firstColumn;
      const int visible = vertical ? table_.visibleRows : table_.visibleColumns;
      const int count = vertical ? s.CellsY() : s.CellsX();
      const int part = ScrollPart(len, along, first, visible, count);
      int next = first;
      if (part == 1) next = first - 1;
      if (part == 5) next = first + 1;
      if (part == 2) next = first - std::max(1, visible - 1);
      if (part == 4) next = first + std::max(1, visible - 1);
      if (part == 3) {
        drag_ = Drag::Thumb;
        thumbVertical_ = vertical;
        // thumbGrab_ remembers where inside the thumb the press landed, so the Thumb drag in
        // DragTo keeps that spot under the mouse. SCROLLBAR is subtracted the same way there.
        thumbGrab_ = along - SCROLLBAR - ThumbOf(len, first, visible, count).start;
      }
      (vertical ? s.y : s.x).firstVisible = std::clamp(next, 0, std::max(0, count - visible));
      return;
    }
    default:
      break;
  }
  // Fill and move drags start only when the model accepts them. Otherwise the click falls through
  // to selection.
  if (hoverFill_ && model_->BeginFillDrag()) {
    drag_ = Drag::Fill;
    dragStart_ = pos;
    return;
  }
  if (hoverEdge_ && model_->BeginMoveDrag()) {
    drag_ = Drag::Move;
    dragStart_ = pos;
    return;
  }
  if (h.kind == TableHit::None) {
    model_->ClearSelection();
    return;
  }
  // Shift continues from the previous anchor; Shift or Ctrl alone adds to the selection.
  const bool add = shift != ctrl;
  if (!(shift && dragAnchor_.kind != TableHit::None)) dragAnchor_ = h;
  drag_ = Drag::Select;
  dragStart_ = pos;
  dragCellC_ = h.column;
  dragCellR_ = h.row;
  // Without add, the selection is cleared before the anchor-to-click range is selected.
  if (!add) model_->ClearSelection();
  const TableHitResult anchor = dragAnchor_;
  switch (anchor.kind) {
    case TableHit::Cell:
      // A hit with column or row -1, such as a click on the other axis, collapses that side of the
      // range onto the anchor.
      model_->SelectCells(anchor.column, anchor.row, h.column < 0 ? anchor.column : h.column,
                          h.row < 0 ? anchor.row : h.row, add);
      break;
    case TableHit::XValue:
      model_->SelectXValues(anchor.column, h.column < 0 ? anchor.column : h.column, add);
      break;
    case TableHit::YValue:
      model_->SelectYValues(anchor.row, h.row < 0 ? anchor.row : h.row, add);
      break;
    case TableHit::ColumnStrip:
      model_->SelectCells(anchor.column, 0, h.column < 0 ? anchor.column : h.column, s.CellsY() - 1,
                          add);
      break;
    case TableHit::RowStrip:
      model_->SelectCells(0, anchor.row, s.CellsX() - 1, h.row < 0 ? anchor.row : h.row, add);
      break;
    default:
      break;
  }
  // The cursor moves only onto value hits, not onto strips or corners.
  if (h.kind == TableHit::Cell || h.kind == TableHit::XValue || h.kind == TableHit::YValue)
    model_->SetCursor(h.column, h.row);
  // The anchor is also stored in the sheet, next to the selection it started.
  s.sel.anchorC = anchor.column;
  s.sel.anchorR = anchor.row;
}

void TTab::Press2D(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  // A marker with no point under it runs interpolate. A point starts a point drag. Anything else
  // starts a rubber band, which replaces the selection unless Shift or Ctrl is held.
  if (hoverMarker_ && hoverTarget_ == -100) {
    Command(101);
    return;
  }
  if (hoverTarget_ != -100) {
    model_->BeginGraphDrag();
    drag_ = Drag::Point;
    dragTarget_ = hoverTarget_;
    return;
  }
  drag_ = Drag::Rubber;
  rubber_ = QRect(pos, pos);
  if (!(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) model_->ClearSelection();
}

void TTab::PressOnOff(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  CSheet& s = *model_->Current();
  // A hovered boundary is dragged whatever the data flags say, since Hover already found it only
  // on editable axes. The cell-toggling rubber band needs editable data.
  if (hoverBoundary_ >= 0) {
    drag_ = Drag::Boundary;
    dragTarget_ = hoverBoundary_;
    return;
  }
  if (!s.data.editable) return;
  drag_ = Drag::OnOffRubber;
  rubber_ = QRect(pos, pos);
}

// Column and row under the mouse, clamped into the sheet while a drag leaves the grid.
static void ClampedCell(const TableLayout& l, const CSheet& s, QPoint pos, int& c, int& r) {
  // floor, not truncation, so positions left of or above the cells give a negative offset before
  // clamping. With cellsLeft 50, width 40 and x 30, floor(-0.5) gives firstColumn - 1.
  c = l.firstColumn +
      static_cast<int>(std::floor(static_cast<double>(pos.x() - l.cellsLeft) / l.cellWidth));
  r = l.firstRow +
      static_cast<int>(std::floor(static_cast<double>(pos.y() - l.cellsTop) / l.cellHeight));
  c = std::clamp(c, 0, s.CellsX() - 1);
  r = std::clamp(r, 0, s.CellsY() - 1);
}

// Requires a current sheet and a drag in progress. Hover and Autoscroll call it with the latest
// mouse position.
void TTab::DragTo(QPoint pos) {
  CSheet& s = *model_->Current();
  mouse_ = pos;
  switch (drag_) {
    case Drag::Select: {
      int c, r;
      ClampedCell(table_, s, pos, c, r);
      const TableHitResult a = dragAnchor_;
      // Ctrl keeps earlier selections during the drag only when something is already selected.
      const bool add =
          s.sel.count > 0 && (QGuiApplication::keyboardModifiers() & Qt::ControlModifier);
      switch (a.kind) {
        case TableHit::Cell:
          model_->SelectCells(a.column, a.row, c, r, add);
          break;
        case TableHit::XValue:
          // ClampedCell clamps to the cell counts, so axis ranges are clamped again to the axis
          // counts.
          model_->SelectXValues(a.column, std::min(c, s.x.count - 1), add);
          break;
        case TableHit::YValue:
          model_->SelectYValues(a.row, std::min(r, s.y.count - 1), add);
          break;
        case TableHit::ColumnStrip:
          model_->SelectCells(a.column, 0, c, s.CellsY() - 1, add);
          break;
        case TableHit::RowStrip:
          model_->SelectCells(0, a.row, s.CellsX() - 1, r, add);
          break;
        default:
          break;
      }
      break;
    }
    case Drag::Fill:
    case Drag::Move: {
      // Offsets are whole cells, rounded, and measured from the press point, so the model gets the
      // total offset each time. With width 40, moving 61 px gives lround(1.525) = 2.
      const int dc = static_cast<int>(
          std::lround(static_cast<double>(pos.x() - dragStart_.x()) / table_.cellWidth));
      const int dr = static_cast<int>(
          std::lround(static_cast<double>(pos.y() - dragStart_.y()) / table_.cellHeight));
      if (drag_ == Drag::Fill)
        model_->UpdateFillDrag(dc, dr);
      else
        model_->UpdateMoveDrag(dc, dr);
      break;
    }
    case Drag::Point:
      // Graph coordinates are given relative to the plot's left edge and upward from its bottom.
      if (plotValid_)
        model_->DragGraphPoint(dragTarget_, pos.x() - plot_.left, plot_.bottom - pos.y(),
                               DragScalesOf(plot_));
      break;
    case Drag::Rubber:
    case Drag::OnOffRubber:
      rubber_.setBottomRight(pos);
      break;
    case Drag::Rotate: {
      // Rotation is recomputed from the start angles and the total mouse offset. Roll is taken
      // from the current angles because the wheel changes it. Angles are set only when they
      // differ.
      ViewAngles a = RotateByDrag(dragAngles_, pos.x() - dragStart_.x(), pos.y() - dragStart_.y());
      a.roll = angles_.roll;
      if (!SameAngles(a, angles_)) SetAngles(a);
      break;
    }
    case Drag::Boundary: {
      const bool isY = dragTarget_ >= 100;
      CAxe& ax = isY ? s.y : s.x;
      const int i = isY ? dragTarget_ - 100 : dragTarget_;
      // The fraction runs from the grid left for X and upward from the grid bottom for Y, clamped
      // to 0..1, and maps onto lo..maximum. With X max 8000 and width 400, 100 px gives 2000.
      const double f =
          isY ? static_cast<double>(onOffGrid_.bottom() + 1 - pos.y()) / onOffGrid_.height()
              : static_cast<double>(pos.x() - onOffGrid_.left()) / onOffGrid_.width();
      const double lo = isY ? ax.minimum : 0;
      const int32_t v =
          static_cast<int32_t>(std::lround(lo + std::clamp(f, 0.0, 1.0) * (ax.maximum - lo)));
      // The value is written and the sheet normalized only when the value changes. NotifyChange
      // follows once at release.
      if (i >= 0 && i < ax.count && v != ax.values[i]) {
        ax.values[i] = v;
        model_->NormalizeSheet(model_->CurrentIndex(), isY ? CHANGE_Y : CHANGE_X);
      }
      break;
    }
    case Drag::Thumb: {
      const bool v = thumbVertical_;
      const auto& bar = v ? table_.verticalBarRect : table_.horizontalBarRect;
      const int len = v ? bar.height : bar.width;
      // Subtracts the same SCROLLBAR and grab offset that PressTable used, so the thumb does not
      // jump when grabbed.
      const int along = (v ? pos.y() - bar.top : pos.x() - bar.left) - SCROLLBAR - thumbGrab_;
      (v ? s.y : s.x).firstVisible = ScrollFromThumb(
          len, along, v ? table_.visibleRows : table_.visibleColumns, v ? s.CellsY() : s.CellsX());
      break;
    }
    case Drag::None:
      break;
  }
}

// Only table drags autoscroll. Each call counts up autoscrollWait_ and scrolls one cell once it
// reaches AutoscrollInterval(dist), where dist is the larger overshoot past the cells.
void TTab::Autoscroll() {
  if (drag_ != Drag::Select && drag_ != Drag::Fill && drag_ != Drag::Move) return;
  CSheet* s = model_->Current();
  if (!s || table_.cellWidth <= 0) return;
  const TableLayout& l = table_;
  int dx = 0, dy = 0, dist = 0;
  if (mouse_.x() > l.CellsRight()) dx = 1, dist = mouse_.x() - l.CellsRight();
  if (mouse_.x() < l.cellsLeft) dx = -1, dist = l.cellsLeft - mouse_.x();
  if (mouse_.y() > l.CellsBottom()) dy = 1, dist = std::max(dist, mouse_.y() - l.CellsBottom());
  if (mouse_.y() < l.cellsTop) dy = -1, dist = std::max(dist, l.cellsTop - mouse_.y());
  // With the mouse back inside the cells, the wait restarts from zero.
  if (!dx && !dy) {
    autoscrollWait_ = 0;
    return;
  }
  if (++autoscrollWait_ < AutoscrollInterval(dist)) return;
  autoscrollWait_ = 0;
  if (dx && l.horizontalBar)
    s->x.firstVisible = std::clamp(l.firstColumn + dx, 0, s->CellsX() - l.visibleColumns);
  if (dy && l.verticalBar)
    s->y.firstVisible = std::clamp(l.firstRow + dy, 0, s->CellsY() - l.visibleRows);
  // Relayout before DragTo so that ClampedCell uses the new first column or row and the selection
  // reaches the newly shown cell.
  LayoutViews();
  DragTo(mouse_);
  Redraw();
}

void TTab::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  if (e->button() != Qt::LeftButton) return;
  // A pressed button runs only when released inside its own rectangle.
  if (pressedButton_ >= 0) {
    const int cmd = pressedButton_;
    buttons_[cmd].pressed = false;
    pressedButton_ = -1;
    if (buttons_[cmd].rect.contains(pos)) RunButton(cmd);
  }
  if (spinPressed_) {
    int c, r, b;
    // over is true only when the release lands on the same spin value and button that were
    // pressed.
    const bool over = SpinAt(pos, c, r, b) && c == model_->spin.column && r == model_->spin.row &&
                      b == model_->spin.pressed;
    model_->SpinRelease(over);
    spinPressed_ = false;
  }
  CSheet* s = model_->Current();
  switch (drag_) {
    case Drag::Fill:
      model_->EndFillDrag();
      break;
    case Drag::Move:
      model_->EndMoveDrag();
      break;
    case Drag::Point:
      model_->EndGraphDrag();
      break;
    case Drag::Rubber: {
      // The points inside the band become the selection.
      const QRect band = rubber_.normalized();
      const bool swap = (s->flags & SF_SWAP_AXES) != 0;
      const CAxe& H = swap ? s->y : s->x;
      bool any = false;
      for (int k = 0; k < model_->CurveCount(); ++k)
        for (int i = 0; i < H.count; ++i) {
          int c, r;
          if (!model_->CurvePointCell(k, i, c, r)) continue;
          const ScreenPoint sp = PlacePoint(plot_, HorizontalPos(H, i), s->Cell(c, r), k);
          if (band.contains(sp.x, sp.y)) {
            model_->SelectCells(
                c, r, c, r, any || (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)));
            any = true;
          }
        }
      break;
    }
    case Drag::OnOffRubber: {
      // normalized() allows dragging in any direction. The band is also grown one pixel right and
      // down.
      const QRect band = rubber_.normalized().adjusted(0, 0, 1, 1);
      bool changed = false;
      // There are count + 1 cells along each axis, separated by count boundaries, which is why the
      // loops run to nx and ny inclusive. A collapsed Y axis leaves a single row.
      const int nx = s->x.count, ny = s->y.collapsed ? 0 : s->y.count;
      for (int r = 0; r <= ny && r < MAX_Y; ++r)
        for (int c = 0; c <= nx && c < MAX_X; ++c) {
          auto bx = [&](int i) {
            if (i < 0) return onOffGrid_.left();
            if (i >= nx) return onOffGrid_.right() + 1;
            return onOffGrid_.left() +
                   static_cast<int>(std::lround(OnOffBoundary(s->x, true, i, proportional_) *
                                                onOffGrid_.width()));
          };
          auto by = [&](int i) {
            if (i < 0) return onOffGrid_.bottom() + 1;
            if (i >= ny) return onOffGrid_.top();
            return onOffGrid_.bottom() + 1 -
                   static_cast<int>(std::lround(OnOffBoundary(s->y, false, i, proportional_) *
                                                onOffGrid_.height()));
          };
          // Cell c spans from boundary c - 1 to boundary c, with bx(-1) at the grid left and
          // bx(nx) past its right. Rows run upward, so row r lies between by(r) and by(r - 1).
          const QRect cr(QPoint(bx(c - 1), by(r)), QPoint(bx(c) - 1, by(r - 1) - 1));
          if (cr.isValid() && cr.intersects(band)) {
            int32_t& v = s->Cell(c, r);
            // Toggles 0 to 1. Any nonzero value becomes 0.
            v = v == 0 ? 1 : 0;
            changed = true;
          }
        }
      // A single change notice covers all toggled cells.
      if (changed) model_->NotifyChange(CHANGE_CELLS, 0);
      break;
    }
    case Drag::Boundary:
      // During the drag only NormalizeSheet ran, so the change is reported here, once.
      model_->NotifyChange(dragTarget_ >= 100 ? CHANGE_Y : CHANGE_X, 0);
      break;
    default:
      break;
  }
  // Drag state is reset before Hover, so the hover at the release position hit-tests normally
  // again.
  drag_ = Drag::None;
  dragTarget_ = -100;
  rubber_ = QRect();
  RebuildToolbar();
  Hover(pos);
  Redraw();
}

void TTab::mouseDoubleClickEvent(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  if (e->button() != Qt::LeftButton) return;
  Hover(pos);
  // A double click on a button acts as a second press, so toggle buttons respond to both clicks.
  if (hoverButton_ >= 0) {
    mousePressEvent(e);
    return;
  }
  CSheet* s = model_->Current();
  if (!s || !(model_->View() & VIEW_TABLE) || !overTable_) return;
  const TableHitResult h = HitTable(table_, *s, pos.x(), pos.y());
  if ((h.kind == TableHit::Cell || h.kind == TableHit::XValue || h.kind == TableHit::YValue) &&
      TargetEditable(*s, h.column, h.row)) {
    drag_ = Drag::None;
    model_->SetCursor(h.column, h.row);
    // Opens the editor with its whole text selected, so typing replaces the value.
    model_->EditBegin(h.column, h.row, false);
    model_->editor.selStart = 0;
    model_->editor.selEnd = model_->editor.length;
    Redraw();
  }
}

// ---------------------------------------------------------------- right click and menu

void TTab::SelectHoveredSheet() {
  // hoverTab_ is 1-based, as set in Hover.
  model_->SelectSheet(hoverTab_ - 1);
  emit tableChanged(model_->CurrentIndex(), 0);
  RebuildToolbar();
  setAccessibleName(SheetTitle());
}

// The selection is first adjusted so the menu acts on what was clicked. An already selected target
// keeps the current selection, and an unselected one replaces it.
void TTab::RightClick(QPoint pos) {
  Hover(pos);
  CSheet* s = model_->Current();
  if (!s) return;
  if (hoverTab_) {
    SelectHoveredSheet();
    // The current sheet changes on a tab click, so s is fetched again.
    s = model_->Current();
  } else if ((model_->View() & VIEW_TABLE) && overTable_) {
    const TableHitResult h = HitTable(table_, *s, pos.x(), pos.y());
    switch (h.kind) {
      case TableHit::Cell:
        if (!IsSelected(*s, h.column, h.row)) model_->SelectCells(h.column, h.row, h.column, h.row);
        model_->SetCursor(h.column, h.row);
        break;
      case TableHit::XValue:
        if (!IsSelected(*s, h.column, -1)) model_->SelectXValues(h.column, h.column);
        break;
      case TableHit::YValue:
        if (!IsSelected(*s, -1, h.row)) model_->SelectYValues(h.row, h.row);
        break;
      case TableHit::ColumnStrip: {
        bool full = true;
        // A strip counts as selected only when every cell in it is, otherwise the whole strip
        // replaces the selection.
        for (int r = 0; r < s->CellsY(); ++r) full = full && IsSelected(*s, h.column, r);
        if (!full) model_->SelectCells(h.column, 0, h.column, s->CellsY() - 1);
        break;
      }
      case TableHit::RowStrip: {
        bool full = true;
        for (int c = 0; c < s->CellsX(); ++c) full = full && IsSelected(*s, c, h.row);
        if (!full) model_->SelectCells(0, h.row, s->CellsX() - 1, h.row);
        break;
      }
      case TableHit::CornerX:
        model_->SelectXValues(0, s->x.count - 1);
        break;
      case TableHit::CornerY:
        model_->SelectYValues(0, s->y.count - 1);
        break;
      case TableHit::CornerCells:
        model_->SelectCells(0, 0, s->CellsX() - 1, s->CellsY() - 1);
        break;
      default:
        break;
    }
  } else if (hoverTarget_ >= 0) {
    int c, r;
    if (model_->CurvePointCell(hoverTarget_ / MAX_X, hoverTarget_ % MAX_X, c, r) &&
        !IsSelected(*s, c, r))
      model_->SelectCells(c, r, c, r);
  }
  // Redraw before the popup so the adjusted selection is visible behind the menu.
  Redraw();
  BuildMenu(pos);
  if (!menu_->isEmpty()) menu_->popup(mapToGlobal(pos));
}

// Rebuilt on every right click. add stores its command as the action data and runs Command on
// trigger, while addFn makes a checkable item running its own lambda. clear() deletes the
// menu-owned actions from the previous build along with their connections.
void TTab::BuildMenu(QPoint pos) {
  menu_->clear();
  CSheet* s = model_->Current();
  if (!s) return;
  const int lang = model_->Language();
  auto add = [&](const QString& text, int command, bool checkable = false, bool checked = false) {
    QAction* a = menu_->addAction(text);
    a->setData(command);
    a->setCheckable(checkable);
    a->setChecked(checked);
    connect(a, &QAction::triggered, this, [this, command] { Command(command); });
    return a;
  };
  auto addFn = [&](const QString& text, bool checked, auto fn) {
    QAction* a = menu_->addAction(text);
    a->setCheckable(true);
    a->setChecked(checked);
    connect(a, &QAction::triggered, this, fn);
    return a;
  };
  // On a tab, the cell and graph items are left out, and only the table-wide clipboard items
  // remain.
  const bool onTab = hoverTab_ != 0;
  // 1. Enable switch.
  if (s->flags & SF_ENABLE_SWITCH)
    add(Lang(s->enabled ? "###Disable ##Deaktivieren ##Zakázat "
                        : "###Enable ##Aktivieren ##Povolit ") +
            Lang(s->name),
        19);
  menu_->addSeparator();
  // 2. Clipboard.
  const bool canCopy = !onTab && model_->CanCopy();
  if (canCopy) add(Lang("###Copy##Kopieren##Kopírovat"), 0);
  // Copying the whole table is also offered on a tab or over a graph, where cell copy is not.
  if (canCopy || onTab || overGraph_)
    add(Lang("###Copy the entire table##Tabelle kopieren##Kopírovat celou tabulku"), 1);
  if (overGraph_ && !onTab) add(Lang("###Copy graph##Chart kopieren##Kopírovat graf"), 40);
  // Paste of the private table format takes precedence. Plain-text paste is offered only off a
  // tab.
  if (ClipboardHasPrivate() && CanPastePrivate(*model_))
    add(Lang("###Paste table##Tabelle einfügen##Vložit tabulku"), 2);
  else if (!onTab && ClipboardHasText() && CanPastePlain(*model_))
    add(Lang("###Paste##Einfügen##Vložit"), 2);
  menu_->addSeparator();
  if (!onTab) {
    // 3. Interpolate.
    if (s->sel.rectFlag && s->sel.kind == SEL_CELLS)
      add(Lang("###Interpolate##Interpolieren##Interpolovat"), 101);
    menu_->addSeparator();
    const bool table =
        (model_->View() & VIEW_TABLE) && !(model_->View() & VIEW_ONOFF) && overTable_;
    const TableHitResult h = table ? HitTable(table_, *s, pos.x(), pos.y()) : TableHitResult();
    // 4. Insert.
    if (table && s->y.resizable && !s->y.collapsed &&
        (h.kind == TableHit::RowStrip || s->sel.kind == SEL_Y ||
         (h.kind == TableHit::Cell && DeletableCount(*s, false) > 0 && IsSelected(*s, 0, h.row)))) {
      const int at = InsertBoundary(table_, false, pos.x(), pos.y());
      QAction* a =
          menu_->addAction(Lang("###Insert row here##Einfügen einer Zeile##Vložit řádek (zde)"));
      connect(a, &QAction::triggered, this, [this, at] {
        model_->InsertPoint(false, at);
        Redraw();
      });
    }
    if (table && s->x.resizable && !s->x.collapsed &&
        (h.kind == TableHit::ColumnStrip || s->sel.kind == SEL_X ||
         (h.kind == TableHit::Cell && DeletableCount(*s, true) > 0 &&
          IsSelected(*s, h.column, 0)))) {
      const int at = InsertBoundary(table_, true, pos.x(), pos.y());
      QAction* a = menu_->addAction(
          Lang("###Insert column here##Einfügen hier Spalte##Vložit sloupec (zde)"));
      connect(a, &QAction::triggered, this, [this, at] {
        model_->InsertPoint(true, at);
        Redraw();
      });
    }
    // 5. Delete.
    if (table && s->y.resizable && !s->y.collapsed && h.kind != TableHit::ColumnStrip) {
      const int n = DeletableCount(*s, false);
      if (n > 0) {
        const QString text = n == 1 ? Lang("###Delete row##Klare Zeile##Vymazat řádek")
                                    : QStringLiteral("%1 (%2)")
                                          .arg(Lang("###Delete rows##Klare Linien##Vymazat řádky"))
                                          .arg(n);
        QAction* a = menu_->addAction(text);
        connect(a, &QAction::triggered, this, [this] {
          model_->DeleteSelected(false);
          Redraw();
        });
      }
    }
    if (table && s->x.resizable && !s->x.collapsed && h.kind != TableHit::RowStrip) {
      const int n = DeletableCount(*s, true);
      if (n > 0) {
        const QString text =
            n == 1 ? Lang("###Delete column##Spalte löschen##Vymazat sloupec")
                   : QStringLiteral("%1 (%2)")
                         .arg(Lang("###Delete columns##Löschen von Spalten##Vymazat sloupce"))
                         .arg(n);
        QAction* a = menu_->addAction(text);
        connect(a, &QAction::triggered, this, [this] {
          model_->DeleteSelected(true);
          Redraw();
        });
      }
    }
    menu_->addSeparator();
    // 6. Autoscroll.
    bool* flag = autoscrollFlag_;
    // The two items set the same external flag and are checked as opposites, so they act as a
    // choice between the two states.
    if (flag && overTable_ && (model_->Options() & OPT_TOOLBAR) &&
        (table_.horizontalBar || table_.verticalBar)) {
      addFn(Lang("###Autoscroll actual position##Autoscroll aktuelle Position##Automaticky "
                 "posunovat na aktuální polohu"),
            *flag, [this] { *autoscrollFlag_ = true; });
      addFn(Lang("###Disable autoscroll##Deaktivieren Autoscroll##Zakázat automatické posunování"),
            !*flag, [this] { *autoscrollFlag_ = false; });
      menu_->addSeparator();
    }
    // 7. 3D.
    if ((model_->View() & VIEW_GRAPH3D) && overGraph_) {
      // These items are checked only while the angles exactly equal the preset.
      add(Lang("###Top view##Aufsicht##Pohled seshora"), 16, true, SameAngles(angles_, VIEW_TOP));
      add(Lang("###ISO1 view##ISO1 Ansicht##Pohled ISO1"), 17, true,
          SameAngles(angles_, VIEW_ISO1));
      add(Lang("###ISO2 view##ISO2 Ansicht##Pohled ISO2"), 18, true,
          SameAngles(angles_, VIEW_ISO2));
      menu_->addSeparator();
      const char* modes[6] = {
          "###Wire model##Draht-Modell##Drátěný model",
          "###One color graph##Ein Farb-Kurve##Jednobarevný graf",
          "###Height colors (grain 0)##Höhe Farben (Korn 0)##Výškové barvy (zrno 0)",
          "###Height colors (grain 1)##Höhe Farben (Korn 1)##Výškové barvy (zrno 1)",
          "###Height colors (grain 2)##Höhe Farben (Korn 2)##Výškové barvy (zrno 2)",
          "###Height colors (grain 3)##Höhe Farben (Korn 3)##Výškové barvy (zrno 3)"};
      // One check item per choice; the current one checked.
      auto choices = [&](const char* const* names, int n, int& target) {
        for (int m = 0; m < n; ++m)
          addFn(Lang(names[m]), target == m, [this, m, &target] {
            target = m;
            Redraw();
          });
        menu_->addSeparator();
      };
      choices(modes, 6, colourMode_);
      const char* labels[4] = {
          "###No values##Keinen Wert##Žádné hodnoty",
          "###Only active value##Nur aktiven Wert##Jen aktivní honota",
          "###Only interresting values##Nur interresanten Werte##Jen zajímavé honoty",
          "###All values##Alle Werte##Všechny honoty"};
      choices(labels, 4, valueLabels_);
    }
  }
  // 8. Views.
  const uint32_t o = model_->Options();
  // The view items appear only when at least two of the three views are allowed by the options.
  const int views = ((o & OPT_TABLE) != 0) + ((o & OPT_GRAPH2D) != 0) + ((o & OPT_GRAPH3D) != 0);
  if (views >= 2) {
    const int v = model_->View();
    if (o & OPT_TABLE)
      add(Lang("###View as table##Als Tabelle anzeigen##Zbrazit jako tabulku"), 5, true,
          v & VIEW_TABLE);
    if (o & OPT_GRAPH2D)
      add(Lang("###View as graph 2D##Als 2D-Graph anzeigen##Zobrazit jako 2D graf"), 6, true,
          (v & VIEW_GRAPH2D) && !(v & VIEW_TABLE));
    if (o & OPT_GRAPH3D)
      add(Lang("###View as graph 3D##Als 3D-Graph anzeigen##Zobrazit jako 3D graf"), 7, true,
          v & VIEW_GRAPH3D);
    menu_->addSeparator();
  }
  // 9. Axis use.
  const bool anyOptional = s->x.optional == 1 || s->y.optional == 1;
  const bool anyAlways = s->x.optional == 2 || s->y.optional == 2;
  // Axis-use items appear only on an enabled sheet where some axis has optional 1 and none has
  // optional 2. Commands 13, 14 and 15 pick the axes, and the checks follow the collapsed flags.
  if (anyOptional && !anyAlways && s->enabled) {
    const QString xl = Lang(s->x.label[0] ? s->x.label : s->x.name);
    const QString yl = Lang(s->y.label[0] ? s->y.label : s->y.name);
    // "Use only" X is offered when Y may be collapsed, and it is checked when Y is collapsed and X
    // is not.
    if (s->y.optional == 1)
      add(Lang("###Use only##Nur##Použij jen") + " " + xl, 13, true,
          s->y.collapsed && !s->x.collapsed);
    if (s->x.optional == 1)
      add(Lang("###Use only##Nur##Použij jen") + " " + yl, 14, true,
          s->x.collapsed && !s->y.collapsed);
    add(Lang("###Use##Verwenden##Použij") + " " + xl + " " + Lang("###and##und##a") + " " + yl, 15,
        true, !s->x.collapsed && !s->y.collapsed);
    menu_->addSeparator();
  }
  // Beyond the usual items: the live trail.
  addFn(Lang("###Show live trail##Live-Spur anzeigen##Zobrazit stopu provozu"), trailEnabled_,
        [this] { SetTrailEnabled(!trailEnabled_); });
  (void)lang;
}

// ---------------------------------------------------------------- wheel

void TTab::wheelEvent(QWheelEvent* e) {
  // The event is always accepted, so the wheel never reaches the parent even when nothing here
  // uses it.
  e->accept();
  if (e->buttons() & (Qt::LeftButton | Qt::RightButton))
    return;  // swallowed while a button is held
  const QPoint d = e->angleDelta();
  // Vertical delta first, horizontal otherwise. Only the sign is kept, so each event is one step:
  // 240 and 120 both give +1.
  const int delta = d.y() != 0 ? d.y() : d.x();
  if (delta == 0) return;
  const int step = delta > 0 ? 1 : -1;
  CSheet* s = model_->Current();
  if (!s || !model_->LiveEnabled() || !s->enabled || !s->available) return;
  // Hover at the wheel position refreshes the targets before they are read below.
  Hover(e->position().toPoint());
  const int view = model_->View();
  const Qt::KeyboardModifiers mods = e->modifiers();
  if ((view & VIEW_TABLE) && !(view & VIEW_ONOFF) && overTable_) {
    // In the table, the wheel steps the editable value under the mouse. Otherwise it scrolls the
    // vertical bar, or the horizontal one when only that exists, and wheel up lowers firstVisible.
    if (s->sel.activeC != -2 && TargetEditable(*s, s->sel.activeC, s->sel.activeR)) {
      model_->StepActive(s->sel.activeC, s->sel.activeR, step);
    } else if (table_.verticalBar || table_.horizontalBar) {
      CAxe& ax = table_.verticalBar ? s->y : s->x;
      const int count = table_.verticalBar ? s->CellsY() : s->CellsX();
      const int visible = table_.verticalBar ? table_.visibleRows : table_.visibleColumns;
      ax.firstVisible = std::clamp(ax.firstVisible - step, 0, std::max(0, count - visible));
    }
  } else if (!plotView_.isEmpty() && plotView_.contains(mouse_) && drag_ == Drag::None) {
    int c, r;
    if (hoverTarget_ >= 0 &&
        model_->CurvePointCell(hoverTarget_ / MAX_X, hoverTarget_ % MAX_X, c, r)) {
      // A selected point steps through StepValue, as the + and - keys do, and an unselected one
      // steps only its own cell.
      if (IsSelected(*s, c, r))
        model_->StepValue(step);
      else
        model_->StepActive(c, r, step);
    } else if (s->sel.kind == SEL_CELLS) {
      model_->StepValue(step);
    }
  } else if (!view3D_.isEmpty() && view3D_.contains(mouse_)) {
    if (over3DPanel_) {
      // The actual value, whatever is selected.
      const TSel saved = s->sel;
      s->sel.ClearMarks();
      model_->StepValue(step);
      const TSel after = s->sel;
      s->sel = saved;
      (void)after;
      wheelUsed3DPanel_ = true;
    } else if (mods & Qt::ControlModifier) {
      // Ctrl moves through the six colour modes and Shift through the four label modes, both
      // clamped rather than wrapped. Plain wheel changes the roll angle.
      colourMode_ = std::clamp(colourMode_ + step, 0, 5);
      rotatedOnce_ = true;
    } else if (mods & Qt::ShiftModifier) {
      valueLabels_ = std::clamp(valueLabels_ + step, 0, 3);
      rotatedOnce_ = true;
    } else {
      ViewAngles a = angles_;
      a.roll = WrapAngle(a.roll + step);
      rotatedOnce_ = true;
      SetAngles(a);
    }
  } else if (!onOffView_.isEmpty() && hoverBoundary_ >= 0) {
    const bool isY = hoverBoundary_ >= 100;
    CAxe& ax = isY ? s->y : s->x;
    const int i = isY ? hoverBoundary_ - 100 : hoverBoundary_;
    // The boundary under the mouse moves by one raw unit per wheel step, followed by a change
    // notice.
    ax.values[i] += step;
    model_->NotifyChange(isY ? CHANGE_Y : CHANGE_X, 0);
  }
  UpdateHintAndCursor();
  Redraw();
}

// ---------------------------------------------------------------- keyboard

bool TTab::event(QEvent* e) {
  // Tab and Shift+Tab switch sheets instead of moving the focus.
  if (e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) && model_->SheetCount() > 1) {
      if (HandleKey(k->key(), k->modifiers(), k->text())) {
        e->accept();
        return true;
      }
    }
  }
  return QWidget::event(e);
}

void TTab::keyPressEvent(QKeyEvent* e) {
  // Unused keys go to QWidget so they propagate to the parent.
  if (!HandleKey(e->key(), e->modifiers(), e->text())) QWidget::keyPressEvent(e);
}

// Returns whether the key was used. The checks run in priority order: stepping, clipboard, sheet
// switching, then table navigation or editing, and finally 3D labels.
bool TTab::HandleKey(int key, Qt::KeyboardModifiers mods, const QString& text) {
  CSheet* s = model_->Current();
  if (!s || inHandler_) return false;
  const bool ctrl = mods & Qt::ControlModifier, shift = mods & Qt::ShiftModifier;
  const int view = model_->View();
  const bool table = (view & VIEW_TABLE) && !(view & VIEW_ONOFF);
  InPlaceEditor& ed = model_->editor;
  const bool editing = ed.active && table;
  bool used = true;
  // ch is set only for single-character text. Anything else, including empty text, leaves it null.
  const QChar ch = text.size() == 1 ? text.at(0) : QChar();
  auto sheetChanged = [&] {
    emit tableChanged(model_->CurrentIndex(), 0);
    RebuildToolbar();
    setAccessibleName(SheetTitle());
  };
  // + and - step the value in any view when not editing, so they never start the editor.
  if (!editing && (ch == QLatin1Char('+') || ch == QLatin1Char('-')) && !ctrl) {
    model_->StepValue(ch == QLatin1Char('+') ? 1 : -1);
  } else if ((ctrl && (key == Qt::Key_Insert || key == Qt::Key_C))) {
    Command(0);
  } else if ((shift && key == Qt::Key_Insert) || (ctrl && key == Qt::Key_V)) {
    Command(2);
  } else if (key == Qt::Key_Tab && ctrl) {
    model_->SelectPreviousSheet();
    sheetChanged();
  } else if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && model_->SheetCount() > 1) {
    model_->SelectNextSheet(key == Qt::Key_Backtab || shift ? -1 : 1);
    sheetChanged();
  } else if (table && !editing) {
    // Editing starts at the keyboard cursor, and only on an editable target.
    auto begin = [&](bool empty) {
      const int c = s->sel.cursorC, r = s->sel.cursorR;
      if (!TargetEditable(*s, c, r)) return false;
      model_->EditBegin(c, r, empty);
      return true;
    };
    // Digits, space, comma and period open an empty editor and become its first character.
    const bool typing = ch == QLatin1Char(' ') || ch == QLatin1Char(',') ||
                        ch == QLatin1Char('.') ||
                        (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'));
    if (typing && !ctrl) {
      if (begin(true)) {
        const QByteArray b = text.toLatin1();
        model_->EditType(b.constData());
      }
    } else if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
      // Backspace and Delete open the editor empty, while Insert opens it without that flag.
      begin(true);
    } else if (key == Qt::Key_Insert) {
      begin(false);
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      MoveTableCursor(*model_, CursorKey::Enter, false);
    } else if (key == Qt::Key_Escape) {
      model_->ClearSelection();
    } else {
      static const struct {
        int key;
        CursorKey move;
      } kMoves[] = {{Qt::Key_Left, CursorKey::Left},     {Qt::Key_Right, CursorKey::Right},
                    {Qt::Key_Up, CursorKey::Up},         {Qt::Key_Down, CursorKey::Down},
                    {Qt::Key_Home, CursorKey::Home},     {Qt::Key_End, CursorKey::End},
                    {Qt::Key_PageUp, CursorKey::PageUp}, {Qt::Key_PageDown, CursorKey::PageDown}};
      // Keys missing from the table stay unused and propagate. Shift makes the cursor keys extend
      // the selection.
      used = false;
      CursorKey k = CursorKey::Left;
      for (const auto& m : kMoves)
        if (m.key == key) k = m.move, used = true;
      if (used) MoveTableCursor(*model_, k, shift);
    }
  } else if (editing) {
    // Enter, Page and Up/Down commit the edit. Left, Right, Home and End move the caret inside the
    // editor instead.
    switch (key) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
      case Qt::Key_PageUp:
      case Qt::Key_PageDown:
      case Qt::Key_Up:
      case Qt::Key_Down:
        model_->EditCommit();
        break;
      case Qt::Key_Escape:
        model_->EditCancel();
        break;
      default: {
        static const struct {
          int key;
          EditKey edit;
        } kEdits[] = {{Qt::Key_Backspace, EditKey::Backspace}, {Qt::Key_Delete, EditKey::Delete},
                      {Qt::Key_Home, EditKey::Home},           {Qt::Key_End, EditKey::End},
                      {Qt::Key_Left, EditKey::Left},           {Qt::Key_Right, EditKey::Right}};
        bool edited = false;
        for (const auto& m : kEdits)
          if (m.key == key) model_->EditKeyPress(m.edit, shift), edited = true;
        if (edited) break;
        // Any other text is typed as Latin-1. Ctrl combinations are not typed and stay unused.
        if (!text.isEmpty() && !ctrl) {
          const QByteArray b = text.toLatin1();
          model_->EditType(b.constData());
        } else {
          used = false;
        }
      }
    }
  } else if ((view & VIEW_GRAPH3D) && key == Qt::Key_Space) {
    // Space cycles the label mode and wraps 3 back to 0, unlike the wheel, which clamps.
    valueLabels_ = (valueLabels_ + 1) % 4;
  } else {
    used = false;
  }
  if (used) {
    // The cursor is announced only in table views, after every used key.
    if (table) AnnounceCursor();
    Redraw();
  }
  return used;
}

// Sets the accessible description to "name: value" for the cursor cell. When accessibility is
// active, it also sends a focus event for that cell's child index.
void TTab::AnnounceCursor() {
  const CSheet* s = model_->Current();
  if (!s) return;
  const int c = s->sel.cursorC, r = s->sel.cursorR;
  // Read with the control's name by readers that do not walk the table.
  const QString name = AccessibleName(c, r);
  setAccessibleDescription(name.isEmpty() ? QString()
                                          : name + QStringLiteral(": ") + AccessibleValue(c, r));
  if (!QAccessible::isActive()) return;
  const int index = AccessibleCellIndex(QAccessible::queryAccessibleInterface(this), r, c);
  // A negative index means the cursor has no accessible cell, so no event is sent.
  if (index < 0) return;
  QAccessibleEvent ev(this, QAccessible::Focus);
  ev.setChild(index);
  QAccessible::updateAccessibility(&ev);
}

void TTab::focusInEvent(QFocusEvent*) {
  Redraw();
}

void TTab::focusOutEvent(QFocusEvent*) {
  // Losing focus commits an open edit rather than leaving it pending.
  if (model_->editor.active) model_->EditCommit();
  Redraw();
}

}  // namespace ravset::mapeditor
