#pragma once

#include <cstdint>

#include "mapeditor/model/CSheet.h"
#include "mapeditor/model/Limits.h"

namespace ravset::mapeditor {

class TTabModel;

// What the page that owns an editor hears. The special values always come first, then the
// page takes the table back into the image.
class ITabHost {
 public:
  virtual ~ITabHost() = default;
  virtual void OnSpecialValues(TTabModel& editor, int32_t baseAdvance, int32_t limiterRpm,
                               int32_t startLimiterRpm) = 0;
  virtual void OnTableChanged(TTabModel& editor, uint32_t mask) = 0;
  // A three-language message the user must see (modal box in the window layer).
  virtual void ShowMessage(TTabModel& editor, const char* langText) = 0;
};

// Live values the host writes before each tick.
struct LiveInputs {
  int32_t rpm = 0;
  int32_t tp = 0;  // percent; the host passes 100 for a negative reading
  int32_t iap = 0;
  int32_t blend = 0;  // injection blend 0..100
  int32_t ta = 0;
  int32_t tw = 0;
  int32_t tst = 0;
  uint32_t status = 0;       // bit 0 map in use, 0x10 / 0x20 map 1 / map 2 uses IAP
  uint32_t absentFlags = 0;  // 4 no TP, 0x10 no IAP, 0x100 no live data at all
  int32_t previousRpm = 0;
};

inline constexpr uint32_t LIVE_NO_TP = 0x4;
inline constexpr uint32_t LIVE_NO_IAP = 0x10;
inline constexpr uint32_t LIVE_NO_DATA = 0x100;

// Everything AddSheet/SetAxis needs for one axis.
struct AxisSetup {
  const char* name = nullptr;
  const char* unit = nullptr;
  int32_t minimum = 0;
  int32_t maximum = 1000;
  double scale = 1.0;
  int32_t step = 1;
  const ScaleStep* scaleSteps = nullptr;
  int scaleStepCount = 0;
  int32_t editable = 1;
  uint32_t flags = 0;  // 1 proportional, 2 fixed graph range
  int32_t minimumCount = 1;
  int32_t count = -1;  // -1 keeps the current count
  int32_t optional = 0;
  int32_t collapsed = 0;
  int32_t resizable = 0;
  int32_t collapsedIndexRule = -1;
  int32_t graphGroup = 256;
  uint32_t colour = 0xFFFFFF;
  const void* picture = nullptr;
};

// The in-place editor: typed text over one value.
struct InPlaceEditor {
  int32_t active = 0;
  int32_t column = 0;  // -1 the Y-value column
  int32_t row = 0;     // -1 the X-value row
  char text[EDIT_BUFFER] = {};
  int32_t length = 0;
  int32_t caret = 0;
  int32_t selStart = -1;
  int32_t selEnd = -1;
  int32_t blink = 0;
};

// The spin beside the active value: a held button repeats.
struct ActiveSpin {
  int32_t column = -2;
  int32_t row = -2;
  int32_t pressed = 0;  // 1 up, 2 down
  uint32_t pressTick = 0;
  int32_t repeatStarted = 0;
};

enum class EditKey { Backspace, Delete, Home, End, Left, Right, Escape };

// Pixel-free description of the 2D plot, as the graph geometry computed it.
struct GraphDragScales {
  double xScale = 1;  // pixels per raw unit
  double yScale = 1;
  int32_t horizontalMin = 0;
  int32_t dataMin = 0;
  int32_t stackOffset = 0;
  int32_t curveCount = 1;
};

inline constexpr int GRAPH_BASE_POINT = -1;
inline constexpr int GRAPH_LIMITER = -2;
inline constexpr int GRAPH_START_LIMITER = -3;

// The three-language message shown when a row or column cannot be added.
const char* InsertLimitMessage(bool columns);

// Editors of one host; creation is refused when it is full.
class TabHostList {
 public:
  bool Add(TTabModel* editor);
  void Remove(TTabModel* editor);
  int Count() const { return count_; }
  TTabModel* At(int i) const { return i >= 0 && i < count_ ? editors_[i] : nullptr; }

 private:
  TTabModel* editors_[MAX_EDITORS] = {};
  int count_ = 0;
};

// The editor's state apart from pixels: sheets, view choice, live position, selection,
// editing and the change protocol.
class TTabModel {
 public:
  TTabModel(ITabHost* host, int hostId, uint32_t options);
  TTabModel(const TTabModel&) = delete;
  TTabModel& operator=(const TTabModel&) = delete;

  // ---- host binding
  int HostId() const { return hostId_; }
  uint32_t Options() const { return options_; }
  bool Compact() const { return (options_ & OPT_COMPACT) != 0; }
  void SetLanguage(int language) { language_ = language < 0 || language > 2 ? 0 : language; }
  int Language() const { return language_; }
  void SetAutoscrollFlag(bool* flag) { autoscroll_ = flag; }
  void ShowMessage(const char* langText) {
    if (host_) host_->ShowMessage(*this, langText);
  }
  void SetLiveEnabled(bool on) { liveEnabled_ = on; }
  bool LiveEnabled() const { return liveEnabled_; }

  // ---- sheets
  int AddSheet(const char* name, const char* xName, const char* yName, const char* dataName,
               int xCount, int yCount, uint32_t flags);
  // mask 1 X, 2 Y, 4 data; see AxisSetup for what the data axis takes.
  void SetAxis(int sheet, uint32_t axisMask, const AxisSetup& setup);
  void SelectSheet(int index);
  void NormalizeSheet(int sheet, uint32_t mask);
  int SheetCount() const { return sheetCount_; }
  int CurrentIndex() const { return current_; }
  int PreviousIndex() const { return previous_; }
  CSheet* Sheet(int i) { return i >= 0 && i < sheetCount_ ? &sheets_[i] : nullptr; }
  const CSheet* Sheet(int i) const { return i >= 0 && i < sheetCount_ ? &sheets_[i] : nullptr; }
  CSheet* Current() { return Sheet(current_); }
  const CSheet* Current() const { return Sheet(current_); }
  // Next or previous visible sheet (Tab, Shift+Tab), and the previously selected one.
  void SelectNextSheet(int direction);
  void SelectPreviousSheet();
  // Host writes are not user edits: take the axes as they are now.
  void AcceptHostValues();
  void SetRelativeBase(int sheet, const int32_t* grid, const int32_t* xs, const int32_t* ys, int nx,
                       int ny);

  // ---- view
  int visibleColumns = 15;  // set by the layout of the window layer
  int visibleRows = 10;
  int SetView(int request, bool sideGraph = false);
  int View() const { return view_; }
  int RequestedView() const { return requestedView_; }
  // Axes drawn horizontally and vertically (swapped by the sheet flag).
  CAxe* HorizontalAxis();
  CAxe* VerticalAxis();

  // ---- live position and special values
  LiveInputs live;
  int32_t baseAdvance = 0;
  int32_t limiterRpm = 0;
  int32_t startLimiterRpm = 0;
  // The on/off grid's switching hysteresis in X display units (rpm), drawn left of each
  // boundary; 0 draws none.
  double onOffHysteresis = 0;
  void UpdateActualPosition();
  bool ActualValid() const;

  // ---- change protocol and tick
  void NotifyChange(uint32_t mask, uint32_t key);
  void Tick(bool shift = false, bool ctrl = false, bool focused = true);
  uint32_t TickCount() const { return tick_; }
  uint32_t PendingMask() const { return pendingMask_; }
  uint32_t PendingKey() const { return pendingKey_; }
  // 1 draw again, 2 also recompute the graphs, REDRAW_LIVE only the live marks moved.
  static constexpr int REDRAW_LIVE = 4;
  int RedrawFlags() const { return redraw_; }
  void ClearRedraw() { redraw_ = 0; }
  bool Shift() const { return shift_; }
  bool Ctrl() const { return ctrl_; }
  void SetModifiers(bool shift, bool ctrl) {
    shift_ = shift;
    ctrl_ = ctrl;
  }
  bool monitorLambda = false;
  void SetMonitorLambda(bool on);

  // ---- selection
  void ClearSelection();
  void SelectCells(int c1, int r1, int c2, int r2, bool add = false);
  void SelectXValues(int i1, int i2, bool add = false);
  void SelectYValues(int i1, int i2, bool add = false);
  void SetCursor(int column, int row);
  // Recounts the marks: kind, count and the interpolation rectangle.
  void UpdateSelection();
  // Marks of values just written become the selection.
  void PromoteJustChanged();

  // ---- editing (see the editing operations)
  InPlaceEditor editor;
  void EditBegin(int column, int row, bool empty);
  void EditType(const char* chars);
  void EditKeyPress(EditKey key, bool shift = false);
  void EditCancel();
  void EditCommit();
  void StepValue(int delta);
  void StepActive(int column, int row, int delta);
  int32_t CellStep(const CSheet& s, int column, int row, int delta) const;
  bool InsertPoint(bool columns, int index);
  bool DeletePoint(bool columns, int index);
  void DeleteSelected(bool columns);
  bool Interpolate();
  // Fill and move drags on whole-cell offsets from the selection.
  bool BeginFillDrag();
  void UpdateFillDrag(int dColumns, int dRows);
  void EndFillDrag();
  bool BeginMoveDrag();
  void UpdateMoveDrag(int dColumns, int dRows);
  void EndMoveDrag();
  int DragKind() const { return dragKind_; }
  void DragTarget(int& c1, int& r1, int& c2, int& r2) const {
    c1 = tc1_;
    r1 = tr1_;
    c2 = tc2_;
    r2 = tr2_;
  }
  bool SetAxisUse(int command);  // 13 only X, 14 only Y, 15 both
  void ToggleSheetEnabled();
  // 2D graph drag: target is curve * 50 + index, or a GRAPH_* special target; dx, dy are
  // pixels from the plot's left and bottom edges.
  void BeginGraphDrag();
  void DragGraphPoint(int target, double dx, double dy, const GraphDragScales& g);
  void EndGraphDrag();
  // Which cell a curve point is: curves follow the vertical (non-horizontal) axis.
  bool CurvePointCell(int curve, int index, int& column, int& row) const;
  int CurveCount() const;

  // Spin: press on a value's up (1) or down (2) button; release steps once unless the
  // repeat already ran or the mouse left the button.
  ActiveSpin spin;
  void SpinPress(int column, int row, int button);
  void SpinRelease(bool overButton);
  // What the toolbar may offer now.
  bool CanStep() const;
  bool CanCopy() const;

  float LogTable(int i) const { return logTable_[i]; }
  // Scratch grid for previews (interpolation preview, drags).
  int32_t* Scratch() { return scratch_; }

 private:
  void Commit();
  bool BeginDrag(int dragKind);
  void CloseEditorSilently() { editor.active = 0; }
  void ApplyInsert(CSheet& s, bool columns, int b, bool markNew);
  void ApplyDelete(CSheet& s, bool columns, int index);
  template <typename F>
  void ForEachSlave(const CSheet& master, F f);
  int32_t ReadTarget(const CSheet& s, int column, int row) const;
  void WriteTarget(CSheet& s, int column, int row, int32_t v);
  bool TargetEditable(const CSheet& s, int column, int row) const;
  void FillWrite();
  void ApplyStep(CSheet& s, int column, int row, int delta);

  ITabHost* host_;
  int hostId_;
  uint32_t options_;
  int language_ = 0;
  bool* autoscroll_ = nullptr;
  bool liveEnabled_ = true;
  int sheetCount_ = 0;
  int current_ = -1;
  int previous_ = -1;
  CSheet sheets_[MAX_SHEETS];
  int requestedView_ = VIEW_TABLE;
  int view_ = 0;
  uint32_t tick_ = 0;
  uint32_t pendingMask_ = 0;
  uint32_t pendingKey_ = 0;
  uint32_t deadline_ = 0;
  int redraw_ = 0;
  bool shift_ = false;
  bool ctrl_ = false;
  bool focusedLast_ = true;
  float logTable_[LOG_TABLE_SIZE];
  int32_t scratch_[MAX_CELLS] = {};
  // Drag state: kind 1 fill, 2 move; selection rectangle at the start and the target.
  int dragKind_ = 0;
  int dragSelKind_ = 0;
  int sc1_ = 0, sr1_ = 0, sc2_ = 0, sr2_ = 0;
  int tc1_ = 0, tr1_ = 0, tc2_ = 0, tr2_ = 0;
  int16_t dragMarks_[MAX_CELLS] = {};
};

// What cell (c, r) becomes when the selected interpolation rectangle is interpolated; the
// cell itself outside it. The editor shows it as a preview.
int32_t InterpolatedValue(const CSheet& s, int column, int row);

// The live value an axis follows (by its name), in the axis's raw units; false when the
// live data does not carry it.
bool LiveAxisValue(const TTabModel& t, const CSheet& s, const CAxe& ax, double& v);

}  // namespace ravset::mapeditor
