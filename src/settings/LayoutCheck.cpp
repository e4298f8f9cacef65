/*
 * Collects this build's layout constants into LayoutFacts and checks them. CheckLayout compares
 * each enumeration's end with its limit, the scalar end with the first table byte, each bit
 * field's member count with eight, and the image length with the transfer buffer. It returns one
 * message per broken rule, in that order.
 */
#include "settings/LayoutCheck.h"

#include "settings/Layout.h"
#include "settings/LiveLayout.h"

namespace ravset::settings {

// With this build's constants no rule fires; for example, word 69 is checked against 70 and byte
// end 1050 against 1050.
LayoutFacts CurrentLayoutFacts() {
  return LayoutFacts{
      AdrwLast,
      kWordAreaWords,
      AdrbEnd,
      RS_LEN_EXE,
      AdrbScalarEnd,
      kTableAreaFirst,
      MonwLast,
      kMonwLimit,
      MonbLast,
      kMonbLimit,
      {PickupStatusBitCount, FunctionBitCount, InputStateBitCount, StatusBitCount, ErrorBitCount,
       FunctionEnabledBitCount},
      RS_LEN_EXE,
      COMMAXBUF,
  };
}

std::vector<std::string> CheckLayout(const LayoutFacts& f) {
  std::vector<std::string> out;
  // Only an end beyond its limit is reported, with the excess appended: an end of 72 against a
  // limit of 70 adds "2". Equal values pass.
  auto excess = [&out](int end, int limit, const char* text) {
    if (end - limit > 0) out.push_back(text + std::to_string(end - limit));
  };
  excess(f.adrwEnd, f.adrwLimit, "Software error: Enum Adrw to long - ");
  excess(f.adrbEnd, f.adrbLimit, "Software error: Enum Adrb to long - ");
  excess(f.scalarEnd, f.tableFirst,
         "Software error: Enum Adrb - no space between bytes and tables - ");
  excess(f.monwEnd, f.monwLimit, "Software error: Enum Monw to long - ");
  excess(f.monbEnd, f.monbLimit, "Software error: Enum Monb to long - ");
  // Each status byte holds eight bits, so a field with nine members would not fit.
  for (int members : f.bitFieldMembers)
    if (members > 8)
      out.push_back("Software error: More then 8 bits in bitfield - " + std::to_string(members));
  if (f.lenExe > f.commMaxBuf)
    out.push_back("Software error: RS_LEN_EXE>COMMAXBUF - " + std::to_string(f.lenExe) + ">" +
                  std::to_string(f.commMaxBuf));
  return out;
}

}  // namespace ravset::settings
