/*
 * Builds the Test page, with its test buttons, test values, calibration, self-test start and
 * proprietary values on the left and a scrolling live-value group on the right. A button whose
 * object name is in the test table gets a click handler. That handler looks the name up again and
 * asks the host to OR the table's bit into the table's flag set, then sets a special code counter
 * for the two calibration buttons. The monitor fills liveArea_ and selftestArea_ through PlaceLive
 * during construction. The first four output buttons take their captions from the live block, or
 * from the image when there is none, and are retitled only when the text changes.
 */
#include "shell/pages/TestPage.h"

#include <QScrollArea>
#include <QScrollBar>
#include <cstring>

#include "monitor/model/LiveDecoder.h"
#include "monitor/widget/LivePanel.h"
#include "monitor/widget/SelftestView.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ravset::shell {

namespace {

// One entry per test button: clicking ORs `bit` into the `flags` set, and a specialCode of 0 or
// above then becomes the host's special code counter.
struct TestButton {
  const char* name;
  TestFlags flags;
  uint8_t bit;
  int specialCode;  // -1: none
};

// The bits are per flag set, not in button order: ButtonTestRpm uses 4 of B, between ButtonTest02
// (2) and ButtonTest03 (8). ButtonTestN2O and ButtonSelftest are not listed, so Button gives them
// no test handler.
constexpr TestButton kTestButtons[] = {
    {"ButtonTestIgn1", TestFlags::A, 1, -1},       {"ButtonTestIgn2", TestFlags::A, 2, -1},
    {"ButtonTestIgn3", TestFlags::A, 4, -1},       {"ButtonTestIgn4", TestFlags::A, 8, -1},
    {"ButtonTest01", TestFlags::B, 1, -1},         {"ButtonTest02", TestFlags::B, 2, -1},
    {"ButtonTest03", TestFlags::B, 8, -1},         {"ButtonTest04", TestFlags::B, 16, -1},
    {"ButtonTestRpm", TestFlags::B, 4, -1},        {"ButtonTestServoPlus", TestFlags::C, 1, -1},
    {"ButtonTestServoMinus", TestFlags::C, 2, -1}, {"ButtonCalibDwell", TestFlags::A, 16, 2},
    {"ButtonCalibSPA", TestFlags::A, 32, 22},
};

// Linear search by exact object name; a name not in the table gives null, which both callers treat
// as "not a test button".
const TestButton* FindTestButton(const QString& name) {
  for (const TestButton& b : kTestButtons)
    if (name == QLatin1String(b.name)) return &b;
  return nullptr;
}

QGroupBox* Group(const char* name, QWidget* parent) {
  auto* g = new QGroupBox(parent);
  g->setObjectName(QString::fromLatin1(name));
  return g;
}

}  // namespace

QPushButton* TestPage::Button(const char* name, QWidget* parent) {
  auto* b = new QPushButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  // Auto-default off keeps the button from acting as a default button that Enter would press.
  b->setAutoDefault(false);
  if (FindTestButton(b->objectName()))
    connect(b, &QPushButton::clicked, this, [this, b] { ButtonTestClick(b); });
  return b;
}

TestPage::TestPage(ParameterPages& pages, QWidget* parent)
    : BoundPage(settings::GroupTest, pages, parent) {
  auto* outer = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  // The buttons need little width; the live values take the rest.
  outer->addLayout(left, 2);
  outer->addLayout(right, 3);

  QGroupBox* ign = Group("GroupBoxTestIgn", this);
  auto* ignRow = new QHBoxLayout(ign);
  for (const char* n : {"ButtonTestIgn1", "ButtonTestIgn2", "ButtonTestIgn3", "ButtonTestIgn4"})
    ignRow->addWidget(Button(n, ign));
  left->addWidget(ign);

  QGroupBox* outs = Group("GroupBoxTestSmes", this);
  auto* outGrid = new QGridLayout(outs);
  int i = 0;
  for (const char* n :
       {"ButtonTest01", "ButtonTest02", "ButtonTest03", "ButtonTest04", "ButtonTestN2O"}) {
    QPushButton* b = Button(n, outs);
    // Only ButtonTest01..04 are kept for captions; ButtonTestN2O (i = 4) still goes into the grid
    // at row 4/2 = 2, column 4%2 = 0.
    if (i < 4) outputButtons_[static_cast<size_t>(i)] = b;
    outGrid->addWidget(b, i / 2, i % 2);
    ++i;
  }
  left->addWidget(outs);

  QGroupBox* rpm = Group("GroupBoxTestRpm", this);
  auto* rpmGrid = new QGridLayout(rpm);
  SpinField* testRpm = Spin("TestRpm", BindSpin("test_rpm"), rpm);
  SpinField* testServo = Spin("TestServo", BindSpin("test_servo_time"), rpm);
  for (SpinField* s : {testRpm, testServo}) {
    // Wide enough for the text "25,000" in the field's own font, plus 48 pixels.
    s->setMinimumWidth(s->fontMetrics().horizontalAdvance(QStringLiteral("25,000")) + 48);
  }
  QLabel* lr = Label("LabelTestRpm", testRpm, rpm);
  QLabel* ls = Label("LabelTestServo", testServo, rpm);
  rpmGrid->addWidget(lr, 0, 0);
  rpmGrid->addWidget(testRpm, 0, 1);
  // Spans two columns so it sits above the servo plus and minus buttons together.
  rpmGrid->addWidget(Button("ButtonTestRpm", rpm), 0, 2, 1, 2);
  rpmGrid->addWidget(ls, 1, 0);
  rpmGrid->addWidget(testServo, 1, 1);
  rpmGrid->addWidget(Button("ButtonTestServoPlus", rpm), 1, 2);
  rpmGrid->addWidget(Button("ButtonTestServoMinus", rpm), 1, 3);
  left->addWidget(rpm);

  QGroupBox* calib = Group("GroupBoxCalib", this);
  auto* calibRow = new QHBoxLayout(calib);
  calibRow->addWidget(Button("ButtonCalibDwell", calib));
  calibRow->addWidget(Button("ButtonCalibSPA", calib));
  left->addWidget(calib);

  QGroupBox* self = Group("GroupBoxSelftest", this);
  auto* selfCol = new QVBoxLayout(self);
  QPushButton* start = Button("ButtonSelftest", self);
  connect(start, &QPushButton::clicked, this, [this] { ButtonSelftestClick(); });
  selfCol->addWidget(start, 0, Qt::AlignLeft);
  // The monitor adds LabelSelftest and MemoSelftest here.
  selftestArea_ = new QWidget(self);
  selftestArea_->setObjectName(QStringLiteral("SelftestArea"));
  new QVBoxLayout(selftestArea_);
  selftestArea_->layout()->setContentsMargins(0, 0, 0, 0);
  selfCol->addWidget(selftestArea_, 1);

  QGroupBox* prop = Group("GroupBoxProprietary", this);
  auto* propGrid = new QGridLayout(prop);
  // k = 0..4 gives Prop1..Prop5, bound to elements 0..4 of "proprietary", with labels
  // LabelProp1..5 and check boxes CheckBoxPropMon1..5.
  for (int k = 0; k < 5; ++k) {
    const QByteArray role = "Prop" + QByteArray::number(k + 1);
    SpinField* s = Spin(role.constData(), BindSpin("proprietary", k), prop);
    s->setSingleStep(1);
    s->setMinimumWidth(s->fontMetrics().horizontalAdvance(QStringLiteral("-32,000")) + 48);
    QLabel* l = Label(("Label" + role).constData(), s, prop);
    auto* mon = new QCheckBox(prop);
    mon->setObjectName(QStringLiteral("CheckBoxPropMon%1").arg(k + 1));
    // Ticking or unticking a box makes the host refresh the live labels.
    connect(mon, &QCheckBox::clicked, this, [this] { pages_.Host().RefreshLive(); });
    propGrid->addWidget(l, k, 0);
    propGrid->addWidget(s, k, 1);
    propGrid->addWidget(mon, k, 2);
  }
  // The stretch in the empty fourth column keeps label, field and box packed to the left.
  propGrid->setColumnStretch(3, 1);
  left->addWidget(prop);
  left->addStretch(1);

  // The monitor puts the Test page's live labels (engine speed, advance,
  // sensors, inputs, outputs, test and proprietary values) into this group.
  QGroupBox* live = Group("GroupBoxTestLive", this);
  auto* liveCol = new QVBoxLayout(live);
  // The values scroll rather than make the window taller than an 800-pixel screen.
  liveScroll_ = new QScrollArea(live);
  liveScroll_->setObjectName(QStringLiteral("TestLiveScroll"));
  liveScroll_->setFrameShape(QFrame::NoFrame);
  liveScroll_->setWidgetResizable(true);
  liveArea_ = new QWidget(liveScroll_);
  liveArea_->setObjectName(QStringLiteral("TestLiveArea"));
  new QVBoxLayout(liveArea_);
  liveArea_->layout()->setContentsMargins(0, 0, 0, 0);
  liveScroll_->setWidget(liveArea_);
  liveCol->addWidget(liveScroll_, 1);
  right->addWidget(live, 1);
  // A service tool: shown below the live values in service mode only.
  right->addWidget(self);
  // Runs only after both areas have their layouts, so the monitor can add its widgets into them.
  pages_.Host().PlaceLive(liveArea_, selftestArea_);
  // Runs last because it uses liveScroll_, the output buttons and the widgets the monitor just
  // placed.
  RetranslateExtra();
}

// The image argument is not read; captions come from the live block or, through the host, from its
// image.
void TestPage::LoadExtra(const settings::SettingsImage&) {
  CaptionOutputButtons(pages_.Host().LiveBlock());
  // Without live data the labels follow the image (outputs, channels, pick-ups).
  if (!pages_.Host().LiveBlock()) pages_.Host().RefreshLive();
}

void TestPage::TakeLive(const uint8_t* live151) {
  CaptionOutputButtons(live151);
}

// outputCaptions_ starts zeroed, so on the first call every output button whose caption is not
// empty gets its text.
void TestPage::CaptionOutputButtons(const uint8_t* live151) {
  std::array<char, 64> caption{};
  for (size_t k = 0; k < outputButtons_.size(); ++k) {
    monitor::PowerOutButtonCaption(static_cast<int>(k), live151, pages_.Host().Image(), -1,
                                   caption.data(), caption.size());
    // Only the text counts: the bytes after its end are whatever a longer one left.
    if (std::strcmp(caption.data(), outputCaptions_[k].data()) == 0) continue;
    // The whole buffer is copied, so the stored text stays terminated for the next strcmp.
    outputCaptions_[k] = caption;
    outputButtons_[k]->setText(QString::fromUtf8(caption.data()));
  }
}

void TestPage::RetranslateExtra() {
  // The caption set gave the buttons their bare names; the function follows.
  outputCaptions_ = {};
  CaptionOutputButtons(pages_.Host().LiveBlock());
  if (!pages_.Host().LiveBlock()) pages_.Host().RefreshLive();
  // The monitor's panels and self-test views were placed inside this page's areas, so findChildren
  // reaches them.
  for (auto* p : findChildren<monitor::LivePanel*>()) p->Retranslate();
  for (auto* v : findChildren<monitor::SelftestView*>()) v->Retranslate();
  // The scroll bars take the live group's title as their accessible name; the constructor always
  // creates that group, so findChild is not null here.
  const QString name = findChild<QGroupBox*>(QStringLiteral("GroupBoxTestLive"))->title();
  liveScroll_->verticalScrollBar()->setAccessibleName(name);
  liveScroll_->horizontalScrollBar()->setAccessibleName(name);
}

// Visibility does not depend on any state: outputs 1 to 3 and ignition 2 are shown, while output
// 4, ignitions 3 and 4 and N2O are hidden.
void TestPage::RefreshStatus() {
  for (const char* n :
       {"GroupBoxTestSmes", "ButtonTest01", "ButtonTest02", "ButtonTest03", "ButtonTestIgn2"})
    if (auto* w = findChild<QWidget*>(QLatin1String(n))) w->setVisible(true);
  for (const char* n : {"ButtonTest04", "ButtonTestIgn3", "ButtonTestIgn4", "ButtonTestN2O"})
    if (auto* w = findChild<QWidget*>(QLatin1String(n))) w->setVisible(false);
}

// The counter is zeroed before the flag is set, so a plain test leaves it at 0. For example,
// ButtonCalibSPA sets counter 0, then A |= 32, then counter 22.
void TestPage::ButtonTestClick(QPushButton* button) {
  const TestButton* t = FindTestButton(button->objectName());
  if (!t) return;
  PageHost& h = pages_.Host();
  h.SetSpecialCodeCounter(0);
  h.OrTestFlags(t->flags, t->bit);
  if (t->specialCode >= 0) h.SetSpecialCodeCounter(t->specialCode);
}

// Does nothing without a connected unit. With a nonzero live engine speed it starts the self-test
// with (1, 60) and requests a unit reset; at speed 0 it starts it with (2, 20).
void TestPage::ButtonSelftestClick() {
  PageHost& h = pages_.Host();
  if (!h.UnitConnected()) return;
  if (h.LiveEngineSpeed() != 0) {
    h.StartSelftest(1, 60);
    h.RequestUnit(kSelftestReset);
  } else {
    h.StartSelftest(2, 20);
  }
}

}  // namespace ravset::shell
