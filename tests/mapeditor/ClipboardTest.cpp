/*
 * Tests the map editor's clipboard: copying a selection or a whole table to text, and pasting
 * either the private format (a header of labels and sizes above a body) or plain text back into a
 * tab model. Each test builds a `PlainEditor` or `AdvanceEditor` fixture, sets the selection or
 * cursor through the tab, and runs a copy or paste. Copy tests compare exact strings. Paste tests
 * check cells, axis points, the selection, and what the host recorded: the number of changes,
 * their masks and its messages.
 */
#include <gtest/gtest.h>

#include <string>

#include "TabFixture.h"
#include "mapeditor/model/TabClipboard.h"

namespace ravset::mapeditor {
namespace {

using testing::AdvanceEditor;
using testing::PlainEditor;
using testing::Points;
using testing::Row;

// Passes the string's bytes and length to `PastePlain` and returns its bool, so a test can hand
// over a literal.
bool Plain(TTabModel& t, const std::string& s) {
  return PastePlain(t, s.data(), s.size());
}
// Same for `PastePrivate`, which returns Pasted, Refused or Ignored rather than a bool.
PrivatePasteResult Private(TTabModel& t, const std::string& s) {
  return PastePrivate(t, s.data(), s.size());
}

// ---------------------------------------------------------------- copy

TEST(ClipboardCopy, SelectedCellsKeepTheirPlaces) {
  PlainEditor e(4, 3);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) e.S().Cell(c, r) = 1000 * r + c;
  // The third argument adds cell (2,2) to the first block. The copy spans the rows and columns of
  // both blocks, and unselected places become empty fields. Cell (2,2) holds 1000*2+2 = 2002,
  // which is copied with a digit-group space.
  e.tab->SelectCells(1, 0, 2, 0);
  e.tab->SelectCells(2, 2, 2, 2, true);
  std::string text;
  ASSERT_TRUE(CopySelectionText(*e.tab, text));
  EXPECT_EQ(text, "1\t2\n\t\n\t2 002");
  e.tab->ClearSelection();
  // With nothing selected the copy reports false.
  EXPECT_FALSE(CopySelectionText(*e.tab, text));
}

TEST(ClipboardCopy, AxisValuesAndCzechCommas) {
  PlainEditor e(4, 3);
  // With scale 0.1, selected X points 0 and 2 copy as 1 and 3, and the skipped point 1 as an empty
  // field. Language 2 then prints a stored 15 as "1,5".
  e.S().x.scale = 0.1;
  e.tab->SelectXValues(0, 0);
  e.tab->SelectXValues(2, 2, true);
  std::string text;
  ASSERT_TRUE(CopySelectionText(*e.tab, text));
  EXPECT_EQ(text, "1\t\t3");
  e.S().x.values[0] = 15;
  e.tab->SetLanguage(2);
  ASSERT_TRUE(CopySelectionText(*e.tab, text));
  EXPECT_EQ(text, "1,5\t\t3");
  e.tab->SelectYValues(0, 1);
  ASSERT_TRUE(CopySelectionText(*e.tab, text));
  EXPECT_EQ(text, "10\n20");
  // and the comma reads back as a point
  e.tab->SetCursor(0, -1);
  // Cursor row -1 targets the X points, and the comma is read as a decimal point: 2.5 at scale 0.1
  // is stored as 25.
  ASSERT_TRUE(Plain(*e.tab, "2,5"));
  EXPECT_EQ(e.S().x.values[0], 25);
}

TEST(ClipboardCopy, StringViewsCopyTheirText) {
  PlainEditor e(2, 1);
  const char* parts[] = {"###Coolant##Kühlmittel##Chladivo", "###Inlet Air##Luft##Vzduch"};
  e.S().x.stringViews[0] = parts[0];
  e.S().x.stringViews[1] = parts[1];
  e.S().x.stringViewCount = 2;
  e.S().x.values[0] = 0, e.S().x.values[1] = 1;
  // Values 0 and 1 pick the string views, and language 2 takes the third "##" part of each.
  e.tab->SetLanguage(2);
  e.tab->SelectXValues(0, 1);
  std::string text;
  ASSERT_TRUE(CopySelectionText(*e.tab, text));
  EXPECT_EQ(text, "Chladivo\tVzduch");
}

TEST(ClipboardCopy, EditorSelectionIsCopiedAsText) {
  PlainEditor e;
  e.tab->EditBegin(0, 0, true);
  e.tab->EditType("12.5");
  // After two Left presses with the flag set, the selection is the last two characters of "12.5".
  // The copy then takes that editor text, not cells.
  e.tab->EditKeyPress(EditKey::Left, true);
  e.tab->EditKeyPress(EditKey::Left, true);
  std::string text;
  ASSERT_TRUE(CopySelectionText(*e.tab, text));
  EXPECT_EQ(text, ".5");
}

TEST(ClipboardCopy, EntireTableTexts) {
  AdvanceEditor e;
  std::string plain, priv;
  ASSERT_TRUE(CopyEntireTableTexts(*e.tab, plain, priv));
  const std::string header =
      "Label:\t###Advance 1##Vorrücken 1##Předstih 1\nLabelX:\tRPM\nLabelY:\tTP\nLabelData:\tADV\n"
      "SizeX:\t15\nSizeY:\t10\nOnlyXY:\t\n";
  // The private text opens with the seven header lines. The plain text is exactly the private body
  // after them.
  ASSERT_EQ(priv.substr(0, header.size()), header);
  const std::string line8 =
      priv.substr(header.size(), priv.find('\n', header.size()) - header.size());
  // The first body line starts with an empty corner field, then the X points with digit-group
  // spaces.
  EXPECT_EQ(line8.substr(0, 18), "\t1 000\t1 500\t2 000");
  EXPECT_NE(line8.find("\t10 000\t"), std::string::npos);
  EXPECT_EQ(plain, priv.substr(header.size()));
  EXPECT_EQ(plain.substr(plain.size() - 3), "\t15");  // no line feed after the last line
  EXPECT_EQ(plain.substr(plain.rfind('\n') + 1, 5), "100\t1");
}

TEST(ClipboardCopy, EntireTableWithCollapsedAxesAndCompactLayout) {
  PlainEditor e(2, 2);
  e.S().Cell(0, 0) = 1, e.S().Cell(1, 0) = 2, e.S().Cell(0, 1) = 3, e.S().Cell(1, 1) = 4;
  std::string plain, priv;
  // With Y collapsed (rule -2), the plain copy holds the X points and only row 1's cells. The
  // private copy keeps both rows and marks "OnlyXY:\tY".
  e.S().y.collapsed = 1;
  e.S().y.collapsedIndexRule = -2;
  CopyEntireTableTexts(*e.tab, plain, priv);
  EXPECT_EQ(plain, "10\t20\n3\t4");
  EXPECT_NE(priv.find("OnlyXY:\tY\n"), std::string::npos);
  EXPECT_NE(priv.find("\n\t10\t20\n10\t1\t2\n20\t3\t4"), std::string::npos);
  e.S().y.collapsed = 0;
  e.S().x.collapsed = 1;
  e.S().x.collapsedIndexRule = -1;
  CopyEntireTableTexts(*e.tab, plain, priv);
  // With X collapsed (rule -1), each plain line is a Y point followed by column 0's cell.
  EXPECT_EQ(plain, "10\t1\n20\t3");

  testing::RecordingHost host;
  TTabModel compact(&host, 25, 0x2030);
  compact.AddSheet("1", "RPM", "TP", "PO", 2, 1, 1);
  compact.SelectSheet(0);
  CSheet& s = *compact.Sheet(0);
  s.x.values[0] = 5, s.x.values[1] = 6, s.y.values[0] = 7;
  s.Cell(2, 1) = 1;
  CopyEntireTableTexts(compact, plain, priv);
  // The compact sheet has 2 X points and 1 Y point, yet the copy shows three cell columns and a
  // second row with no Y point. Cell (2,1) is the 1 at the end.
  EXPECT_EQ(plain, "\t5\t6\n7\t0\t0\t0\n\t0\t0\t1");
}

// ---------------------------------------------------------------- private paste

TEST(ClipboardPrivate, RoundTripBetweenTheAdvanceMaps) {
  AdvanceEditor e;
  e.S(0).x.values[14] = 140;
  e.S(0).Cell(5, 5) = -7;
  // The locked TP point is changed only while copying, then reset. After pasting, sheet 1 still
  // holds 10, so locked points are not written.
  e.S(0).y.values[3] = 11;  // the locked TP points do not travel
  std::string plain, priv;
  CopyEntireTableTexts(*e.tab, plain, priv);
  e.S(0).y.values[3] = 10;
  e.tab->SelectSheet(1);
  e.host.masks.clear();
  ASSERT_EQ(Private(*e.tab, priv), PrivatePasteResult::Pasted);
  EXPECT_EQ(Points(e.S(1).x), Points(e.S(0).x));
  for (int r = 0; r < 10; ++r) EXPECT_EQ(Row(e.S(1), r, 15), Row(e.S(0), r, 15)) << r;
  EXPECT_EQ(e.S(1).y.values[3], 10);
  ASSERT_EQ(e.host.Changes(), 1);
  // The paste counts as one change, whose mask covers the X axis and the cells only.
  EXPECT_EQ(e.host.masks[0], CHANGE_X | CHANGE_CELLS);
}

TEST(ClipboardPrivate, ResizesAnAxisThatCanTakeIt) {
  AdvanceEditor e;
  std::string plain, priv;
  CopyEntireTableTexts(*e.tab, plain, priv);
  e.tab->SelectSheet(1);
  AxisSetup rpm;
  rpm.name = "RPM";
  rpm.minimum = 3;
  rpm.maximum = 250;
  rpm.scale = 100;
  rpm.resizable = 1;
  rpm.count = 12;
  // The target's RPM axis has 12 points and is resizable, so pasting a 15-point source grows it to
  // 15.
  e.tab->SetAxis(1, 1, rpm);
  ASSERT_EQ(e.S(1).x.count, 12);
  ASSERT_EQ(Private(*e.tab, priv), PrivatePasteResult::Pasted);
  EXPECT_EQ(e.S(1).x.count, 15);
  EXPECT_EQ(Points(e.S(1).x), Points(e.S(0).x));
  EXPECT_EQ(e.S(1).Cell(14, 9), e.S(0).Cell(14, 9));
}

TEST(ClipboardPrivate, RefusesASizeTheTargetCannotTake) {
  AdvanceEditor e;
  std::string plain, priv;
  CopyEntireTableTexts(*e.tab, plain, priv);
  e.tab->SelectSheet(1);
  AxisSetup rpm;
  rpm.name = "RPM";
  rpm.maximum = 250;
  rpm.scale = 100;
  rpm.count = 12;  // not resizable
  e.tab->SetAxis(1, 1, rpm);
  const auto before = Row(e.S(1), 0, 15);
  // A non-resizable 12-point axis refuses the paste. The host shows the size message once, and
  // nothing changes.
  EXPECT_EQ(Private(*e.tab, priv), PrivatePasteResult::Refused);
  ASSERT_EQ(e.host.messages.size(), 1u);
  EXPECT_EQ(e.host.messages[0], PasteSizeMessage());
  EXPECT_EQ(e.S(1).x.count, 12);
  EXPECT_EQ(Row(e.S(1), 0, 15), before);
  EXPECT_EQ(e.host.Changes(), 0);
}

TEST(ClipboardPrivate, AnotherDataNameWritesOnlyTheAxes) {
  AdvanceEditor e;
  e.S(0).x.values[0] = 5;
  e.S(0).Cell(0, 0) = 33;
  std::string plain, priv;
  CopyEntireTableTexts(*e.tab, plain, priv);
  e.tab->SelectSheet(1);
  // Sheet 1's data name no longer matches the copied "ADV", so only the axes are pasted and row
  // 0's cells stay as they were.
  e.S(1).data.SetName("STPS[V]");
  const auto cells = Row(e.S(1), 0, 15);
  ASSERT_EQ(Private(*e.tab, priv), PrivatePasteResult::Pasted);
  EXPECT_EQ(e.S(1).x.values[0], 5);
  EXPECT_EQ(Row(e.S(1), 0, 15), cells);
}

TEST(ClipboardPrivate, IncompleteOrForeignHeadersPasteNothing) {
  AdvanceEditor e;
  const auto before = Row(e.S(), 0, 15);
  const std::string body = "\t1\t2\n0\t55\t55";
  const std::string cases[] = {
      "LabelX:\tRPM\nSizeX:\t15\n" + body,                             // no SizeY
      "LabelX:\tKMH\nLabelY:\tGEAR\nSizeX:\t15\nSizeY:\t10\n" + body,  // no match
      "LabelX:\tRPM\nSizeX:\t15\nSizeY:\t10",                          // no body
      "LabelX:\tRPM\n" + std::string(80, 'x') + "\tz\nSizeX:\t15\nSizeY:\t10\n" + body,
      "",
  };
  // Each case is ignored: no SizeY, labels matching no axis, no body, an overlong line, empty
  // text.
  for (const auto& c : cases) EXPECT_EQ(Private(*e.tab, c), PrivatePasteResult::Ignored) << c;
  EXPECT_EQ(Row(e.S(), 0, 15), before);
  EXPECT_EQ(e.host.Changes(), 0);
}

TEST(ClipboardPrivate, CollapsedSourceCollapsesAnOptionalAxis) {
  AdvanceEditor e;
  const std::string text =
      "Label:\tx\nLabelX:\tRPM\nLabelY:\tTP\nLabelData:\tADV\nSizeX:\t15\nSizeY:\t10\nOnlyXY:\tY\n"
      "\t10\n0\t1 2";
  // "OnlyXY:\tY" collapses the target's Y axis.
  ASSERT_EQ(Private(*e.tab, text), PrivatePasteResult::Pasted);
  EXPECT_TRUE(e.S().y.collapsed);
  EXPECT_EQ(e.S().Cell(0, 0), 12);  // spaces inside numbers are dropped
}

// ---------------------------------------------------------------- plain paste

TEST(ClipboardPlain, TabsAndLinesFromTheCursor) {
  PlainEditor e(5, 3);
  e.tab->SetCursor(1, 1);
  // From cursor (1,1) in a 5x3 table, the first line fills columns 1-4 and 5 has no column. "\r\n"
  // ends the line like "\n". "8" would land on row 3, which does not exist.
  ASSERT_TRUE(Plain(*e.tab, "1\t2\t3\t4\t5\r\n6\t7\n8"));
  EXPECT_EQ(Row(e.S(), 1, 5), (std::vector<int32_t>{0, 1, 2, 3, 4}));  // 5 falls outside
  EXPECT_EQ(Row(e.S(), 2, 5), (std::vector<int32_t>{0, 6, 7, 0, 0}));
  // 4 cells from the first line plus 2 from the second.
  EXPECT_EQ(e.S().sel.count, 6);  // what was written shows as selected; 8 is below the table
  EXPECT_EQ(e.host.Changes(), 1);
}

TEST(ClipboardPlain, BraceLists) {
  PlainEditor e(5, 3);
  e.tab->SetCursor(0, 0);
  // Each inner brace list becomes a row starting at the cursor. The text before the first brace is
  // skipped.
  ASSERT_TRUE(Plain(*e.tab, "int t[2][3] = {{1,2,3},{4,5,6}};"));
  EXPECT_EQ(Row(e.S(), 0, 4), (std::vector<int32_t>{1, 2, 3, 0}));
  EXPECT_EQ(Row(e.S(), 1, 4), (std::vector<int32_t>{4, 5, 6, 0}));
  EXPECT_EQ(Row(e.S(), 2, 4), (std::vector<int32_t>{0, 0, 0, 0}));
  PlainEditor f(5, 1);
  f.tab->SetCursor(0, 0);
  ASSERT_TRUE(Plain(*f.tab, "{1.6, -2, 3}"));  // points are decimal points
  // 1.6 rounds to 2.
  EXPECT_EQ(Row(f.S(), 0, 3), (std::vector<int32_t>{2, -2, 3}));
}

TEST(ClipboardPlain, DigitGroupSpaces) {
  struct Case {
    const char* text;
    std::vector<int32_t> row;
  } cases[] = {
      {"1 000", {1000, 0, 0}},     {"1 00", {1, 0, 0}},
      {"1 000 000", {1000, 0, 0}},  // above 5 x the maximum: thousandths
      {"7  8", {7, 8, 0}},         {"  7 \t8", {7, 8, 0}},
      {"1 0000", {1, 0, 0}},  // four digits: the 0000 is a second field
  };
  for (const auto& c : cases) {
    PlainEditor e(3, 1);
    e.tab->SetCursor(0, 0);
    // Each case uses a fresh 3x1 editor. A single space followed by three digits joins groups. Two
    // spaces, a tab or a four-digit group start a new field.
    Plain(*e.tab, c.text);
    EXPECT_EQ(Row(e.S(), 0, 3), c.row) << c.text;
  }
}

TEST(ClipboardPlain, LargeNumbersInCellsAreThousandths) {
  AdvanceEditor e;
  e.tab->SetCursor(0, 0);
  // The clamp of 300 down to 60 implies a maximum of 60. Up to 5 x 60 = 300, a number is taken as
  // is; 6000 and 301 are thousandths, giving 6 and 0.
  ASSERT_TRUE(Plain(*e.tab, "6000\t300\t301"));
  EXPECT_EQ(e.S().Cell(0, 0), 6);
  EXPECT_EQ(e.S().Cell(1, 0), 60);  // 300 is taken as it is, then clamped
  EXPECT_EQ(e.S().Cell(2, 0), 0);   // 301 thousandths
}

TEST(ClipboardPlain, TargetsMustBeEditable) {
  AdvanceEditor e;
  // Column -1 is the TP points, which are locked, so the paste returns false and point 0 stays 0.
  e.tab->SetCursor(-1, 0);  // TP points are locked
  EXPECT_FALSE(Plain(*e.tab, "7"));
  EXPECT_EQ(e.S().y.values[0], 0);
  e.tab->SetCursor(2, -1);  // RPM points, the row only
  // On the RPM row, a paste fills points 2 and 3 (scale 100), and the line after the first is not
  // used. With the data not editable, a paste into cells fails.
  ASSERT_TRUE(Plain(*e.tab, "2000\t2600\n9"));
  EXPECT_EQ(e.S().x.values[2], 20);
  EXPECT_EQ(e.S().x.values[3], 26);
  e.S().data.editable = 0;
  e.tab->SetCursor(0, 0);
  EXPECT_FALSE(Plain(*e.tab, "7"));
}

TEST(ClipboardPlain, CollapsedAxisTakesOnlyItsUsedLine) {
  AdvanceEditor e;
  e.S().y.collapsed = 1;  // used row 9
  e.tab->SetCursor(0, 0);
  // Only row 9, the used row of the collapsed axis, takes a value: the tenth line, 10.
  ASSERT_TRUE(Plain(*e.tab, "1\n2\n3\n4\n5\n6\n7\n8\n9\n10"));
  EXPECT_EQ(e.S().Cell(0, 9), 10);
  EXPECT_EQ(e.S().Cell(0, 1), 9);  // untouched
}

TEST(ClipboardPlain, IntoTheOpenEditor) {
  PlainEditor e;
  e.tab->EditBegin(0, 0, true);
  e.tab->EditType("12");
  e.tab->EditKeyPress(EditKey::Home);
  // At the caret (Home), the paste inserts "3,5" as "3.5" and stops at the first character that is
  // not part of a number.
  Plain(*e.tab, "3,5abc\t99");
  EXPECT_STREQ(e.tab->editor.text, "3.512");
  e.tab->EditKeyPress(EditKey::End);
  // At End, a long run of digits is cut so the editor text is 16 characters.
  Plain(*e.tab, "12345678901234567890");
  EXPECT_EQ(std::string(e.tab->editor.text).size(), 16u);
}

TEST(ClipboardPaste, PrivateFormatWinsOverPlainText) {
  AdvanceEditor e;
  std::string plain, priv;
  e.S(0).Cell(4, 4) = 44;
  CopyEntireTableTexts(*e.tab, plain, priv);
  e.tab->SelectSheet(1);
  e.tab->SetCursor(4, 4);
  // With private text present and its flag set, the private format is pasted and the plain "1" is
  // not. Cell (4,4) gets 44 from sheet 0.
  PasteTexts(*e.tab, "1", 1, true, priv.data(), priv.size(), true);
  EXPECT_EQ(e.S(1).Cell(4, 4), 44);
  // Without private text, the plain "1" goes to the cursor cell.
  PasteTexts(*e.tab, "1", 1, true, nullptr, 0, false);
  EXPECT_EQ(e.S(1).Cell(4, 4), 1);
}

}  // namespace
}  // namespace ravset::mapeditor
