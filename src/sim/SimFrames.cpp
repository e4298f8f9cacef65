/*
 * Builds the unit's answer frames and reassembles the PC's requests for both protocol families.
 * Addressed frames are 7 preamble bytes, then a type byte: its high nibble names the check kind
 * (0xB0 CRC, 0xF0 word sum) and its low nibble the frame type. Little-endian command, address and
 * length words follow, then up to 512 data bytes and a 2-byte check. Block frames are a command
 * byte, a fixed block of 50 to 300 bytes and a byte that makes the XOR of the whole frame 0xFF.
 * RequestReceiver keeps one partial frame in buf_ and needs each byte fed in order with its time.
 */
#include "sim/SimFrames.h"

#include <algorithm>
#include <cstring>

namespace ravset::sim {

namespace {
constexpr uint8_t kPreamble[7] = {0xFF, 0xFF, 0xFF, 0xFF, 0xA5, 0x5A, 0xBB};
}

int BlockSize(Protocol p) {
  switch (p) {
    case Protocol::Ign50:
      return 50;
    case Protocol::Ign100:
      return 100;
    case Protocol::Ign150:
      return 150;
    case Protocol::Ign300:
      return 300;
    default:
      return 0;
  }
}

uint32_t DefaultBaud(Protocol p) {
  // Only the 300-byte row runs at 115200; every other row, the addressed ones included, gets
  // 57600.
  return p == Protocol::Ign300 ? 115200 : 57600;
}

namespace {
struct ProtocolNameRow {
  const char* name;
  Protocol protocol;
};
// One name per Protocol value: ParseProtocol looks names up here by exact, case-sensitive match
// and ProtocolName looks values up.
constexpr ProtocolNameRow kNames[] = {
    {"ign150", Protocol::Ign150}, {"ign100", Protocol::Ign100}, {"ign50", Protocol::Ign50},
    {"ign300", Protocol::Ign300}, {"wcom", Protocol::Wcom},     {"wcoms", Protocol::Wcoms},
};
}  // namespace

bool ParseProtocol(const char* text, Protocol* out) {
  if (text == nullptr) return false;
  for (const auto& row : kNames) {
    if (std::strcmp(text, row.name) == 0) {
      *out = row.protocol;
      return true;
    }
  }
  return false;
}

const char* ProtocolName(Protocol p) {
  for (const auto& row : kNames)
    if (row.protocol == p) return row.name;
  return "?";
}

// Each byte enters at the bottom of the register, lowest bit first, and the polynomial is XORed in
// whenever the bit shifted out at the top was set; nothing follows, so an empty span gives 1.
uint16_t AddressedCrc(std::span<const uint8_t> bytes) {
  uint16_t reg = 1;
  for (uint8_t b : bytes) {
    for (int bit = 0; bit < 8; ++bit) {
      const bool top = (reg & 0x8000) != 0;
      reg = static_cast<uint16_t>((reg << 1) | ((b >> bit) & 1));
      if (top) reg ^= 0x1083;
    }
  }
  return reg;
}

// Even offsets count as low bytes and odd offsets as high bytes, e.g. {0x01, 0x02} sums to 0x0201
// and returns 0xFDFE; the sum wraps at 16 bits.
uint16_t AddressedWordSum(std::span<const uint8_t> bytes) {
  uint16_t sum = 0;
  for (size_t i = 0; i < bytes.size(); ++i)
    sum = static_cast<uint16_t>(sum + ((i & 1) ? bytes[i] << 8 : bytes[i]));
  return static_cast<uint16_t>(~sum);
}

size_t BuildAddressedFrame(std::span<uint8_t> out, bool word_sum, uint8_t type_low,
                           uint16_t command, uint16_t address, std::span<const uint8_t> data) {
  const size_t len = std::min<size_t>(data.size(), kAddressedMaxData);
  const size_t total = kAddressedOverhead + len;
  if (out.size() < total) return 0;
  std::memcpy(out.data(), kPreamble, sizeof kPreamble);
  out[7] = static_cast<uint8_t>((word_sum ? 0xF0 : 0xB0) | (type_low & 0x0F));
  out[8] = static_cast<uint8_t>(command & 0xFF);
  out[9] = static_cast<uint8_t>(command >> 8);
  out[10] = static_cast<uint8_t>(address & 0xFF);
  out[11] = static_cast<uint8_t>(address >> 8);
  out[12] = static_cast<uint8_t>(len & 0xFF);
  out[13] = static_cast<uint8_t>(len >> 8);
  if (len > 0) std::memcpy(out.data() + 14, data.data(), len);
  const auto body = out.first(14 + len);
  if (word_sum) {
    const uint16_t check = AddressedWordSum(body);
    // An odd length puts the check at an odd offset: high byte first keeps the
    // even/odd summation over the whole frame at 0xFFFF.
    if (len & 1) {
      out[14 + len] = static_cast<uint8_t>(check >> 8);
      out[15 + len] = static_cast<uint8_t>(check & 0xFF);
    } else {
      out[14 + len] = static_cast<uint8_t>(check & 0xFF);
      out[15 + len] = static_cast<uint8_t>(check >> 8);
    }
  } else {
    const uint16_t check = AddressedCrc(body);
    out[14 + len] = static_cast<uint8_t>(check & 0xFF);
    out[15 + len] = static_cast<uint8_t>(check >> 8);
  }
  return total;
}

size_t BuildBlockFrame(std::span<uint8_t> out, int size, uint8_t command,
                       std::span<const uint8_t> data, uint16_t key) {
  if (size != 50 && size != 100 && size != 150 && size != 300) return 0;
  const size_t total = static_cast<size_t>(size) + 2;
  if (out.size() < total) return 0;
  out[0] = command;
  const size_t n = std::min<size_t>(data.size(), static_cast<size_t>(size));
  if (n > 0) std::memcpy(out.data() + 1, data.data(), n);
  std::fill(out.begin() + 1 + static_cast<std::ptrdiff_t>(n), out.begin() + 1 + size, 0);
  // The key overwrites the last data byte with its low byte and, for keys of 256 or more, the byte
  // before it with its high byte; a key of 0 changes nothing.
  if (size != 300 && key != 0) {
    out[size] = static_cast<uint8_t>(key & 0xFF);
    if (key >= 256) out[size - 1] = static_cast<uint8_t>(key >> 8);
  }
  // Starting from 0xFF makes the XOR over all size + 2 bytes come out 0xFF, the test FeedBlock
  // applies.
  uint8_t check = 0xFF;
  for (size_t i = 0; i <= static_cast<size_t>(size); ++i) check ^= out[i];
  out[size + 1] = check;
  return total;
}

RequestReceiver::RequestReceiver(Protocol protocol, uint64_t gap_limit_ns)
    : protocol_(protocol), gap_limit_ns_(gap_limit_ns) {}

bool RequestReceiver::Feed(uint8_t byte, uint64_t time_ns, Request* out) {
  // A pause longer than the gap limit inside a frame restarts the search and counts the abandoned
  // frame as dropped; with nothing under way no timeout applies.
  if (any_byte_ && position_ > 0 && time_ns - last_byte_ns_ > gap_limit_ns_) {
    position_ = 0;
    ++dropped_;
  }
  any_byte_ = true;
  last_byte_ns_ = time_ns;
  return IsBlockFamily(protocol_) ? FeedBlock(byte, out) : FeedAddressed(byte, out);
}

// Tells whether the first n bytes in buf_ can still begin a frame for this unit: the preamble so
// far, then the check nibble once byte 7 is in, then a length of at most 512.
bool RequestReceiver::PreambleFits(size_t n) const {
  for (size_t i = 0; i < n && i < 7; ++i)
    if (buf_[i] != kPreamble[i]) return false;
  if (n >= 8) {
    // The unit speaks one check kind: the other kind's frames are not for it.
    const uint8_t want = protocol_ == Protocol::Wcoms ? 0xF0 : 0xB0;
    if ((buf_[7] & 0xF0) != want) return false;
  }
  if (n >= 14) {
    const size_t len = buf_[12] | (buf_[13] << 8);
    if (len > kAddressedMaxData) return false;
  }
  return true;
}

bool RequestReceiver::FeedAddressed(uint8_t byte, Request* out) {
  buf_[position_++] = byte;
  // Sliding search: shift until what is stored can start a frame.
  while (position_ > 0 && !PreambleFits(position_)) {
    std::memmove(buf_.data(), buf_.data() + 1, position_ - 1);
    --position_;
  }
  if (position_ < 14) return false;
  const size_t len = buf_[12] | (buf_[13] << 8);
  const size_t total = kAddressedOverhead + len;
  if (position_ < total) return false;
  position_ = 0;
  bool valid;
  if (protocol_ == Protocol::Wcoms) {
    // The word sum over the whole frame, check included, must be 0xFFFF, matching the byte order
    // BuildAddressedFrame picks for odd lengths.
    uint16_t sum = 0;
    for (size_t i = 0; i < total; ++i)
      sum = static_cast<uint16_t>(sum + ((i & 1) ? buf_[i] << 8 : buf_[i]));
    valid = sum == 0xFFFF;
  } else {
    const uint16_t crc = AddressedCrc(std::span<const uint8_t>(buf_.data(), 14 + len));
    valid = (buf_[14 + len] | (buf_[15 + len] << 8)) == crc;
  }
  if (!valid) {
    ++dropped_;
    return false;
  }
  // Answers and marked answers on the line are not requests.
  if ((buf_[7] & 0x0F) != kTypeRequest) return false;
  out->type = buf_[7];
  out->command = static_cast<uint16_t>(buf_[8] | (buf_[9] << 8));
  out->address = static_cast<uint16_t>(buf_[10] | (buf_[11] << 8));
  out->block_command = 0;
  out->length = len;
  std::memcpy(out->data.data(), buf_.data() + 14, len);
  out->frame_length = total;
  std::memcpy(out->frame.data(), buf_.data(), total);
  return true;
}

bool RequestReceiver::FeedBlock(uint8_t byte, Request* out) {
  // A frame only starts on a byte with bit 7 clear; other bytes between frames are skipped without
  // counting a drop.
  if (position_ == 0 && (byte & 0x80)) return false;
  buf_[position_++] = byte;
  const size_t size = static_cast<size_t>(BlockSize(protocol_));
  // No resynchronisation inside a block: the frame is exactly size + 2 bytes from its first byte,
  // and a failed XOR discards them all.
  if (position_ < size + 2) return false;
  position_ = 0;
  uint8_t x = 0;
  for (size_t i = 0; i < size + 2; ++i) x ^= buf_[i];
  if (x != 0xFF) {
    ++dropped_;
    return false;
  }
  out->type = 0;
  out->command = 0;
  out->address = 0;
  out->block_command = buf_[0];
  out->length = size;
  std::memcpy(out->data.data(), buf_.data() + 1, size);
  out->frame_length = size + 2;
  std::memcpy(out->frame.data(), buf_.data(), size + 2);
  return true;
}

}  // namespace ravset::sim
