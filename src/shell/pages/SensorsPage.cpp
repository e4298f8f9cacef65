/*
 * Builds the sensors page. The left column holds the load sensor and servo sensor radios and two
 * buttons that take the live throttle voltage. The right side stacks three curve editors: the TP
 * and IAP calibrations, loaded and stored through the image, and a lambda curve that is always
 * hidden. RefreshStatus shows the TP curve and buttons for a TP sensor and the IAP curve for an
 * IAP sensor. Loading also refreshes the servo page's status and rebuilds the load sensor items.
 */
#include "shell/pages/SensorsPage.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "settings/Layout.h"
#include "shell/pages/MapImage.h"
#include "shell/pages/PageIndex.h"
#include "text/Captions.h"

namespace ravset::shell {

using namespace settings;
using namespace mapeditor;

namespace {

constexpr const char* kVoltage = "###Voltage##Spannung##Napětí";
// Shared by the TP and IAP calibration sheets.
constexpr uint32_t kSensorSheetFlags = SF_SWAP_AXES | SF_NO_LEFT_EXTEND | SF_NO_RIGHT_EXTEND |
                                       SF_BASE_BELOW_FIRST | SF_RANGE_LIMITER |
                                       SF_RANGE_START_LIMITER;

// Each array has two entries, which matches the scaleStepCount of 2 set on the axes.
const ScaleStep kLoadSteps[] = {{100, 10, 10, 10, 20}, {1000, 50, 50, 50, 100}};
const ScaleStep kVoltSteps[] = {{2, 0.5, 0.25, 0.25, 0.5}, {5, 1, 0.5, 0.5, 1}};

// A sensor curve: the voltage over the sensor's points (Y), with X collapsed to xCount points.
void SetUpSensorCurve(TTab* tab, const char* sheet, uint32_t flags, int xCount, const AxisSetup& y,
                      const char* yLabel) {
  TTabModel& m = tab->Model();
  const int s = m.AddSheet(sheet, "", y.name, "Voltage", xCount, y.count, flags);
  AxisSetup x;
  x.name = "";
  x.maximum = 1;
  x.count = xCount;
  x.optional = 2;
  x.collapsed = 1;
  m.SetAxis(s, 1, x);
  m.SetAxis(s, 2, y);
  if (yLabel) m.Sheet(s)->y.SetLabel(yLabel);
  AxisSetup d;
  d.name = "Voltage";
  d.unit = "V";
  d.maximum = 5000;
  d.scale = 0.001;
  d.scaleSteps = kVoltSteps;
  d.scaleStepCount = 2;
  m.SetAxis(s, 4, d);
  m.Sheet(s)->data.SetLabel(kVoltage);
  m.SelectSheet(s);
}

// A calibration curve: two load points.
void SetUpCalibration(TTab* tab, const char* sheet, const char* yName, const char* yLabel,
                      const char* yUnit, int yMax, bool yEditable) {
  AxisSetup y;
  y.name = yName;
  y.unit = yUnit;
  y.maximum = yMax;
  y.count = 2;
  y.minimumCount = 2;
  y.editable = yEditable ? 1 : 0;
  y.flags = 1;
  y.scaleSteps = kLoadSteps;
  y.scaleStepCount = 2;
  SetUpSensorCurve(tab, sheet, kSensorSheetFlags, 2, y, yLabel);
  // One narrow value column leaves the rest of the width to the curve.
  tab->Model().visibleColumns = 3;
  tab->Model().visibleRows = 2;
  // The size is fixed, so the stretch after the editors takes the spare height.
  tab->setFixedSize(600, 260);
}

// The lambda curve: voltage over six AFR points. The unit keeps no lambda settings, so the
// table has no place in the image; it is made, named and fed like the others, and hidden.
void SetUpLambda(TTab* tab) {
  // An AFR maximum of 250 at a scale of 0.1 shows up to 25.0.
  AxisSetup y;
  y.name = "AFR";
  y.maximum = 250;
  y.scale = 0.1;
  y.count = 6;
  y.flags = 1;
  SetUpSensorCurve(tab, "Lambda sensor", SF_FOLLOW_ACTUAL | SF_SWAP_AXES, 1, y, nullptr);
  tab->setFixedSize(250, 220);
}

}  // namespace

SensorsPage::SensorsPage(ParameterPages& pages, QWidget* parent)
    : MapPage(GroupSensors, pages, parent) {
  auto* outer = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  outer->addLayout(left, 0);
  loadSensor_ = Radio("RadioGroupTpsIap", Bind("load_sensor", BindKind::Coded));
  servoSensor_ = Radio("RadioGroupSensorServa", Bind("servo_sensor", BindKind::Coded));
  left->addWidget(loadSensor_);
  left->addWidget(servoSensor_);
  tps0_ = new QPushButton(this);
  tps0_->setObjectName(QStringLiteral("BitBtnTps0"));
  tps100_ = new QPushButton(this);
  tps100_->setObjectName(QStringLiteral("BitBtnTps100"));
  connect(tps0_, &QPushButton::clicked, this, [this] { TakeTpVoltage(0); });
  connect(tps100_, &QPushButton::clicked, this, [this] { TakeTpVoltage(1); });
  left->addWidget(tps0_);
  left->addWidget(tps100_);
  left->addStretch(1);

  auto* tables = new QVBoxLayout;
  outer->addSpacing(12);
  outer->addLayout(tables, 1);
  const uint32_t options = OPT_TITLE | OPT_TABLE | OPT_GRAPH2D;
  // The store callback writes the TP sheet to the image whenever the editor stores; the lambda
  // editor gets no callback.
  tp_ = editors_->Make(options, 41, this,
                       [this](SettingsImage& img, int) { StoreTp(img, *tp_->Model().Sheet(0)); });
  tp_->setObjectName(QStringLiteral("TabTpSensor"));
  SetUpCalibration(tp_, "TP sensor", "TP", "TP", "%", 100, false);
  iap_ = editors_->Make(options, 42, this, [this](SettingsImage& img, int) {
    StoreIap(img, *iap_->Model().Sheet(0));
  });
  iap_->setObjectName(QStringLiteral("TabIapSensor"));
  // Pressure runs to 999 kPa, and its two points are editable, unlike TP's.
  SetUpCalibration(iap_, "###IAP sensor##IAP-Sensor##Snímač IAP", "IAP", "###Pressure##Druck##Tlak",
                   "kPa", 999, true);
  lambda_ = editors_->Make(options, 44, this, nullptr);
  lambda_->setObjectName(QStringLiteral("TabLambdaSensor"));
  SetUpLambda(lambda_);
  // The two curves share the place: only one is shown for a load sensor.
  tables->addWidget(tp_);
  tables->addWidget(iap_);
  tables->addWidget(lambda_);
  tables->addStretch(1);
  outer->addStretch(1);
  FillItems();
}

// The load sensor texts depend on whether the servo input is the synchro IAP (a nonzero
// AdrbServoSensor). At most three lines are used, coded 0, 1 and 2.
void SensorsPage::FillItems() {
  const bool synchro = pages_.Image().b(AdrbServoSensor) != 0;
  const QStringList items =
      QString::fromUtf8(text::LoadSensorItems(synchro).data()).split(QLatin1Char('\n'));
  std::vector<std::pair<int, QString>> list;
  for (int i = 0; i < items.size() && i < 3; ++i) list.emplace_back(i, items[i]);
  loadSensor_->SetItems(list, 3);
  servoSensor_->SetItems({{0, QStringLiteral("Servo")}, {1, QStringLiteral("Synchro IAP")}}, 2);
}

void SensorsPage::LoadExtra(const SettingsImage& img) {
  editors_->LoadSpecial(img);
  LoadTp(img, *tp_->Model().Sheet(0));
  LoadIap(img, *iap_->Model().Sheet(0));
  editors_->Reload(tp_);
  editors_->Reload(iap_);
  // The servo page's enabled state depends on the servo sensor setting, so it is refreshed with
  // this load.
  if (Page* servo = pages_.PageAt(kPageServo)) servo->RefreshStatus();
  // The third load sensor item names the servo input's use.
  FillItems();
  // The code is selected after the items are refilled, so it refers to the current item list.
  loadSensor_->SelectCode(img.b(AdrbLoadSensor));
}

void SensorsPage::StoreExtra(SettingsImage& img) const {
  StoreTp(img, *tp_->Model().Sheet(0));
  StoreIap(img, *iap_->Model().Sheet(0));
}

// For example, kLoadIap shows only the IAP curve, and a sensor that is neither TP nor IAP shows no
// curve. The lambda curve is always hidden.
void SensorsPage::RefreshStatus() {
  const int sensor = pages_.Image().b(AdrbLoadSensor);
  tp_->setVisible(sensor == kLoadTp);
  tps0_->setVisible(sensor == kLoadTp);
  tps100_->setVisible(sensor == kLoadTp);
  iap_->setVisible(sensor == kLoadIap);
  lambda_->setVisible(false);
  servoSensor_->setVisible(true);
}

void SensorsPage::RetranslateExtra() {
  FillItems();
  editors_->Retranslate();
}

void SensorsPage::TakeTpVoltage(int row) {
  // Row 0 takes the 0% point and row 1 the 100% point, always in column 0.
  tp_->Model().Sheet(0)->Cell(0, row) = editors_->LiveSensorVoltage();
  editors_->Reload(tp_);
  // RequestApplyNow does not check suppression, so ApplyEdits then stores the active page,
  // including this sheet, into the image.
  pages_.RequestApplyNow();
}

}  // namespace ravset::shell
