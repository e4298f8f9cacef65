/*
 * A window of its own that loads a recorded log, plots its live values in a LogPlotWidget, and
 * beside the plot shows an advance-map editor made by the makeMap callback, with a count of live
 * records per cell and the cell of the cursor marked. Open reads and parses a file and hands it to
 * SetRecording. SetRecording derives the series and settings, rebuilds the editor, and calls
 * Retranslate, which redoes all texts, the hit counts and the cursor readout. Cursor moves in the
 * plot go through OnPlotCursor to ShowCursor and leave as CursorRecordChanged with a record
 * number; SetCursorRecord moves the cursor from outside. Export writes only the live records as
 * CSV.
 */
#include "monitor/widget/LogViewer.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "files/SafeFile.h"
#include "mapeditor/widget/TTab.h"
#include "monitor/model/RecordCsv.h"
#include "monitor/widget/LogPlotWidget.h"
#include "monitor/widget/ViewerStyle.h"
#include "text/LangText.h"
#include "text/MessageBox.h"

namespace ravset::monitor {
namespace {

// The icon comes from the parent's style, so it follows the platform theme.
QToolButton* PictureButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setIcon(parent->style()->standardIcon(icon));
  b->setAutoRaise(true);
  return b;
}

// The same text serves as tooltip and accessible name, because the buttons show no words of their
// own.
void Hint(QToolButton* b, const QString& text) {
  b->setToolTip(text);
  b->setAccessibleName(text);
}

}  // namespace

LogViewer::LogViewer(AdvanceMapMaker makeMap, QWidget* parent)
    : QWidget(parent, Qt::Window), makeMap_(std::move(makeMap)) {
  setObjectName("FormLogViewer");
  plot_ = new LogPlotWidget(this);
  zoomIn_ = PictureButton(this, "ButtonZoomIn", QStyle::SP_ArrowUp);
  zoomOut_ = PictureButton(this, "ButtonZoomOut", QStyle::SP_ArrowDown);
  showAll_ = PictureButton(this, "ButtonShowAll", QStyle::SP_BrowserReload);
  zoomIn_->setText(QStringLiteral("+"));
  zoomOut_->setText(QStringLiteral("−"));
  // These two buttons show their + and minus characters instead of an icon.
  for (QToolButton* b : {zoomIn_, zoomOut_}) b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  export_ = new QPushButton(this);
  export_->setObjectName("ButtonExportCsv");
  mapLabel_ = new QLabel(this);
  map_ = new QComboBox(this);
  map_->setObjectName("ComboBoxHitMap");
  // Two placeholder items that Retranslate names; the index is the map number and is used as the
  // editor's sheet index.
  map_->addItems({QString(), QString()});
  map_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  // The buddy lets the label's & shortcut move focus to the combo box.
  mapLabel_->setBuddy(map_);
  hitTitle_ = new QLabel(this);
  hitTitle_->setObjectName("LabelHitTitle");
  hitTitle_->setWordWrap(true);
  readout_ = new QLabel(this);
  readout_->setObjectName("LabelCursor");
  readout_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* tools = new QHBoxLayout;
  for (QToolButton* b : {zoomIn_, zoomOut_, showAll_}) tools->addWidget(b);
  tools->addSpacing(8);
  tools->addWidget(export_);
  tools->addStretch(1);
  tools->addWidget(mapLabel_);
  tools->addWidget(map_);

  auto* right = new QWidget(this);
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  rightLayout->addWidget(hitTitle_);
  mapArea_ = new QVBoxLayout;
  rightLayout->addLayout(mapArea_, 1);
  auto* split = new QSplitter(Qt::Horizontal, this);
  split->addWidget(plot_);
  split->addWidget(right);
  // The map needs more than half the width for its fifteen columns to stay readable.
  split->setStretchFactor(0, 1);
  split->setStretchFactor(1, 1);
  split->setChildrenCollapsible(false);
  // The starting sizes give the map side 740 of 1260 pixels.
  split->setSizes({520, 740});

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(tools);
  layout->addWidget(split, 1);
  layout->addWidget(readout_);

  connect(zoomIn_, &QToolButton::clicked, this, [this] { plot_->ZoomBy(0.5); });
  connect(zoomOut_, &QToolButton::clicked, this, [this] { plot_->ZoomBy(2); });
  connect(showAll_, &QToolButton::clicked, plot_, &LogPlotWidget::ShowAll);
  connect(export_, &QPushButton::clicked, this, [this] {
    QString path = QFileDialog::getSaveFileName(
        this, Tr("###Export CSV##CSV exportieren##Export CSV"),
        QFileInfo(name_).completeBaseName() + QStringLiteral(".csv"),
        Tr("###CSV file (*.csv)##CSV-Datei (*.csv)##Soubor CSV (*.csv)"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty()) return;
    // Adds the extension when the chosen name lacks it, in any letter case.
    if (!path.endsWith(".csv", Qt::CaseInsensitive)) path += ".csv";
    ExportCsv(path);
  });
  // Choosing another map recounts the hits on that map's axes.
  connect(map_, &QComboBox::currentIndexChanged, this, [this] { UpdateHits(); });
  connect(plot_, &LogPlotWidget::CursorMoved, this, &LogViewer::OnPlotCursor);
  MakeMap();
  // Whether the map side is shown is decided here, from the editor made at construction; with no
  // maker, or a maker that returns null, it stays hidden.
  right->setVisible(hitMap_ != nullptr);
  mapLabel_->setVisible(hitMap_ != nullptr);
  map_->setVisible(hitMap_ != nullptr);
  Retranslate();
  resize(1180, 640);
}

// Ends with UpdateHits and ShowCursor, so the hit title and the readout are rebuilt in the new
// language.
void LogViewer::Retranslate() {
  Hint(zoomIn_, Tr("###Zoom in (+, mouse wheel)##Vergrößern (+, Mausrad)##Přiblížit (+, kolečko "
                   "myši)"));
  Hint(zoomOut_, Tr("###Zoom out (-, mouse wheel)##Verkleinern (-, Mausrad)##Oddálit (-, kolečko "
                    "myši)"));
  Hint(showAll_, Tr("###Show all (Home)##Alles zeigen (Pos1)##Zobrazit vše (Home)"));
  export_->setText(Tr("###Export CSV…##CSV exportieren…##Export CSV…"));
  mapLabel_->setText(Tr("###&Hits on:##&Treffer auf:##&Četnost v:"));
  map_->setItemText(0, Tr("###Advance map 1##Zündkennfeld 1##Mapa předstihu 1"));
  map_->setItemText(1, Tr("###Advance map 2##Zündkennfeld 2##Mapa předstihu 2"));
  map_->setAccessibleName(mapLabel_->text().remove(u'&'));
  if (hitMap_) hitMap_->SetLanguage(text::CurrentLanguage());
  plot_->setAccessibleName(
      Tr("###Recorded values over time##Aufgezeichnete Werte über der "
         "Zeit##Zaznamenané hodnoty v čase"));
  setWindowTitle(
      Tr("###Log viewer##Protokollansicht##Prohlížeč záznamu") +
      (name_.isEmpty() ? QString() : QStringLiteral(" – ") + QFileInfo(name_).fileName()));
  UpdateHits();
  ShowCursor(plot_->CursorSample());
}

bool LogViewer::Open(const QString& path) {
  std::string bytes;
  // Files larger than kLogMaxFile bytes are not read into memory.
  const files::ReadStatus rs = files::ReadFileBounded(path.toStdString(), kLogMaxFile, bytes);
  LogFile f;
  // Preset to TooLarge, so any read status other than Ok or CannotOpen leads to the TooLarge
  // message.
  LoadResult r{LoadStatus::TooLarge, 0};
  if (rs == files::ReadStatus::Ok)
    r = f.Load({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  if (rs == files::ReadStatus::CannotOpen || !r.ok()) {
    const QString why = rs == files::ReadStatus::CannotOpen
                            ? Tr("###The file cannot be opened.##Die Datei kann nicht geöffnet "
                                 "werden.##Soubor nelze otevřít.")
                            : QString::fromStdString(LoadMessage(r));
    // The path comes first and the reason on a second line.
    ShowError(path + QStringLiteral("\n") + why);
    return false;
  }
  SetRecording(f, path);
  return true;
}

void LogViewer::SetRecording(const LogFile& file, const QString& name) {
  // The viewer keeps its own copy; the plot gets a pointer to the member series_, so the series
  // lives as long as the viewer.
  file_ = file;
  name_ = name;
  series_ = ExtractSeries(file_);
  // The map editor is built on these settings.
  settings_ = LastSettings(file_);
  plot_->SetSeries(&series_);
  MakeMap();
  Retranslate();
}

void LogViewer::ChooseMap(int map) {
  // A change of index fires currentIndexChanged and so runs UpdateHits.
  map_->setCurrentIndex(map);
}

// The map editor again, on the recording's settings; its sheet tabs choose the map too.
void LogViewer::MakeMap() {
  if (!makeMap_) return;
  // The old editor is deleted before the new one is made; when the maker returns null, hitMap_
  // stays null.
  delete hitMap_;
  hitMap_ = makeMap_(settings_, this);
  if (!hitMap_) return;
  hitMap_->setObjectName("TabHitMap");
  mapArea_->addWidget(hitMap_, 1);
  connect(hitMap_, &mapeditor::TTab::tableChanged, this, [this](int sheet) {
    // A sheet index outside the combo's items is ignored; a valid one changes the combo and so
    // recounts through UpdateHits.
    if (sheet >= 0 && sheet < map_->count()) map_->setCurrentIndex(sheet);
  });
}

// Counted on the axes the editor shows for the chosen map, so a cell's count is where its
// live marker would have stood.
void LogViewer::UpdateHits() {
  std::vector<int> rpm, load;
  if (hitMap_) {
    hitMap_->ShowSheet(map_->currentIndex());
    if (const mapeditor::CSheet* s = hitMap_->Model().Current()) {
      for (int c = 0; c < s->x.count; ++c)
        rpm.push_back(static_cast<int>(std::lround(s->x.values[c] * s->x.scale)));
      // A collapsed load axis leaves load empty.
      if (!s->y.collapsed)
        for (int r = 0; r < s->y.count; ++r)
          load.push_back(static_cast<int>(std::lround(s->y.values[r] * s->y.scale)));
    }
  }
  hits_ = CountHits(rpm, load, series_);
  if (hitMap_) {
    // Only the first rows times kMapCols counts are passed, row by row, kMapCols per row.
    hitMap_->SetCellOverlay(std::vector<int>(hits_.count.begin(),
                                             hits_.count.begin() + hits_.rows * settings::kMapCols),
                            settings::kMapCols);
    hitMap_->setAccessibleName(map_->currentText());
  }
  hitTitle_->setText(
      Tr("###Live records per cell (nearest RPM and load point): %1 of %2 with the engine "
         "running##Live-Datensätze je Zelle (nächster Drehzahl- und Lastpunkt): %1 von %2 mit "
         "laufendem Motor##Živé záznamy na buňku (nejbližší bod otáček a zatížení): %1 z %2 při "
         "běžícím motoru")
          .arg(hits_.total)
          .arg(series_.Count()));
  // The cursor's cell is marked again, since the chosen map's axes may differ.
  ShowCursor(plot_->CursorSample());
}

// The editor's own selection marks the cell of the cursor's moment.
void LogViewer::MarkCell(int row, int col) {
  if (!hitMap_) return;
  mapeditor::TTabModel& m = hitMap_->Model();
  // A negative row or column clears the selection, so no cell is marked.
  if (row < 0 || col < 0)
    m.ClearSelection();
  else
    m.SelectCells(col, row, col, row);
  // Render and then update repaint the editor with the new selection.
  hitMap_->Render();
  hitMap_->update();
}

void LogViewer::SetCursorRecord(int record) {
  if (series_.Count() == 0) return;
  // The last live record at or before the record shown.
  const auto it = std::upper_bound(series_.record.begin(), series_.record.end(), record);
  const int sample =
      it == series_.record.begin() ? 0 : static_cast<int>(it - series_.record.begin()) - 1;
  // SetCursorSample sends no signal, so CursorRecordChanged does not echo back; the readout is
  // therefore updated directly.
  plot_->SetCursorSample(sample);
  ShowCursor(sample);
}

void LogViewer::OnPlotCursor(int sample) {
  ShowCursor(sample);
  // The range check keeps -1 and stale indices away from the record array.
  if (sample >= 0 && sample < series_.Count())
    emit CursorRecordChanged(series_.record[static_cast<size_t>(sample)]);
}

void LogViewer::ShowCursor(int sample) {
  if (sample < 0 || sample >= series_.Count()) {
    readout_->setText(
        Tr("###Click into the plots to place the cursor.##In die Verläufe klicken, "
           "um den Cursor zu setzen.##Kliknutím do grafů umístíte kurzor."));
    MarkCell(-1, -1);
    return;
  }
  const size_t i = static_cast<size_t>(sample);
  auto v = [&](int s) { return series_.values[static_cast<size_t>(s)][i]; };
  auto adv = [&](int s) {
    // A NaN advance shows the word for base instead of a number; other values show as whole
    // degrees.
    return std::isnan(v(s)) ? Tr("###base##Basis##základ") : QString::number(v(s), 'f', 0) + u'°';
  };
  QString outs;
  // Each output shows as 1 above 0.5 and 0 otherwise, in output order, giving text such as 1010.
  for (int o = 0; o < 4; ++o) outs += v(SerOut1 + o) > 0.5f ? u'1' : u'0';
  readout_->setText(
      Tr("###%1 s   rpm %2   advance %3 / %4   load %5   U %6 V   outputs %7   "
         "servo %8 / %9 mV##%1 s   U/min %2   Vorzündung %3 / %4   Last %5   U %6 V   "
         "Ausgänge %7   Servo %8 / %9 mV##%1 s   ot/min %2   předstih %3 / %4   "
         "zatížení %5   U %6 V   výstupy %7   servo %8 / %9 mV")
          .arg(series_.timeMs[i] / 1000.0, 0, 'f', 3)
          .arg(v(SerRpm), 0, 'f', 0)
          .arg(adv(SerAdvance1), adv(SerAdvance2))
          .arg(v(SerLoad), 0, 'f', 0)
          .arg(v(SerSupply), 0, 'f', 2)
          .arg(outs)
          .arg(v(SerServoActual), 0, 'f', 0)
          .arg(v(SerServoDesired), 0, 'f', 0));
  int row = -1, col = -1;
  // A cell is marked only while the engine speed is above zero; otherwise row and column stay -1
  // and the selection is cleared.
  if (v(SerRpm) > 0) CellOf(hits_, v(SerRpm), v(SerLoad), row, col);
  MarkCell(row, col);
}

bool LogViewer::ExportCsv(const QString& path) {
  std::string out(RecordCsvHeader());
  out += '\n';
  char row[256];
  for (int i = 0; i < file_.Count(); ++i) {
    const LogRecord r = file_.Record(i);
    // Only live records go into the CSV; all other record types are skipped.
    if (r.type != RecLive) continue;
    out.append(row, static_cast<size_t>(
                        FormatRecordCsv(row, sizeof row, r.payload.data(), r.timeMs / 1000.0)));
    out += '\n';
  }
  // On a failed write the user gets an error box and the caller gets false.
  if (files::WriteFileSafely(path.toStdString(), out)) return true;
  ShowError(Tr("###%1 cannot be written.##%1 kann nicht geschrieben werden.##%1 nelze zapsat.")
                .arg(path));
  return false;
}

void LogViewer::ShowError(const QString& text) {
  // The program's own box: the window shows it, tests read it.
  text::ShowMessageBox(text.toStdString(), Tr("###Error##Fehler##Chyba").toStdString(),
                       text::MsgButtons::Ok, text::MsgIcon::Error);
}

}  // namespace ravset::monitor
