/*
 * Shows the self-test as a grid: an optional start button and the result label on the first row,
 * and below them a read-only, unwrapped monospace report spanning both columns. Refresh pulls the
 * label and the report from the LiveMonitor and remembers what it last showed, so repeated calls
 * only touch widgets whose content changed. Retranslate sets the language-dependent texts and
 * SetConnected gates the button.
 */
#include "monitor/widget/SelftestView.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cstring>

#include "monitor/model/LiveMonitor.h"
#include "monitor/widget/LiveStyle.h"

namespace ravset::monitor {

namespace {

// Multi-language texts, resolved to the current language by Lang in Retranslate.
constexpr char kButton[] = "###Selftest##Selbsttest##Autotest";
constexpr char kReport[] = "###Selftest report##Selbsttest-Bericht##Protokol autotestu";

}  // namespace

SelftestView::SelftestView(LiveMonitor& monitor, QWidget* parent, bool ownButton)
    : QWidget(parent), monitor_(monitor) {
  setObjectName("SelftestView");
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  if (ownButton) {
    // Without ownButton, button_ stays null, and every later use of it checks for that.
    button_ = new QPushButton(this);
    button_->setObjectName("ButtonSelftest");
    connect(button_, &QPushButton::clicked, this, &SelftestView::startRequested);
  }
  label_ = new QLabel(this);
  label_->setObjectName("LabelSelftest");
  label_->setAutoFillBackground(true);
  label_->setMargin(2);
  report_ = new QPlainTextEdit(this);
  report_->setObjectName("MemoSelftest");
  report_->setReadOnly(true);
  report_->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont mono = report_->font();
  mono.setFamily("Monospace");
  mono.setStyleHint(QFont::TypeWriter);
  report_->setFont(mono);
  // The report's lines without a scroll bar, and no taller: the live values need the room.
  report_->setFixedHeight(report_->fontMetrics().lineSpacing() * 7 + 12);
  if (button_) grid->addWidget(button_, 0, 0);
  grid->addWidget(label_, 0, 1);
  grid->addWidget(report_, 1, 0, 1, 2);
  grid->setColumnStretch(1, 1);
  // The button starts disabled until the host reports a connection.
  SetConnected(false);
  Retranslate();
  Refresh();
}

void SelftestView::Retranslate() {
  if (button_) button_->setText(Lang(kButton));
  label_->setAccessibleName(Lang(LabelCaption(LblSelftest)));
  report_->setAccessibleName(Lang(kReport));
}

void SelftestView::SetConnected(bool connected) {
  if (button_) button_->setEnabled(connected);
}

void SelftestView::Refresh() {
  // Called on every tick: an unchanged label costs a comparison, no text.
  const LiveLabel& l = monitor_.Display().labels[LblSelftest];
  // shownValid_ forces the first call to set both text and background, whatever shown_ holds.
  if (!shownValid_ || std::strcmp(shown_.text, l.text) != 0)
    label_->setText(QString::fromUtf8(l.text));
  if (!shownValid_ || shown_.back != l.back) ApplyBackground(label_, l.back);
  // The whole label is kept so the next tick compares against exactly what was shown.
  shown_ = l;
  shownValid_ = true;
  // The report changes only at an evaluation.
  const unsigned revision = monitor_.SelfTest().ReportRevision();
  // shownRevision_ starts at 0, so a report still at revision 0 leaves the box empty.
  if (revision != shownRevision_) {
    report_->setPlainText(QString::fromStdString(monitor_.Report()));
    shownRevision_ = revision;
  }
}

}  // namespace ravset::monitor
