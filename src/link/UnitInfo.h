// Facts of the unit's information block that several places show.
#pragma once

#include <cstdint>
#include <string>

namespace ravset::link {

// The serial number as "YYMMDD-HHMMSS-NNNxx" (bytes 39..46), "none" when the unit has none,
// empty when the block carries no serial field.
std::string UnitSerialText(const uint8_t* info);

}  // namespace ravset::link
