// The log viewer window: the plots of a recording over time with zoom and pan, a cursor that
// follows playback and moves it, the hit counts on a chosen advance map, and "Export CSV…".
#pragma once

#include <QWidget>
#include <functional>

#include "monitor/model/IgnLog.h"
#include "monitor/model/LogPlot.h"

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace ravset::mapeditor {
class TTab;
}

namespace ravset::monitor {

class LogPlotWidget;

// Makes the program's map editor with both advance maps of `image`, set up as the window's
// Advance page shows them, for reading only; the window provides it.
using AdvanceMapMaker =
    std::function<mapeditor::TTab*(const settings::SettingsImage& image, QWidget* parent)>;

class LogViewer : public QWidget {
  Q_OBJECT

 public:
  // Without `makeMap` the viewer shows the plots only.
  explicit LogViewer(AdvanceMapMaker makeMap = {}, QWidget* parent = nullptr);
  // Loads a file; shows why not in a box.
  bool Open(const QString& path);
  void SetRecording(const LogFile& file, const QString& name);
  bool HasRecording() const { return file_.Count() > 0; }
  // The cursor on the live record at or before file record `record` (from playback).
  void SetCursorRecord(int record);
  // Writes one CSV row per live record; false with a box when it cannot be written.
  bool ExportCsv(const QString& path);
  // The advance map of the hit counts: 0 map 1, 1 map 2.
  void ChooseMap(int map);
  void Retranslate();
  LogPlotWidget* Plot() const { return plot_; }
  // The map editor carrying the hit counts (null without a maker) and the counts it shows.
  mapeditor::TTab* HitMap() const { return hitMap_; }
  const HitGrid& Hits() const { return hits_; }
  const LogSeries& Series() const { return series_; }

 signals:
  // The user moved the cursor onto file record `record`.
  void CursorRecordChanged(int record);

 private:
  void OnPlotCursor(int sample);
  void ShowCursor(int sample);
  void UpdateHits();
  void MakeMap();
  void MarkCell(int row, int col);
  void ShowError(const QString& text);

  LogFile file_;
  LogSeries series_;
  settings::SettingsImage settings_;
  QString name_;
  LogPlotWidget* plot_;
  AdvanceMapMaker makeMap_;
  QVBoxLayout* mapArea_;
  mapeditor::TTab* hitMap_ = nullptr;
  HitGrid hits_;
  QToolButton* zoomIn_;
  QToolButton* zoomOut_;
  QToolButton* showAll_;
  QPushButton* export_;
  QLabel* mapLabel_;
  QComboBox* map_;
  QLabel* hitTitle_;
  QLabel* readout_;
};

}  // namespace ravset::monitor
