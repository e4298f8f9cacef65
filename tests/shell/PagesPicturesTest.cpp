// Pictures of the pages at 1280 x 800 in three languages, and the check that
// nothing on them is cut off or lies outside the page.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QStyle>

#include "PagesHarness.h"
#include "Pictures.h"
#include "settings/Layout.h"
#include "settings/ValueRules.h"

namespace ravset::shell {
namespace {

using namespace settings;

QString PictureDir() {
  return testing::PictureDir(QStringLiteral("pages"));
}

using testing::Clipped;
using testing::ScaleSuffix;

TEST(PagesPicturesTest, PagesFitAt1280x800InEveryLanguage) {
  testing::PagesHarness h;
  struct Shot {
    int page;
    const char* name;
    bool special;  // the Bike page with every synchronization field in use
  };
  const Shot shots[] = {{0, "miscellaneous", false},
                        {1, "bike", false},
                        {1, "bike-special", true},
                        {9, "test", false}};
  for (int lang : {text::kEnglish, text::kGerman, text::kCzech}) {
    h.SetLanguage(lang);
    for (const Shot& s : shots) {
      if (s.special) {
        h.image.setB(AdrbBike, kModelSpecial);
        h.image.setB(AdrbSyncMethod, 4);
        h.image.setB(AdrbOutputs, 2);
        h.image.setB(AdrbFourStroke, 2);
        h.pages.Reload(true);
      }
      h.Show(s.page);
      h.window.resize(1280, 800);
      QCoreApplication::processEvents();
      QWidget* page = h.tabs->widget(s.page);
      for (const std::string& c : Clipped(page))
        ADD_FAILURE() << s.name << " lang " << lang << ": " << c;
      const char* suffix = lang == text::kEnglish ? "en" : lang == text::kGerman ? "de" : "cs";
      const QString scale = ScaleSuffix();
      {
        const QString file =
            PictureDir() + QStringLiteral("/%1-%2%3.png").arg(s.name, QLatin1String(suffix), scale);
        EXPECT_TRUE(h.window.grab().save(file)) << file.toStdString();
      }
    }
  }
  text::SetCurrentLanguage(text::kEnglish);
}

// The map pages at 1280 x 800 in English, German and Czech, their editors in the
// table, 2D and (where offered) 3D view.
TEST(PagesPicturesTest, MapPagesInEveryViewFitAt1280x800) {
  testing::PagesHarness h;
  // Everything shown: a pressure sensor, both maps over load, the servo on,
  // outputs in three different modes.
  h.image.setB(AdrbLoadSensor, 2);
  h.image.setB(AdrbAdvMap, 1);
  h.image.setB(AdrbAdv2Map, 1);
  h.image.setB(AdrbServoMap, 2);
  h.image.setB(AdrbServoEnable, 1);
  h.image.setB(AdrbOutputs, 2);
  h.image.setB(AdrbPowerOutFunction(0), PofSpecial);
  h.image.setB(AdrbPowerOutFunction(1), PofSpecialPwm);
  h.image.setB(AdrbPowerOutFunction(2), PofGearShiftLight);
  // The second map later than the first: its ghost shows beside the first one's curves.
  for (int r = 0; r < kMapRows; ++r)
    for (int c = 0; c < kMapCols; ++c)
      h.image.setB(MapCell(MapId::Advance2, r, c), h.image.b(MapCell(MapId::Advance1, r, c)) - 4);
  h.image.setB(AdrbPowerOutHysteresis(0), 80);  // 800 rpm, hatched on the grid
  h.image.setB(AdrbPowerOutHysteresis(2), 30);
  ApplyValueRules(h.image, h.Rules());
  h.pages.Reload(true);
  struct Shot {
    int page;
    const char* name;
  };
  const Shot shots[] = {{2, "sensors"}, {3, "advance"}, {4, "powerout"}, {5, "servo"}};
  const struct {
    int command;
    const char* name;
  } views[] = {{5, "table"}, {6, "2d"}, {7, "3d"}};
  for (int lang : {text::kEnglish, text::kGerman, text::kCzech}) {
    h.SetLanguage(lang);
    for (const Shot& s : shots) {
      h.Show(s.page);
      h.window.resize(1280, 800);
      QCoreApplication::processEvents();
      QWidget* page = h.tabs->widget(s.page);
      for (const std::string& c : Clipped(page))
        ADD_FAILURE() << s.name << " lang " << lang << ": " << c;
      for (const auto& v : views) {
        bool any = false;
        for (auto* tab : page->findChildren<mapeditor::TTab*>()) {
          if (!tab->isVisible()) continue;
          const int want = v.command == 5   ? mapeditor::OPT_TABLE
                           : v.command == 6 ? mapeditor::OPT_GRAPH2D
                                            : mapeditor::OPT_GRAPH3D;
          if (!(tab->Model().Options() & want)) continue;
          tab->Command(v.command);
          any = true;
        }
        if (!any) continue;
        QCoreApplication::processEvents();
        const QString file = PictureDir() + QStringLiteral("/%1-%2-%3%4.png")
                                                .arg(QLatin1String(s.name), QLatin1String(v.name),
                                                     lang == text::kEnglish  ? "en"
                                                     : lang == text::kGerman ? "de"
                                                                             : "cs",
                                                     ScaleSuffix());
        EXPECT_TRUE(h.window.grab().save(file)) << file.toStdString();
      }
      for (auto* tab : page->findChildren<mapeditor::TTab*>()) tab->Command(5);
    }
  }
  text::SetCurrentLanguage(text::kEnglish);
}

}  // namespace
}  // namespace ravset::shell
