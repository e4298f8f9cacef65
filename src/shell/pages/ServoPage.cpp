/*
 * Builds the servo page: one map of servo position over RPM and TP, an enable box, a per-cent box,
 * and hysteresis and off spins. The map editor's store callback writes the enable bit and map,
 * then mirrors the enable bit into the box under suppression. StoreExtra converts every cell when
 * the per-cent box differs from the image's flag. RefreshStatus enables the boxes only for the
 * servo input, shows the spins while the servo is enabled and recolours the axes when the unit
 * changes.
 */
#include "shell/pages/ServoPage.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "settings/Layout.h"
#include "shell/pages/MapImage.h"

namespace ravset::shell {

using namespace settings;
using namespace mapeditor;

namespace {
// Axis colours for a per-cent map and a volt map; RefreshStatus picks one.
constexpr uint32_t kPercentColour = 0xFFF0CE;
constexpr uint32_t kVoltColour = 0xFFDBCE;
}  // namespace

ServoPage::ServoPage(ParameterPages& pages, QWidget* parent) : MapPage(GroupServo, pages, parent) {
  auto* v = new QVBoxLayout(this);
  tab_ = editors_->Make(OPT_TOOLBAR | OPT_TABLE | OPT_GRAPH2D | OPT_GRAPH3D, 1, this,
                        [this](SettingsImage& img, int) {
                          const CSheet& s = *tab_->Model().Sheet(0);
                          // The sheet's enable switch (SF_ENABLE_SWITCH) is the source of the
                          // enable bit here.
                          img.setB(AdrbServoEnable, s.enabled ? 1 : 0);
                          StoreServo(img, s);
                          // The page's store follows with the box, so it must agree.
                          ParameterPages::Suppress quiet(pages_);
                          // While quiet lives, any RequestApply this change causes returns at
                          // once.
                          enable_->setChecked(s.enabled != 0);
                        });
  tab_->setObjectName(QStringLiteral("TabServo"));
  TTabModel& m = tab_->Model();
  const int s =
      m.AddSheet("Servo", "RPM", "TP", "U", kMapCols, kMapRows,
                 SF_FOLLOW_ACTUAL | SF_ENABLE_SWITCH | SF_RANGE_LIMITER | SF_RANGE_START_LIMITER);
  m.SetAxis(s, 1, RpmAxis(kMapCols));
  m.SetAxis(s, 2, TpAxis(kMapRows, 1));
  AxisSetup d;
  d.name = "U";
  d.unit = "V";
  d.maximum = 250;
  // A maximum of 250 at a scale of 0.02 shows 0 to 5.0 V.
  d.scale = 0.02;
  m.SetAxis(s, 4, d);
  m.Sheet(s)->x.resizable = 1;
  m.SelectSheet(s);
  v->addWidget(tab_, 1);

  auto* band = new QHBoxLayout;
  v->addLayout(band);
  enable_ = Check("CheckBoxServoEnable", Bind("servo_enable", BindKind::Check));
  // The per-cent box converts the map when it changes: the page stores it itself.
  percent_ = new QCheckBox(this);
  percent_->setObjectName(QStringLiteral("CheckBoxServoProcenta"));
  Route(percent_);
  hyster_ = Spin("ServoHyster", BindSpin("servo_hysteresis"));
  hysterLabel_ = Label("LabelServoHyster", hyster_);
  off_ = Spin("ServoNo", BindSpin("servo_off"));
  offLabel_ = Label("LabelServoNo", off_);
  band->addWidget(enable_);
  band->addSpacing(16);
  band->addWidget(percent_);
  band->addSpacing(24);
  band->addWidget(hysterLabel_);
  band->addWidget(hyster_);
  band->addSpacing(16);
  band->addWidget(offLabel_);
  band->addWidget(off_);
  band->addStretch(1);
}

void ServoPage::LoadExtra(const SettingsImage& img) {
  editors_->LoadSpecial(img);
  // The box shows the image's unit flag, which StoreExtra compares against later.
  percent_->setChecked(img.b(AdrbServoPercent) != 0);
  LoadServo(img, *tab_->Model().Sheet(0));
  editors_->Reload(tab_);
}

void ServoPage::StoreExtra(SettingsImage& img) const {
  CSheet& s = *tab_->Model().Sheet(0);
  const bool was = img.b(AdrbServoPercent) != 0;
  const bool now = percent_->isChecked();
  // Cells are converted only when the box and the image disagree. For example, with the image in
  // volts and the box checked, each cell goes through ServoToPercent, the data axis switches to
  // per cent and the flag is set to 1.
  if (was != now) {
    // The map keeps its positions in the new unit.
    for (int r = 0; r < kMapRows; ++r)
      for (int c = 0; c < kMapCols; ++c)
        s.Cell(c, r) = now ? ServoToPercent(s.Cell(c, r)) : ServoToVolts(s.Cell(c, r));
    SetServoDataAxis(s.data, now, false);
    img.setB(AdrbServoPercent, now ? 1 : 0);
  }
  // StoreServo runs after any conversion, so the image receives the cells in the new unit.
  StoreServo(img, s);
  // The sheet's switch then follows the image's enable bit, so the editor and the box show the
  // same state.
  s.enabled = img.b(AdrbServoEnable) != 0 ? 1 : 0;
}

void ServoPage::RefreshStatus() {
  const SettingsImage& img = pages_.Image();
  // Servo sensor code 0 is the servo input; with the synchro IAP (code 1), both boxes are
  // disabled.
  const bool servoInput = img.b(AdrbServoSensor) == 0;
  enable_->setEnabled(servoInput);
  percent_->setEnabled(servoInput);
  const bool on = img.b(AdrbServoEnable) != 0;
  for (QWidget* w : {static_cast<QWidget*>(hyster_), static_cast<QWidget*>(off_),
                     static_cast<QWidget*>(hysterLabel_), static_cast<QWidget*>(offLabel_)})
    w->setVisible(on);
  const uint32_t colour = img.b(AdrbServoPercent) ? kPercentColour : kVoltColour;
  // The axes are recoloured and the editor reloaded only when the unit changes, not on every
  // refresh.
  if (colour != colour_) {
    colour_ = colour;
    CSheet& s = *tab_->Model().Sheet(0);
    s.x.colour = s.y.colour = s.data.colour = colour;
    editors_->Reload(tab_);
  }
}

void ServoPage::RetranslateExtra() {
  editors_->Retranslate();
}

}  // namespace ravset::shell
