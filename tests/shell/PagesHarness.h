// The parameter pages in a small window of their own, with a host that keeps
// the image, the defaults and a real edit history, and counts what the pages
// ask of the window. The tick is moved by hand.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "settings/Defaults.h"
#include "settings/EditHistory.h"
#include "settings/ValueRules.h"
#include "shell/WindowTexts.h"
#include "shell/pages/AdvancePage.h"
#include "shell/pages/BikePage.h"
#include "shell/pages/MiscPage.h"
#include "shell/pages/ParameterPages.h"
#include "shell/pages/PowerOutPage.h"
#include "shell/pages/SensorsPage.h"
#include "shell/pages/ServoPage.h"
#include "shell/pages/TestPage.h"
#include "text/LangText.h"

namespace ravset::shell::testing {

// Object names of the ten tab sheets, indexed by page number; tabs, placeholders and the captions
// from Caption are all looked up by these names.
inline constexpr const char* kSheetNames[kParameterPages] = {
    "TabSheetRuzne", "TabSheetBike",  "TabSheetSensors", "TabSheetAdvance", "TabSheetPOut",
    "TabSheetServo", "TabSheet_Gear", "TabSheet_Race",   "TabSheet_N2O",    "TabSheet_Ladeni"};

// A click on the item of a coded radio group that carries the code, on its indicator (a
// radio button takes clicks on its circle and text only).
inline void ClickCode(CodedRadioGroup* g, int code) {
  // Buttons are matched by their integer "code" property, not by their position in the group.
  for (QAbstractButton* b : g->ButtonList())
    if (b->property("code").toInt() == code) {
      // Six pixels in at half height lands on the indicator, where a click toggles the button.
      QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
      return;
    }
  // A non-fatal failure, so the test goes on when no button carries the code.
  ADD_FAILURE() << "no item of code " << code;
}

class PagesHarness : public PageHost, public settings::HistoryHost {
 public:
  // Members are built in declaration order, so image exists before the history that is given it,
  // and the history before the pages.
  PagesHarness() : history(image, *this), pages(*this) {
    window.setObjectName(QStringLiteral("HarnessWindow"));
    auto* v = new QVBoxLayout(&window);
    progHned = new QCheckBox(&window);
    progHned->setObjectName(QStringLiteral("CheckBoxProgHned"));
    tabs = new QTabWidget(&window);
    tabs->setObjectName(QStringLiteral("PageControl1"));
    v->addWidget(progHned);
    v->addWidget(tabs, 1);
    misc = new MiscPage(pages);
    bike = new BikePage(pages);
    test = new TestPage(pages);
    sensors = new SensorsPage(pages);
    advance = new AdvancePage(pages);
    powerOut = new PowerOutPage(pages);
    servo = new ServoPage(pages);
    // Pages 6 to 8 get no built page: a plain QWidget fills each of their tabs, those tabs stay
    // hidden, and SetPage is never called for them.
    Page* built[kParameterPages] = {misc,  bike,    sensors, advance, powerOut,
                                    servo, nullptr, nullptr, nullptr, test};
    for (int i = 0; i < kParameterPages; ++i) {
      QWidget* w = built[i];
      if (!w) w = new QWidget;
      w->setObjectName(QString::fromLatin1(kSheetNames[i]));
      tabs->addTab(w, QString::fromLatin1(kSheetNames[i]));
      tabs->setTabVisible(i, i < 6 || i == 9);
    }
    for (int i = 0; i < kParameterPages; ++i)
      if (built[i]) pages.SetPage(i, built[i]);
    // Each change of the current tab tells the pages which page is now active.
    QObject::connect(tabs, &QTabWidget::currentChanged, [this](int i) { pages.PageChanged(i); });
    Caption();
    // Start-up as the window does it (the type of a first start is 7).
    image.setB(settings::AdrbBike, 7);
    // Defaults and then the value rules are applied to the image before any page reads it.
    settings::ResetToDefaults(image, -1, defaults);
    settings::ApplyValueRules(image, Rules());
    pages.AllowTableNotices();
    pages.Reload(true);
    // The history is started only after the pages hold the start-up image.
    history.StartHistory();
    pages.Retranslate();
    pages.Reload(false);
    // StartupComplete answers false until here, so every call above runs as part of start-up.
    startup = true;
    window.resize(1280, 800);
  }

  void Show(int page) {
    tabs->setCurrentIndex(page);
    window.show();
    window.activateWindow();
  }
  void Ticks(int n) {
    // The tick is advanced before each call, so the first of n ticks is the old tick plus one; the
    // pages object ticks before each single page.
    for (int i = 0; i < n; ++i) {
      pages.Tick(++tick);
      for (Page* p : All()) p->Tick(tick);
    }
  }
  // The seven built pages; the placeholders of pages 6 to 8 are not included.
  std::vector<Page*> All() const { return {misc, bike, sensors, advance, powerOut, servo, test}; }
  // A live block to every page (null: live data ended).
  void Live(const uint8_t* live151) {
    for (Page* p : All()) p->TakeLive(live151);
  }
  void SetLanguage(int lang) {
    text::SetCurrentLanguage(lang);
    Caption();
    pages.Retranslate();
    pages.Reload(false);
  }
  // The tabs and the check box read as in the window, so the pictures show real captions.
  void Caption() {
    for (int i = 0; i < kParameterPages; ++i) tabs->setTabText(i, WindowCaption(kSheetNames[i]));
    progHned->setText(WindowCaption("CheckBoxProgHned"));
  }

  // PageHost
  settings::SettingsImage& Image() override { return image; }
  settings::RulesContext Rules() override {
    // Only the current language storage is filled in; the two other parts of the context stay
    // null.
    return {text::CurrentLanguageStorage(), nullptr, nullptr};
  }
  settings::DefaultsContext& Defaults() override { return defaults; }
  void CommitAndProgram() override { history.CommitAndProgram(); }
  int32_t TickCount() const override { return tick; }
  int ActivePage() const override { return tabs->currentIndex(); }
  bool StartupComplete() const override { return startup; }
  bool UnitConnected() const override { return connected; }
  void FocusNeutral() override { tabs->tabBar()->setFocus(Qt::OtherFocusReason); }
  void FocusProgramAfterChange() override { progHned->setFocus(Qt::OtherFocusReason); }
  // Counts the call, then resets to defaults and reloads fully; unlike the constructor, no value
  // rules are applied afterwards.
  void NewWithoutQuestion() override {
    ++newCalls;
    settings::ResetToDefaults(image, -1, defaults);
    pages.Reload(true);
  }
  void OrTestFlags(TestFlags which, uint8_t bits) override {
    // The enum value indexes the three-byte array, and bits are only ever added, never cleared.
    flags[static_cast<std::size_t>(which)] |= bits;
  }
  void SetSpecialCodeCounter(int v) override { specialCounter = v; }
  int LiveEngineSpeed() const override { return liveRpm; }
  void StartSelftest(int state, int countdown) override {
    selftestState = state;
    selftestCountdown = countdown;
  }
  void RequestUnit(int request) override { unitRequest = request; }
  void RefreshLive() override { ++liveRefreshes; }

  // HistoryHost
  void LoadActivePage() override { pages.Reload(false); }
  void SwitchToPage(int page) override { tabs->setCurrentIndex(page); }
  void SetUndoRedoEnabled(bool, bool) override {}
  // The history reads the check box, so a test switches program-after-change by checking progHned.
  bool ProgramAfterChange() const override { return progHned->isChecked(); }
  // Counted, then handed to the test's callback when one is set.
  void RequestProgramChanged() override {
    ++programRequests;
    if (onProgramChanged) onProgramChanged();
  }
  void RefreshTitle(bool) override {}
  void ShowUnitComparison(settings::UnitComparison) override {}

  settings::SettingsImage image;
  settings::DefaultsContext defaults;
  settings::EditHistory history;
  ParameterPages pages;  // outlives the window and its pages
  QWidget window;
  QCheckBox* progHned = nullptr;
  QTabWidget* tabs = nullptr;
  MiscPage* misc = nullptr;
  BikePage* bike = nullptr;
  TestPage* test = nullptr;
  SensorsPage* sensors = nullptr;
  AdvancePage* advance = nullptr;
  PowerOutPage* powerOut = nullptr;
  ServoPage* servo = nullptr;
  // Only Ticks moves it, so pages see time pass only when a test asks.
  int32_t tick = 0;
  bool startup = false;
  // Stays false unless a test sets it, so the pages see no unit connected.
  bool connected = false;
  int newCalls = 0;
  int programRequests = 0;
  std::array<uint8_t, 3> flags{};
  // Each -1 stays until the pages call the matching host method.
  int specialCounter = -1;
  int liveRpm = 0;
  int selftestState = -1;
  int selftestCountdown = -1;
  int unitRequest = 0;
  int liveRefreshes = 0;
  std::function<void()> onProgramChanged;
};

}  // namespace ravset::shell::testing
