/*
 * Implements the page controls and their text lookup. SpinField parses typed text itself (special
 * words, unit, separators, range), tells arrow steps, Enter and leaving the box apart through its
 * signals, and lets WriteValue show the program's value. CodedList and CodedRadioGroup keep a code
 * on each item, so the stored byte does not depend on item positions. PageCaption, PageHint and
 * LangQ turn text sets into QStrings in the current language.
 */
#include "shell/pages/Controls.h"

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>

#include "text/Captions.h"
#include "text/FieldTexts.h"
#include "text/LangText.h"

namespace ravset::shell {

namespace {

// Hints of page controls that the window's hint sets do not carry.
constexpr text::CaptionSet kPageHints[] = {
    {"BitBtnTps0", "Takes the live sensor voltage as closed throttle (0 %)",
     "Übernimmt die aktuelle Sensorspannung als geschlossene Drosselklappe (0 %)",
     "Převezme aktuální napětí snímače jako zavřený plyn (0 %)"},
    {"BitBtnTps100", "Takes the live sensor voltage as full throttle (100 %)",
     "Übernimmt die aktuelle Sensorspannung als Vollgas (100 %)",
     "Převezme aktuální napětí snímače jako plný plyn (100 %)"},
    {"CheckBoxServoProcenta", "Servo map in per cent of the travel instead of volts",
     "Servokennfeld in Prozent des Wegs statt in Volt",
     "Mapa serva v procentech zdvihu místo ve voltech"},
    {"ButtonTestIgn1", "Fires ignition channel 1 once", "Zündet Kanal 1 einmal",
     "Jednou zapálí kanál 1"},
    {"ButtonTestIgn2", "Fires ignition channel 2 once", "Zündet Kanal 2 einmal",
     "Jednou zapálí kanál 2"},
    {"ButtonTestRpm", "Drives the tachometer output at the test engine speed",
     "Steuert den Drehzahlmesser mit der Testdrehzahl an",
     "Vybudí výstup otáčkoměru testovacími otáčkami"},
    {"ButtonSelftest", "Runs the unit's selftest; the report appears below",
     "Startet den Selbsttest der Zündung; der Bericht erscheint darunter",
     "Spustí autotest zapalování; výsledek se zobrazí níže"},
    {"ComboBoxBike", "Choosing a type can set the pick-up fields and all defaults",
     "Die Wahl eines Typs kann die Geberfelder und alle Standardwerte setzen",
     "Volba typu může nastavit snímače i všechny základní hodnoty"},
    {"UpDownRpmPulsu", "Pulses per revolution; below 0: pick-up 1 or 2 drives the tachometer",
     "Impulse pro Umdrehung; unter 0: Geber 1 oder 2 steuert den Drehzahlmesser",
     "Pulzů na otáčku; pod 0: otáčkoměr budí snímač 1 nebo 2"},
};

// Linear search by exact name; nullptr when no set has it.
const text::CaptionSet* FindPageSet(std::span<const text::CaptionSet> sets, const char* name) {
  for (const auto& s : sets)
    if (std::string_view(s.name) == name) return &s;
  return nullptr;
}

QString Q(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

QString PageCaption(const char* name) {
  if (const auto* s = text::FindPageCaptionSet(name)) return Q(text::SetText(*s));
  return {};
}

QString PageHint(const char* name) {
  // A hint from the window's sets takes precedence, shortened; the local table is used only for
  // names it lacks.
  if (const auto* s = text::FindHintSet(name)) return Q(text::ShortHint(text::SetText(*s)));
  if (const auto* s = FindPageSet(kPageHints, name)) return Q(text::SetText(*s));
  return {};
}

QString LangQ(const char* t) {
  // A null text resolves like an empty one.
  return Q(text::ResolveLangText(t ? t : ""));
}

// ---- SpinField ------------------------------------------------------------------

SpinField::SpinField(const QString& role, QWidget* parent) : QSpinBox(parent) {
  setObjectName(QStringLiteral("UpDown") + role);
  lineEdit()->setObjectName(QStringLiteral("Edit") + role);
  // Values are taken on Enter, on leaving the box and from the arrows, never
  // on each typed character.
  setKeyboardTracking(false);
  setGroupSeparatorShown(true);
  setAccelerated(true);
}

void SpinField::SetAccessibleName(const QString& name) {
  setAccessibleName(name);
  lineEdit()->setAccessibleName(name);
}

void SpinField::SetArrowsShown(bool shown) {
  setButtonSymbols(shown ? QAbstractSpinBox::UpDownArrows : QAbstractSpinBox::NoButtons);
  // Either way the box stays editable; only the arrows come and go.
  setReadOnly(false);
}

void SpinField::WriteValue(int v) {
  setValue(v);
  // setValue leaves the text alone when the value did not change but the
  // user typed something else; the program's write always shows the value.
  lineEdit()->setText(textFromValue(value()));
}

// Tries special words first, then removes a trailing unit, then separators. Under an English
// locale with unit "rpm", " 1,200 rpm " becomes "1,200 ", then "1200", and so 1200.
bool SpinField::ParseTyped(const QString& textIn, int* out) const {
  QString t = textIn.trimmed();
  for (const auto& [v, word] : special_) {
    if (t.compare(word, Qt::CaseInsensitive) == 0) {
      *out = v;
      return true;
    }
  }
  if (!unit_.isEmpty()) {
    // The bracketed form is tried first, so "5 [ms]" loses the brackets as well as the unit.
    for (const QString& u : {QStringLiteral("[") + unit_ + QStringLiteral("]"), unit_}) {
      if (t.endsWith(u, Qt::CaseInsensitive)) {
        t.chop(u.size());
        break;
      }
    }
  }
  const QLocale loc = locale();
  t.remove(loc.groupSeparator());
  t.remove(QChar(' '));
  t.remove(QChar(0x00A0));
  t.remove(QChar(0x202F));
  // A comma is dropped only when the locale uses it for nothing. Under German grouping "1,5" keeps
  // its comma and fails to parse.
  if (loc.groupSeparator() != QStringLiteral(",") && loc.decimalPoint() != QStringLiteral(","))
    t.remove(QChar(','));
  // Text that is empty after stripping is no number, so validate reports Intermediate.
  if (t.isEmpty()) return false;
  bool ok = false;
  const qlonglong v = t.toLongLong(&ok);
  if (!ok) return false;
  *out = static_cast<int>(std::clamp<qlonglong>(v, minimum(), maximum()));
  return true;
}

int SpinField::TypedValue() const {
  int v = value();
  return ParseTyped(lineEdit()->text(), &v) ? v : value();
}

void SpinField::stepBy(int steps) {
  // QAbstractSpinBox also steps through here for arrow keys and the wheel, so those count as arrow
  // clicks too.
  QSpinBox::stepBy(steps);
  emit ArrowClicked();
}

QValidator::State SpinField::validate(QString& text, int&) const {
  int v = 0;
  // Never Invalid, so any keystroke is allowed; only text that does not parse is held back from
  // being committed.
  return ParseTyped(text, &v) ? QValidator::Acceptable : QValidator::Intermediate;
}

int SpinField::valueFromText(const QString& text) const {
  int v = value();
  // Text that does not parse keeps the current value.
  ParseTyped(text, &v);
  return v;
}

QString SpinField::textFromValue(int v) const {
  for (const auto& [code, word] : special_)
    if (code == v) return word;
  // Thousands grouped with the system's separator, also under the C locale.
  QLocale loc = locale();
  loc.setNumberOptions(loc.numberOptions() & ~QLocale::OmitGroupSeparator);
  // Only values of four or more digits are grouped. 1500 shows as "1,500" under English and 999 as
  // "999".
  return std::abs(v) >= 1000 ? loc.toString(v) : QString::number(v);
}

void SpinField::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    // The typed value is committed and shown before EnterPressed, so the apply reads the settled
    // value.
    WriteValue(TypedValue());
    // The key is consumed here and the base handler does not see it.
    e->accept();
    emit EnterPressed();
    return;
  }
  QSpinBox::keyPressEvent(e);
}

void SpinField::focusOutEvent(QFocusEvent* e) {
  // Read before the base handler, which may rewrite the edit text.
  const int v = TypedValue();
  QSpinBox::focusOutEvent(e);
  WriteValue(v);
  // A field losing focus because it was hidden asks for no apply.
  if (isVisible()) emit LeftEdit();
}

// ---- CodedList -------------------------------------------------------------------

CodedList::CodedList(const QString& name, QWidget* parent) : QComboBox(parent) {
  setObjectName(name);
  // The layout gives the width; the open list shows every item whole.
  setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  setMinimumContentsLength(16);
}

void CodedList::SetItems(std::span<const CodedItem> items) {
  // Remembers the selected code, or -1 for none, so the selection survives a language change.
  const int code = currentIndex() >= 0 ? Code() : -1;
  // Signals are blocked so that clearing and refilling raise no change signals.
  const bool block = blockSignals(true);
  clear();
  for (const CodedItem& it : items) addItem(LangQ(it.text), it.code);
  if (code >= 0) SelectCode(code);
  blockSignals(block);
  // The open list is made wide enough for its widest item plus frame and a small margin, whatever
  // the closed box's width.
  view()->setMinimumWidth(view()->sizeHintForColumn(0) + 2 * view()->frameWidth() + 8);
}

void CodedList::SelectCode(int code) {
  // A code with no item gives index -1, which clears the selection.
  setCurrentIndex(findData(code));
}

int CodedList::Code() const {
  // Item data is read as an int; only an empty selection gives 255.
  return currentIndex() < 0 ? 255 : currentData().toInt();
}

// ---- CodedRadioGroup ---------------------------------------------------------------

CodedRadioGroup::CodedRadioGroup(const QString& name, QWidget* parent, bool horizontal)
    : QGroupBox(parent), group_(new QButtonGroup(this)), horizontal_(horizontal) {
  setObjectName(name);
  if (horizontal)
    new QHBoxLayout(this);
  else
    new QVBoxLayout(this);
  layout()->setSpacing(horizontal ? 12 : 2);
  // Only clicks are forwarded; SelectCode does not emit Clicked.
  connect(group_, &QButtonGroup::idClicked, this, [this] { emit Clicked(); });
}

void CodedRadioGroup::SetItems(const std::vector<std::pair<int, QString>>& items,
                               int totalButtons) {
  // Selection state is taken before the buttons change, so it can be restored.
  const int code = Code();
  const bool had = group_->checkedButton() != nullptr;
  auto buttons = ButtonList();
  const std::size_t before = buttons.size();
  // Buttons are only added, never removed. Each id equals its position, which ButtonList relies
  // on.
  while (static_cast<int>(buttons.size()) < totalButtons) {
    auto* b = new QRadioButton(this);
    b->setObjectName(objectName() + QStringLiteral("Item%1").arg(buttons.size()));
    layout()->addWidget(b);
    group_->addButton(b, static_cast<int>(buttons.size()));
    buttons.push_back(b);
  }
  // A stretch is added only when buttons were created, so repeated calls do not stack stretches.
  if (horizontal_ && buttons.size() > before) static_cast<QBoxLayout*>(layout())->addStretch(1);
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    QAbstractButton* b = buttons[i];
    const bool used = i < items.size();
    b->setText(used ? items[i].second : QString());
    // Unused buttons carry code -1 and are hidden.
    b->setProperty("code", used ? items[i].first : -1);
    // Empty items keep their room so the group keeps its height.
    QSizePolicy sp = b->sizePolicy();
    sp.setRetainSizeWhenHidden(true);
    b->setSizePolicy(sp);
    b->setVisible(used);
  }
  // A group that had no checked button stays unchecked.
  if (had) SelectCode(code);
}

std::vector<QAbstractButton*> CodedRadioGroup::ButtonList() const {
  std::vector<QAbstractButton*> out;
  // Collects buttons by consecutive ids from 0 and stops at the first gap.
  for (int i = 0;; ++i) {
    QAbstractButton* b = group_->button(i);
    if (!b) break;
    out.push_back(b);
  }
  return out;
}

void CodedRadioGroup::SelectCode(int code) {
  // Exclusivity is lifted so that all buttons can end unchecked when no button carries the code;
  // an exclusive group refuses to uncheck its checked button.
  group_->setExclusive(false);
  for (QAbstractButton* b : ButtonList()) b->setChecked(b->property("code").toInt() == code);
  group_->setExclusive(true);
}

int CodedRadioGroup::Code() const {
  QAbstractButton* b = group_->checkedButton();
  // With no button checked the code is 255.
  return b ? b->property("code").toInt() : 255;
}

}  // namespace ravset::shell
