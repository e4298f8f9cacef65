// Every text listed in data/shown_texts.tsv, checked against what the window shows after
// each language switch, so that a changed word cannot slip in unnoticed.
#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <fstream>
#include <map>
#include <sstream>

#include "TestPaths.h"
#include "WindowFixture.h"
#include "link/SequencerTexts.h"
#include "settings/Colours.h"
#include "shell/ShellTexts.h"
#include "text/Messages.h"

namespace ravset::shell {
namespace {

// One table row: its kind ("caption", "message" or "line"), the key naming the element, message
// number or text name, one text per language column, and its file line for failure messages.
struct Row {
  std::string kind, key;
  std::string text[3];  // "*": our own wording, not checked
  int line = 0;
};

// The file is tab-separated; blank and '#' lines are skipped but still counted, so Row::line
// matches the file, and missing columns stay empty.
std::vector<Row> LoadRows() {
  std::ifstream in(std::string(RAVSET2_TEST_DATA) + "/shown_texts.tsv");
  std::vector<Row> rows;
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    Row r;
    r.line = n;
    std::getline(s, r.kind, '\t');
    std::getline(s, r.key, '\t');
    for (auto& t : r.text) std::getline(s, t, '\t');
    rows.push_back(std::move(r));
  }
  return rows;
}

// The program's message-line texts by the names the table uses.
const std::map<std::string, const char*> kLineTexts = {
    {"kTextChecking", link::kTextChecking},
    {"kTextCheckingOk", link::kTextCheckingOk},
    {"kTextCheckingError", link::kTextCheckingError},
    {"kTextRead", link::kTextRead},
    {"kTextReadError", link::kTextReadError},
    {"kTextVerify", link::kTextVerify},
    {"kTextVerifyOk", link::kTextVerifyOk},
    {"kTextVerifyError", link::kTextVerifyError},
    {"kTextProgram", link::kTextProgram},
    {"kTextSaving", link::kTextSaving},
    {"kTextProgramOk", link::kTextProgramOk},
    {"kTextNoConnection", link::kTextNoConnection},
    {"kTextNone", link::kTextNone},
    {"kTextUnitIdentical", kTextUnitIdentical},
    {"kTextUnitDifferent", kTextUnitDifferent},
};

class ShownTextsTest : public WindowTest {
 protected:
  static std::string Where(const Row& r, int lang) {
    return "shown_texts.tsv:" + std::to_string(r.line) + " " + r.key + " in language " +
           std::to_string(lang);
  }
  // The caption the window shows for an element: page tab, menu, action, button, label, group.
  std::optional<QString> Caption(const std::string& name) {
    // Page captions live on the tab bar rather than on the page widget, so pages are matched by
    // objectName first.
    const QString n = QString::fromStdString(name);
    auto* tabs = Find<QTabWidget>("PageControl1");
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->widget(i)->objectName() == n) return tabs->tabText(i);
    // Menus are tested before actions and buttons before labels, since each type keeps its caption
    // in a different property.
    QObject* o = window_->findChild<QObject*>(n);
    if (auto* m = qobject_cast<QMenu*>(o)) return m->title();
    if (auto* a = qobject_cast<QAction*>(o)) return a->text();
    if (auto* b = qobject_cast<QAbstractButton*>(o)) return b->text();
    if (auto* l = qobject_cast<QLabel*>(o)) return l->text();
    if (auto* g = qobject_cast<QGroupBox*>(o)) return g->title();
    return std::nullopt;
  }
};

TEST_F(ShownTextsTest, EveryListedTextIsShownAsWordedInEachLanguage) {
  TMainForm& w = Make();
  const std::vector<Row> rows = LoadRows();
  ASSERT_FALSE(rows.empty());
  auto* result = Find<QLabel>("LabelResult");
  ASSERT_NE(result, nullptr);
  // lang indexes text[] directly, so these three constants must be 0, 1 and 2 in the table's
  // column order.
  for (int lang : {text::kEnglish, text::kGerman, text::kCzech}) {
    w.SetLanguage(lang);
    for (const Row& r : rows) {
      const std::string& want = r.text[lang];
      if (want == "*" || r.kind == "line") continue;
      const std::string where = Where(r, lang);
      if (r.kind == "caption") {
        const auto shown = Caption(r.key);
        ASSERT_TRUE(shown.has_value()) << where << ": no such element";
        EXPECT_EQ(shown->toStdString(), want) << where;
      } else if (r.kind == "message") {
        // A message key is a decimal message number; a key that is not a number makes std::stoi
        // throw.
        EXPECT_EQ(std::string(text::MessageText(std::stoi(r.key))), want) << where;
      } else {
        ADD_FAILURE() << where << ": unknown kind " << r.kind;
      }
    }
    // Message lines: shown in English first, so the line has to follow the switch.
    for (const Row& r : rows) {
      if (r.kind != "line" || r.text[lang] == "*") continue;
      const auto it = kLineTexts.find(r.key);
      ASSERT_NE(it, kLineTexts.end()) << Where(r, lang) << ": unknown text name";
      // The line is shown while English is active and the language is switched afterwards, so the
      // check proves the shown text is translated by the switch itself.
      w.SetLanguage(text::kEnglish);
      w.ShowMessage(2, it->second, -1, settings::kBlack, settings::kWhite, 100);
      w.SetLanguage(lang);
      EXPECT_EQ(result->text().toStdString(), r.text[lang]) << Where(r, lang);
      // An empty text clears the line so the next row starts from a blank label.
      w.ShowMessage(2, {}, -1, settings::kBlack, settings::kWhite, 100);
    }
  }
}

}  // namespace
}  // namespace ravset::shell
