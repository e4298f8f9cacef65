/*
 * Puts the current language's captions, check marks, hints and accessible names onto the main
 * window's controls by object name. Shared captions and hints come from text::, the window's own
 * extras from kOwnCaptions, and ApplyCaption and ApplyHint find each control by name and pick the
 * setter by its type. ApplyWindowTexts runs these in a fixed order and ends with NameControls, so
 * accessible names follow the new captions.
 */
#include "shell/WindowTexts.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>
#include <string_view>
#include <utility>

#include "text/Captions.h"
#include "text/LangText.h"

namespace ravset::shell {

namespace {

QString Q(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Removes every '&', so "&Reset" becomes "Reset" and a doubled "&&" disappears entirely.
QString StripMnemonic(QString s) {
  return s.remove(QLatin1Char('&'));
}

// Captions of the window's own elements that the shared caption sets leave out.
struct OwnCaption {
  const char* name;
  const char* text;  // a three-language text
};
// Applied after the shared captions, so an entry here wins over a shared one with the same name.
constexpr OwnCaption kOwnCaptions[] = {
    {"MenuSaveVersion", "###Quicksave version##Schnellspeichern Version##Rychlé uložení verze"},
    {"MenuReset", "###&Reset##&Reset##&Reset"},
    {"MenuExportPdf",
     "###Export all pages as PDF…##Alle Seiten als PDF exportieren…##Exportovat všechny stránky "
     "do PDF…"},
    {"MenuUpdate", "###&Update##&Aktualisierung##&Aktualizace"},
    {"MenuServis", "###Servis##Servis##Servis"},
    {"MenuSaveAllNew", "###Save All New##Save All New##Save All New"},
    {"MenuMonPu", "###monitor PickUps##Monitor Pick-ups##Monitor snímačů"},
    {"MenuCompareAll", "###Compare All New##Compare All New##Compare All New"},
    {"TabSheetSensors", "###Sensors##Sensoren##Snímače"},
    {"TabSheetPOut", "###Power out##Leistungsausgänge##Výkonové výstupy"},
    {"TabSheetServo", "###Servo##Servo##Servo"},
    {"TabSheet_Race", "###Race##Rennen##Závod"},
    {"TabSheet_N2O", "###N2O##N2O##N2O"},
    {"SpeedButtonZpet", "###Undo##Rückgängig##Zpět"},
    {"SpeedButtonZnovu", "###Redo##Wiederherstellen##Znovu"},
    {"MenuRestoreBackup", "###Restore &backup…##Sicherung &wiederherstellen…##O&bnovit zálohu…"},
    {"MenuCompare", "###&Compare…##&Vergleichen…##&Porovnat…"},
    {"MenuPortDiagnostics",
     "###Serial port &diagnostics…##&Diagnose der seriellen Ports…##&Diagnostika sériových portů…"},
};

// Tool buttons that show the caption of a menu item.
constexpr std::pair<const char*, const char*> kButtonCaptionFrom[] = {
    {"SpeedButtonNew", "MenuNew"},
    {"SpeedButtonOpen", "MenuOpen"},
    {"SpeedButtonSave", "MenuSave"},
    {"SpeedButtonPrint", "MenuPrint"},
};

void ApplyCaption(QMainWindow& w, QTabWidget& pages, const QString& name, const QString& text) {
  if (name.isEmpty()) return;
  // Tab pages are matched first, by the page widget's object name, and get their tab text set.
  for (int i = 0; i < pages.count(); ++i) {
    if (pages.widget(i)->objectName() == name) {
      pages.setTabText(i, text);
      pages.widget(i)->setAccessibleName(StripMnemonic(text));
      return;
    }
  }
  // findChild searches recursively and takes the first object with that name; an unknown name or
  // an unlisted type is ignored.
  QObject* o = w.findChild<QObject*>(name);
  if (auto* m = qobject_cast<QMenu*>(o)) {
    m->setTitle(text);
  } else if (auto* a = qobject_cast<QAction*>(o)) {
    a->setText(text);
  } else if (auto* tb = qobject_cast<QToolButton*>(o)) {
    tb->setToolTip(StripMnemonic(text));
  } else if (auto* b = qobject_cast<QAbstractButton*>(o)) {
    b->setText(text);
  } else if (auto* l = qobject_cast<QLabel*>(o)) {
    l->setText(text);
  } else if (auto* g = qobject_cast<QGroupBox*>(o)) {
    g->setTitle(text);
  }
}

// A hint holds a short and a long part: the short one becomes the tool tip, the long one the
// status tip.
void ApplyHint(QMainWindow& w, const QString& name, std::string_view hint) {
  const QString shortPart = Q(text::ShortHint(hint));
  const QString longPart = Q(text::LongHint(hint));
  QObject* o = w.findChild<QObject*>(name);
  if (auto* a = qobject_cast<QAction*>(o)) {
    a->setToolTip(shortPart);
    a->setStatusTip(longPart);
  } else if (auto* wd = qobject_cast<QWidget*>(o)) {
    wd->setToolTip(shortPart);
    wd->setStatusTip(longPart);
  }
}

}  // namespace

void NameControls(QWidget& root) {
  // findChildren is recursive, so controls inside pages and group boxes are covered too.
  for (QWidget* w : root.findChildren<QWidget*>()) {
    QString name;
    // A tool button without text shows only a picture, so its tool tip stands in for a caption.
    if (auto* tb = qobject_cast<QToolButton*>(w); tb && tb->text().isEmpty())
      name = tb->toolTip();
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
      name = b->text();
    else if (auto* g = qobject_cast<QGroupBox*>(w))
      name = g->title();
    else if (auto* l = qobject_cast<QLabel*>(w))
      name = l->text();
    // A name given some other way (a buddy label, the page itself) is kept over a tool tip.
    if (name.isEmpty() && w->accessibleName().isEmpty()) name = w->toolTip();
    // A non-empty caption, title or text replaces any accessible name already set; the tool-tip
    // fallback reaches only controls that had none.
    if (!name.isEmpty()) w->setAccessibleName(StripMnemonic(name));
  }
}

// kOwnCaptions is searched first, then the shared caption sets; an unknown name gives an empty
// QString.
QString WindowCaption(const char* name) {
  for (const auto& c : kOwnCaptions)
    if (std::string_view(c.name) == name) return Q(text::ResolveLangText(c.text));
  const text::CaptionSet* set = text::FindCaptionSet(name);
  return set ? Q(text::SetText(*set)) : QString();
}

void ApplyWindowTexts(QMainWindow& w, QTabWidget& pages) {
  // The message table is resolved on use; then menus, checks, hints, captions.
  for (const auto& c : text::ResolvedCaptions()) ApplyCaption(w, pages, Q(c.name), Q(c.text));
  // Language menu items get their check state from text::LanguageMenuChecks, matched by object
  // name.
  for (const auto& c : text::LanguageMenuChecks())
    if (auto* a = w.findChild<QAction*>(Q(c.name))) a->setChecked(c.checked);
  for (const auto& h : text::ResolvedHints()) ApplyHint(w, Q(h.name), h.text);
  for (const auto& c : kOwnCaptions)
    ApplyCaption(w, pages, QString::fromLatin1(c.name), Q(text::ResolveLangText(c.text)));
  // Runs after all captions, so the menu items already carry the new language; a tool button that
  // already has a tool tip keeps it.
  for (auto [button, item] : kButtonCaptionFrom) {
    auto* b = w.findChild<QToolButton*>(QString::fromLatin1(button));
    auto* a = w.findChild<QAction*>(QString::fromLatin1(item));
    if (b && a && b->toolTip().isEmpty()) b->setToolTip(StripMnemonic(a->text()));
  }
  // Last, so the accessible names come from the captions just set.
  NameControls(w);
}

}  // namespace ravset::shell
