/*
 * Builds the Miscellaneous page. On the left is a grid of six bound number fields. On the right
 * are a neutral side stand box and, for each shown input, a coded radio group, an inverse box and
 * a live label. Values move through the base page's bindings: LoadExtra reports the base advance
 * and limiters to the pages, and StoreExtra adjusts a dwell byte. RefreshStatus enables fields and
 * shows inverse boxes from the derived input function flags. The radio groups are filled from the
 * input function table at construction and refilled on each retranslation.
 */
#include "shell/pages/MiscPage.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "settings/Layout.h"
#include "text/FieldTexts.h"

namespace ravset::shell {

using namespace settings;

namespace {
// Appended to each input group's title, after its field caption.
constexpr const char* kInputPin[kShownInputs] = {" (pin 8)", " (pin 19)"};
constexpr const char* kInputField[kShownInputs] = {"input_function_1", "input_function_2"};
}  // namespace

MiscPage::MiscPage(ParameterPages& pages, QWidget* parent) : BoundPage(GroupMisc, pages, parent) {
  auto* outer = new QHBoxLayout(this);
  auto* left = new QGridLayout;
  left->setColumnStretch(2, 1);
  outer->addLayout(left, 0);
  int row = 0;
  // Each call puts a label and a spin field on the next grid row; row is captured by reference, so
  // the order of calls is the order on screen.
  const auto field = [&](Row& r, const char* role, const char* label, const char* name) {
    r.spin = Spin(role, BindSpin(name));
    // Wide enough for the text "25,000" plus 48 pixels.
    r.spin->setMinimumWidth(r.spin->fontMetrics().horizontalAdvance(QStringLiteral("25,000")) + 48);
    r.label = Label(label, r.spin);
    left->addWidget(r.label, row, 0);
    left->addWidget(r.spin, row, 1);
    ++row;
  };
  field(limiter_, "Limiter", "LabelLimiter", "limiter");
  field(startLimiter_, "StartLimiter", "LabelStartLimiter", "start_limiter");
  field(startDelay_, "StartLimiterDelay", "LabelStartLimiterDelay", "start_limiter_delay");
  field(clutchTime_, "ClutchTime", "LabelClutchTime", "clutch_time");
  field(clutchPause_, "ClutchPause", "LabelClutchPause", "clutch_pause");
  field(retard_, "Retard", "LabelRetard", "retard");
  left->setRowStretch(row, 1);

  auto* right = new QVBoxLayout;
  outer->addSpacing(24);
  outer->addLayout(right, 1);
  neutralSs_ = Check("CheckBoxInNeutralSs", Bind("neutral_side_stand", BindKind::Check));
  right->addWidget(neutralSs_);
  auto* inputsRow = new QHBoxLayout;
  right->addLayout(inputsRow);
  const char* names[kShownInputs][3] = {
      {"RadioGroupInput1", "CheckBoxInverseInput1", "LabelMonInput1In"},
      {"RadioGroupInput2", "CheckBoxInverseInput2", "LabelMonInput2In"}};
  for (int i = 0; i < kShownInputs; ++i) {
    auto* col = new QVBoxLayout;
    inputs_[i] = Radio(names[i][0], Bind(kInputField[i], BindKind::Coded));
    inverse_[i] = Check(names[i][1], BindBit("input_inverse", i));
    // Keeps its room while hidden so the inputs do not jump.
    QSizePolicy sp = inverse_[i]->sizePolicy();
    sp.setRetainSizeWhenHidden(true);
    inverse_[i]->setSizePolicy(sp);
    // The input's live state; the monitor writes it.
    monitor_[i] = new QLabel(this);
    monitor_[i]->setObjectName(QString::fromLatin1(names[i][2]));
    col->addWidget(inputs_[i]);
    col->addWidget(inverse_[i]);
    col->addWidget(monitor_[i]);
    col->addStretch(1);
    inputsRow->addLayout(col, 1);
  }
  right->addStretch(1);
  FillInputGroups();
}

void MiscPage::FillInputGroups() {
  const int items = InputGroupItems();
  for (int i = 0; i < kShownInputs; ++i) {
    // InputRowsInOrder writes into this array through a span of its size and returns how many rows
    // it wrote.
    const InputFunctionRow* rows[32];
    const int n = InputRowsInOrder(i, rows);
    std::vector<std::pair<int, QString>> list;
    for (int k = 0; k < n; ++k) list.emplace_back(rows[k]->code, LangQ(rows[k]->text));
    // Both groups get the same item count from InputGroupItems.
    inputs_[i]->SetItems(list, items);
    inputs_[i]->setTitle(QString::fromStdString(text::PageFieldCaption(kInputField[i])->caption) +
                         QString::fromLatin1(kInputPin[i]));
  }
}

void MiscPage::LoadExtra(const SettingsImage& img) {
  // The limiter bytes are multiplied by 100: a byte of 95 is reported as 9500.
  pages_.NoteSpecialValues(img.b(AdrbBaseAdvance), img.b(AdrbLimiter) * 100,
                           img.b(AdrbStartLimiter) * 100);
}

void MiscPage::StoreExtra(SettingsImage& img) const {
  // Dwell value 2 follows the dwell mode of the unit variants that use it.
  if (img.b(AdrbDwellMode) == 0) img.setB(AdrbDwell(0), 10);
  // Other dwell modes leave the dwell byte as stored.
  if (img.b(AdrbDwellMode) == 1) img.setB(AdrbDwell(0), 30);
}

void MiscPage::RetranslateExtra() {
  FillInputGroups();
}

void MiscPage::RefreshStatus() {
  const InputFunctionFlags& f = pages_.Flags();
  const auto gate = [](Row& r, bool on) {
    r.label->setEnabled(on);
    r.spin->setEnabled(on);
    r.spin->SetArrowsShown(on);
  };
  gate(clutchTime_, f.quickshift);
  gate(clutchPause_, f.quickshift);
  gate(startLimiter_, f.startLimiter);
  gate(startDelay_, f.startLimiter);
  gate(retard_, f.retard);
  const SettingsImage& img = pages_.Image();
  for (int i = 0; i < kShownInputs; ++i) {
    inputs_[i]->setVisible(true);
    monitor_[i]->setVisible(true);
    // With neutral side stand on, the function choices are disabled.
    inputs_[i]->setEnabled(!f.neutralSideStand);
    const InputFunctionRow* row = FindInputFunction(img.b(AdrbInputFunction(i)));
    // The inverse box shows only for a known function code that is not 0 and allows inverse use.
    // An unknown code finds no row, so its box stays hidden.
    inverse_[i]->setVisible(!f.neutralSideStand && row && row->code != 0 && row->inverseAllowed);
  }
}

}  // namespace ravset::shell
