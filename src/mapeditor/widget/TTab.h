#pragma once

// The map editor control: a self-drawn widget over the Qt-free editor model.
//
// How a page uses it:
//   auto* tab = new TTab(OPT_TOOLBAR | OPT_TABLE | OPT_GRAPH2D | OPT_GRAPH3D, hostId, parent);
//   TTabModel& m = tab->Model();
//   int s = m.AddSheet(name, "RPM", "TP", "ADV", 15, 10, flags);   // once per sheet
//   m.SetAxis(s, 1, rpmSetup); ...; copy the image's values into m.Sheet(s)
//   tab->Reload();                 // after every host write of values (accepts, redraws)
//   each tick: tab->SetLive(inputs); tab->Tick();   (or tab->StartTicking() for its own timer)
//   connect(tab, &TTab::tableChanged, ...)   // take the sheet back into the image
//   connect(tab, &TTab::specialValues, ...)  // base advance and limiters, heard first
//   connect(tab, &TTab::statusHint, ...)     // long hint text for the status bar
//   connect(tab, &TTab::message, ...)        // three-language message; a box when unconnected
// Everything is drawn into an off-screen image; paint only copies it and draws the caret.

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "mapeditor/model/TTabModel.h"
#include "mapeditor/model/TabGraph.h"
#include "mapeditor/model/TabLayout.h"

class QMenu;
class QTimer;

namespace ravset::mapeditor {

class TTab : public QWidget, private ITabHost {
  Q_OBJECT

 public:
  // options: the OPT_* bits of the model (toolbar, allowed views, title, compact layout).
  explicit TTab(uint32_t options, int hostId = 0, QWidget* parent = nullptr);
  ~TTab() override;

  TTabModel& Model() { return *model_; }
  const TTabModel& Model() const { return *model_; }

  // The host wrote values or set sheets up: take them as they are and draw again.
  void Reload();
  // Shows sheet `index` as a click on its tab does, without a change notice (a recording
  // played back restores what was shown).
  void ShowSheet(int index);
  // Live values of this tick; the actual position follows on the next Tick().
  void SetLive(const LiveInputs& in);
  // One 55 ms tick: merged changes, spin repeat, autoscroll, redraw when needed.
  void Tick();
  void StartTicking();  // an own 55 ms timer for hosts without one
  void SetLanguage(int language);
  void SetPrintMode(bool on);
  // Pixels per logical pixel of the picture; 0 follows the screen. Printing and exported
  // pictures ask for more than the screen has.
  void SetPictureScale(qreal scale);
  bool PrintMode() const { return printMode_; }
  // Shared autoscroll flag of the host's editors; null hides the menu items.
  void SetAutoscrollFlag(bool* flag);

  // The command dispatcher (buttons, menu items and keys use the same numbers).
  void Command(int command);
  // Key entry of the host's shortcut handler: Qt key and modifiers; true when used.
  bool HandleKey(int qtKey, Qt::KeyboardModifiers mods, const QString& text = QString());

  // The position selector (Beginning 0, Centre 1, End 2) of editors that show it.
  int Position() const { return position_; }

  // Spacing of the compact on/off grid: boundaries at their values, or evenly. The host
  // chooses it per table; the grid's own picture button toggles it.
  void SetProportionalGrid(bool on);
  bool ProportionalGrid() const { return proportional_; }

  // Counts per cell of the current sheet drawn over the table view as shading, with the count
  // in the cell's corner (how often a recorded ride ran there). Row-major with `columns` per
  // row; an empty vector removes it.
  void SetCellOverlay(std::vector<int> counts, int columns);
  const std::vector<int>& CellOverlay() const { return overlay_; }

  // The fading trail of live operating points (off by default).
  void SetTrailEnabled(bool on);
  bool TrailEnabled() const { return trailEnabled_; }

  // Drawing state the tests and the accessibility layer read.
  const QImage& Picture() const { return image_; }
  const TableLayout& Layout() const { return table_; }
  const Plot2D& Plot() const { return plot_; }
  const Projection3D& Projection() const { return projection_; }
  ViewAngles Angles() const { return angles_; }
  void SetAngles(const ViewAngles& a);
  int ColourMode() const { return colourMode_; }
  int ValueLabels() const { return valueLabels_; }
  QMenu* PopupMenu() const { return menu_; }
  QString CellText(int column, int row) const;  // what the table shows (-1: header)
  // What a screen reader says: a header as its axis and value ("RPM 4 000"), a cell as its
  // column and row headers; the value with the data unit.
  QString AccessibleName(int column, int row) const;
  QString AccessibleValue(int column, int row) const;
  // Where a cell (column, row), X value (row -1) or Y value (column -1) is drawn; empty when
  // scrolled out of view or the table is not shown.
  QRect ValueRect(int column, int row) const;
  QString SheetTitle() const;
  QRect GraphRect() const;  // the graph area of the current view, for Copy graph
  QRect ButtonRect(int command) const;
  QRect OnOffGrid() const { return onOffGrid_; }

  // Renders everything into the image at once.
  void Render();
  // Draws the live marks (actual position, live RPM) again over the last picture: what a new
  // operating point costs when nothing else changed.
  void ComposeLive();

 signals:
  void tableChanged(int sheet, uint32_t mask);
  void specialValues(int32_t baseAdvance, int32_t limiterRpm, int32_t startLimiterRpm);
  void statusHint(const QString& longText);
  void message(const QString& text);

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;
  void wheelEvent(QWheelEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void focusInEvent(QFocusEvent*) override;
  void focusOutEvent(QFocusEvent*) override;
  void leaveEvent(QEvent*) override;
  bool event(QEvent*) override;

 private:
  // ITabHost
  void OnSpecialValues(TTabModel&, int32_t base, int32_t lim, int32_t start) override;
  void OnTableChanged(TTabModel&, uint32_t mask) override;
  void ShowMessage(TTabModel&, const char* langText) override;

  struct Button {
    int command = -1;
    QRect rect;
    bool shown = false, available = false, checked = false, pressed = false, toggle = false;
    const char* hint = "";
    QString caption;
  };

  // layout and drawing (TTabDraw.cpp)
  void RebuildToolbar();
  void LayoutViews();
  void RenderBase(QImage& target);
  void PaintLive();  // image_ := base_ plus the live marks
  void DrawLive(QPainter& p);
  void DrawTableLive(QPainter& p, const CSheet& s);
  void Draw2DLive(QPainter& p, const CSheet& s);
  QRectF LampRect() const;
  void DrawTabs(QPainter& p);
  void DrawTitle(QPainter& p);
  void DrawToolbar(QPainter& p);
  void DrawTable(QPainter& p);
  void DrawScrollbars(QPainter& p);
  void Draw2D(QPainter& p, const QRect& view);
  void Draw3D(QPainter& p, const QRect& view);
  void DrawOnOff(QPainter& p, const QRect& view);
  void DrawTrail(QPainter& p);
  QRect TabRect(int sheet) const;
  QRect TitleCheckRect() const;
  QRect ViewRect() const;
  int TopBand() const;

  // cell overlay (TTabOverlay.cpp)
  void DrawCellOverlay(QPainter& p);
  QString OverlayText(int column, int row) const;  // ", hit count N" where counts are shown
  std::vector<int> overlay_;
  int overlayColumns_ = 0, overlayMax_ = 0;

  // interaction (TTabInput.cpp)
  void Hover(QPoint pos);
  void UpdateHintAndCursor();
  void PressTable(QMouseEvent* e);
  void Press2D(QMouseEvent* e);
  void PressOnOff(QMouseEvent* e);
  void DragTo(QPoint pos);
  void ReleaseDrag(QPoint pos);
  void RightClick(QPoint pos);
  // The sheet tab under the mouse becomes the current sheet; the page hears of it.
  void SelectHoveredSheet();
  void BuildMenu(QPoint pos);
  int GraphTargetAt(QPoint pos) const;
  bool SpinAt(QPoint pos, int& column, int& row, int& button) const;
  QFont EditorFont(const QRect& cell) const;  // the in-place editor's text, caret and clicks
  QRect SpinRect(int column, int row) const;
  void RunButton(int command);
  void Autoscroll();
  void Redraw() {
    Render();
    update();
  }

  // clipboard (TTabClipboard.cpp)
  void CopySelection();
  void CopyEntireTable();
  void Paste();
  void CopyGraph();
  bool ClipboardHasPrivate() const { return clipPrivate_; }
  bool ClipboardHasText() const { return clipText_; }
  void ClipboardChanged();
  bool UpdateAvailability();

  QString Lang(const char* langText) const;
  // The keyboard cursor moved: screen readers hear of the cell it is on.
  void AnnounceCursor();

  std::unique_ptr<TTabModel> model_;
  QImage image_;
  QImage base_;             // the picture without the live marks, for sheets that follow
  bool liveLayer_ = false;  // image_ is base_ plus the live marks
  int32_t liveRpmDrawn_ = -1;
  bool printMode_ = false;
  bool whiteBackground_ = false;
  qreal pictureScale_ = 0;
  uchar* frameBits_ = nullptr;
  const QImage* frame_ = nullptr;  // the image being drawn, which frameBits_ points into
  QTimer* timer_ = nullptr;
  QMenu* menu_ = nullptr;
  std::array<Button, 30> buttons_;
  int useButtons_ = 0, viewButtons_ = 0;
  TableLayout table_;
  Plot2D plot_;
  bool plotValid_ = false;
  QRect plotView_, view3D_, onOffView_;
  Projection3D projection_;
  GraphRanges ranges_;
  ViewAngles angles_ = VIEW_ISO1;
  int colourMode_ = 4;
  int valueLabels_ = 1;
  std::unique_ptr<SurfaceWorkspace> surface_;
  bool proportional_ = true;
  int position_ = 0;  // Beginning, Centre, End
  QRect toggleRect_;  // table/2D or spacing toggle without a toolbar
  QRect onOffGrid_;   // the grid area of the on/off view
  int activeCurve_ = 0;

  // hover results
  QPoint mouse_;
  int hoverButton_ = -1;
  int hoverTab_ = 0;
  bool overTable_ = false, overGraph_ = false, over3DPanel_ = false;
  int hoverEdge_ = 0;
  bool hoverFill_ = false, hoverMarker_ = false, hoverEditor_ = false;
  int hoverTarget_ = -100;
  int hoverBoundary_ = -1;  // on/off grid: X boundary i, or 100 + Y boundary i
  TableHitResult hoverHit_;
  bool wheelUsed3DPanel_ = false, rotatedOnce_ = false;

  // drags
  enum class Drag { None, Select, Fill, Move, Point, Rubber, Rotate, Boundary, OnOffRubber, Thumb };
  Drag drag_ = Drag::None;
  QPoint dragStart_;
  ViewAngles dragAngles_;
  int dragTarget_ = -100;
  TableHitResult dragAnchor_;
  int dragCellC_ = 0, dragCellR_ = 0;
  bool thumbVertical_ = false;
  int thumbGrab_ = 0;
  QRect rubber_;
  int autoscrollWait_ = 0;
  int pressedButton_ = -1;
  bool spinPressed_ = false;

  // live trail
  bool trailEnabled_ = false;
  static constexpr int TRAIL = 48;
  struct TrailPoint {
    float h = 0, v = 0;  // raw units of the X and Y axes
    uint32_t tick = 0;
  };
  std::array<TrailPoint, TRAIL> trail_{};
  int trailHead_ = 0, trailCount_ = 0;
  bool inHandler_ = false;
  bool* autoscrollFlag_ = nullptr;
  bool clipPrivate_ = false, clipText_ = false;  // what the clipboard offered when it changed
  friend class TabAccessible;
};

}  // namespace ravset::mapeditor
