// The pick-up monitor window: an oscilloscope-like picture of the two pick-up signals and the
// ignitions, painted from the model's picture list into an off-screen image, with the nine
// colour lists, Pause, Clear dim and an export menu.
#pragma once

#include <QImage>
#include <QLine>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>

#include "link/LiveListener.h"
#include "monitor/model/CMonPickup.h"
#include "monitor/model/MonColors.h"
#include "monitor/model/MonPicture.h"
#include "monitor/model/PickupFeed.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;

namespace ravset::monitor {

class PickupScope;

class TFormMon : public QWidget {
  Q_OBJECT

 public:
  explicit TFormMon(CMonPickup& mon, QWidget* parent = nullptr);
  ~TFormMon() override;

  bool Paused() const { return paused_; }
  void SetPaused(bool on);
  // The window asked for a new picture since the last call.
  bool TakeRedrawRequest();
  // Builds the picture into the off-screen image and shows it.
  void DrawPicture();
  const QImage& Bitmap() const { return bitmap_; }
  const MonView& View() const { return view_; }
  uint32_t Colour(int role) const { return colours_[static_cast<size_t>(role)]; }
  // Selects a colour in the role's list (as the user would).
  void SetColour(int role, uint32_t rgb);

  // The shown capture as CSV rows (time, channel, level); false with the reason.
  bool ExportCsv(const QString& path, QString* error) const;
  // The window as the user sees it, picture and legends.
  bool ExportPng(const QString& path);
  void Retranslate();

 private:
  friend class PickupScope;
  void BuildControls();
  void SelectColours();
  void BoxChange();
  void PaintPicture();
  // Mouse on the picture.
  void MouseChanged() { DrawPicture(); }
  void ExportCsvClicked();
  void ExportPngClicked();
  void ExportFailed(const QString& detail);

  CMonPickup& mon_;
  PickupScope* scope_ = nullptr;
  QPushButton* pause_ = nullptr;
  QPushButton* clearDim_ = nullptr;
  std::array<QComboBox*, kColourRoles> lists_{};
  std::array<QLabel*, kColourRoles> legends_{};
  QMenu* fileMenu_ = nullptr;
  QAction* exportCsv_ = nullptr;
  QAction* exportPng_ = nullptr;
  QAction* close_ = nullptr;

  QImage bitmap_;
  std::array<QLine, 512> lineRun_{};
  std::unique_ptr<Picture> picture_;
  MonView view_;
  MouseState mouse_;
  bool panning_ = false;
  int panX_ = 0, panY_ = 0;
  int wheelRest_ = 0;
  bool redrawRequest_ = false;
  bool paused_ = false;
  bool settingLists_ = false;
  std::array<uint32_t, kColourRoles> colours_{};
};

// What the main window holds: the capture feed from start-up, the monitor and its window from
// the first click of the monitor button on.
class PickupMonitor : public link::LiveListener {
 public:
  // `divider_mask`: the tick's sequencer divider, set from the capture's every tick.
  explicit PickupMonitor(link::CaptureBox& box, uint32_t* divider_mask = nullptr)
      : feed_(box), dividerMask_(divider_mask) {}
  ~PickupMonitor() override;

  // First click opens the window; later clicks hide it or show it again un-paused.
  void ButtonMonPuClick(QWidget* parent = nullptr);
  bool IsShown() const;
  // The live request asks the unit for the stream only while this holds.
  bool WantsStream() const { return IsShown() && !form_->Paused(); }
  // The tick's pick-up share: captures, analysis, the monitor tick, the picture, the divider.
  void Tick(int32_t tick) override;
  void Retranslate();
  uint32_t DividerMask() const { return feed_.DividerMask(); }
  TFormMon* Window() const { return form_.get(); }
  CMonPickup* Monitor() const { return mon_.get(); }

 private:
  PickupFeed feed_;
  uint32_t* dividerMask_;
  std::unique_ptr<CMonPickup> mon_;
  std::unique_ptr<TFormMon> form_;
};

}  // namespace ravset::monitor
