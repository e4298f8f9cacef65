/*
 * Builds the advance page and a read-only view of the same two maps. SetUpAdvanceSheets gives a
 * map-editor model two sheets with their axes and colours; LoadAdvance fills them from the image
 * and StoreAdvance writes them back. The editor's store callback writes only the sheet shown and
 * mirrors the base advance into its spin box. LoadExtra reloads both sheets and draws each one
 * behind the other, and the ticking PaintBaseLabel colours the base-advance label from the live
 * engine speed.
 */
#include "shell/pages/AdvancePage.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "settings/Layout.h"
#include "shell/pages/MapImage.h"
#include "text/FieldTexts.h"

namespace ravset::shell {

using namespace settings;
using namespace mapeditor;

namespace {
// Field names whose texts title sheet 0 and sheet 1.
constexpr const char* kSheetFields[2] = {"adv_cells", "adv2_cells"};
// Three colours per sheet; the row index is the sheet.
constexpr uint32_t kColours[2][3] = {{0xFF0000, 0xC0C0FF, 0xC000FF},
                                     {0x0000FF, 0xFFC0A0, 0xFF00C0}};
const ScaleStep kAdvSteps[] = {{10, 5, 1, 1, 2}, {30, 5, 5, 5, 5}};

// The two sheets, Advance 1 and 2, with their axes and colours.
void SetUpAdvanceSheets(TTabModel& m) {
  for (int map = 0; map < 2; ++map) {
    // Each sheet is a table of kMapCols by kMapRows cells, on an RPM axis (1) and a TP axis (2),
    // with value axis 4 limited to -30..60 degrees.
    const int s = m.AddSheet(
        text::OwnFieldText(kSheetFields[map]), "RPM", "TP", "ADV", kMapCols, kMapRows,
        SF_FOLLOW_ACTUAL | SF_BASE_BELOW_FIRST | SF_RANGE_LIMITER | SF_RANGE_START_LIMITER);
    m.SetAxis(s, 1, RpmAxis(kMapCols));
    m.SetAxis(s, 2, TpAxis(kMapRows, 1));
    AxisSetup d;
    d.name = "ADV";
    d.unit = "°";
    d.minimum = -30;
    d.maximum = 60;
    d.scaleSteps = kAdvSteps;
    d.scaleStepCount = 2;
    d.flags = 2;
    m.SetAxis(s, 4, d);
    CSheet& sh = *m.Sheet(s);
    // The x axis is made resizable here; the read-only view turns that off again.
    sh.x.resizable = 1;
    for (int i = 0; i < 3; ++i) sh.colours[i] = kColours[map][i];
  }
}

}  // namespace

TTab* MakeAdvanceMapView(const SettingsImage& img, QWidget* parent) {
  auto* tab = new TTab(OPT_TABLE, 0, parent);
  TTabModel& m = tab->Model();
  SetUpAdvanceSheets(m);
  for (int map = 0; map < 2; ++map) {
    CSheet& s = *m.Sheet(map);
    LoadAdvance(img, map, s);
    // Read-only: the data and both axes are not editable and the x axis can't be resized, whatever
    // SetUpAdvanceSheets allowed.
    s.data.editable = s.x.editable = s.y.editable = 0;
    s.x.resizable = 0;
  }
  m.SelectSheet(0);
  tab->Reload();
  return tab;
}

AdvancePage::AdvancePage(ParameterPages& pages, QWidget* parent)
    : MapPage(GroupAdvance, pages, parent) {
  auto* v = new QVBoxLayout(this);
  tab_ = editors_->Make(OPT_TOOLBAR | OPT_TABLE | OPT_GRAPH2D | OPT_GRAPH3D, 0, this,
                        [this](SettingsImage& img, int) {
                          // Only the sheet shown is taken; the base advance the
                          // graph may have moved is already in the image.
                          TTabModel& m = tab_->Model();
                          // An index outside 0..1, such as when no sheet is shown, stores nothing.
                          const int map = m.CurrentIndex();
                          if (map < 0 || map > 1) return;
                          StoreAdvance(img, map, *m.Sheet(map));
                          // pages_ stays suppressed for the rest of the callback while the base
                          // advance from the image is written into its spin box.
                          ParameterPages::Suppress quiet(pages_);
                          base_->WriteValue(img.b(AdrbBaseAdvance));
                        });
  tab_->setObjectName(QStringLiteral("TabAdvance"));
  // The editor gets the same two sheets as the read-only view before sheet 0 is selected.
  SetUpAdvanceSheets(tab_->Model());
  tab_->Model().SelectSheet(0);
  v->addWidget(tab_, 1);

  auto* band = new QHBoxLayout;
  v->addLayout(band);
  base_ = Spin("BaseAdv", BindSpin("base_advance"));
  baseLabel_ = Label("LabelBaseAdv", base_);
  baseLabel_->setAutoFillBackground(true);
  baseLabel_->setMargin(3);
  band->addWidget(baseLabel_);
  band->addWidget(base_);
  band->addSpacing(32);
  corrections_ = new QLabel(this);
  corrections_->setObjectName(QStringLiteral("LabelCorections"));
  band->addWidget(corrections_);
  // Four correction spin boxes, KorAdv1..KorAdv4, bound to elements 0..3 of "adv_correction", each
  // with its own label.
  for (int i = 0; i < 4; ++i) {
    const QByteArray role = "KorAdv" + QByteArray::number(i + 1);
    const QByteArray label = "LabelCor" + QByteArray::number(i + 1);
    cor_[i] = Spin(role.constData(), BindSpin("adv_correction", i));
    corLabels_[i] = Label(label.constData(), cor_[i]);
    band->addSpacing(8);
    band->addWidget(corLabels_[i]);
    band->addWidget(cor_[i]);
  }
  band->addStretch(1);
}

void AdvancePage::LoadExtra(const SettingsImage& img) {
  editors_->LoadSpecial(img);
  TTabModel& m = tab_->Model();
  // The sheet shown is remembered before reloading and selected again afterwards; -1 falls back to
  // sheet 0.
  const int shown = m.CurrentIndex();
  for (int map = 0; map < 2; ++map) LoadAdvance(img, map, *m.Sheet(map));
  // Each map's graph shows the other one behind it.
  ShowAsGhost(*m.Sheet(0), *m.Sheet(1));
  ShowAsGhost(*m.Sheet(1), *m.Sheet(0));
  m.SelectSheet(shown < 0 ? 0 : shown);
  editors_->Reload(tab_);
}

void AdvancePage::RefreshStatus() {
  const int channels = pages_.Image().b(AdrbOutputs);
  // Correction i stays visible while the output count is above i. For example, 2 outputs show the
  // first two corrections and hide the last two; the first one is never hidden here.
  for (int i = 1; i < 4; ++i) {
    const bool on = channels > i;
    cor_[i]->setVisible(on);
    corLabels_[i]->setVisible(on);
  }
}

void AdvancePage::RetranslateExtra() {
  corrections_->setText(
      QString::fromStdString(text::PageFieldCaption("adv_correction")->caption + ":"));
  // The cylinder fields are named by their label under the common caption.
  for (int i = 0; i < 4; ++i)
    cor_[i]->SetAccessibleName(
        PlainText(corrections_->text() + QLatin1Char(' ') + corLabels_[i]->text()));
  editors_->Retranslate();
}

// Green while the engine runs below the first speed of the map shown: the
// base advance is what the unit fires then.
void AdvancePage::PaintBaseLabel() {
  const CSheet* s = tab_->Model().Current();
  // Example: a first speed value of 12 turns the label green below a live speed of 1200. Without
  // live data or a current sheet it stays uncoloured.
  const int green = editors_->HasLive() && s && editors_->LiveRpm() < s->x.values[0] * 100 ? 1 : 0;
  // green_ starts at -1, so the first call always paints; later calls repaint only when the state
  // changes.
  if (green == green_) return;
  green_ = green;
  QPalette p = baseLabel_->palette();
  p.setColor(QPalette::Window, green ? QColor(Qt::green) : palette().color(QPalette::Button));
  baseLabel_->setPalette(p);
}

}  // namespace ravset::shell
