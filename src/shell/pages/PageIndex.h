// The ten pages of the page control, by their index. Hidden pages keep their index.
#pragma once

namespace ravset::shell {

enum PageIndex : int {
  kPageMiscellaneous = 0,  // TabSheetRuzne
  kPageBike = 1,           // TabSheetBike (pick-up system)
  kPageSensors = 2,        // TabSheetSensors
  kPageAdvance = 3,        // TabSheetAdvance
  kPagePowerOut = 4,       // TabSheetPOut
  kPageServo = 5,          // TabSheetServo
  kPageGear = 6,           // TabSheet_Gear, hidden
  kPageRace = 7,           // TabSheet_Race, hidden
  kPageN2O = 8,            // TabSheet_N2O, hidden
  kPageTest = 9,           // TabSheet_Ladeni
  kPageCount = 10,
};

// The pages that stay hidden in this program.
inline constexpr PageIndex kHiddenPages[] = {kPageGear, kPageRace, kPageN2O};

// objectName of each page, by index.
inline constexpr const char* kPageNames[kPageCount] = {
    "TabSheetRuzne", "TabSheetBike",  "TabSheetSensors", "TabSheetAdvance", "TabSheetPOut",
    "TabSheetServo", "TabSheet_Gear", "TabSheet_Race",   "TabSheet_N2O",    "TabSheet_Ladeni"};

}  // namespace ravset::shell
