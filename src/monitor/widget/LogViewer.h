// The log viewer window: the plots of a recording over time with zoom and pan, a cursor that
// follows playback and moves it, the hit counts on a chosen advance map, and "Export CSV…".
#pragma once

#include <QWidget>

#include "monitor/model/IgnLog.h"
#include "monitor/model/LogPlot.h"

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace ravset::monitor {

class HitMapWidget;
class LogPlotWidget;

class LogViewer : public QWidget {
  Q_OBJECT

 public:
  explicit LogViewer(QWidget* parent = nullptr);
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
  HitMapWidget* HitMap() const { return hitMap_; }
  const LogSeries& Series() const { return series_; }

 signals:
  // The user moved the cursor onto file record `record`.
  void CursorRecordChanged(int record);

 private:
  void OnPlotCursor(int sample);
  void ShowCursor(int sample);
  void UpdateHits();

  LogFile file_;
  LogSeries series_;
  settings::SettingsImage settings_;
  QString name_;
  LogPlotWidget* plot_;
  HitMapWidget* hitMap_;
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
