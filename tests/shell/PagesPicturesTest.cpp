// Pictures of the pages at 1280 x 800 in English and Czech, and the check that
// nothing on them is cut off or lies outside the page.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QStyle>

#include "PagesHarness.h"
#include "settings/Layout.h"

namespace ravset::shell {
namespace {

using namespace settings;

// Widgets whose text would be cut: narrower than their text needs, or
// reaching outside the page.
std::vector<std::string> Clipped(QWidget* page) {
  std::vector<std::string> out;
  const QRect pageRect = page->rect();
  for (QWidget* w : page->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(page) || w->objectName().isEmpty()) continue;
    const QRect r(w->mapTo(page, QPoint(0, 0)), w->size());
    const std::string name = w->objectName().toStdString();
    if (!pageRect.contains(r)) out.push_back(name + " leaves the page");
    int need = 0;
    if (auto* l = qobject_cast<QLabel*>(w)) {
      if (l->wordWrap()) {
        if (l->heightForWidth(l->width()) > l->height()) out.push_back(name + " wraps out");
        continue;
      }
      need = l->minimumSizeHint().width();
    } else if (qobject_cast<QAbstractButton*>(w)) {
      need = w->minimumSizeHint().width();
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
      need = g->fontMetrics().horizontalAdvance(g->title()) + 8;
    } else {
      continue;
    }
    if (w->width() < need) out.push_back(name + " is cut");
  }
  return out;
}

QString PictureDir() {
  const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../pictures/pages");
  QDir().mkpath(dir);
  return dir;
}

TEST(PagesPicturesTest, PagesFitAt1280x800InEnglishAndCzech) {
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
      const QString scale =
          qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
              ? QStringLiteral("-") + qEnvironmentVariable("QT_SCALE_FACTOR") + QStringLiteral("00")
              : QString();
      {
        const QString file =
            PictureDir() + QStringLiteral("/%1-%2%3.png").arg(s.name, QLatin1String(suffix), scale);
        EXPECT_TRUE(h.window.grab().save(file)) << file.toStdString();
      }
    }
  }
  text::SetCurrentLanguage(text::kEnglish);
}

}  // namespace
}  // namespace ravset::shell
