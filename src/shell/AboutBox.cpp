/*
 * Builds the About dialog. Its title is resolved for the current language. A column of centred
 * labels follows, each with an object name: an enlarged bold product line, the build's __DATE__
 * and __TIME__, and the data version. An OK button accepts the dialog. The dialog is then sized to
 * its contents and centred on the primary screen, and is returned unshown.
 */
#include "shell/AboutBox.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include "shell/ShellTexts.h"
#include "text/LangText.h"

namespace ravset::shell {

namespace {
constexpr const char* kAboutTitle = "###About RAVSET2##Über Programm RAVSET2##O programu RAVSET2";
}

QDialog* CreateAboutBox(QWidget* parent) {
  auto* d = new QDialog(parent);
  d->setObjectName(QStringLiteral("TFormAbout"));
  d->setWindowTitle(QString::fromStdString(std::string(text::ResolveLangText(kAboutTitle))));
  auto* v = new QVBoxLayout(d);
  auto add = [&](const char* name, const QString& t) {
    auto* l = new QLabel(t, d);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignHCenter);
    v->addWidget(l);
    return l;
  };
  QLabel* title = add("LabelProduct", QString::fromLatin1(kProgramName));
  QFont f = title->font();
  // The product line is scaled from the label's own font, so a 10-point default becomes 16 points.
  f.setPointSizeF(f.pointSizeF() * 1.6);
  f.setBold(true);
  title->setFont(f);
  add("LabelPurpose", QStringLiteral("Programm for setting of ignition"));
  add("LabelMaker", QStringLiteral("Velmotra"));
  add("LabelMakerAddress", QStringLiteral("Digital ignition units for motorcycles"));
  add("LabelDate", QString::fromLatin1(__DATE__));
  add("LabelTime", QString::fromLatin1(__TIME__));
  add("LabelRsKey", QStringLiteral("Version - %1.%2").arg(kDataVersion).arg(kSubVersion));
  auto* ok = new QDialogButtonBox(QDialogButtonBox::Ok, d);
  ok->setObjectName(QStringLiteral("ButtonOk"));
  QObject::connect(ok, &QDialogButtonBox::accepted, d, &QDialog::accept);
  v->addWidget(ok);
  // Sizing must come first so that the centring below uses the final width and height; a 400-wide
  // dialog on a 1920-wide screen at x 0 lands at x 760.
  d->adjustSize();
  if (QScreen* s = QGuiApplication::primaryScreen()) {
    const QRect g = s->geometry();
    d->move(g.x() + (g.width() - d->width()) / 2, g.y() + (g.height() - d->height()) / 2);
  }
  return d;
}

}  // namespace ravset::shell
