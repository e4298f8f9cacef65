// The start-up check of the layout constants: one message per broken rule.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace ravset::settings {

struct LayoutFacts {
  int adrwEnd, adrwLimit;     // word enumeration against the start of the byte area
  int adrbEnd, adrbLimit;     // byte enumeration against the image length
  int scalarEnd, tableFirst;  // scalar bytes against the first table byte
  int monwEnd, monwLimit;
  int monbEnd, monbLimit;
  std::array<int, 6> bitFieldMembers;
  int lenExe, commMaxBuf;
};

// The facts of this build.
LayoutFacts CurrentLayoutFacts();

// The messages of the broken rules, in rule order; empty when all hold.
std::vector<std::string> CheckLayout(const LayoutFacts& facts);
inline std::vector<std::string> StartupLayoutCheck() {
  return CheckLayout(CurrentLayoutFacts());
}

}  // namespace ravset::settings
