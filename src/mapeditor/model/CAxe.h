#pragma once

#include <cstdint>

#include "mapeditor/model/Limits.h"

namespace ravset::mapeditor {

// One row of an axis's step table, in display units.
struct ScaleStep {
  double bound = 0;     // largest displayed span this row serves
  double rounding = 1;  // graph ranges are rounded to multiples of it
  double grid = 1;      // distance of grid lines
  double unused = 1;
  double label = 1;  // distance of tick labels
};

// One axis of a sheet: the X points, the Y points or (data axis) the cell grid.
class CAxe {
 public:
  CAxe();

  uint32_t colour = 0xFFFFFF;
  const void* backgroundPicture = nullptr;
  char label[256] = {};
  char name[64] = {};
  char unit[16] = {};
  int32_t isAxis = 0;
  int32_t maximumCount = MAX_X;
  int32_t minimumCount = 1;
  int32_t count = 1;
  int32_t collapsed = 0;
  int32_t collapsedIndex = 0;
  int32_t collapsedIndexRule = -1;  // >= 0 index; -1 first; -2 last; -3 middle
  int32_t editable = 1;
  int32_t resizable = 0;
  int32_t optional = 0;  // 0 always used, 1 may be collapsed, 2 always collapsed
  int32_t firstVisible = 0;
  int32_t values[MAX_CELLS] = {};
  uint8_t flags[MAX_CELLS] = {};
  // Working memory of the normalisation: the values of the previous run and the
  // elastic memory (value before a push, pushed flag).
  int32_t previousValues[MAX_X] = {};
  int32_t savedValues[MAX_X] = {};
  uint8_t pushed[MAX_X] = {};
  double scale = 1.0;
  double secondScale = 1.0;
  int32_t minimum = 0;
  int32_t maximum = 1000;
  int32_t step = 1;
  int32_t lastEdited = -3;
  const char* stringViews[MAX_STRING_VIEWS] = {};
  int32_t stringViewCount = 0;
  const int32_t* companionValues = nullptr;
  int32_t companionCount = 0;
  int32_t proportional = 0;
  int32_t graphGroup = 256;
  int32_t scaleStepCount = 0;
  ScaleStep scaleSteps[MAX_SCALE_STEPS];
  ScaleStep currentScaleStep;
  int32_t graphMin = 0;
  int32_t graphMax = 0;
  int32_t fixedGraphRange = 0;
  int32_t compactFont = 0;

  void SetName(const char* text);
  void SetUnit(const char* text);
  void SetLabel(const char* text);
  bool NameIs(const char* text) const;
  // Keeps rows up to the first one whose grid step is 0, at most five.
  void SetScaleSteps(const ScaleStep* rows, int n);
  // The first row whose bound is not below the span, else the last; all ones without rows
  // or for an axis placed by index.
  ScaleStep ChooseScaleStep(double span) const;
  // Index used when the axis is collapsed, from its rule and the current count.
  int32_t UsedIndex() const;
  void UpdateCollapsedIndex() { collapsedIndex = UsedIndex(); }
  void SetCount(int32_t n);
  // Keeps the points strictly rising by at least step within the limits, with the elastic
  // memory that lets neighbours spring back after a drag through them.
  void NormalizeAxis();
  void ForgetElasticMemory();
  // Copies the current values as the previous run, so only later edits count as changed.
  void AcceptValues();
  // Lowest and highest value point i may take.
  int64_t LowBound(int i) const;
  int64_t HighBound(int i) const;
  bool IsStrictlyRising() const;
  // Text of a string-view value, or one of the fixed error texts.
  const char* StringViewText(int32_t value) const;

 private:
  void PlainPass(int firstChanged);
};

// Part of a three-language text ("###en##de##cz") for the language 0, 1 or 2, copied into out.
int LangPart(const char* text, int language, char* out, int size);

}  // namespace ravset::mapeditor
