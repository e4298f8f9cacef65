// Printing: the undo lists, the class codes, the preparation and its undo on the real window,
// Print all into a PDF printer and the `--export-pdf` command line.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSizeGrip>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "TestPaths.h"
#include "WindowFixture.h"
#include "files/IgnWriter.h"
#include "mapeditor/widget/TTab.h"
#include "settings/Layout.h"
#include "shell/pages/Controls.h"
#include "shell/pages/PageRegistry.h"
#include "shell/print/CLIST.h"
#include "shell/print/PrintJob.h"
#include "shell/print/PrintPreparation.h"

namespace ravset::shell {
namespace {

using print::CLIST;
using print::CLISTOBJ;
using print::COBJ;

// The list holds raw pointers, and the tests release removed items with std::free, so each item
// comes from std::malloc.
void* Item(int v) {
  auto* p = static_cast<int*>(std::malloc(sizeof(int)));
  *p = v;
  return p;
}

std::vector<int> Values(const CLIST& l) {
  std::vector<int> v;
  for (int i = 0; i < l.Count(); ++i) v.push_back(*static_cast<int*>(l.At(i)));
  return v;
}

// The first constructor argument is the starting capacity and the second is the growth step. Fifty
// items fill the list, and the 51st grows it to 100. The alias pointer registered with SetAlias is
// updated to the new array, and it keeps both old and new items.
TEST(CListTest, AFullListGrowsByItsStepAndTheAliasFollows) {
  CLIST l(50, 50);
  void** alias = nullptr;
  l.SetAlias(&alias);
  void** first = alias;
  for (int i = 0; i < 50; ++i) l.Insert(Item(i));
  EXPECT_EQ(l.Capacity(), 50);
  l.Insert(Item(50));
  EXPECT_EQ(l.Capacity(), 100);
  EXPECT_EQ(l.Count(), 51);
  EXPECT_NE(alias, first);
  EXPECT_EQ(*static_cast<int*>(alias[50]), 50);
  EXPECT_EQ(*static_cast<int*>(alias[0]), 0);
}

TEST(CListTest, InsertPositionsRemoveAndRemoveAt) {
  struct Case {
    int position;
    std::vector<int> order;
  };
  // Position -1, and any position at or past the end (3 or 7), appends. Position 0 puts the item
  // first, and 1 puts it between the first two.
  for (const Case& c : {Case{-1, {1, 2, 3, 9}}, Case{0, {9, 1, 2, 3}}, Case{1, {1, 9, 2, 3}},
                        Case{3, {1, 2, 3, 9}}, Case{7, {1, 2, 3, 9}}}) {
    // A capacity of 2 with a step of 1 makes the fourth insert grow the list.
    CLIST l(2, 1);
    for (int v : {1, 2, 3}) l.Insert(Item(v));
    l.Insert(Item(9), c.position);
    EXPECT_EQ(Values(l), c.order) << "position " << c.position;
  }
  CLIST l(4, 4);
  void* a = Item(1);
  void* b = Item(2);
  l.Insert(a);
  l.Insert(b);
  int stranger = 5;
  // Removing a pointer that is not in the list leaves the list unchanged.
  l.Remove(&stranger);
  EXPECT_EQ(Values(l), (std::vector<int>{1, 2}));
  // Indexes outside 0..Count-1 give null from RemoveAt instead of removing anything.
  EXPECT_EQ(l.RemoveAt(2), nullptr);
  EXPECT_EQ(l.RemoveAt(-1), nullptr);
  // Remove only unlinks the item, so the caller still frees it. RemoveAt returns the unlinked
  // pointer for the same reason.
  l.Remove(a);
  EXPECT_EQ(Values(l), (std::vector<int>{2}));
  std::free(a);
  EXPECT_EQ(l.RemoveAt(0), b);
  EXPECT_EQ(l.Count(), 0);
  std::free(b);
}

// Counts live instances through a shared counter, so the test can see which objects the list
// destroyed.
struct Counted : COBJ {
  explicit Counted(int* n) : alive(n) { ++*alive; }
  ~Counted() override { --*alive; }
  int* alive;
};

// The object list owns its objects: DeleteAt, Delete, FreeAll and the list's own destruction each
// destroy the objects they drop. With capacity 1 and step 1, four inserts force three growths.
TEST(CListTest, AnObjectListDestroysItsObjects) {
  int alive = 0;
  {
    CLISTOBJ l(1, 1);
    for (int i = 0; i < 4; ++i) l.Insert(new Counted(&alive));
    EXPECT_EQ(l.Objects()[3], l.ObjAt(3));  // the alias follows the growth
    l.DeleteAt(1);
    EXPECT_EQ(alive, 3);
    l.Delete(l.ObjAt(0));
    EXPECT_EQ(alive, 2);
  }
  EXPECT_EQ(alive, 0);
  CLISTOBJ l(2, 2);
  l.Insert(new Counted(&alive));
  l.FreeAll();
  EXPECT_EQ(alive, 0);
  EXPECT_EQ(l.Count(), 0);
}

// Names with and without the leading T give the same code. An unknown name, an empty name and a
// lone T all give 0.
TEST(PrintClassTest, ClassNamesAndCodes) {
  const std::pair<const char*, int> names[] = {
      {"Label", 1},      {"TLabel", 1},  {"UpDown", 2},   {"TDeciUpDown", 3},
      {"RadioGroup", 5}, {"Tab", 10},    {"TTab", 10},    {"TabSheet", 16},
      {"TTabSheet", 16}, {"CGauge", 17}, {"TBitBtn", 21}, {"DeciEdit", 26},
      {"TForm", 0},      {"", 0},        {"T", 0}};
  for (auto [name, code] : names) EXPECT_EQ(print::ClassCodeOfName(name), code) << name;

  // Class names depend on how a widget looks as well as on its type. A push button with only an
  // icon counts as BitBtn, while one with text is a plain Button. A horizontal line frame is a
  // Bevel, the line edit inside a double spin box is DeciEdit, and a bare QWidget has no name.
  QWidget root;
  auto* icon = new QPushButton(QIcon(QPixmap(8, 8)), QString(), &root);
  auto* line = new QFrame(&root);
  line->setFrameShape(QFrame::HLine);
  auto* deci = new QDoubleSpinBox(&root);
  const std::pair<QWidget*, const char*> widgets[] = {
      {new QLabel(QStringLiteral("x"), &root), "Label"},
      {new SpinField(QStringLiteral("X"), &root), "UpDown"},
      {deci, "DeciUpDown"},
      {deci->findChild<QLineEdit*>(), "DeciEdit"},
      {new QLineEdit(&root), "Edit"},
      {new QPushButton(QStringLiteral("x"), &root), "Button"},
      {icon, "BitBtn"},
      {new QToolButton(&root), "SpeedButton"},
      {new QProgressBar(&root), "CGauge"},
      {new CodedRadioGroup(QStringLiteral("R"), &root), "RadioGroup"},
      {new QGroupBox(&root), "GroupBox"},
      {new mapeditor::TTab(0, 0, &root), "Tab"},
      {new QTabWidget(&root), "PageControl"},
      {new QStatusBar(&root), "StatusBar"},
      {new QPlainTextEdit(&root), "Memo"},
      {line, "Bevel"},
      {new QWidget(&root), ""},
  };
  for (auto [w, name] : widgets)
    EXPECT_EQ(print::ClassNameOf(w), std::string_view(name)) << w->metaObject()->className();
}

// What printing may change, per control.
struct Look {
  // One control's state that printing may change, compared field by field. arrows is -1 for
  // controls that are not spin boxes.
  QWidget* w;
  bool ownVisible;
  bool ownPalette;
  QRgb window;
  bool autoFill;
  int arrows;
  bool retain;
  bool printMode;
  bool operator==(const Look&) const = default;
};

// Records the Look of every descendant, so the state after printing can be compared with the state
// before it.
std::vector<Look> LookOf(QWidget& root) {
  std::vector<Look> v;
  for (QWidget* w : root.findChildren<QWidget*>()) {
    // A scroll area shows and hides its own scroll-bar containers as the page's size asks.
    if (w->objectName().startsWith(QStringLiteral("qt_scrollarea"))) continue;
    auto* s = qobject_cast<QAbstractSpinBox*>(w);
    auto* t = qobject_cast<mapeditor::TTab*>(w);
    // The page stack hides the pages it does not show; what counts there is what shows.
    const bool page = dynamic_cast<Page*>(w) != nullptr;
    // A non-page control counts as visible when it is not hidden or was never explicitly shown or
    // hidden. A page uses its real visibility, because the page stack hides the pages it is not
    // showing.
    v.push_back({w,
                 page ? w->isVisible()
                      : !w->isHidden() || !w->testAttribute(Qt::WA_WState_ExplicitShowHide),
                 w->testAttribute(Qt::WA_SetPalette), w->palette().color(QPalette::Window).rgb(),
                 w->autoFillBackground(), s ? int(s->buttonSymbols()) : -1,
                 w->sizePolicy().retainSizeWhenHidden(), t && t->PrintMode()});
  }
  // The page stack raises the page it shows, which reorders the children.
  std::sort(v.begin(), v.end(), [](const Look& a, const Look& b) { return a.w < b.w; });
  return v;
}

class PrintWindowTest : public WindowTest {
 protected:
  // Print works on the window the user sees.
  static void Show(TMainForm& w) {
    w.show();
    QApplication::processEvents();
  }
  QTabWidget& Tabs() { return *Find<QTabWidget>("PageControl1"); }
  std::vector<int> VisibleTabs() {
    std::vector<int> v;
    for (int i = 0; i < Tabs().count(); ++i)
      if (Tabs().isTabVisible(i)) v.push_back(i);
    return v;
  }
  // Waits up to 60 seconds for the program. A crash gives an exit code of -1, and the standard
  // output is returned.
  static QString Run(const QString& program, const QStringList& args, int* exitCode = nullptr,
                     QString* err = nullptr) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    if (exitCode) *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    if (err) *err = QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
  }
  // A word of the PDF's text layer: its page (1-based, 0 = not found) and box in points.
  struct WordBox {
    int page = 0;
    QRectF box;
  };
  static WordBox FindWord(const QString& pdf, const QString& word) {
    // Splitting on "<page " leaves the preamble in element 0, so element i is page i and the loop
    // starts at 1.
    const QStringList pages =
        Run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")})
            .split(QStringLiteral("<page "));
    // pdftotext writes each word as <word xMin=".." yMin=".." xMax=".." yMax="..">text</word>.
    const QString number = QStringLiteral("=\"([0-9.]+)\" ");
    // The last number is followed by '>' instead of a space, so its pattern is trimmed. Only the
    // first match in page order is returned.
    const QRegularExpression re(QStringLiteral("<word xMin") + number + QStringLiteral("yMin") +
                                number + QStringLiteral("xMax") + number + QStringLiteral("yMax") +
                                number.trimmed() + QLatin1Char('>') +
                                QRegularExpression::escape(word) + QStringLiteral("</word>"));
    for (int i = 1; i < pages.size(); ++i) {
      const QRegularExpressionMatch m = re.match(pages[i]);
      if (m.hasMatch())
        return {i, QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                          QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))};
    }
    return {};
  }
  // Dark pixels in the upper and the lower half of a word as the page renders.
  std::pair<int, int> Ink(const QString& pdf, const WordBox& w) {
    // PDF boxes are in points, 72 per inch, so 100 dpi scales them by 100/72. For example, a box
    // edge at 72 points lands on pixel 100.
    constexpr int kDpi = 100;
    const QString base = QString::fromStdString((dir_ / "ink").string());
    const QString page = QString::number(w.page);
    // -singlefile writes exactly base.png, without the page number in the file name, which is the
    // name read back below.
    Run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-singlefile"), QStringLiteral("-r"),
         QString::number(kDpi), QStringLiteral("-f"), page, QStringLiteral("-l"), page, pdf, base});
    const QImage image(base + QStringLiteral(".png"));
    const qreal k = kDpi / 72.0;
    const QRect r(QPoint(qRound(w.box.left() * k), qRound(w.box.top() * k)),
                  QPoint(qRound(w.box.right() * k), qRound(w.box.bottom() * k)));
    std::pair<int, int> ink{0, 0};
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if (image.valid(x, y) && qGray(image.pixel(x, y)) < 160)
          ++(y < r.center().y() ? ink.first : ink.second);
    return ink;
  }
  // Reads the number after "Pages:" in pdfinfo's output. It returns -1 when there is no such line,
  // for example when the file could not be read.
  static int PdfPages(const QString& pdf) {
    const QString info = Run(QStringLiteral("pdfinfo"), {pdf});
    for (const QString& line : info.split(QLatin1Char('\n')))
      if (line.startsWith(QLatin1String("Pages:"))) return line.mid(6).trimmed().toInt();
    return -1;
  }
};

TEST_F(PrintWindowTest, PreparationMakesThePaperLookAndUndoGivesEverythingBack) {
  TMainForm& w = Make();
  Show(w);
  // Controls of the kinds the window has few of: an opaque face label, a transparent one,
  // a grey group box, a button and a map editor.
  QWidget& misc = w.Pages().At(kPageMiscellaneous);
  // The opaque label gets the window's face color and fills its background. The clear label never
  // fills, so Undo must give fill back to the first and not add it to the second.
  auto* opaque = new QLabel(QStringLiteral("opaque"), &misc);
  opaque->setAutoFillBackground(true);
  QPalette face = opaque->palette();
  face.setColor(QPalette::Window, w.palette().color(QPalette::Window));
  opaque->setPalette(face);
  auto* clear = new QLabel(QStringLiteral("clear"), &misc);
  auto* grey = new QGroupBox(&misc);
  QPalette gp = grey->palette();
  gp.setColor(QPalette::Window, QColor(0xd4, 0xd0, 0xc8));
  grey->setPalette(gp);
  auto* button = new QPushButton(QStringLiteral("go"), grey);
  auto* tab = new mapeditor::TTab(0, 0, &misc);
  auto* grip = w.findChild<QSizeGrip*>();
  // The size grip must be showing beforehand, otherwise its being hidden after Prepare would prove
  // nothing.
  ASSERT_TRUE(grip && !grip->isHidden());
  const std::vector<Look> before = LookOf(w);

  print::PrintPreparation& prep = w.PrintPrep();
  prep.Prepare();
  EXPECT_TRUE(Find<QWidget>("CheckBoxProgHned")->isHidden());
  EXPECT_TRUE(Find<QWidget>("ToolBar1")->isHidden());
  EXPECT_TRUE(Find<QWidget>("PanelMessages")->isHidden());
  EXPECT_TRUE(grip->isHidden());
  EXPECT_EQ(Find<QSpinBox>("UpDownLimiter")->buttonSymbols(), QAbstractSpinBox::NoButtons);
  EXPECT_FALSE(opaque->autoFillBackground());
  EXPECT_FALSE(clear->autoFillBackground());
  EXPECT_EQ(grey->palette().color(QPalette::Window), QColor(Qt::white));
  EXPECT_EQ(w.palette().color(QPalette::Window), QColor(Qt::white));
  EXPECT_TRUE(button->isHidden());
  EXPECT_TRUE(tab->PrintMode());
  // Prepare counts one sheet per visible tab and keeps more than five change records.
  EXPECT_EQ(prep.SheetCount(), static_cast<int>(VisibleTabs().size()));
  EXPECT_GT(prep.Records().Count(), 5);

  // Undo empties the records and resets the sheet count. Every control's Look must then equal the
  // snapshot taken before Prepare.
  prep.Undo();
  EXPECT_EQ(prep.Records().Count(), 0);
  EXPECT_EQ(prep.SheetCount(), 0);
  EXPECT_TRUE(opaque->autoFillBackground());
  EXPECT_FALSE(clear->autoFillBackground());
  const std::vector<Look> after = LookOf(w);
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i)
    EXPECT_TRUE(after[i] == before[i])
        << before[i].w->objectName().toStdString() << " " << before[i].w->metaObject()->className();
}

TEST_F(PrintWindowTest, PrintAllGivesOnePagePerVisibleTabAndRestoresTheWindow) {
  TMainForm& w = Make();
  Show(w);
  w.Pages().SetActive(kPageBike);
  const std::vector<int> visible = VisibleTabs();
  ASSERT_EQ(visible.size(), 7u);  // the hidden pages are never printed
  const std::vector<Look> before = LookOf(w);
  const QString pdf = QString::fromStdString((dir_ / "all.pdf").string());
  {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    // The third argument true prints every visible tab and returns the page count. false prints
    // only the current page, giving 1.
    EXPECT_EQ(print::PrintPages(w, printer, true), 7);
  }
  EXPECT_EQ(PdfPages(pdf), 7);
  // The buttons stay off the paper on every page, also where a page change would refresh them.
  const QString text = Run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
  // The Test page's button reads "Power out 1"; the Power out page's group title goes on.
  EXPECT_FALSE(text.contains(
      QRegularExpression(QStringLiteral("^Power out 1$"), QRegularExpression::MultilineOption)))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Tachometer test")));
  // After printing, the window is back on the page it showed before, with the same tabs visible
  // and every control's Look unchanged.
  EXPECT_EQ(w.Pages().Active(), kPageBike);
  EXPECT_EQ(VisibleTabs(), visible);
  EXPECT_TRUE(LookOf(w) == before);

  QPrinter one(QPrinter::HighResolution);
  one.setOutputFormat(QPrinter::PdfFormat);
  one.setOutputFileName(QString::fromStdString((dir_ / "one.pdf").string()));
  EXPECT_EQ(print::PrintPages(w, one, false), 1);
  EXPECT_TRUE(LookOf(w) == before);
}

TEST_F(PrintWindowTest, TheCaptionsAtThePageTopsAreWholeOnPaper) {
  TMainForm& w = Make();
  const QString pdf = QString::fromStdString((dir_ / "tops.pdf").string());
  std::string error;
  ASSERT_TRUE(print::ExportAllPagesPdf(w, pdf.toStdString(), &error)) << error;
  // The first caption of a page sits right under its tab, where the tab bar once painted over.
  for (const char* word : {"Limiter", "Motorbike", "Caution", "Load"}) {
    const WordBox box = FindWord(pdf, QString::fromLatin1(word));
    ASSERT_GT(box.page, 0) << word;
    const auto [upper, lower] = Ink(pdf, box);
    EXPECT_GT(lower, 0) << word;
    // A clipped caption keeps its lower half but loses its top. The upper half must have more than
    // a quarter of the lower half's ink: for example, 10 against 30 passes (40 > 30) and 5 against
    // 30 fails.
    EXPECT_GT(upper * 4, lower) << word << ": upper half " << upper << ", lower half " << lower;
  }
}

TEST_F(PrintWindowTest, AControlShowsOnPaperOnlyWhereItsParentShowsIt) {
  TMainForm& w = Make();
  // A scroll area's content past its viewport in small: a box whose second label reaches
  // beyond the box's right edge and shows its word out there.
  auto* box = new QWidget(&w.Pages().At(kPageMiscellaneous));
  // The box is 120 wide and the second label starts at x 100 and is 200 wide. Because it is
  // right-aligned, its word is drawn near x 300, well past the box's right edge.
  box->setGeometry(400, 400, 120, 30);
  new QLabel(QStringLiteral("Kept"), box);
  auto* beyond = new QLabel(QStringLiteral("Spilled"), box);
  beyond->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  beyond->setGeometry(100, 0, 200, 20);
  const QString pdf = QString::fromStdString((dir_ / "clip.pdf").string());
  std::string error;
  ASSERT_TRUE(print::ExportAllPagesPdf(w, pdf.toStdString(), &error)) << error;
  const WordBox kept = FindWord(pdf, QStringLiteral("Kept"));
  ASSERT_GT(kept.page, 0);
  EXPECT_GT(Ink(pdf, kept).second, 0);
  // The clip leaves the word in the text layer; on the page it has no ink.
  const WordBox spilled = FindWord(pdf, QStringLiteral("Spilled"));
  ASSERT_GT(spilled.page, 0);
  EXPECT_EQ(Ink(pdf, spilled), std::make_pair(0, 0));
}

TEST_F(PrintWindowTest, ExportFromTheCommandLineHoldsEveryPageAndTheShownValues) {
  TMainForm& w = Make();
  // The limiter byte is changed in the image and the page is refilled, so the text read from
  // EditLimiter is the value that the exported PDF must show.
  w.Image().setB(settings::AdrbLimiter, 117);
  w.LoadActivePage();
  w.Pages().SetActive(kPageMiscellaneous);
  w.LoadActivePage();
  const QString limiter = Find<QLineEdit>("EditLimiter")->text();
  ASSERT_FALSE(limiter.isEmpty());
  const std::string ign = (dir_ / "tune.ign").string();
  ASSERT_TRUE(files::WriteIgnFile(ign, w.Image(), files::DefaultWriteInfo()).ok());
  const int tabs = static_cast<int>(VisibleTabs().size());
  // The window is destroyed before the program runs as a separate process, so the export reads
  // only the saved file.
  window_.reset();

  const QString exe = QStringLiteral(RAVSET2_BIN_DIR "/ravset2");
  const QString pdf = QString::fromStdString((dir_ / "tune.pdf").string());
  int rc = -1;
  QString err;
  // The export needs an output PDF name followed by the settings file, and exit code 0 means it
  // succeeded.
  Run(exe, {QStringLiteral("--export-pdf"), pdf, QString::fromStdString(ign)}, &rc, &err);
  ASSERT_EQ(rc, 0) << err.toStdString();
  EXPECT_EQ(PdfPages(pdf), tabs);
  const QString text =
      Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  EXPECT_TRUE(text.contains(limiter)) << limiter.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("tune.ign")));
  // Pictures of the first two pages for the eye.
  Run(QStringLiteral("pdftoppm"),
      {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("70"), QStringLiteral("-l"),
       QStringLiteral("2"), pdf, QStringLiteral(RAVSET2_BIN_DIR "/../print_export")});

  struct Failure {
    QStringList args;
    const char* says;
  };
  const QString missing = QString::fromStdString((dir_ / "missing.ign").string());
  const QString nowhere = QString::fromStdString((dir_ / "no/such/dir/x.pdf").string());
  // Each bad call must exit with 1 and write the given text to standard error. The three cases
  // are: no file names, a settings file that does not exist, and an output folder that does not
  // exist.
  for (const Failure& f :
       {Failure{{QStringLiteral("--export-pdf")}, "needs the name"},
        Failure{{QStringLiteral("--export-pdf"), pdf + QStringLiteral("2"), missing},
                "missing.ign"},
        Failure{{QStringLiteral("--export-pdf"), nowhere, QString::fromStdString(ign)},
                "cannot write"}}) {
    Run(exe, f.args, &rc, &err);
    EXPECT_EQ(rc, 1) << f.says;
    EXPECT_TRUE(err.contains(QLatin1String(f.says))) << err.toStdString();
  }
  // A failed export leaves neither the output file nor any of the missing folders behind.
  EXPECT_FALSE(fs::exists(dir_ / "tune.pdf2"));
  EXPECT_FALSE(fs::exists(dir_ / "no"));
}

}  // namespace
}  // namespace ravset::shell
