/*
 * Builds the "Bike" page in three columns: type, tachometer, polarities and unit info; pick-up
 * options; and the synchronization group with one box per channel. Most controls are bound to
 * image fields through the BoundPage helpers (Bind, List, Spin, Check, Radio). The lobe controls
 * are not bound: LoadExtra and StoreExtra move them through LoadLobes and StoreLobes.
 * RefreshStatus applies BikeControlStates by finding controls through their object names in
 * named_, which the constructor fills once at its end. ComboBoxBikeChange replaces the bound
 * handling of the type list so it can ask about default settings and apply the model preset.
 */
#include "shell/pages/BikePage.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "settings/Defaults.h"
#include "settings/Layout.h"
#include "text/Cp1250.h"
#include "text/MessageBox.h"
#include "text/Messages.h"

namespace ravset::shell {

using namespace settings;

namespace {

// Channel indices are 0-based but names are 1-based: Name("Palec", 0, "Zac") gives "Palec1Zac".
QString Name(const char* prefix, int n, const char* suffix) {
  return QString::fromLatin1(prefix) + QString::number(n + 1) + QString::fromLatin1(suffix);
}

// Uses the view's explicit size, so the text need not end in a null character.
QString Q(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Pairs each code with its translated text, in the form the radio groups' SetItems takes.
std::vector<std::pair<int, QString>> Items(std::span<const CodedItem> items) {
  std::vector<std::pair<int, QString>> out;
  for (const CodedItem& it : items) out.emplace_back(it.code, LangQ(it.text));
  return out;
}

// Labels of a form row: text on the left, wrapped when long.
QLabel* Wrap(QLabel* l) {
  l->setWordWrap(true);
  return l;
}

}  // namespace

BikePage::BikePage(ParameterPages& pages, QWidget* parent) : BoundPage(GroupBike, pages, parent) {
  auto* outer = new QHBoxLayout(this);
  auto* col1 = new QVBoxLayout;
  auto* col2 = new QVBoxLayout;
  // Stretch factors 2 and 0 here and 3 for the synchronization group below give that group most of
  // the extra width.
  outer->addLayout(col1, 2);
  outer->addLayout(col2, 0);

  // Column 1: type, tachometer output, polarities, the unit.
  bike_ = List("ComboBoxBike", Bind("bike", BindKind::Coded), BikeItems());
  // Drops every activated connection from the list to this page, including any the binding made,
  // so a choice reaches only ComboBoxBikeChange, which writes byte 140 itself.
  disconnect(bike_, &QComboBox::activated, this, nullptr);
  connect(bike_, &QComboBox::activated, this, [this] { ComboBoxBikeChange(); });
  col1->addWidget(Label("LabelBike", bike_));
  col1->addWidget(bike_);

  auto* rpm = new QGroupBox(this);
  rpm->setObjectName(QStringLiteral("GroupBoxRpm"));
  auto* rpmGrid = new QGridLayout(rpm);
  tacho_ = Spin("RpmPulsu", BindSpin("tacho_pulses"), rpm);
  // Byte 152 values -1 and -2 appear as texts instead of numbers.
  tacho_->SetSpecialTexts({{kTachoPickup1, QString::fromLatin1(kTachoPickup1Text)},
                           {kTachoPickup2, QString::fromLatin1(kTachoPickup2Text)}});
  // Wide enough for the longer special text plus 48 pixels of room.
  tacho_->setMinimumWidth(tacho_->fontMetrics().horizontalAdvance(QStringLiteral("pickup 2")) + 48);
  SpinField* korekce = Spin("RpmKorekce", BindSpin("tacho_correction"), rpm);
  rpmGrid->addWidget(Wrap(Label("LabelRpmPulsu", tacho_, rpm)), 0, 0);
  rpmGrid->addWidget(tacho_, 0, 1);
  rpmGrid->addWidget(Wrap(Label("LabelRpmKorekce", korekce, rpm)), 1, 0);
  rpmGrid->addWidget(korekce, 1, 1);
  col1->addWidget(rpm);

  polarity_[0] =
      Radio("RadioGroupPickup1Polarita", Bind("input_polarity_1", BindKind::RadioIndex), true);
  polarity_[1] =
      Radio("RadioGroupPickup2Polarita", Bind("input_polarity_2", BindKind::RadioIndex), true);
  for (CodedRadioGroup* g : polarity_) {
    g->SetItems(Items(PolarityItems()), 3);
    col1->addWidget(g);
  }

  auto* unit = new QGroupBox(this);
  unit->setObjectName(QStringLiteral("GroupBoxUnitInfo"));
  auto* unitCol = new QVBoxLayout(unit);
  // The three version labels show "---" until SetUnitInfo fills them, and their text can be
  // selected with the mouse.
  for (int i = 0; i < 3; ++i) {
    verze_[i] = new QLabel(QStringLiteral("---"), unit);
    verze_[i]->setObjectName(QStringLiteral("LabelVerze%1").arg(i + 1));
    verze_[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
    unitCol->addWidget(verze_[i]);
  }
  unitExtra_ = new QLabel(unit);
  unitExtra_->setObjectName(QStringLiteral("LabelUnitExtra"));
  unitExtra_->setWordWrap(true);
  unitExtra_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  unitCol->addWidget(unitExtra_);
  // The count comes with the live values.
  programmings_ = new QLabel(unit);
  programmings_->setObjectName(QStringLiteral("LabelPocetProgramovani"));
  unitCol->addWidget(programmings_);
  col1->addWidget(unit);
  col1->addStretch(1);

  // Column 2: options of the pick-up inputs.
  for (auto [name, field] : {std::pair{"CheckBoxZamenaPickup", "pickups_interchange"},
                             {"CheckBoxNehlidaPalec", "no_lobe_check"},
                             {"CheckBoxCrossBlock", "interlock_input"},
                             {"CheckBoxPredPalec", "spark_before_lobe"},
                             {"CheckBoxSpecStart", "special_start"},
                             {"CheckBoxSpecDwellByStart", "special_dwell_start"}})
    col2->addWidget(Check(name, Bind(field, BindKind::Check)));
  auto* opts = new QGridLayout;
  SpinField* perc = Spin("SpecStartPerc", BindSpin("special_start_perc"));
  // Kept as members because RefreshStatus changes the label text and the field's accessible name
  // whenever the sync method changes.
  revWo_ = Spin("RevWoIgnition", BindSpin("start_revolutions"));
  SpinField* kompenz = Spin("Kompenz", BindSpin("compensation"));
  revWoLabel_ = Wrap(Label("LabelRevWoIgnition", revWo_));
  opts->addWidget(Wrap(Label("LabelSpecStartPerc", perc)), 0, 0);
  opts->addWidget(perc, 0, 1);
  opts->addWidget(revWoLabel_, 1, 0);
  opts->addWidget(revWo_, 1, 1);
  opts->addWidget(Label("LabelKompenz", kompenz), 2, 0);
  opts->addWidget(kompenz, 2, 1);
  col2->addLayout(opts);
  col2->addStretch(1);

  // Column 3: the synchronization block.
  special_ = new QGroupBox(this);
  special_->setObjectName(QStringLiteral("GroupBoxSpecial"));
  outer->addWidget(special_, 3);
  auto* sp = new QGridLayout(special_);
  synchro_ =
      List("ComboBoxSynchro", Bind("sync_method", BindKind::Coded), SynchroItems(), special_);
  lobes_ = Spin("PocPalcu", BindSpin("lobe_count"), special_);
  outputs_ = Spin("PocKanalu", BindSpin("outputs"), special_);
  for (SpinField* s : {lobes_, outputs_})
    s->setMaximumWidth(s->fontMetrics().horizontalAdvance(QStringLiteral("1200")) + 48);
  perRev_ = List("ComboBoxNasobekPalcu", Bind("ignitions_per_rev", BindKind::Coded),
                 IgnitionsPerRevItems(), special_);
  fourStroke_ = List("ComboBoxFourStrokeIgn", Bind("four_stroke", BindKind::Coded),
                     FourStrokeItems(), special_);
  synchPos_ =
      List("ComboBoxSynchPos", Bind("sync_polarity", BindKind::Coded), SynchPosItems(), special_);
  // Starts hidden; RefreshStatus shows it only if BikeControlStates gives it a visible state.
  synchPos_->setVisible(false);
  auto* checkFour = new QCheckBox(special_);  // kept for its caption set; never shown
  checkFour->setObjectName(QStringLiteral("CheckBoxFourStrokeIgn"));
  checkFour->setVisible(false);
  sp->addWidget(Label("LabelSynchro", synchro_, special_), 0, 0);
  sp->addWidget(synchro_, 0, 1, 1, 4);
  sp->addWidget(Wrap(Label("LabelPocPalcu", lobes_, special_)), 1, 0);
  sp->addWidget(lobes_, 1, 1);
  sp->addWidget(Wrap(Label("LabelPocKanalu", outputs_, special_)), 1, 2);
  sp->addWidget(outputs_, 1, 3);
  sp->addWidget(Label("LabelNasobekPalcu", perRev_, special_), 2, 0);
  sp->addWidget(perRev_, 2, 1, 1, 4);
  sp->addWidget(Wrap(Label("LabelFourStrokeIgn", fourStroke_, special_)), 3, 0);
  sp->addWidget(fourStroke_, 3, 1, 1, 4);
  sp->setColumnStretch(4, 1);
  // Channel boxes take rows 4 to 3 + kChannels, below the four rows above, and the row after them
  // takes the leftover height.
  BuildChannels(special_, sp, 4);
  sp->setRowStretch(4 + kChannels, 1);

  // Built once, after every child exists, so a widget created later cannot be found by Named. With
  // a duplicate object name, QHash::insert keeps the later widget in findChildren's order.
  for (QWidget* w : findChildren<QWidget*>())
    if (!w->objectName().isEmpty()) named_.insert(w->objectName(), w);
  // Fills list items, captions and accessible names and equalizes the channel columns.
  RetranslateExtra();
}

// Each channel gets its own group box with a two-row grid: the maximum-advance row ("Zac") and the
// start row ("End"). Channel 1 also holds the column heads in row 0, which moves its two rows down
// by one.
void BikePage::BuildChannels(QGroupBox* special, QGridLayout* grid, int firstRow) {
  for (int n = 0; n < kChannels; ++n) {
    Channel& c = ch_[static_cast<std::size_t>(n)];
    c.group = new QGroupBox(special);
    c.group->setObjectName(Name("GroupBoxPalec", n, ""));
    auto* g = new QGridLayout(c.group);
    chGrid_[static_cast<std::size_t>(n)] = g;
    int row = 0;
    if (n == 0) {
      // Column heads, inside the first channel so they line up with its columns.
      int col = 1;
      for (const char* h :
           {"LabelLobe", "LabelHrana2", "LabelSnimac2", "LabelSnimac4", "LabelSnimac3"})
        g->addWidget(Label(h, nullptr, c.group), 0, col++, Qt::AlignHCenter);
      row = 1;
    }
    const auto lobeSpin = [&](const char* suffix) {
      auto* s = new SpinField(Name("Palec", n, suffix), c.group);
      // PrepareLoad narrows the upper limit to the image's lobe count.
      s->setRange(1, 58);
      s->setMinimumWidth(s->fontMetrics().horizontalAdvance(QStringLiteral("120")) + 40);
      Route(s);
      return s;
    };
    const auto box = [&](const QString& name) {
      auto* b = new QCheckBox(c.group);
      b->setObjectName(name);
      Route(b);
      return b;
    };
    c.zac = lobeSpin("Zac");
    c.end = lobeSpin("End");
    // Label takes a const char*, so the name is converted to Latin-1; the temporary buffer lasts
    // until the call returns.
    c.zacLabel = Label(Name("LabelPalec", n, "Zac").toLatin1().constData(), c.zac, c.group);
    c.endLabel = Label(Name("LabelPalec", n, "End").toLatin1().constData(), c.end, c.group);
    c.zacH2 = box(Name("CheckBoxPalec", n, "ZacH2"));
    c.endH2 = box(Name("CheckBoxPalec", n, "EndH2"));
    c.zacP2 = box(Name("CheckBoxPalec", n, "ZacP2"));
    c.endP2 = box(Name("CheckBoxPalec", n, "EndP2"));
    c.t2 = box(Name("CheckBoxPalec", n, "T2"));
    c.fullSync = new QLabel(QStringLiteral("---"), c.group);
    c.fullSync->setObjectName(Name("LabelFullSynchro", n, ""));
    g->addWidget(c.zacLabel, row, 0);
    g->addWidget(c.zac, row, 1);
    g->addWidget(c.zacH2, row, 2, Qt::AlignHCenter);
    g->addWidget(c.zacP2, row, 3, Qt::AlignHCenter);
    g->addWidget(c.t2, row, 4, Qt::AlignHCenter);
    g->addWidget(c.fullSync, row, 5, Qt::AlignHCenter);
    g->addWidget(c.endLabel, row + 1, 0);
    g->addWidget(c.end, row + 1, 1);
    g->addWidget(c.endH2, row + 1, 2, Qt::AlignHCenter);
    g->addWidget(c.endP2, row + 1, 3, Qt::AlignHCenter);
    g->setColumnStretch(6, 1);
    // These may be hidden by RefreshStatus; keeping their space stops the other columns from
    // moving.
    for (QWidget* w : {static_cast<QWidget*>(c.zacP2), static_cast<QWidget*>(c.endP2),
                       static_cast<QWidget*>(c.t2), static_cast<QWidget*>(c.fullSync)}) {
      QSizePolicy p = w->sizePolicy();
      p.setRetainSizeWhenHidden(true);
      w->setSizePolicy(p);
    }
    grid->addWidget(c.group, firstRow + n, 0, 1, 5);
  }
}

// Only items in one column that hold a widget count, so the wider heads in channel 1 set the
// minimum for all channels. If a head's hint is 80 pixels and the boxes below it are 20, column 2
// gets at least 80 in every channel. Column 6 is the stretch column and is left out.
void BikePage::AlignChannelColumns() {
  // The same column widths in every channel, so the heads fit all four.
  constexpr int kCols = 6;
  std::array<int, kCols> width{};
  for (QGridLayout* g : chGrid_) {
    for (int i = 0; i < g->count(); ++i) {
      int r, c, rs, cs;
      g->getItemPosition(i, &r, &c, &rs, &cs);
      if (c < kCols && cs == 1 && g->itemAt(i)->widget())
        width[static_cast<std::size_t>(c)] = std::max(width[static_cast<std::size_t>(c)],
                                                      g->itemAt(i)->widget()->sizeHint().width());
    }
  }
  for (QGridLayout* g : chGrid_)
    for (int c = 0; c < kCols; ++c) g->setColumnMinimumWidth(c, width[static_cast<std::size_t>(c)]);
}

QWidget* BikePage::Named(const QString& name) {
  // Returns nullptr for a name that is not in named_.
  return named_.value(name, nullptr);
}

void BikePage::PrepareLoad(const SettingsImage& img) {
  const int method = img.b(AdrbSyncMethod);
  // The lobe count may go up to 120 only for method 14, otherwise up to 58.
  lobes_->setMaximum(method == kSyncSystem14 ? 120 : 58);
  outputs_->setMaximum(2);
  // A lobe count byte of 0 still gives the lobe spins a maximum of 1.
  const int count = std::max(1, static_cast<int>(img.b(AdrbLobeCount)));
  for (Channel& c : ch_) {
    c.zac->setMaximum(count);
    c.end->setMaximum(count);
  }
}

void BikePage::LoadExtra(const SettingsImage& img) {
  const LobeChannels lobes = LoadLobes(img);
  // Under method 14 the pick-up boxes always load unchecked, whatever LoadLobes gives, so
  // StoreExtra then stores them as false.
  const bool m14 = img.b(AdrbSyncMethod) == kSyncSystem14;
  for (int n = 0; n < kChannels; ++n) {
    Channel& c = ch_[static_cast<std::size_t>(n)];
    const LobeChannel& l = lobes[static_cast<std::size_t>(n)];
    c.zac->WriteValue(l.maxLobe);
    c.end->WriteValue(l.startLobe);
    c.zacH2->setChecked(l.maxEdge);
    c.endH2->setChecked(l.startEdge);
    c.zacP2->setChecked(!m14 && l.maxPickup);
    c.endP2->setChecked(!m14 && l.startPickup);
    c.t2->setChecked(l.secondTurn);
  }
}

void BikePage::StoreExtra(SettingsImage& img) const {
  // Every channel's fields are set below; StoreLobes relies on the sync method already being in
  // byte 154.
  LobeChannels lobes{};
  for (int n = 0; n < kChannels; ++n) {
    const Channel& c = ch_[static_cast<std::size_t>(n)];
    LobeChannel& l = lobes[static_cast<std::size_t>(n)];
    l.maxLobe = c.zac->TypedValue();
    l.startLobe = c.end->TypedValue();
    l.maxEdge = c.zacH2->isChecked();
    l.startEdge = c.endH2->isChecked();
    l.maxPickup = c.zacP2->isChecked();
    l.startPickup = c.endP2->isChecked();
    l.secondTurn = c.t2->isChecked();
  }
  StoreLobes(img, lobes);
  // Only the special setting keeps these hand-made options.
  if (img.b(AdrbBike) != kModelSpecial) {
    img.setB(AdrbNoLobeCheck, 0);
    img.setB(AdrbInterlockInput, 0);
    img.setB(AdrbSparkBeforeLobe, 0);
  }
}

void BikePage::RetranslateExtra() {
  // Remembers the code and whether nothing is selected before refilling the list with translated
  // items. It reselects only when there was a selection, so an empty list stays empty.
  for (CodedList* l : {bike_, synchro_, perRev_, fourStroke_, synchPos_}) {
    const int code = l->Code();
    const bool none = l->currentIndex() < 0;
    l->SetItems(l == bike_         ? BikeItems()
                : l == synchro_    ? SynchroItems()
                : l == perRev_     ? IgnitionsPerRevItems()
                : l == fourStroke_ ? FourStrokeItems()
                                   : SynchPosItems());
    if (!none) l->SelectCode(code);
  }
  for (CodedRadioGroup* g : polarity_) g->SetItems(Items(PolarityItems()), 3);
  // The label depends on the method in the page's current image.
  revWoLabel_->setText(LangQ(RevWoIgnitionText(pages_.Image().b(AdrbSyncMethod))));
  programmings_->setText(Q(text::MessageText(text::msg::kNumberOfProgramming)) +
                         QStringLiteral("= ---"));
  // Each version label's accessible name copies whatever tooltip it has at this point.
  for (QLabel* l : verze_) l->setAccessibleName(l->toolTip());
  synchPos_->setAccessibleName(PageCaption("LabelSynchPos"));
  // Lobe boxes carry no text: their names say channel, row and column.
  const QString edge = PageCaption("LabelHrana2");
  const QString pick = PageCaption("LabelSnimac2");
  const QString turn = PageCaption("LabelSnimac4");
  for (Channel& c : ch_) {
    // Gives names such as "<channel title>: <row label>, <column head>".
    const QString ch = c.group->title() + QStringLiteral(": ");
    c.zacH2->setAccessibleName(ch + c.zacLabel->text() + QStringLiteral(", ") + edge);
    c.endH2->setAccessibleName(ch + c.endLabel->text() + QStringLiteral(", ") + edge);
    c.zacP2->setAccessibleName(ch + c.zacLabel->text() + QStringLiteral(", ") + pick);
    c.endP2->setAccessibleName(ch + c.endLabel->text() + QStringLiteral(", ") + pick);
    c.t2->setAccessibleName(ch + turn);
    c.zac->SetAccessibleName(ch + c.zacLabel->text());
    c.end->SetAccessibleName(ch + c.endLabel->text());
  }
  // Captions have just changed width, so the columns are measured again.
  AlignChannelColumns();
}

// States come from the current image. A name starting with "Edit" acts on its parent spin field as
// a whole, both visible and enabled. A name found as a spin field only shows or hides its arrows
// and ignores enabled. Any other widget gets both states. A state of -1 and names that are not
// found are skipped.
void BikePage::RefreshStatus() {
  const SettingsImage& img = pages_.Image();
  for (const ControlState& s : BikeControlStates(img)) {
    const QString name = QString::fromStdString(s.name);
    QWidget* w = Named(name);
    if (!w) continue;
    if (name.startsWith(QLatin1String("Edit"))) {
      // The edit box of a spin field: the field itself.
      w = w->parentWidget();
      if (!w) continue;
    } else if (auto* spin = qobject_cast<SpinField*>(w)) {
      if (s.visible >= 0) spin->SetArrowsShown(s.visible != 0);
      continue;
    }
    if (s.visible >= 0) w->setVisible(s.visible != 0);
    if (s.enabled >= 0) w->setEnabled(s.enabled != 0);
  }
  const bool special = img.b(AdrbBike) == kModelSpecial;
  // The title is grey unless the fields are the user's own; a style sheet is
  // costly to set, so only on a change.
  const QString sheet =
      special ? QString() : QStringLiteral("#GroupBoxSpecial::title { color: gray; }");
  // The empty sheet for the special setting removes the grey title.
  if (special_->styleSheet() != sheet) special_->setStyleSheet(sheet);
  // The label follows the list's enabled state, whatever the states loop set for it.
  if (auto* l = Named(QStringLiteral("LabelNasobekPalcu"))) l->setEnabled(perRev_->isEnabled());
  revWoLabel_->setText(LangQ(RevWoIgnitionText(img.b(AdrbSyncMethod))));
  revWo_->SetAccessibleName(PlainText(revWoLabel_->text()));
}

// Watches the typed text of the tachometer field. When it reads "-1" or "-2", the special value is
// written back so the field shows its text. Suppress stops the page from reacting to that write.
// The value is then stored as a signed byte 152 and the states are refreshed. Any other text
// returns at once.
void BikePage::Tick(int32_t) {
  const QString t = tacho_->Edit()->text();
  const int v = t == QLatin1String("-1")   ? kTachoPickup1
                : t == QLatin1String("-2") ? kTachoPickup2
                                           : 0;
  if (v == 0) return;
  {
    ParameterPages::Suppress s(pages_);
    tacho_->WriteValue(v);
  }
  pages_.Image().setSB(AdrbTachoPulses, v);
  RefreshStatus();
}

// Ignored while the pages are suppressed. The new code is written to byte 140 before the question.
// Only a non-special type asks Yes/No/Cancel, with No as the default; the special type keeps No
// and asks nothing. Cancel puts back the old byte and, under Suppress, the old selection, so
// reselecting does not start this again. Otherwise, the sync method goes into byte 154 before the
// pick-up values are cleared (non-special only) and the preset is applied. Yes also starts new
// settings without a further question, before the preset. The page then reloads, applies and moves
// focus.
void BikePage::ComboBoxBikeChange() {
  if (pages_.Suppressed()) return;
  PageHost& h = pages_.Host();
  SettingsImage& img = h.Image();
  const int old = img.b(AdrbBike);
  const int code = bike_->Code();
  img.setB(AdrbBike, code);
  text::MsgResult answer = text::MsgResult::No;
  if (code != kModelSpecial) {
    const std::string body(text::MessageText(text::msg::kDefaultSettingQuestion));
    const std::string title(text::MessageText(text::msg::kAttention));
    answer = text::ShowMessageBox(body, title, text::MsgButtons::YesNoCancel,
                                  text::MsgIcon::Question, text::MsgResult::No);
  }
  if (answer == text::MsgResult::Cancel) {
    img.setB(AdrbBike, old);
    ParameterPages::Suppress s(pages_);
    bike_->SelectCode(old);
    return;
  }
  img.setB(AdrbSyncMethod, synchro_->Code());
  DefaultsContext& d = h.Defaults();
  d.modelJustChosen = true;
  const GroupSet all = GroupSet::Of(-1);
  if (code != kModelSpecial) PickupClearing(img, all);
  if (answer == text::MsgResult::Yes && code != kModelSpecial) h.NewWithoutQuestion();
  ApplyModelPreset(img, all, &d);
  pages_.Reload(false);
  pages_.RequestApplyNow();
  h.FocusProgramAfterChange();
}

// The first label shows the version, or the name when the version is empty. All texts are
// converted from CP1250 to UTF-8. The extra label lists the non-empty serial, last update and free
// text, one per line, and is empty when all three are.
void BikePage::SetUnitInfo(std::span<const uint8_t, 150> info) {
  const UnitInfoTexts t = FormatUnitInfo(info);
  const auto q = [](const std::string& s) { return Q(text::Cp1250ToUtf8(s)); };
  verze_[0]->setText(t.version.empty() ? q(t.name) : q(t.version));
  verze_[1]->setText(q(t.date));
  verze_[2]->setText(q(t.time));
  QStringList extra;
  for (const std::string* s : {&t.serial, &t.lastUpdate, &t.freeText})
    if (!s->empty()) extra << q(*s);
  unitExtra_->setText(extra.join(QLatin1Char('\n')));
}

}  // namespace ravset::shell
