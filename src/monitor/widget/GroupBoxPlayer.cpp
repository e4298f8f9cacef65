/*
 * Builds the player box's widgets and ties them to the Player. The buttons and the bar call into
 * the Player, and each change the Player reports through PlayerChanged is copied onto the buttons'
 * enabled states, the bar, the two labels and any open log viewer before the window hears of it.
 * File names come through askFile_, which the constructor sets to Qt's file dialogs and which
 * SetAskFile can replace. The log viewer is a separate top-level window made on first use and held
 * by a QPointer; in playback its cursor and the bar's position follow each other both ways.
 * Stopping a recording keeps asking for new files until one is written or the user cancels.
 */
#include "monitor/widget/GroupBoxPlayer.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QToolButton>

#include "monitor/widget/LogViewer.h"
#include "monitor/widget/ViewerStyle.h"
#include "text/LangText.h"
#include "text/MessageBox.h"

namespace ravset::monitor {
namespace {

// "Short|Long" hint: the tool tip shows the short part, the status bar the long one.
void SetHint(QToolButton* b, const char* langHint) {
  const QString hint = Tr(langHint);
  // Without a '|' indexOf gives -1, so left(-1) and mid(0) both yield the whole hint, and tip and
  // status text come out the same.
  const qsizetype bar = hint.indexOf(u'|');
  b->setToolTip(hint.left(bar));
  b->setStatusTip(hint.mid(bar + 1));
  b->setAccessibleName(hint.left(bar));
}

// Each language's text holds a short and a long hint split by '|', the form SetHint expects.
constexpr const char* kRecordHint =
    "###Record|Start to record all events and monitor##Aufnehmen|Alle Ereignisse und den Monitor "
    "aufzeichnen##Nahrávat|Začít nahrávat všechny události a monitor";
constexpr const char* kPlayHint =
    "###Play|Play stored events and monitor##Abspielen|Aufgezeichnete Ereignisse und Monitor "
    "abspielen##Přehrát|Přehrát uložené události a monitor";
constexpr const char* kPauseHint =
    "###Pause|Pause Play or Record##Pause|Wiedergabe oder Aufnahme anhalten##Pauza|Pozastavit "
    "přehrávání nebo nahrávání";
constexpr const char* kStopHint =
    "###Stop|Stop Play or Record##Stopp|Wiedergabe oder Aufnahme beenden##Stop|Ukončit "
    "přehrávání nebo nahrávání";
constexpr const char* kTitle = "###Monitor Player##Monitor-Player##Přehrávač monitoru";
constexpr const char* kFilter =
    "###IGN log file (*.ignlog)##IGN-Protokolldatei (*.ignlog)##Soubor záznamu IGN (*.ignlog)";

enum class Glyph { Record, Play, Pause, Stop };

// Button pictures drawn for the screen's pixel ratio, so they stay sharp at 200 %.
QIcon MakeIcon(Glyph g, qreal dpr) {
  // Shapes are drawn in 16-unit logical coordinates on a pixmap of 16 × dpr pixels: at dpr 2 the
  // pixmap is 32 × 32, so each shape covers twice the pixels in each direction.
  const int side = 16;
  QPixmap pm(QSize(side, side) * dpr);
  pm.setDevicePixelRatio(dpr);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  const QColor ink(0x30, 0x36, 0x3d);
  switch (g) {
    case Glyph::Record:
      p.setBrush(colours::kRecord);
      p.drawEllipse(QRectF(3, 3, 10, 10));
      break;
    case Glyph::Play: {
      QPainterPath path;
      path.moveTo(4, 2.5);
      path.lineTo(13.5, 8);
      path.lineTo(4, 13.5);
      path.closeSubpath();
      p.setBrush(ink);
      p.drawPath(path);
      break;
    }
    case Glyph::Pause:
      p.setBrush(ink);
      p.drawRect(QRectF(4, 3, 3, 10));
      p.drawRect(QRectF(9, 3, 3, 10));
      break;
    case Glyph::Stop:
      p.setBrush(ink);
      p.drawRect(QRectF(3.5, 3.5, 9, 9));
      break;
  }
  return QIcon(pm);
}

// The default clock: NowMs counts milliseconds from this object's construction, UnixSeconds reads
// wall-clock seconds since the Unix epoch.
class QtClock final : public PlayerClock {
 public:
  QtClock() { timer_.start(); }
  int64_t NowMs() override { return timer_.elapsed(); }
  int64_t UnixSeconds() override { return QDateTime::currentSecsSinceEpoch(); }

 private:
  QElapsedTimer timer_;
};

}  // namespace

// Members are initialised in declaration order, and ownClock_ is declared before player_, so the
// clock made here when `clock` is null already exists when player_ takes a reference to it.
GroupBoxPlayer::GroupBoxPlayer(PlayerHost& window, std::string ident, PlayerClock* clock,
                               QWidget* parent)
    : QGroupBox(parent),
      window_(window),
      ownClock_(clock ? nullptr : std::make_unique<QtClock>()),
      player_(*this, clock ? *clock : *ownClock_, std::move(ident)),
      askFile_([](QWidget* owner, const QString& title, bool save) {
        // A save or an open dialog with the translated filter; a cancelled dialog returns an empty
        // string, which every caller takes as giving up.
        const QString filter = Tr(kFilter);
        return save ? QFileDialog::getSaveFileName(owner, title, {}, filter)
                    : QFileDialog::getOpenFileName(owner, title, {}, filter);
      }) {
  setObjectName("GroupBoxPlayer");
  // Icons are drawn once, at the box's pixel ratio at construction time.
  auto make = [&](const char* name, Glyph g) {
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setIcon(MakeIcon(g, devicePixelRatioF()));
    b->setAutoRaise(true);
    return b;
  };
  record_ = make("SpeedButtonPlay1", Glyph::Record);
  play_ = make("SpeedButtonPlay2", Glyph::Play);
  pause_ = make("SpeedButtonPlay3", Glyph::Pause);
  stop_ = make("SpeedButtonPlay4", Glyph::Stop);
  bar_ = new QScrollBar(Qt::Horizontal, this);
  bar_->setObjectName("ScrollBarPlay");
  // About twenty average characters wide, so the bar keeps some length when the box is squeezed.
  bar_->setMinimumWidth(fontMetrics().averageCharWidth() * 20);
  position_ = new QLabel(this);
  position_->setObjectName("LabelPlayPos");
  file_ = new QLabel(this);
  file_->setObjectName("LabelPlayFile");
  file_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  viewerButton_ = new QPushButton(this);
  viewerButton_->setObjectName("ButtonLogViewer");

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(2);
  for (QToolButton* b : {record_, play_, pause_, stop_}) buttons->addWidget(b);
  buttons->addWidget(bar_, 1);
  buttons->addWidget(viewerButton_);
  auto* grid = new QGridLayout(this);
  grid->addLayout(buttons, 0, 0);
  grid->addWidget(position_, 1, 0);
  grid->addWidget(file_, 2, 0);

  connect(record_, &QToolButton::clicked, this, &GroupBoxPlayer::OnRecord);
  connect(play_, &QToolButton::clicked, this, &GroupBoxPlayer::OnPlay);
  connect(pause_, &QToolButton::clicked, this, [this] { player_.Pause(); });
  connect(stop_, &QToolButton::clicked, this, &GroupBoxPlayer::OnStop);
  connect(bar_, &QScrollBar::valueChanged, this, &GroupBoxPlayer::OnBar);
  connect(viewerButton_, &QPushButton::clicked, this, [this] { OpenViewer(); });
  // Texts first, then the controls are set from the player's current state, so the box never shows
  // the widgets' defaults.
  Retranslate();
  PlayerChanged();
}

GroupBoxPlayer::~GroupBoxPlayer() {
  // The viewer is a top-level window without a parent, so the box deletes it here; the QPointer is
  // already null once a closed viewer was deleted through WA_DeleteOnClose.
  if (viewer_) delete viewer_.data();
}

LogViewer* GroupBoxPlayer::Viewer() const {
  return viewer_;
}

void GroupBoxPlayer::Retranslate() {
  setTitle(Tr(kTitle));
  SetHint(record_, kRecordHint);
  SetHint(play_, kPlayHint);
  SetHint(pause_, kPauseHint);
  SetHint(stop_, kStopHint);
  bar_->setAccessibleName(Tr("###Position##Position##Pozice"));
  viewerButton_->setText(Tr("###Log viewer…##Protokollansicht…##Prohlížeč záznamu…"));
  viewerButton_->setToolTip(
      Tr("###Plots of the recording over time and the map cells the engine used##Verläufe der "
         "Aufzeichnung und die vom Motor genutzten Kennfeldzellen##Průběhy záznamu a buňky mapy, "
         "které motor použil"));
  PlayerChanged();
  if (viewer_) viewer_->Retranslate();
}

void GroupBoxPlayer::Monitors(int16_t* m) {
  const auto screens = QGuiApplication::screens();
  // At most four screens, four values each (left, width, top, height), so `m` must hold 16
  // entries. Further screens are left out, slots of absent screens are not written, and
  // coordinates are narrowed to int16_t.
  for (int i = 0; i < screens.size() && i < 4; ++i) {
    const QRect g = screens[i]->geometry();
    m[4 * i + 0] = static_cast<int16_t>(g.left());
    m[4 * i + 1] = static_cast<int16_t>(g.width());
    m[4 * i + 2] = static_cast<int16_t>(g.top());
    m[4 * i + 3] = static_cast<int16_t>(g.height());
  }
}

void GroupBoxPlayer::PlayerChanged() {
  const PlayerControls c = player_.Controls();
  record_->setEnabled(c.record);
  play_->setEnabled(c.play);
  pause_->setEnabled(c.pause);
  stop_->setEnabled(c.stop);
  bar_->setVisible(c.barVisible);
  position_->setVisible(c.positionVisible);
  position_->setText(QString::fromUtf8(c.position));
  file_->setVisible(c.fileVisible);
  if (c.fileVisible)
    file_->setText(QFileInfo(QString::fromStdString(player_.FileName())).fileName());
  if (c.barVisible) {
    // movingBar_ marks the bar changes made here, so OnBar does not hand them back to the player
    // as a seek.
    movingBar_ = true;
    bar_->setRange(0, c.barMax);
    // A page is a twentieth of the range, at least 1: barMax 1000 gives 50, barMax 10 gives 1.
    bar_->setPageStep(std::max(1, c.barMax / 20));
    bar_->setValue(c.barPosition);
    movingBar_ = false;
  }
  // Only in playback does the viewer's cursor follow the player's position.
  if (viewer_ && player_.PlaybackMode())
    viewer_->SetCursorRecord(player_.RecordOfPosition(player_.Position()));
  window_.PlayerChanged();
}

void GroupBoxPlayer::ShowError(std::string_view title, std::string_view text) {
  // The program's own box: the window shows it, a program without one records it.
  text::ShowMessageBox(text, text::ResolveLangText(title), text::MsgButtons::Ok,
                       text::MsgIcon::Error);
}

bool GroupBoxPlayer::RecordTo(const QString& path) {
  return player_.StartRecording(path.toStdString());
}

bool GroupBoxPlayer::PlayFrom(const QString& path) {
  return player_.StartPlayback(path.toStdString());
}

void GroupBoxPlayer::OnRecord() {
  // A paused recording resumes instead of asking for a new file; OnPlay does the same for a paused
  // playback.
  if (player_.State() == PLAYER_RECORDING_PAUSED) {
    player_.Resume();
    return;
  }
  QString path = askFile_(this, Tr("###Record##Aufnehmen##Nahrávat"), true);
  if (path.isEmpty()) return;
  // For example "ride" becomes "ride.ignlog", while "RIDE.IGNLOG" is kept as it is.
  if (!path.endsWith(".ignlog", Qt::CaseInsensitive)) path += ".ignlog";
  RecordTo(path);
}

void GroupBoxPlayer::OnPlay() {
  if (player_.State() == PLAYER_PLAYING_PAUSED) {
    player_.Resume();
    return;
  }
  const QString path = askFile_(this, Tr("###Play##Abspielen##Přehrát"), false);
  if (!path.isEmpty()) PlayFrom(path);
}

// Stops; when the recording cannot be written there, asks for other files until one takes it
// or the user gives up (the recording then stays, paused).
bool GroupBoxPlayer::StopAsking() {
  // Stop fails while the recording cannot be written; each path the user gives is tried by the
  // next Stop.
  while (!player_.Stop()) {
    const QString path =
        askFile_(this, Tr("###Save the recording##Aufnahme speichern##Uložit záznam"), true);
    if (path.isEmpty()) return false;
    player_.SetRecordingPath(path.toStdString());
  }
  return true;
}

void GroupBoxPlayer::OnStop() {
  StopAsking();
}

bool GroupBoxPlayer::WindowClosing() {
  // Not recording, or the recording was written: the window may close without a question.
  if (!player_.Recording() || StopAsking()) return true;
  // A ride that could not be written goes only on the user's word.
  const std::string text(text::ResolveLangText(
      "###The recording could not be saved. Close and lose it?##Die Aufnahme konnte nicht "
      "gespeichert werden. Schließen und sie verwerfen?##Záznam se nepodařilo uložit. Zavřít a "
      "přijít o něj?"));
  // The window closes only on Yes; No is passed as the box's default result.
  return text::ShowMessageBox(text, text::ResolveLangText(kTitle), text::MsgButtons::YesNo,
                              text::MsgIcon::Warning, text::MsgResult::No) == text::MsgResult::Yes;
}

void GroupBoxPlayer::OnBar(int value) {
  // Ignores the value changes PlayerChanged makes itself.
  if (movingBar_) return;
  player_.SetPosition(value);
}

void GroupBoxPlayer::OnViewerCursor(int record) {
  if (!player_.PlaybackMode()) return;
  // Turns the viewer's record number into a player position: with SnapshotCount 3, record 10
  // becomes position 8. Outside playback the viewer's cursor does not move the player.
  player_.SetPosition(record - player_.File().SnapshotCount() + 1);
}

LogViewer* GroupBoxPlayer::OpenViewer(const QString& path) {
  if (!viewer_) {
    // Made once and then reused; WA_DeleteOnClose deletes it when it closes, the QPointer then
    // reads null, and the next call builds a new one with the current makeMap_.
    viewer_ = new LogViewer(makeMap_);
    viewer_->setAttribute(Qt::WA_DeleteOnClose);
    connect(viewer_, &LogViewer::CursorRecordChanged, this, &GroupBoxPlayer::OnViewerCursor);
  }
  // In playback the viewer shows the file being played, with no dialog, and its cursor is set to
  // the current position.
  if (player_.PlaybackMode()) {
    viewer_->SetRecording(player_.File(), QString::fromStdString(player_.FileName()));
    viewer_->SetCursorRecord(player_.RecordOfPosition(player_.Position()));
  } else {
    QString file = path;
    if (file.isEmpty())
      file = askFile_(this, Tr("###Log viewer##Protokollansicht##Prohlížeč záznamu"), false);
    if (file.isEmpty() || !viewer_->Open(file)) {
      // Nothing to show: a viewer still without a recording is closed, and so deleted, rather than
      // left empty; one already showing a recording stays as it was.
      if (!viewer_->HasRecording()) viewer_->close();
      return viewer_;
    }
  }
  viewer_->show();
  viewer_->raise();
  return viewer_;
}

}  // namespace ravset::monitor
