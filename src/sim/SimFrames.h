// Frame building and request parsing on the unit's side of the line: the
// addressed family (preamble, command word, address, length, data, CRC or
// word sum) and the block family (command byte, fixed block, XOR check).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace ravset::sim {

// Rows of the protocol table the unit can be set to.
enum class Protocol { Ign50, Ign100, Ign150, Ign300, Wcom, Wcoms };

inline constexpr bool IsBlockFamily(Protocol p) {
  return p != Protocol::Wcom && p != Protocol::Wcoms;
}
// Data bytes of one block frame (50, 100, 150, 300); 0 for the addressed family.
int BlockSize(Protocol p);
// The row's baud rate.
uint32_t DefaultBaud(Protocol p);
// "ign150" ... "wcoms"; false for anything else.
bool ParseProtocol(const char* text, Protocol* out);
const char* ProtocolName(Protocol p);

inline constexpr int kAddressedOverhead = 16;
inline constexpr int kAddressedMaxData = 512;
inline constexpr int kAddressedMaxFrame = kAddressedOverhead + kAddressedMaxData;
inline constexpr int kBlockMaxFrame = 302;

// 16-bit check of the addressed family: register starts at 1, bits enter lowest
// first, polynomial 0x1083.
uint16_t AddressedCrc(std::span<const uint8_t> bytes);
// One's complement of the little-endian word sum (odd tail byte as a low byte).
uint16_t AddressedWordSum(std::span<const uint8_t> bytes);

// Frame type nibbles of the addressed family.
inline constexpr uint8_t kTypeRequest = 0x0B;
inline constexpr uint8_t kTypeAnswer = 0x0C;
inline constexpr uint8_t kTypeMarked = 0x0D;

// Builds an addressed frame into out (at least 16 + length bytes); returns its
// length. The length is cut to 512.
size_t BuildAddressedFrame(std::span<uint8_t> out, bool word_sum, uint8_t type_low,
                           uint16_t command, uint16_t address, std::span<const uint8_t> data);

// Builds a block frame of size S: command, S data bytes (zero when data is
// shorter), an optional key over the end of the block (not for S = 300), the
// check byte. Returns S + 2.
size_t BuildBlockFrame(std::span<uint8_t> out, int size, uint8_t command,
                       std::span<const uint8_t> data, uint16_t key);

// A complete, checked request as the unit's receiver hands it on.
struct Request {
  // Addressed family.
  uint16_t command = 0;
  uint16_t address = 0;
  uint8_t type = 0;  // the frame's type byte
  // Block family: command byte; data of either family.
  uint8_t block_command = 0;
  size_t length = 0;  // data bytes
  std::array<uint8_t, kAddressedMaxData> data{};
  // The whole frame as it came (for the loop-back fault).
  size_t frame_length = 0;
  std::array<uint8_t, kAddressedMaxFrame> frame{};
};

// Byte-by-byte receiver for requests of one protocol. A pause longer than the
// gap limit drops a frame under way; the addressed family searches the
// preamble byte by byte and accepts only its own check kind; block frames
// start only on a byte with bit 7 clear (answers have it set).
class RequestReceiver {
 public:
  RequestReceiver(Protocol protocol, uint64_t gap_limit_ns);
  // Returns true when byte completes a valid request, stored in *out.
  bool Feed(uint8_t byte, uint64_t time_ns, Request* out);
  void Reset() { position_ = 0; }
  uint32_t DroppedFrames() const { return dropped_; }

 private:
  bool FeedAddressed(uint8_t byte, Request* out);
  bool FeedBlock(uint8_t byte, Request* out);
  bool PreambleFits(size_t n) const;

  Protocol protocol_;
  uint64_t gap_limit_ns_;
  uint64_t last_byte_ns_ = 0;
  bool any_byte_ = false;
  size_t position_ = 0;
  uint32_t dropped_ = 0;
  std::array<uint8_t, kAddressedMaxFrame> buf_{};
};

}  // namespace ravset::sim
