/*
 * Builds the power-out page: four sets of mode radios, on/off and PWM tables and spin fields, laid
 * out in a two-by-two grid. Only the sets below kPowerOutputs are bound to image fields and shown.
 * The remaining set is built unbound, so every Set has live widgets. LoadExtra reshapes the tables
 * when the mode or load sensor changes, then loads their cells. StoreExtra writes the cells back,
 * RefreshStatus shows what each mode uses, and a mode click applies and commits at once.
 */
#include "shell/pages/PowerOutPage.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "settings/Defaults.h"
#include "settings/FieldCatalog.h"
#include "settings/Layout.h"
#include "settings/ValueRules.h"
#include "shell/pages/MapImage.h"
#include "shell/pages/PageIndex.h"
#include "text/FieldTexts.h"

namespace ravset::shell {

using namespace settings;
using namespace mapeditor;
using catalog_detail::kPo;

namespace {

struct ModeItem {
  int code;
  const char* text;
};
// The radio items come in this order; each code is what the group stores.
constexpr ModeItem kModes[] = {
    {PofOff, "###Off##Aus##Vypnuto"},
    {PofFuelPump, "###Fuel pump##Benzinpumpe##Palivové čerpadlo"},
    {PofGearShiftLight, "###Gear shift light##Schaltblitz##Řadicí světlo"},
    {PofPowerJet, "Power jet Honda"},
    {PofSpecial, "###Special##Spezial##Speciální"},
    {PofSpecialPwm, "###Special PWM##Spezial PWM##Speciální PWM"},
    {PofSpecialPulse, "###Special Pulse##Spezial Puls##Speciální puls"},
};
// The German variant is empty and falls back to the English one.
constexpr const char* kTitles[kPowerOutSets] = {"###Power out 1 (pin 3)####Power out 1 (pin 3)",
                                                "###Power out 2 (pin 12)####Power out 2 (pin 12)",
                                                "###Power out 3 (pin 14)####Power out 3 (pin 14)",
                                                "Power out 4"};
// Index 0 of an output's names is its mode field. The spin fields use indices 2, 5, 6 and 7.
std::string FieldName(int k, int which) {
  return kPo[k].names[which];
}

// One sheet with RPM on axis 1, TP on axis 2 and data from 0 to dataMax on axis 4. The on/off
// table is 3 by 2 with data up to 2; the PWM table is 6 by 4 with data up to 100.
void SetUpTable(TTab* tab, int nx, int ny, int dataMax) {
  TTabModel& m = tab->Model();
  const int s = m.AddSheet("1", "RPM", "TP", "Pout1", nx, ny, SF_FOLLOW_ACTUAL);
  m.SetAxis(s, 1, RpmAxis(nx));
  m.SetAxis(s, 2, TpAxis(ny, 0));
  AxisSetup d;
  d.name = "PO";
  d.maximum = dataMax;
  m.SetAxis(s, 4, d);
  m.SelectSheet(s);
  // The table fills its place with the cells it has (compact: one more each way).
  m.visibleColumns = nx + (m.Compact() ? 1 : 0);
  m.visibleRows = ny + (m.Compact() ? 1 : 0);
}

}  // namespace

PowerOutPage::PowerOutPage(ParameterPages& pages, QWidget* parent)
    : MapPage(GroupPowerOut, pages, parent) {
  auto* grid = new QGridLayout(this);
  for (int k = 0; k < kPowerOutSets; ++k) {
    Set& o = sets_[k];
    // Sets at or above kPowerOutputs get unbound widgets and stay hidden.
    const bool real = k < kPowerOutputs;
    auto* box = new QWidget(this);
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    const QByteArray n = QByteArray::number(k + 1);
    const QByteArray groupName = "RadioGroupPOut" + n;
    if (real) {
      o.mode =
          Radio(groupName.constData(), Bind(FieldName(k, 0), BindKind::Coded), false, box, false);
      // k is captured by value, so each group's click reports its own output.
      connect(o.mode, &CodedRadioGroup::Clicked, this, [this, k] { RadioGroupPOutClick(k); });
    } else {
      // An unbound group still exists because FillModes fills and titles all four sets.
      o.mode = new CodedRadioGroup(QString::fromLatin1(groupName), box);
    }
    auto* left = new QVBoxLayout;
    left->addWidget(o.mode);
    o.monitor = new QLabel(box);
    o.monitor->setObjectName(QStringLiteral("LabelMonPOut") + QString::fromLatin1(n));
    left->addWidget(o.monitor);
    left->addStretch(1);
    h->addLayout(left, 0);

    auto* right = new QVBoxLayout;
    h->addLayout(right, 1);
    o.onOff = editors_->Make(OPT_TABLE | OPT_GRAPH2D | OPT_COMPACT, 25 + k, box, nullptr);
    o.onOff->setObjectName(QStringLiteral("TabPOutOnOff") + QString::fromLatin1(n));
    SetUpTable(o.onOff, 3, 2, 2);
    o.pwm = editors_->Make(OPT_TABLE | OPT_GRAPH2D, 33 + k, box, nullptr);
    o.pwm->setObjectName(QStringLiteral("TabPOutPwm") + QString::fromLatin1(n));
    SetUpTable(o.pwm, 6, 4, 100);
    for (TTab* t : {o.onOff, o.pwm}) t->setMinimumHeight(140);
    right->addWidget(o.onOff, 1);
    right->addWidget(o.pwm, 1);
    auto* spins = new QHBoxLayout;
    right->addLayout(spins);
    // Parallel arrays by spin position. For example, i = 2 gives freq, role "POutFreq" plus the
    // set number, name index 6 and step 2.
    SpinField** fields[4] = {&o.hyster, &o.duty, &o.freq, &o.pulse};
    const char* roles[4] = {"POutHyster", "POutPwm", "POutFreq", "POutPulse"};
    const int which[4] = {2, 5, 6, 7};
    const int steps[4] = {10, 10, 2, 5};
    for (int i = 0; i < 4; ++i) {
      const QByteArray role = roles[i] + n;
      const QByteArray label = "Label" + role;
      if (real) {
        FieldBinding b = BindSpin(FieldName(k, which[i]));
        b.step = steps[i];
        *fields[i] = Spin(role.constData(), b, box);
      } else {
        *fields[i] = new SpinField(QString::fromLatin1(role), box);
      }
      // Labels are made for unbound fields too, since FillModes and RefreshStatus set text and
      // visibility on all of them.
      o.labels[i] = Label(label.constData(), *fields[i], box);
      spins->addWidget(*fields[i]);
      spins->addWidget(o.labels[i]);
      spins->addSpacing(12);
    }
    spins->addStretch(1);
    // k = 0, 1, 2, 3 fill the cells (0,0), (0,1), (1,0) and (1,1).
    grid->addWidget(box, k / 2, k % 2);
    box->setVisible(real);
  }
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  FillModes();
}

// Mode and label texts depend on the current language, so RetranslateExtra calls this again.
void PowerOutPage::FillModes() {
  std::vector<std::pair<int, QString>> items;
  for (const ModeItem& m : kModes) items.emplace_back(m.code, LangQ(m.text));
  for (int k = 0; k < kPowerOutSets; ++k) {
    sets_[k].mode->SetItems(items, static_cast<int>(items.size()));
    sets_[k].mode->setTitle(LangQ(kTitles[k]));
    for (int i = 0; i < 4; ++i)
      sets_[k].labels[i]->setText(QString::fromStdString(text::PowerOutSpinLabel(i)));
  }
}

void PowerOutPage::LoadExtra(const SettingsImage& img) {
  editors_->LoadSpecial(img);
  const int sensor = img.b(AdrbLoadSensor);
  for (int k = 0; k < kPowerOutputs; ++k) {
    Set& o = sets_[k];
    const int mode = img.b(AdrbPowerOutFunction(k));
    CSheet& on = *o.onOff->Model().Sheet(0);
    CSheet& pwm = *o.pwm->Model().Sheet(0);
    // shapedMode and shapedSensor start at -1, so the first load always shapes. After that, the
    // axes are rebuilt only when the mode or load sensor differs from the last shaping.
    if (mode != o.shapedMode || sensor != o.shapedSensor) {
      ShapeOnOff(on, mode, sensor);
      o.onOff->SetProportionalGrid(on.x.proportional != 0);
      ShapeLoadAxis(pwm.y, sensor, false);
      // With no load sensor, the PWM table's load axis is collapsed.
      pwm.y.optional = sensor == kLoadNone ? 2 : 0;
      pwm.y.collapsed = sensor == kLoadNone ? 1 : 0;
      pwm.y.UpdateCollapsedIndex();
      o.shapedMode = mode;
      o.shapedSensor = sensor;
    }
    // The PWM sheet is shaped on every load, because it also depends on the output's pulse
    // setting.
    ShapePwm(pwm, mode, img.b(AdrbPowerOutSpulse(k)));
    LoadOnOff(img, k, on);
    LoadPwm(img, k, pwm);
    if (sensor == kLoadTp) {
      // With a TP load sensor, the first load point is capped at 99 and the second at 100.
      on.y.values[0] = std::min(on.y.values[0], 99);
      on.y.values[1] = std::min(on.y.values[1], 100);
    }
    // The grid shows the hysteresis the spin field holds (loaded before this).
    o.onOff->Model().onOffHysteresis = o.hyster->value();
    editors_->Reload(o.onOff);
    editors_->Reload(o.pwm);
  }
}

// Only the bound outputs are written; the hidden set has no place in the image.
void PowerOutPage::StoreExtra(SettingsImage& img) const {
  for (int k = 0; k < kPowerOutputs; ++k) {
    StoreOnOff(img, k, *sets_[k].onOff->Model().Sheet(0));
    StorePwm(img, k, *sets_[k].pwm->Model().Sheet(0));
  }
}

// Visibility follows the mode now in the image. For example, PofSpecial shows the on/off table,
// hysteresis and duty. PofSpecialPwm shows the PWM table and frequency.
void PowerOutPage::RefreshStatus() {
  const SettingsImage& img = pages_.Image();
  for (int k = 0; k < kPowerOutputs; ++k) {
    Set& o = sets_[k];
    const int mode = img.b(AdrbPowerOutFunction(k));
    const bool onOff = mode == PofGearShiftLight || mode == PofPowerJet || mode == PofSpecial;
    const bool pwm = mode == PofSpecialPwm || mode == PofSpecialPulse;
    o.onOff->setVisible(onOff);
    o.pwm->setVisible(pwm);
    const bool shown[4] = {onOff, mode == PofSpecial, mode == PofSpecialPwm,
                           mode == PofSpecialPulse};
    SpinField* fields[4] = {o.hyster, o.duty, o.freq, o.pulse};
    for (int i = 0; i < 4; ++i) {
      fields[i]->setVisible(shown[i]);
      o.labels[i]->setVisible(shown[i]);
    }
  }
}

void PowerOutPage::RadioGroupPOutClick(int k) {
  // Loading the page selects codes in the groups, and those clicks must not count as user changes.
  if (pages_.Suppressed()) return;
  SettingsImage& img = pages_.Image();
  // The page's other edits go into the image first, so the reload below does not wipe them.
  StoreTo(img);
  img.setB(AdrbPowerOutFunction(k), sets_[k].mode->Code());
  PowerOutputCells(img, k, CellsForPage);
  ApplyValueRules(img, pages_.Host().Rules());
  // This path does not wait for the scheduler: the page is reloaded under suppression and
  // committed straight away.
  pages_.LoadPage(kPagePowerOut);
  pages_.Host().CommitAndProgram();
}

void PowerOutPage::RetranslateExtra() {
  FillModes();
  editors_->Retranslate();
}

}  // namespace ravset::shell
