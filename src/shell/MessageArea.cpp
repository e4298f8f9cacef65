#include "shell/MessageArea.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <algorithm>

namespace ravset::shell {

QColor ToQColor(uint32_t c) {
  // The low byte is red: 0x000000FF gives QColor(255, 0, 0) and 0x00FF0000 gives blue.
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}

namespace {

QString Q(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Sets one role of a palette; the normal colour is the application's for that widget.
void ApplyColour(QPalette& p, const QWidget* w, QPalette::ColorRole role, uint32_t colour) {
  if (colour == kKeepColour) return;
  p.setColor(role,
             colour == kNormalColour ? QApplication::palette(w).color(role) : ToQColor(colour));
}

}  // namespace

MessageArea::MessageArea(QWidget* parent) : QFrame(parent), lines_(this) {
  setObjectName(QStringLiteral("PanelMessages"));
  setFrameShape(QFrame::StyledPanel);
  auto* h = new QHBoxLayout(this);
  h->setContentsMargins(4, 2, 4, 2);
  h->setSpacing(6);
  labels_[0] = AddLabel("LabelConnection", 3);
  labels_[1] = AddLabel("LabelResult", 2);
  gauge_ = new QProgressBar(this);
  gauge_->setObjectName(QStringLiteral("CGaugeProgram"));
  gauge_->setRange(0, 100);
  gauge_->setTextVisible(false);
  QSizePolicy sp = gauge_->sizePolicy();
  // Keeping the size when hidden stops the other widgets from shifting as the gauge appears and
  // disappears.
  sp.setRetainSizeWhenHidden(true);
  gauge_->setSizePolicy(sp);
  h->addWidget(gauge_, 2);
  labels_[2] = nullptr;  // line 3 has no label
  labels_[3] = AddLabel("LabelCongruence", 3);
  setMinimumHeight(fontMetrics().height() + 12);
}

QLabel* MessageArea::AddLabel(const char* name, int stretch) {
  auto* l = new QLabel(this);
  l->setObjectName(QString::fromLatin1(name));
  l->setAutoFillBackground(true);
  l->setContentsMargins(6, 0, 6, 0);
  QSizePolicy sp = l->sizePolicy();
  sp.setRetainSizeWhenHidden(true);
  // An ignored horizontal hint lets long texts be clipped instead of widening the row; the stretch
  // factors set the widths.
  sp.setHorizontalPolicy(QSizePolicy::Ignored);
  l->setSizePolicy(sp);
  static_cast<QHBoxLayout*>(layout())->addWidget(l, stretch);
  return l;
}

void MessageArea::BindLines() {
  for (int line = 1; line <= kMessageLines; ++line)
    if (labels_[static_cast<std::size_t>(line - 1)]) lines_.Bind(line);
}

void MessageArea::SetGauge(int percent, uint32_t colour) {
  // Out-of-range values are clamped: 120 shows a full bar and -5 an empty one.
  gauge_->setValue(std::clamp(percent, 0, 100));
  if (colour != kKeepColour) {
    QPalette p = gauge_->palette();
    ApplyColour(p, gauge_, QPalette::Highlight, colour);
    gauge_->setPalette(p);
  }
  gauge_->setVisible(true);
}

void MessageArea::HideGauge() {
  gauge_->setRange(0, 100);
  gauge_->setVisible(false);
}

void MessageArea::ShowLine(int line, std::string_view text, uint32_t textColour,
                           uint32_t backColour) {
  QLabel* l = labels_[static_cast<std::size_t>(line - 1)];
  if (!l) return;
  QPalette p = l->palette();
  ApplyColour(p, l, QPalette::WindowText, textColour);
  ApplyColour(p, l, QPalette::Window, backColour);
  l->setPalette(p);
  l->setText(Q(text));
  // The accessible name follows the text so assistive tools read the current message.
  l->setAccessibleName(l->text());
  l->setVisible(true);
}

void MessageArea::HideLine(int line) {
  QLabel* l = labels_[static_cast<std::size_t>(line - 1)];
  if (l) l->setVisible(false);
  // Hiding the gauge's line hides the gauge beside it too.
  if (line == kGaugeLine) gauge_->setVisible(false);
}

}  // namespace ravset::shell
