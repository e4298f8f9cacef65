#include "monitor/widget/LivePanel.h"

#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <cstring>

#include "monitor/model/LiveMonitor.h"
#include "monitor/widget/GaugeBar.h"
#include "monitor/widget/LiveStyle.h"
#include "settings/Colours.h"

namespace ravset::monitor {

namespace {

constexpr char kEngine[] = "###Engine##Motor##Motor";
constexpr char kFunctions[] = "###Functions##Funktionen##Funkce";
constexpr char kInputs[] = "###Inputs##Eingänge##Vstupy";
constexpr char kOutputs[] = "###Outputs and servo##Ausgänge und Servo##Výstupy a servo";
constexpr char kCounters[] = "###Counters##Zähler##Počítadla";
constexpr char kService[] = "###Service values##Servicewerte##Servisní hodnoty";
constexpr char kSigned[] = "###signed##mit Vorzeichen##se znaménkem";
constexpr char kRpmGauge[] =
    "###Engine speed of the limiter##Drehzahl zum Begrenzer##Otáčky k omezovači";
constexpr char kSensorGauge[] = "###Load##Last##Zatížení";

// A value label whose size only grows while values come in: a changed digit then repaints
// the label alone instead of laying the panel out again and repainting its groups. Its hint
// is measured once per text on one line, not by the label's wrapping text layout.
class ValueLabel final : public QLabel {
 public:
  using QLabel::QLabel;

  QSize sizeHint() const override {
    const QString& t = text();
    if (t != measured_) {
      const QFontMetrics fm = fontMetrics();
      const QMargins m = contentsMargins();
      // One pixel for the fractional part the integer advance drops.
      const int w = fm.horizontalAdvance(t) + 1 + 2 * margin() + m.left() + m.right();
      const int h = fm.height() + 2 * margin() + m.top() + m.bottom();
      reserved_ = reserved_.expandedTo(QSize(w, h));
      measured_ = t;
    }
    return reserved_;
  }
  QSize minimumSizeHint() const override { return sizeHint(); }
  // A new language or font: the sizes start again from the texts then shown.
  void Remeasure() {
    reserved_ = QSize();
    measured_.clear();
    updateGeometry();
  }

 protected:
  void changeEvent(QEvent* e) override {
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) Remeasure();
    QLabel::changeEvent(e);
  }

 private:
  mutable QString measured_;
  mutable QSize reserved_;
};

QGroupBox* Group(QWidget* parent, QGridLayout** grid) {
  auto* box = new QGroupBox(parent);
  *grid = new QGridLayout(box);
  return box;
}

}  // namespace

LivePanel::LivePanel(LiveMonitor& monitor, QWidget* parent, bool signedBoxes)
    : QWidget(parent), monitor_(monitor) {
  setObjectName("LivePanel");
  auto* columns = new QGridLayout(this);

  QGridLayout* g = nullptr;
  engine_ = Group(this, &g);
  g->addWidget(AddValue(LblRpm), 0, 0);
  rpmGauge_ = new GaugeBar(engine_);
  rpmGauge_->setObjectName("CGaugeRpm");
  g->addWidget(rpmGauge_, 0, 1);
  g->addWidget(AddValue(LblSensor), 1, 0);
  sensorGauge_ = new GaugeBar(engine_);
  sensorGauge_->setObjectName("CGaugeTps");
  g->addWidget(sensorGauge_, 1, 1);
  int row = 2;
  for (int id :
       {LblSupply, LblAdvance1, LblAdvance2, LblAdvance3, LblAdvance4, LblPickup1, LblPickup2})
    g->addWidget(AddValue(id), row++, 0, 1, 2);
  g->setColumnStretch(0, 3);
  g->setColumnStretch(1, 2);
  g->setRowStretch(row, 1);
  columns->addWidget(engine_, 0, 0);

  functions_ = Group(this, &g);
  row = 0;
  for (int id : {LblKillSwitch, LblBlocking, LblClutch, LblRetard, LblSecondAdvance, LblTachoLambda,
                 LblStartLimiter, LblLimiter, LblDataError})
    g->addWidget(AddValue(id), row++, 0);
  g->setRowStretch(row, 1);
  columns->addWidget(functions_, 0, 1);

  inputs_ = Group(this, &g);
  for (int i = 0; i < 6; ++i) {
    const int id = i < 2 ? LblInput0 + i : LblInputA1 + i - 2;
    auto* caption = new QLabel(inputs_);
    captions_[static_cast<size_t>(id)] = caption;
    QLabel* value = AddValue(id);
    caption->setBuddy(value);
    g->addWidget(caption, i, 0);
    value->setMinimumWidth(value->fontMetrics().horizontalAdvance("Grounded") * 3 / 2);
    g->addWidget(value, i, 1);
  }
  // The state chips stay as wide as their texts, not the whole group.
  g->setColumnStretch(2, 1);
  g->setRowStretch(6, 1);
  columns->addWidget(inputs_, 1, 0);

  outputs_ = Group(this, &g);
  row = 0;
  for (int id :
       {int{LblPowerOut1}, LblPowerOut1 + 1, LblPowerOut1 + 2, LblPowerOut1 + 3, int{LblServo}})
    g->addWidget(AddValue(id), row++, 0);
  g->setRowStretch(row, 1);
  columns->addWidget(outputs_, 1, 1);

  counters_ = Group(this, &g);
  row = 0;
  for (int id : {LblProgrammings, LblHourMeter, LblOvervoltages})
    g->addWidget(AddValue(id), row++, 0);
  g->setRowStretch(row, 1);
  // The counters' texts are the longest; they get the whole width.
  columns->addWidget(counters_, 2, 0, 1, 2);

  service_ = Group(this, &g);
  for (int i = 0; i < 5; ++i) {
    // Test values beside the proprietary ones: the group spans the panel's width.
    g->addWidget(AddValue(LblTest1 + i), i, 0);
    g->addWidget(AddValue(LblProp1 + i), i, 1);
    if (!signedBoxes) continue;
    auto* box = new QCheckBox(service_);
    box->setObjectName(QString("CheckBoxPropMon%1").arg(i + 1));
    connect(box, &QCheckBox::toggled, this, [this, i](bool on) {
      monitor_.Options().propSigned[static_cast<size_t>(i)] = on;
      emit reshowRequested();
    });
    propSigned_[static_cast<size_t>(i)] = box;
    g->addWidget(box, i, 2);
  }
  g->setRowStretch(5, 1);
  columns->addWidget(service_, 3, 0, 1, 2);
  service_->setVisible(false);
  columns->setRowStretch(4, 1);
  columns->setColumnStretch(0, 3);
  columns->setColumnStretch(1, 2);

  Retranslate();
  Refresh();
}

QLabel* LivePanel::AddValue(int id) {
  auto* l = new ValueLabel(this);
  l->setObjectName(QString::fromLatin1(LabelObjectName(id).data(),
                                       static_cast<qsizetype>(LabelObjectName(id).size())));
  l->setAutoFillBackground(true);
  l->setTextFormat(Qt::PlainText);
  l->setMargin(2);
  labels_[static_cast<size_t>(id)] = l;
  return l;
}

void LivePanel::Retranslate() {
  // The window's captions may have written over a label (the hour meter has a caption of
  // its own): the next refresh sets every label again.
  shownValid_ = false;
  engine_->setTitle(Lang(kEngine));
  functions_->setTitle(Lang(kFunctions));
  inputs_->setTitle(Lang(kInputs));
  outputs_->setTitle(Lang(kOutputs));
  counters_->setTitle(Lang(kCounters));
  service_->setTitle(Lang(kService));
  for (int id = 0; id < LiveLabelCount; ++id) {
    QLabel* l = labels_[static_cast<size_t>(id)];
    if (!l) continue;
    static_cast<ValueLabel*>(l)->Remeasure();
    l->setAccessibleName(Lang(LabelCaption(id)));
    if (QLabel* c = captions_[static_cast<size_t>(id)]) c->setText(Lang(LabelCaption(id)) + ":");
  }
  rpmGauge_->setAccessibleName(Lang(kRpmGauge));
  sensorGauge_->setAccessibleName(Lang(kSensorGauge));
  for (int i = 0; i < 5; ++i) {
    QCheckBox* box = propSigned_[static_cast<size_t>(i)];
    if (!box) continue;
    box->setText(Lang(kSigned));
    box->setAccessibleName(Lang(LabelCaption(LblProp1 + i)) + " " + Lang(kSigned));
  }
}

void LivePanel::SetServiceMode(bool on) {
  service_->setVisible(on);
  shownValid_ = false;
  Refresh();
}

void LivePanel::ShowLabel(int id, const LiveLabel& l, bool force) {
  LiveLabel& was = shown_[static_cast<size_t>(id)];
  QLabel* w = labels_[static_cast<size_t>(id)];
  // A label in a hidden group waits until the group is shown (SetServiceMode refreshes all).
  if (!force && !w->parentWidget()->isVisibleTo(this)) return;
  if (force || std::strcmp(was.text, l.text) != 0) w->setText(QString::fromUtf8(l.text));
  if (force || was.back != l.back) ApplyBackground(w, l.back);
  if (force || was.enabled != l.enabled) w->setEnabled(l.enabled);
  if (force || was.visible != l.visible) {
    w->setVisible(l.visible);
    if (QLabel* c = captions_[static_cast<size_t>(id)]) c->setVisible(l.visible);
  }
  was = l;
}

void LivePanel::Refresh() {
  const LiveDisplay& d = monitor_.Display();
  for (int id = 0; id < LiveLabelCount; ++id)
    if (labels_[static_cast<size_t>(id)])
      ShowLabel(id, d.labels[static_cast<size_t>(id)], !shownValid_);
  shownValid_ = true;
  ApplyGauge(rpmGauge_, d.rpmGauge);
  ApplyGauge(sensorGauge_, d.sensorGauge);
}

}  // namespace ravset::monitor
