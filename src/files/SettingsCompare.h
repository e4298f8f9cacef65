// Two sets of settings side by side: every differing field grouped by its page, with caption,
// units and both values as the pages show them; map cells with the size of the difference;
// taking one side's value for a field or a whole page; the report as text or CSV.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "settings/FieldCatalog.h"
#include "settings/SettingsImage.h"
#include "settings/ValueRules.h"
#include "text/FieldTexts.h"

namespace ravset::files {

using FieldLabel = text::FieldCaption;
// Caption and units of a field as its page shows them in a language; a field no
// page shows is named by the catalogue's description ("kept at 0").
FieldLabel PageLabel(const settings::FieldDef& f, int language);

struct CellDiff {
  int element = 0;
  int row = 0, col = 0;  // in the field's grid (one row for a list)
  int left = 0, right = 0;
};

struct FieldDiff {
  const settings::FieldDef* field = nullptr;
  FieldLabel label;
  int rows = 1, cols = 1;  // the grid of the elements; 1x1 for a single value
  std::vector<CellDiff> cells;
  bool IsGrid() const { return rows > 1; }
  int MaxDifference() const;  // largest |right - left| of the cells
};

struct PageDiff {
  int group = 0;  // page group = page index
  std::string title;
  std::vector<FieldDiff> fields;
};

struct Comparison {
  std::vector<PageDiff> pages;  // in page order, only pages with differences
  std::vector<int> reserved;    // bytes outside the catalogue that differ
  int FieldCount() const;
  bool Equal() const { return pages.empty() && reserved.empty(); }
};

// The title of a page group in a language.
std::string PageTitle(int group, int language);

Comparison CompareSettings(const settings::SettingsImage& left,
                           const settings::SettingsImage& right, int language);

// Copies the fields from `from` into `target`, then applies the value rules.
void TakeFields(settings::SettingsImage& target, const settings::SettingsImage& from,
                std::span<const settings::FieldDef* const> fields,
                const settings::RulesContext& rules = {});
// The fields of one page of a comparison.
std::vector<const settings::FieldDef*> PageFields(const Comparison& c, int group);

// Plain text: page titles, one line per field (cells of a map indented below it).
std::string ComparisonText(const Comparison& c, std::string_view leftName,
                           std::string_view rightName, int language);
// CSV: page,field,units,cell,left,right,difference; one row per differing value.
std::string ComparisonCsv(const Comparison& c, std::string_view leftName,
                          std::string_view rightName, int language);

}  // namespace ravset::files
