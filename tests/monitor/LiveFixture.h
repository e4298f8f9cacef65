/*
 * Builds live blocks for the tests byte by byte: Block writes words and bytes into a LiveBlock,
 * and Text reads one label's text from a LiveDisplay by its id.
 */
#pragma once
// Live blocks written field by field, and the monitor's label texts.

#include <string>

#include "monitor/model/LiveMonitor.h"
#include "settings/LiveLayout.h"

namespace ravset::monitor::testing {

struct Block {
  LiveBlock b{};
  // Word k goes little-endian into bytes 2k and 2k+1, so W(3, 0x1234) sets byte 6 to 0x34 and byte
  // 7 to 0x12.
  Block& W(int k, int v) {
    b[static_cast<size_t>(2 * k)] = static_cast<uint8_t>(v & 0xFF);
    b[static_cast<size_t>(2 * k + 1)] = static_cast<uint8_t>(v >> 8 & 0xFF);
    return *this;
  }
  Block& B(int offset, int v) {
    b[static_cast<size_t>(offset)] = static_cast<uint8_t>(v);
    return *this;
  }
  const uint8_t* data() const { return b.data(); }
};

inline std::string Text(const LiveDisplay& d, int id) {
  return d.labels[static_cast<size_t>(id)].text;
}

}  // namespace ravset::monitor::testing
