/*
 * Implements the bound page. Each declaring helper creates a control, records it with its binding
 * and control kind, and routes its events to the parameter pages' apply requests. LoadFrom and
 * StoreTo walk that record in declaration order and convert through the binding functions, with
 * the page's own hooks before and after. Retranslate looks up captions and hints by object name,
 * then copies label texts without mnemonics into the accessible names of their controls.
 */
#include "shell/pages/BoundPage.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "text/FieldTexts.h"

namespace ravset::shell {

BoundPage::BoundPage(int index, ParameterPages& pages, QWidget* parent)
    : Page(index, parent), pages_(pages) {}

BoundPage::~BoundPage() {
  // The controls die after this part of the page; a focus change on the way
  // must not reach a page that is half gone.
  for (QObject* c : findChildren<QObject*>()) c->disconnect(this);
}

// Removes single '&' mnemonic marks but keeps escaped ones. For example "Save && &Exit" becomes
// "Save & Exit".
QString PlainText(QString t) {
  // The doubled '&' is parked on a control character first, so removing the single marks cannot
  // eat it.
  t.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  t.remove(QChar('&'));
  t.replace(QChar('\x01'), QChar('&'));
  return t;
}

void BoundPage::LoadFrom(const settings::SettingsImage& img) {
  // PrepareLoad runs before any bound control is written, so a value is not limited by a range
  // that the image is about to change.
  PrepareLoad(img);
  for (const Bound& x : bound_) {
    // Each cast matches the kind stored when the control was declared, so the pointer always has
    // the cast type.
    switch (x.ctl) {
      case Ctl::Spin:
        static_cast<SpinField*>(x.w)->WriteValue(LoadSpin(img, x.b));
        break;
      case Ctl::Check:
        static_cast<QCheckBox*>(x.w)->setChecked(LoadCheck(img, x.b));
        break;
      case Ctl::List:
        static_cast<CodedList*>(x.w)->SelectCode(LoadByte(img, x.b));
        break;
      case Ctl::Radio:
        static_cast<CodedRadioGroup*>(x.w)->SelectCode(LoadByte(img, x.b));
        break;
    }
  }
  LoadExtra(img);
  // Runs last, so it sees the bound controls and the page's own part already loaded.
  RefreshStatus();
}

void BoundPage::StoreTo(settings::SettingsImage& img) const {
  for (const Bound& x : bound_) {
    switch (x.ctl) {
      case Ctl::Spin:
        // TypedValue is stored rather than the committed value, so a number that is typed but not
        // yet confirmed still reaches the image.
        StoreSpin(img, x.b, static_cast<const SpinField*>(x.w)->TypedValue());
        break;
      case Ctl::Check:
        StoreCheck(img, x.b, static_cast<const QCheckBox*>(x.w)->isChecked());
        break;
      case Ctl::List:
        // A list with nothing selected stores the code 255.
        StoreByte(img, x.b, static_cast<const CodedList*>(x.w)->Code());
        break;
      case Ctl::Radio:
        StoreByte(img, x.b, static_cast<const CodedRadioGroup*>(x.w)->Code());
        break;
    }
  }
  StoreExtra(img);
}

void BoundPage::Retranslate() {
  for (QWidget* w : findChildren<QWidget*>()) {
    // The object name set at declaration is the key into the caption and hint sets; unnamed
    // widgets are skipped.
    const QByteArray name = w->objectName().toLatin1();
    if (name.isEmpty()) continue;
    const QString text = PageCaption(name.constData());
    // An empty lookup leaves the widget's current text unchanged.
    if (!text.isEmpty()) {
      if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(text);
      else if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(text);
      else if (auto* g = qobject_cast<QGroupBox*>(w))
        g->setTitle(text);
    }
    const QString hint = PageHint(name.constData());
    if (!hint.isEmpty()) w->setToolTip(hint);
  }
  RetranslateExtra();
  // Runs after RetranslateExtra, so labels whose text the page sets itself give their new text to
  // the accessible names.
  for (auto [label, control] : buddies_) {
    // A SpinField names both itself and its edit box, so focus on either is announced.
    if (auto* s = qobject_cast<SpinField*>(control))
      s->SetAccessibleName(PlainText(label->text()));
    else
      control->setAccessibleName(PlainText(label->text()));
  }
}

const settings::FieldDef* BoundPage::BoundField(const QWidget* control) const {
  // The first record of the control wins.
  for (const Bound& x : bound_)
    if (x.w == control) return x.b.field;
  return nullptr;
}

SpinField* BoundPage::Spin(const char* role, const FieldBinding& b, QWidget* parent) {
  // Without a parent the control belongs to the page, so it is destroyed with it.
  auto* s = new SpinField(QString::fromLatin1(role), parent ? parent : this);
  s->setRange(b.min, b.max);
  s->setSingleStep(b.step);
  if (b.field) {
    // The unit comes from the field's name, so ParseTyped accepts it after a typed number.
    const std::string_view units = text::SpinUnits(b.field->name);
    s->SetUnit(QString::fromUtf8(units.data(), static_cast<qsizetype>(units.size())));
  }
  // The position in this record fixes the order of loading and storing.
  bound_.push_back({s, b, Ctl::Spin});
  Route(s);
  return s;
}

QCheckBox* BoundPage::Check(const char* name, const FieldBinding& b, QWidget* parent) {
  auto* c = new QCheckBox(parent ? parent : this);
  c->setObjectName(QString::fromLatin1(name));
  bound_.push_back({c, b, Ctl::Check});
  Route(c);
  return c;
}

CodedList* BoundPage::List(const char* name, const FieldBinding& b,
                           std::span<const CodedItem> items, QWidget* parent) {
  auto* l = new CodedList(QString::fromLatin1(name), parent ? parent : this);
  l->SetItems(items);
  bound_.push_back({l, b, Ctl::List});
  Route(l);
  return l;
}

CodedRadioGroup* BoundPage::Radio(const char* name, const FieldBinding& b, bool horizontal,
                                  QWidget* parent, bool route) {
  auto* g = new CodedRadioGroup(QString::fromLatin1(name), parent ? parent : this, horizontal);
  bound_.push_back({g, b, Ctl::Radio});
  // With route false, the group is still loaded and stored but its clicks do not request an apply.
  if (route) Route(g);
  return g;
}

QLabel* BoundPage::Label(const char* name, QWidget* buddy, QWidget* parent) {
  auto* l = new QLabel(parent ? parent : this);
  l->setObjectName(QString::fromLatin1(name));
  if (buddy) {
    // The buddy serves both the label's mnemonic and, through buddies_, the control's accessible
    // name.
    l->setBuddy(buddy);
    buddies_.emplace_back(l, buddy);
  }
  return l;
}

void BoundPage::Route(SpinField* s) {
  // Arrow clicks ask for a delayed Spin apply, so a run of clicks ends in one apply.
  connect(s, &SpinField::ArrowClicked, this,
          [this, s] { pages_.RequestApply(s, ApplyKind::Spin); });
  connect(s, &SpinField::EnterPressed, this, [this, s] {
    // Enter applies at once and then moves focus on, as Tab does.
    pages_.RequestApply(s, ApplyKind::Immediate);
    s->FocusNext();
  });
  connect(s, &SpinField::LeftEdit, this,
          [this, s] { pages_.RequestApply(s, ApplyKind::Immediate); });
}

void BoundPage::Route(QCheckBox* c) {
  connect(c, &QCheckBox::clicked, this,
          [this, c] { pages_.RequestApply(c, ApplyKind::Immediate); });
}

void BoundPage::Route(CodedList* l) {
  // activated fires only on user choices, so SelectCode during loading does not start an apply.
  connect(l, &QComboBox::activated, this, [this, l] {
    pages_.RequestApply(l, ApplyKind::Immediate);
    // After the apply, focus goes to whatever the host chooses.
    pages_.Host().FocusProgramAfterChange();
  });
}

void BoundPage::Route(CodedRadioGroup* g) {
  connect(g, &CodedRadioGroup::Clicked, this,
          [this, g] { pages_.RequestApply(g, ApplyKind::Immediate); });
}

}  // namespace ravset::shell
