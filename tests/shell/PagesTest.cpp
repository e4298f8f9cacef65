// The parameter pages against their real widgets on the offscreen platform.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "PagesHarness.h"
#include "settings/Layout.h"
#include "text/FieldTexts.h"
#include "text/MessageBox.h"

namespace ravset::shell {
namespace {

using namespace settings;
using testing::PagesHarness;

// Each test gets a fresh harness in English. The message box goes to a handler that records every
// question in asked_ and answers with answer_, which is No unless the test sets another.
class PagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    text::SetCurrentLanguage(text::kEnglish);
    text::SetMessageBoxHandler([this](const text::MessageBoxRequest& r) {
      asked_.emplace_back(r.text);
      return answer_;
    });
    h_ = std::make_unique<PagesHarness>();
  }
  // The harness goes first; then the handler and the language are set back, as both are
  // process-wide and the next test must start from the same state.
  void TearDown() override {
    h_.reset();
    text::SetMessageBoxHandler({});
    text::SetCurrentLanguage(text::kEnglish);
  }
  // Looks up a child of the window by object name. A missing one is a non-fatal failure, and the
  // null is returned.
  template <class T>
  T* Find(const char* name) {
    T* w = h_->window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  // Spin fields are named UpDown followed by their role.
  SpinField* Spin(const char* role) {
    return Find<SpinField>((std::string("UpDown") + role).c_str());
  }
  // A user's choice in a drop-down list.
  void Choose(const char* list, int code) {
    auto* l = Find<QComboBox>(list);
    l->setCurrentIndex(l->findData(code));
    // setCurrentIndex does not emit activated, the signal of a user's choice, so it is emitted
    // here by hand.
    emit l->activated(l->currentIndex());
  }
  void Type(SpinField* s, const QString& text) {
    s->setFocus();
    // Selecting all makes the typed text replace the shown value, and Return then applies it as
    // Enter would.
    s->Edit()->selectAll();
    QTest::keyClicks(s->Edit(), text);
    QTest::keyClick(s->Edit(), Qt::Key_Return);
  }
  // Bike page in special setting with a method and lobe count, loaded.
  void SpecialBike(int method, int lobes) {
    h_->image.setB(AdrbBike, kModelSpecial);
    h_->image.setB(AdrbSyncMethod, method);
    h_->image.setB(AdrbLobeCount, lobes);
    h_->pages.Reload(true);
    h_->Show(1);
  }

  std::unique_ptr<PagesHarness> h_;
  text::MsgResult answer_ = text::MsgResult::No;
  std::vector<std::string> asked_;
};

TEST_F(PagesTest, ThreeArrowClicksApplyOnceFiveTicksAfterTheLast) {
  h_->Show(0);
  SpinField* lim = Spin("Limiter");
  const int before = h_->pages.ApplyCount();
  const int slot = h_->history.current();
  for (int i = 0; i < 3; ++i) {
    lim->stepUp();
    h_->Ticks(1);
  }
  h_->Ticks(3);  // four ticks after the last click
  EXPECT_EQ(h_->pages.ApplyCount(), before);
  // The image still holds 110 (11,000 rpm) until the apply, so the clicks so far live only in the
  // page.
  EXPECT_EQ(h_->image.b(AdrbLimiter), 110);
  h_->Ticks(1);
  EXPECT_EQ(h_->pages.ApplyCount(), before + 1);
  // The apply writes all three steps at once, 110 + 3 = 113, and history moves one slot, wrapping
  // at kHistorySlots.
  EXPECT_EQ(h_->image.b(AdrbLimiter), 113);
  EXPECT_EQ(h_->history.current(), (slot + 1) % kHistorySlots);
  h_->Ticks(10);
  EXPECT_EQ(h_->pages.ApplyCount(), before + 1);

  // A click on another spin field while one waits applies at once.
  lim->stepUp();
  // This click on another field flushes the waiting limiter step at once, giving 114 without the
  // five ticks.
  Spin("Retard")->stepUp();
  EXPECT_EQ(h_->pages.ApplyCount(), before + 2);
  EXPECT_EQ(h_->image.b(AdrbLimiter), 114);
}

TEST_F(PagesTest, EnterAppliesTypedValuesAndMovesTheFocus) {
  h_->Show(0);
  SpinField* lim = Spin("Limiter");
  struct Case {
    const char* typed;
    int byte;
    const char* shown;
  };
  // Parsing skips thousands separators and a unit after the number. 30000 clamps to the 25,000
  // maximum, 500 to the 1,000 minimum, and 9999 truncates to byte 99. Text with no number leaves
  // the last value, 99.
  const Case cases[] = {
      {"15000", 150, "15,000"}, {"12,300 rpm", 123, "12,300"}, {"30000", 250, "25,000"},
      {"500", 10, "1,000"},     {"9999[rpm]", 99, "9,900"},    {"abc", 99, "9,900"},
  };
  for (const Case& c : cases) {
    const int applies = h_->pages.ApplyCount();
    Type(lim, QString::fromUtf8(c.typed));
    EXPECT_EQ(h_->image.b(AdrbLimiter), c.byte) << c.typed;
    EXPECT_EQ(lim->Edit()->text(), QString::fromLatin1(c.shown)) << c.typed;
    // At least one apply follows each Return, even when the value stays as for abc, and the focus
    // always moves to another widget.
    EXPECT_GE(h_->pages.ApplyCount(), applies + 1) << c.typed;
    EXPECT_NE(h_->window.focusWidget(), lim) << c.typed;
    EXPECT_NE(h_->window.focusWidget(), nullptr) << c.typed;
  }
}

TEST_F(PagesTest, CorrectionMinusFiveIsStoredAs95AndShownBack) {
  h_->Show(1);
  SpinField* kor = Spin("RpmKorekce");
  // The percent sign is skipped and -5 is stored through the bias of 100 as 95; the reload shows
  // -5 again.
  Type(kor, QStringLiteral("-5 %"));
  EXPECT_EQ(h_->image.b(AdrbTachoCorrection), 95);
  h_->image.setB(AdrbTachoCorrection, 95);
  h_->pages.Reload(true);
  EXPECT_EQ(kor->value(), -5);
}

TEST_F(PagesTest, ReloadAfterOpenTakesNoSnapshotAndAppliesNothing) {
  h_->Show(0);
  const int applies = h_->pages.ApplyCount();
  const int slot = h_->history.current();
  h_->image.setB(AdrbLimiter, 150);  // as a file load leaves the image
  h_->image.setB(AdrbTachoCorrection, 80);
  h_->pages.Reload(true);
  h_->Ticks(10);
  EXPECT_EQ(h_->pages.ApplyCount(), applies);
  EXPECT_EQ(h_->history.current(), slot);
  EXPECT_EQ(Spin("Limiter")->value(), 15000);
  // Byte 80 reloads as -20 through the bias of 100, and no snapshot or pending change follows the
  // reload.
  EXPECT_EQ(Spin("RpmKorekce")->value(), -20);
  EXPECT_EQ(h_->pages.Scheduler().PendingControl(), nullptr);
}

TEST_F(PagesTest, InverseBoxFollowsTheInputFunction) {
  h_->Show(0);
  auto* group = Find<CodedRadioGroup>("RadioGroupInput1");
  auto* inverse = Find<QCheckBox>("CheckBoxInverseInput1");
  SpinField* retard = Spin("Retard");
  // Clicks the button whose code property matches, as a user picks a function.
  const auto choose = [&](int code) {
    for (QAbstractButton* b : group->ButtonList())
      if (b->property("code").toInt() == code) b->click();
  };
  h_->image.setB(AdrbInputInverse, 1);  // the bit set does not show the box for "Off"
  h_->pages.Reload(true);
  choose(0);
  EXPECT_EQ(h_->image.b(AdrbInputFunction(0)), 0);
  EXPECT_FALSE(inverse->isVisible());
  // Function 0 hides the inverse box and disables the retard spin; function 5 shows the box and
  // enables the spin.
  EXPECT_FALSE(retard->isEnabled());
  choose(5);
  EXPECT_EQ(h_->image.b(AdrbInputFunction(0)), 5);
  EXPECT_TRUE(inverse->isVisible());
  EXPECT_TRUE(retard->isEnabled());
  // The fifth button holds code 5, since code 4 is not offered for this input.
  EXPECT_EQ(group->ButtonList()[4]->text(), QStringLiteral("Retard"));
  inverse->click();
  // Clicking the inverse box clears bit 0, which was set to 1 above.
  EXPECT_EQ(h_->image.b(AdrbInputInverse) & 1, 0);
  // Neutral and side stand take the inputs: the groups are disabled.
  Find<QCheckBox>("CheckBoxInNeutralSs")->click();
  EXPECT_FALSE(group->isEnabled());
  EXPECT_FALSE(inverse->isVisible());
}

TEST_F(PagesTest, Crm250AnsweredNoSetsItsPickupSystemOnly) {
  h_->Show(1);
  // The nonzero lobe check and limiter 123 show which bytes the model choice touches.
  h_->image.setB(AdrbNoLobeCheck, 1);
  h_->image.setB(AdrbLimiter, 123);
  h_->pages.Reload(true);
  answer_ = text::MsgResult::No;
  Choose("ComboBoxBike", 42);
  // Choosing model 42 asks once. No keeps the settings, with no New call, but writes the model's
  // pick-up system.
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0], "Do you want default setting?");
  EXPECT_EQ(h_->newCalls, 0);
  const SettingsImage& img = h_->image;
  EXPECT_EQ(img.b(AdrbBike), 42);
  EXPECT_EQ(img.b(AdrbSyncMethod), 18);
  EXPECT_EQ(img.b(AdrbLobeCount), 6);
  EXPECT_EQ(img.b(AdrbOutputs), 1);
  EXPECT_EQ(img.b(AdrbIgnitionsPerRev), 1);
  EXPECT_EQ(img.b(AdrbLobeMax(0)), 66);
  EXPECT_EQ(img.b(AdrbLobeStart(0)), 67);
  EXPECT_EQ(img.b(AdrbLobeMax(1)), 194);
  EXPECT_EQ(img.b(AdrbLobeStart(1)), 195);
  // The lobe check is cleared while the limiter keeps 123, so only pick-up fields change.
  EXPECT_EQ(img.b(AdrbNoLobeCheck), 0);
  EXPECT_EQ(img.b(AdrbLimiter), 123);
  EXPECT_EQ(Find<QComboBox>("ComboBoxSynchro")->currentData().toInt(), 18);
  // The focus ends on the program-after-change box.
  EXPECT_EQ(h_->window.focusWidget(), h_->progHned);
}

TEST_F(PagesTest, YesResetsEverythingToTheDefaultsOfTheModel) {
  h_->Show(1);
  h_->image.setB(AdrbLimiter, 123);
  answer_ = text::MsgResult::Yes;
  Choose("ComboBoxBike", 41);
  // Yes runs New once: the limiter is back at 110, and the model's method 17 and model byte 41 are
  // written.
  EXPECT_EQ(h_->newCalls, 1);
  EXPECT_EQ(h_->image.b(AdrbLimiter), 110);
  EXPECT_EQ(h_->image.b(AdrbSyncMethod), 17);
  EXPECT_EQ(h_->image.b(AdrbBike), 41);
}

TEST_F(PagesTest, SpecialSettingAsksNothingAndKeepsThePickupFields) {
  h_->Show(1);
  SettingsImage before = h_->image;
  Choose("ComboBoxBike", kModelSpecial);
  EXPECT_TRUE(asked_.empty());
  before.setB(AdrbBike, kModelSpecial);
  // Across every scalar byte from AdrbBike to AdrbScalarEnd, only the model byte may differ.
  for (int off = AdrbBike; off < AdrbScalarEnd; ++off)
    EXPECT_EQ(h_->image.b(off), before.b(off)) << off;
  EXPECT_TRUE(Find<QComboBox>("ComboBoxSynchro")->isEnabled());
}

TEST_F(PagesTest, CancelRestoresTheModel) {
  h_->Show(1);
  const SettingsImage before = h_->image;
  const int slot = h_->history.current();
  answer_ = text::MsgResult::Cancel;
  Choose("ComboBoxBike", 42);
  // Cancel puts back the image, the list's earlier model 7 and the history slot, so the choice
  // leaves no trace.
  EXPECT_EQ(h_->image, before);
  EXPECT_EQ(Find<QComboBox>("ComboBoxBike")->currentData().toInt(), 7);
  EXPECT_EQ(h_->history.current(), slot);
}

TEST_F(PagesTest, System14LobesRoundTripThroughThePage) {
  SpecialBike(kSyncSystem14, 116);
  SpinField* zac = Spin("Palec1Zac");
  auto* edge = Find<QCheckBox>("CheckBoxPalec1ZacH2");
  // The lobe spin's maximum follows the lobe count of 116, while the lobe count spin itself goes
  // up to 120.
  EXPECT_EQ(zac->maximum(), 116);
  EXPECT_EQ(Spin("PocPalcu")->maximum(), 120);
  Type(zac, QStringLiteral("70"));
  // The edge box is clicked only when unchecked, so it ends checked; 70 with the edge stores 198
  // as in the model test.
  if (!edge->isChecked()) edge->click();
  EXPECT_EQ(h_->image.b(AdrbLobeMax(0)), 198);
  h_->image.setB(AdrbLobeMax(0), 198);
  h_->pages.Reload(true);
  // After a reload from byte 198, the page shows 70 with the edge checked.
  EXPECT_EQ(zac->value(), 70);
  EXPECT_TRUE(edge->isChecked());
  Type(zac, QStringLiteral("50"));
  EXPECT_EQ(h_->image.b(AdrbLobeMax(0)), 114);
}

TEST_F(PagesTest, Method8EdgeOfChannelOneReachesEveryLobeByte) {
  SpecialBike(8, 46);
  h_->image.setB(AdrbOutputs, 2);
  h_->pages.Reload(true);
  // Method 8 with two outputs locks channel 2's edge box, and channel 1's box drives every lobe
  // byte.
  EXPECT_FALSE(Find<QCheckBox>("CheckBoxPalec2ZacH2")->isEnabled());
  Find<QCheckBox>("CheckBoxPalec1ZacH2")->click();
  for (int off = AdrbLobeMax(0); off <= AdrbLobeStart(3); ++off)
    EXPECT_TRUE(h_->image.b(off) & kLobeSecondEdge) << off;
  // Channel 2's end edge box follows the shared bit and shows checked.
  EXPECT_TRUE(Find<QCheckBox>("CheckBoxPalec2EndH2")->isChecked());
}

TEST_F(PagesTest, TachometerMinusOneBecomesPickup1AndHidesTheCorrection) {
  h_->Show(1);
  SpinField* tacho = Spin("RpmPulsu");
  h_->image.setB(AdrbTachoPulses, 0);
  h_->pages.Reload(true);
  EXPECT_TRUE(Spin("RpmKorekce")->isVisible());
  // Stepping below 0 shows pickup 1 at once. The byte takes 255 only with the apply five ticks
  // later, which also hides the correction.
  tacho->stepDown();
  EXPECT_EQ(tacho->Edit()->text(), QStringLiteral("pickup 1"));
  h_->Ticks(5);
  EXPECT_EQ(h_->image.b(AdrbTachoPulses), 255);
  EXPECT_FALSE(Spin("RpmKorekce")->isVisible());

  // Typed "-2" turns into "pickup 2" at the next tick, before any apply.
  tacho->setFocus();
  tacho->Edit()->selectAll();
  QTest::keyClicks(tacho->Edit(), QStringLiteral("-2"));
  h_->Ticks(1);
  EXPECT_EQ(tacho->Edit()->text(), QStringLiteral("pickup 2"));
  // The typed -2 is already stored as 254.
  EXPECT_EQ(h_->image.b(AdrbTachoPulses), 254);
}

TEST_F(PagesTest, UnitInformationShowsOnTheBikePage) {
  std::array<uint8_t, 150> info{};
  info[0] = 'S';
  info[1] = 'I';
  info[2] = 'L';
  info[3] = 13;
  info[4] = 12;
  info[5] = 45;
  info[6] = 24;
  // The labels show the same name and date texts that the model test expects from FormatUnitInfo
  // for such bytes.
  h_->bike->SetUnitInfo(info);
  EXPECT_EQ(Find<QLabel>("LabelVerze1")->text(), QStringLiteral("SIL13"));
  EXPECT_EQ(Find<QLabel>("LabelVerze2")->text(), QStringLiteral("12. 6.2024"));
}

TEST_F(PagesTest, UndoAndRedoRestorePageAndImageTogether) {
  h_->Show(0);
  Type(Spin("Limiter"), QStringLiteral("12000"));
  h_->tabs->setCurrentIndex(1);
  // The correction is typed after switching to the Bike page, so each undo step brings back its
  // own page.
  Type(Spin("RpmKorekce"), QStringLiteral("7"));
  EXPECT_EQ(h_->image.b(AdrbTachoCorrection), 107);
  // Undoing the correction keeps tab 1 and puts back byte 100, shown as 0.
  ASSERT_TRUE(h_->history.Undo());  // the correction
  EXPECT_EQ(h_->tabs->currentIndex(), 1);
  EXPECT_EQ(h_->image.b(AdrbTachoCorrection), 100);
  EXPECT_EQ(Spin("RpmKorekce")->value(), 0);
  ASSERT_TRUE(h_->history.Undo());  // the limiter, made on the Miscellaneous page
  EXPECT_EQ(h_->tabs->currentIndex(), 0);
  EXPECT_EQ(h_->image.b(AdrbLimiter), 110);
  // The reloaded spin shows 11,000 with the thousands separator.
  EXPECT_EQ(Spin("Limiter")->Edit()->text(), QStringLiteral("11,000"));
  ASSERT_TRUE(h_->history.Redo());
  EXPECT_EQ(h_->image.b(AdrbLimiter), 120);
  EXPECT_EQ(Spin("Limiter")->value(), 12000);
  ASSERT_TRUE(h_->history.Redo());
  EXPECT_EQ(h_->tabs->currentIndex(), 1);
  EXPECT_EQ(Spin("RpmKorekce")->value(), 7);
  // After two redos, nothing is left to redo.
  EXPECT_FALSE(h_->history.CanRedo());
}

TEST_F(PagesTest, ProgrammingAfterChangeAsksForTheChangedBytesOnly) {
  h_->Show(0);
  Type(Spin("Limiter"), QStringLiteral("12000"));
  // With the program-after-change box unchecked, an edit requests no programming.
  EXPECT_EQ(h_->programRequests, 0);
  h_->progHned->setChecked(true);
  h_->history.ClearChangedFlags();  // as after a read from the unit
  Type(Spin("Limiter"), QStringLiteral("13000"));
  EXPECT_EQ(h_->programRequests, 1);
  const auto& changed = h_->history.ChangedFlags();
  // Only the limiter byte is flagged as changed.
  EXPECT_EQ(std::count(changed.begin(), changed.end(), 1), 1);
  EXPECT_EQ(changed[AdrbLimiter], 1);
  Type(Spin("Limiter"), QStringLiteral("13000"));  // nothing changed: nothing programmed
  EXPECT_EQ(h_->programRequests, 1);
}

TEST_F(PagesTest, TestButtonsSetRequestFlags) {
  h_->Show(9);
  struct Case {
    const char* button;
    TestFlags flags;
    uint8_t bit;
    int counter;
  };
  const SettingsImage before = h_->image;
  const Case cases[] = {
      {"ButtonTestIgn2", TestFlags::A, 2, 0},    {"ButtonTest03", TestFlags::B, 8, 0},
      {"ButtonTestRpm", TestFlags::B, 4, 0},     {"ButtonTestServoMinus", TestFlags::C, 2, 0},
      {"ButtonCalibDwell", TestFlags::A, 16, 2}, {"ButtonCalibSPA", TestFlags::A, 32, 22}};
  for (const Case& c : cases) {
    // The counter starts at 5 before each click, so the expected 0, 2 or 22 shows that each button
    // writes it.
    h_->flags = {};
    h_->specialCounter = 5;
    Find<QAbstractButton>(c.button)->click();
    // Each button sets one bit in one of the flag bytes.
    EXPECT_EQ(h_->flags[static_cast<std::size_t>(c.flags)], c.bit) << c.button;
    EXPECT_EQ(h_->specialCounter, c.counter) << c.button;
  }
  EXPECT_EQ(h_->image, before);  // test buttons leave the image alone
  // The history slot is still 0, so no test button took a snapshot.
  EXPECT_EQ(h_->history.current(), 0);
  // With the harness's settings, output 4 and ignition 3 show no test button.
  EXPECT_FALSE(Find<QWidget>("ButtonTest04")->isVisible());
  EXPECT_FALSE(Find<QWidget>("ButtonTestIgn3")->isVisible());
  EXPECT_TRUE(Find<QWidget>("ButtonTestIgn2")->isVisible());
}

TEST_F(PagesTest, SelftestStartsOnlyWithAUnit) {
  h_->Show(9);
  auto* start = Find<QAbstractButton>("ButtonSelftest");
  start->click();
  // Without a connection, the click leaves the state at -1.
  EXPECT_EQ(h_->selftestState, -1);
  h_->connected = true;
  start->click();
  // Connected with no live rpm: state 2, countdown 20 and no request to the unit.
  EXPECT_EQ(h_->selftestState, 2);
  EXPECT_EQ(h_->selftestCountdown, 20);
  EXPECT_EQ(h_->unitRequest, 0);
  h_->liveRpm = 1500;
  start->click();
  // With the engine at 1500 rpm: state 1, countdown 60 and a reset request.
  EXPECT_EQ(h_->selftestState, 1);
  EXPECT_EQ(h_->selftestCountdown, 60);
  EXPECT_EQ(h_->unitRequest, kSelftestReset);
}

TEST_F(PagesTest, TestValuesAndProprietaryWords) {
  h_->Show(9);
  Type(Spin("Prop2"), QStringLiteral("-1234"));
  // Prop2 is proprietary word 1, as the field names count from 1.
  EXPECT_EQ(h_->image.sw(AdrwProprietary(1)), -1234);
  Type(Spin("Prop5"), QStringLiteral("40000"));
  // 40000 clamps to the 32000 maximum.
  EXPECT_EQ(h_->image.sw(AdrwProprietary(4)), 32000);
  Type(Spin("TestServo"), QStringLiteral("730 ms"));
  // 730 ms stores 73.
  EXPECT_EQ(h_->image.b(AdrbTestServoTime), 73);
  const int refreshes = h_->liveRefreshes;
  Find<QAbstractButton>("CheckBoxPropMon2")->click();
  // The monitor box asks for exactly one live refresh.
  EXPECT_EQ(h_->liveRefreshes, refreshes + 1);
}

TEST_F(PagesTest, OutputTestButtonsNameTheOutputsFunction) {
  // Without live data the function comes from the settings; output 4 is always special.
  h_->image.setB(AdrbPowerOutFunction(0), PofGearShiftLight);
  h_->pages.Reload(true);
  h_->Show(9);
  EXPECT_EQ(Find<QAbstractButton>("ButtonTest01")->text(),
            QStringLiteral("Power out 1 - Gear shift light"));
  EXPECT_EQ(Find<QAbstractButton>("ButtonTest04")->text(),
            QStringLiteral("Power out 4 - Special out"));
  h_->SetLanguage(text::kGerman);
  // In German the prefix stays, while the function name after it changes.
  EXPECT_TRUE(Find<QAbstractButton>("ButtonTest01")->text().startsWith(u"Power out 1 - "));
  EXPECT_NE(Find<QAbstractButton>("ButtonTest01")->text(),
            QStringLiteral("Power out 1 - Gear shift light"));
  h_->SetLanguage(text::kEnglish);
}

TEST_F(PagesTest, TableChangeNoticeTakesSpecialValuesFirst) {
  h_->Show(3);  // the map page whose table changed
  int notified = 0;
  h_->defaults.specialValuesChanged.Subscribe([&] { ++notified; });
  int takenBase = -1;
  TableChange c;
  c.baseAdvance = 12;
  c.limiterRpm = 14000;
  c.startLimiterRpm = 9000;
  // takeTable reads the base advance when it is called, which shows the special values are in the
  // image before the table is taken.
  c.takeTable = [&](SettingsImage& img) { takenBase = img.b(AdrbBaseAdvance); };
  const int applies = h_->pages.ApplyCount();
  h_->pages.OnTableChanged(c);
  EXPECT_EQ(takenBase, 12);
  // 14000 and 9000 rpm store 140 and 90, and the whole change counts as one apply.
  EXPECT_EQ(h_->image.b(AdrbLimiter), 140);
  EXPECT_EQ(h_->image.b(AdrbStartLimiter), 90);
  EXPECT_EQ(h_->pages.ApplyCount(), applies + 1);
  EXPECT_GE(notified, 1);
  h_->tabs->setCurrentIndex(0);
  // The Miscellaneous page shows the new limiter once it is switched to.
  EXPECT_EQ(Spin("Limiter")->value(), 14000);
}

TEST_F(PagesTest, LanguageSwitchRecaptionsEveryPage) {
  EXPECT_EQ(Find<CodedRadioGroup>("RadioGroupInput1")->title(),
            QStringLiteral("Multifunction input 1 (pin 8)"));
  h_->SetLanguage(text::kCzech);
  EXPECT_EQ(Find<QLabel>("LabelLimiter")->text(), QStringLiteral("Omezovač [rpm]"));
  EXPECT_EQ(Spin("Limiter")->accessibleName(), QStringLiteral("Omezovač [rpm]"));
  EXPECT_EQ(Find<CodedRadioGroup>("RadioGroupInput1")->ButtonList()[0]->text(),
            QStringLiteral("Vypnut"));
  EXPECT_EQ(Find<CodedRadioGroup>("RadioGroupInput2")->title(),
            QStringLiteral("Multifunkční vstup 2 (pin 19)"));
  EXPECT_EQ(Find<QCheckBox>("CheckBoxNehlidaPalec")->text(), QStringLiteral("Nehlídá polaritu"));
  EXPECT_EQ(Find<QComboBox>("ComboBoxBike")->itemText(6), QStringLiteral("Zvláštní nastavení"));
  // The list's current model stays 7 across the language switch.
  EXPECT_EQ(Find<QComboBox>("ComboBoxBike")->currentData().toInt(), 7);
  EXPECT_EQ(Find<QAbstractButton>("ButtonTestIgn1")->text(), QStringLiteral("Zapalování 1"));
  EXPECT_EQ(Find<QGroupBox>("GroupBoxProprietary")->title(),
            QStringLiteral("Proprietární nastavení"));
  EXPECT_EQ(Find<QCheckBox>("CheckBoxPalec1ZacH2")->accessibleName(),
            QStringLiteral("Kanál 1: Maximální předstih, 2. hrana"));
  h_->SetLanguage(text::kGerman);
  EXPECT_EQ(Find<QLabel>("LabelLimiter")->text(), QStringLiteral("Begrenzer [rpm]"));
}

// The compare window and the command line name fields from the same table the
// pages take their spin units from; a label and its table entry must not drift.
TEST_F(PagesTest, SpinLabelsAndUnitsAgreeWithTheFieldCaptions) {
  int checked = 0;
  for (int lang : {text::kEnglish, text::kGerman, text::kCzech}) {
    h_->SetLanguage(lang);
    for (auto* page : h_->window.findChildren<BoundPage*>()) {
      for (auto* spin : page->findChildren<SpinField*>()) {
        const settings::FieldDef* f = page->BoundField(spin);
        // Spins with no bound field are skipped.
        if (!f) continue;
        const auto field = text::PageFieldCaption(f->name, lang);
        ASSERT_TRUE(field) << f->name;
        // The unit the spin shows must equal the table's units for its field.
        EXPECT_EQ(spin->Unit().toStdString(), std::string(text::SpinUnits(f->name))) << f->name;
        QLabel* label = nullptr;
        for (auto* l : page->findChildren<QLabel*>())
          if (l->buddy() == spin) label = l;
        if (!label) continue;
        const text::FieldCaption shown = text::SplitCaption(label->text().toStdString());
        // Units are compared only for labels that show them.
        if (!shown.units.empty()) {
          EXPECT_EQ(shown.units, field->units) << f->name;
        }
        // A label per element ("1.", "$1") names the element, not the field.
        if (f->count == 1) {
          EXPECT_TRUE(field->caption.ends_with(shown.caption))
              << f->name << ": \"" << field->caption << "\" vs label \"" << shown.caption << '"';
        }
        ++checked;
      }
    }
  }
  // More than 45 across three languages means more than 15 spin fields were checked per language.
  EXPECT_GT(checked, 3 * 15) << "the spin boxes of every page were seen";
}

TEST_F(PagesTest, EveryControlHasAnAccessibleName) {
  for (int lang : {text::kEnglish, text::kCzech}) {
    h_->SetLanguage(lang);
    for (QWidget* w : h_->window.findChildren<QWidget*>()) {
      // Only spin boxes, lists, line edits and buttons with an object name are checked, and a
      // button may rely on its text.
      const bool control = qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w) ||
                           qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractButton*>(w);
      if (!control || w->objectName().isEmpty()) continue;
      const QString name =
          w->accessibleName().isEmpty()
              ? (qobject_cast<QAbstractButton*>(w) ? qobject_cast<QAbstractButton*>(w)->text()
                                                   : QString())
              : w->accessibleName();
      EXPECT_FALSE(name.isEmpty()) << w->objectName().toStdString() << " lang " << lang;
    }
  }
}

TEST_F(PagesTest, PageChangeReloadsThePageAndFreesTheFocus) {
  h_->Show(9);
  Spin("Prop1")->setFocus();
  h_->image.setB(AdrbLimiter, 140);  // changed while another page was shown
  const int applies = h_->pages.ApplyCount();
  h_->tabs->setCurrentIndex(0);
  // Switching to page 0 reloads it from the image, so it shows 14000, and hands the focus to the
  // tab bar without an apply.
  EXPECT_EQ(Spin("Limiter")->value(), 14000);
  EXPECT_EQ(h_->window.focusWidget(), h_->tabs->tabBar());
  EXPECT_EQ(h_->pages.ApplyCount(), applies);
}

}  // namespace
}  // namespace ravset::shell
