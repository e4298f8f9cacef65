/*
 * Compares two settings images field by field and describes the differences. CompareSettings walks
 * the field catalogue, checks each element's bytes in both images and records each differing
 * element with both page values and its grid place. Fields are grouped by page group, with one
 * extra bucket for out-of-range groups, and only pages with differences are kept. Differing bytes
 * outside every field are listed as reserved offsets. ComparisonText and ComparisonCsv render a
 * Comparison, and PageFields with TakeFields copy a page's differing fields from one image into
 * another.
 */
#include "files/SettingsCompare.h"

#include <algorithm>
#include <cstdlib>

#include "settings/Layout.h"
#include "text/Captions.h"
#include "text/LangText.h"

namespace ravset::files {

namespace {

using settings::FieldDef;
using settings::SettingsImage;

// Page titles: the caption set where it has one, else the window's own caption.
struct PageTitleSource {
  const char* captionSet;
  const char* own;
};
// Indexed by page group. A captionSet entry is looked up first, and an own text is resolved per
// language by ResolveLangText.
constexpr PageTitleSource kPageTitles[settings::kGroupCount] = {
    {"TabSheetRuzne", nullptr},
    {"TabSheetBike", nullptr},
    {nullptr, "###Sensors##Sensoren##Snímače"},
    {"TabSheetAdvance", nullptr},
    {nullptr, "###Power out##Leistungsausgänge##Výkonové výstupy"},
    {nullptr, "###Servo##Servo##Servo"},
    {"TabSheet_Gear", nullptr},
    {nullptr, "###Race##Rennen##Závod"},
    {nullptr, "###N2O##N2O##N2O"},
    {"TabSheet_Ladeni", nullptr},
};

// Text holding a comma, quote or line break is quoted, with inner quotes doubled: a"b,c becomes
// "a""b,c".
std::string Csv(std::string_view s) {
  if (s.find_first_of(",\"\n\r") == std::string_view::npos) return std::string(s);
  std::string out = "\"";
  for (char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string Name(const FieldLabel& l) {
  return l.units.empty() ? l.caption : l.caption + " [" + l.units + "]";
}

// 3 gives "+3", -2 gives "-2", and 0 gives "0".
std::string Signed(int v) {
  return (v > 0 ? "+" : "") + std::to_string(v);
}

// "row/column" in a grid, the element's number in a list (both from 1).
std::string CellName(const FieldDiff& d, const CellDiff& v) {
  // With cols 4, element 5 is at row 1, col 1, so a grid shows "2/2" and a list shows "6".
  return d.IsGrid() ? std::to_string(v.row + 1) + "/" + std::to_string(v.col + 1)
                    : std::to_string(v.element + 1);
}

std::string T(std::string_view lt, int language) {
  return std::string(text::ResolveLangText(lt, language));
}

}  // namespace

// The page's own caption comes first. Otherwise the catalogue meaning is split into caption and
// units, or the field name is used when meaning is null.
FieldLabel PageLabel(const FieldDef& f, int language) {
  if (std::optional<FieldLabel> l = text::PageFieldCaption(f.name, language)) return *std::move(l);
  return text::SplitCaption(f.meaning ? f.meaning : f.name);
}

int FieldDiff::MaxDifference() const {
  int most = 0;
  // Returns 0 for a field with no cells.
  for (const CellDiff& c : cells) most = std::max(most, std::abs(c.right - c.left));
  return most;
}

int Comparison::FieldCount() const {
  int n = 0;
  for (const PageDiff& p : pages) n += static_cast<int>(p.fields.size());
  return n;
}

std::string PageTitle(int group, int language) {
  // This also catches kGroupCount, the extra bucket CompareSettings uses for out-of-range groups.
  if (group < 0 || group >= settings::kGroupCount)
    return T("###Other##Sonstiges##Ostatní", language);
  const PageTitleSource& s = kPageTitles[group];
  if (s.captionSet) {
    if (const text::CaptionSet* set = text::FindCaptionSet(s.captionSet))
      return std::string(text::SetText(*set, language));
  }
  // A caption set that is not found falls through to own, which is null for those entries, so only
  // "" is resolved.
  return T(s.own ? s.own : "", language);
}

Comparison CompareSettings(const SettingsImage& left, const SettingsImage& right, int language) {
  Comparison c;
  // Marks every byte covered by some field, so the final scan reports only differing bytes outside
  // the catalogue.
  std::vector<bool> named(settings::RS_LEN_EXE, false);
  // One bucket per group plus a last one for fields whose group is out of range.
  std::vector<PageDiff> byGroup(settings::kGroupCount + 1);
  for (const FieldDef& f : settings::kFields) {
    for (int i = f.offset; i < f.end(); ++i) named[static_cast<std::size_t>(i)] = true;
    FieldDiff d;
    d.field = &f;
    // Without perLine, all elements form one row. With count 10 and perLine 4 there are 4 columns
    // and 3 rows, and element 9 lands at row 2, col 1.
    d.cols = f.perLine > 0 ? f.perLine : f.count;
    d.rows = (f.count + d.cols - 1) / d.cols;
    for (int e = 0; e < f.count; ++e) {
      bool differs = false;
      // An element differs when any byte of its width differs. The values recorded are the page
      // values, not the raw bytes.
      for (int i = 0; i < f.width(); ++i)
        differs |= left.b(f.elementOffset(e) + i) != right.b(f.elementOffset(e) + i);
      if (!differs) continue;
      d.cells.push_back({e, e / d.cols, e % d.cols, settings::PageValue(left, f, e),
                         settings::PageValue(right, f, e)});
    }
    // Unchanged fields are dropped before the label lookup.
    if (d.cells.empty()) continue;
    d.label = PageLabel(f, language);
    const int g = f.group >= 0 && f.group < settings::kGroupCount ? f.group : settings::kGroupCount;
    byGroup[static_cast<std::size_t>(g)].fields.push_back(std::move(d));
  }
  // Using <= includes the extra bucket, and pages come out in group order.
  for (int g = 0; g <= settings::kGroupCount; ++g) {
    PageDiff& p = byGroup[static_cast<std::size_t>(g)];
    if (p.fields.empty()) continue;
    p.group = g;
    p.title = PageTitle(g, language);
    c.pages.push_back(std::move(p));
  }
  for (int i = 0; i < settings::RS_LEN_EXE; ++i)
    if (!named[static_cast<std::size_t>(i)] && left.b(i) != right.b(i)) c.reserved.push_back(i);
  return c;
}

void TakeFields(SettingsImage& target, const SettingsImage& from,
                std::span<const FieldDef* const> fields, const settings::RulesContext& rules) {
  // Null entries are skipped. Every byte of each field is copied, not only the elements that
  // differ, and the value rules run once after all copies.
  for (const FieldDef* f : fields) {
    if (!f) continue;
    for (int i = f->offset; i < f->end(); ++i) target.setB(i, from.b(i));
  }
  settings::ApplyValueRules(target, rules);
}

// Fields come back in comparison order; the result is empty when that page has no differences.
std::vector<const FieldDef*> PageFields(const Comparison& c, int group) {
  std::vector<const FieldDef*> out;
  for (const PageDiff& p : c.pages) {
    if (p.group != group) continue;
    for (const FieldDiff& d : p.fields) out.push_back(d.field);
  }
  return out;
}

std::string ComparisonText(const Comparison& c, std::string_view leftName,
                           std::string_view rightName, int language) {
  std::string out = "< " + std::string(leftName) + "\n> " + std::string(rightName) + "\n";
  // When there are no differences, only the two name lines and one message line are written.
  if (c.Equal())
    return out + T("###No differences.##Keine Unterschiede.##Žádné rozdíly.", language) + "\n";
  for (const PageDiff& p : c.pages) {
    out += "\n" + p.title + "\n";
    for (const FieldDiff& d : p.fields) {
      // A single value gets one line without a difference. A multi-element field gets a count
      // line, then each differing cell indented with its signed difference.
      if (d.field->count == 1) {
        const CellDiff& v = d.cells[0];
        out += "  " + Name(d.label) + ": " + std::to_string(v.left) + " -> " +
               std::to_string(v.right) + "\n";
        continue;
      }
      out += "  " + Name(d.label) + ": " + std::to_string(d.cells.size()) + " " +
             T("###of##von##z", language) + " " + std::to_string(d.field->count) + " " +
             T("###values differ##Werten verschieden##hodnot se liší", language) + "\n";
      for (const CellDiff& v : d.cells) {
        out += "    " + CellName(d, v) + ": " + std::to_string(v.left) + " -> " +
               std::to_string(v.right) + " (" + Signed(v.right - v.left) + ")\n";
      }
    }
  }
  // All differing reserved offsets go on one line, in ascending order.
  if (!c.reserved.empty()) {
    out += "\n" + T("###Reserved bytes##Reservierte Bytes##Rezervované bajty", language) + ":";
    for (int off : c.reserved) out += " " + std::to_string(off);
    out += "\n";
  }
  return out;
}

std::string ComparisonCsv(const Comparison& c, std::string_view leftName,
                          std::string_view rightName, int language) {
  // The header row uses the two passed names as the left and right column titles.
  std::string out = Csv(T("###page##Seite##Stránka", language)) + "," +
                    Csv(T("###field##Feld##Položka", language)) + "," +
                    Csv(T("###units##Einheit##Jednotky", language)) + "," +
                    Csv(T("###cell##Zelle##Buňka", language)) + "," + Csv(leftName) + "," +
                    Csv(rightName) + "," + Csv(T("###difference##Differenz##Rozdíl", language)) +
                    "\n";
  for (const PageDiff& p : c.pages) {
    for (const FieldDiff& d : p.fields) {
      for (const CellDiff& v : d.cells) {
        // The cell column stays empty for single-value fields.
        const std::string cell = d.field->count > 1 ? CellName(d, v) : std::string();
        out += Csv(p.title) + "," + Csv(d.label.caption) + "," + Csv(d.label.units) + "," + cell +
               "," + std::to_string(v.left) + "," + std::to_string(v.right) + "," +
               Signed(v.right - v.left) + "\n";
      }
    }
  }
  return out;
}

}  // namespace ravset::files
