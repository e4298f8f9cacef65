/*
 * Turns the decoder's colour words into Qt palette colours on labels and progress bars, and turns
 * three-language texts into QStrings. ApplyBackground and ApplyGauge first compare the wanted
 * colour with the widget's current palette and return before setPalette when they match, so a
 * refresh with unchanged values sets no palette. The two theme sentinels take their colour from
 * the application palette for that widget instead of from the colour bits.
 */
#include "monitor/widget/LiveStyle.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QProgressBar>

#include "settings/Colours.h"
#include "text/LangText.h"

namespace ravset::monitor {

namespace {

bool IsThemeColour(uint32_t c) {
  return c == settings::kNormalColour || c == settings::kDesktopColour;
}

// 0x00BBGGRR, or a colour of the theme.
QColor ToQColor(uint32_t c, const QPalette& theme) {
  if (c == settings::kNormalColour) return theme.color(QPalette::Window);
  if (c == settings::kDesktopColour) return theme.color(QPalette::Highlight);
  // The low byte is red, then green, then blue: 0x000080FF gives red 255, green 128, blue 0.
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>(c >> 8 & 0xFF),
                static_cast<int>(c >> 16 & 0xFF));
}

}  // namespace

void ApplyBackground(QLabel* label, uint32_t back) {
  const QPalette theme = QApplication::palette(label);
  const QColor colour = ToQColor(back, theme);
  QPalette p = label->palette();
  // Only the Active Window colour is checked, because the loop below always writes the same colour
  // into all three groups.
  if (p.color(QPalette::Active, QPalette::Window) == colour) return;
  // Dark text on the signal colours, the theme's text on the face colour; a greyed-out label
  // keeps the theme's disabled text.
  const bool theme_colour = IsThemeColour(back);
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    p.setColor(g, QPalette::Window, colour);
    // The Disabled group's text colour is left untouched so a greyed-out label keeps the theme's
    // disabled text.
    if (g != QPalette::Disabled)
      p.setColor(g, QPalette::WindowText,
                 theme_colour ? theme.color(g, QPalette::WindowText) : QColor(Qt::black));
  }
  label->setPalette(p);
}

void ApplyGauge(QProgressBar* bar, const LiveGauge& gauge) {
  // Range and value are written only when they differ, so an unchanged gauge gets no redundant
  // setter call.
  if (bar->maximum() != gauge.maximum) bar->setRange(0, gauge.maximum);
  if (bar->value() != gauge.value) bar->setValue(gauge.value);
  const QColor colour = ToQColor(gauge.colour, QApplication::palette(bar));
  QPalette p = bar->palette();
  if (p.color(QPalette::Highlight) == colour) return;
  p.setColor(QPalette::Highlight, colour);
  bar->setPalette(p);
}

QString Lang(std::string_view langText) {
  const std::string_view t = text::ResolveLangText(langText);
  // The view is converted with its explicit length, so it needs no terminating zero.
  return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
}

}  // namespace ravset::monitor
