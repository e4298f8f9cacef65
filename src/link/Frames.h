#pragma once
// The two frame families spoken with the unit: addressed frames (sync preamble, command word,
// address, length, data, CRC or word sum) and fixed block frames (command byte, data block,
// XOR check); the receiver, the sender and the pick-up capture.

#include <atomic>
#include <cstdint>

#include "link/CCOMIOSYS.h"

namespace ravset::link {

// Protocols
constexpr int32_t PROT_NONE = 0;
constexpr int32_t PROT_WCOM = 1;
constexpr int32_t PROT_WCOMS = 2;
constexpr int32_t PROT_IGN50 = 3050;
constexpr int32_t PROT_IGN100 = 3100;
constexpr int32_t PROT_IGN150 = 3150;
constexpr int32_t PROT_IGN300 = 3300;

constexpr bool IsAddressedProtocol(int32_t p) {
  return p == PROT_WCOM || p == PROT_WCOMS;
}
constexpr bool IsBlockProtocol(int32_t p) {
  return p == PROT_IGN50 || p == PROT_IGN100 || p == PROT_IGN150 || p == PROT_IGN300;
}
// Data bytes of one block-family frame; 0 for other protocols.
constexpr int32_t BlockSize(int32_t p) {
  return IsBlockProtocol(p) ? p - 3000 : 0;
}

constexpr int32_t kFrameBufferSize = 1040;
constexpr int32_t kAddressedOverhead = 16;
constexpr int32_t kAddressedMaxData = 512;
constexpr int32_t kBlockOverhead = 2;

// Options of BuildAddressed's command argument, above the 16-bit command.
constexpr uint32_t FRAME_WORDSUM = 1u << 16;  // word sum instead of CRC
constexpr uint32_t FRAME_ANSWER = 1u << 17;   // type low nibble 0xC
constexpr uint32_t FRAME_MARKED = 1u << 18;   // type low nibble 0xD

// Addressed command words
constexpr uint16_t CMD_IDENTIFY = 0xFEEE;
constexpr uint16_t CMD_WRITE = 0x7020;
constexpr uint16_t CMD_READ = 0x7010;
constexpr uint16_t CMD_EXCHANGE = 0x7050;
constexpr uint16_t CMD_READ_INFO = 0x701F;
constexpr uint16_t CMD_SHORT_ANSWER = 0xFFFF;
constexpr uint16_t CMD_SHORT_MARKED = 0xFFFE;

struct FrameChannel {
  int32_t Protocol = 0;
  uint16_t Check = 0;
  uint16_t CheckAtEnd = 0;
  int32_t LastByteTime = 0;
  int32_t GapLimit = 0;
  int32_t FrameLength = 0;
  int32_t Position = 0;
  int32_t CheckKind = 255;
  uint8_t RxFrame[kFrameBufferSize] = {};
  int32_t TxLength = 0;
  uint8_t TxFrame[kFrameBufferSize] = {};
  int32_t TxLeft = 0;
  int32_t TxNext = -1;  // -1: unset, the next PumpSend starts the frame again
};

struct ProbeSlot {
  int32_t Port = 0;
  int32_t ProtocolIndex = 0;
  int32_t SendTime = 0;
  int32_t ProbeState = 0;
  int32_t Hardware = -1;
  int32_t UnitCode = -1;
  char UnitName[32] = {};
  int32_t Spare = 0;
  int32_t MaxFrame = 0;
  int32_t Overhead = 0;
  FrameChannel Channel;
};

// Clears the channel and prepares it for a protocol; an unknown protocol leaves it at 0.
void ResetChannel(FrameChannel& ch, int32_t protocol, int32_t gap_limit);

// CRC of the addressed family: register from 1, bits lowest first, polynomial 0x1083.
constexpr uint16_t CrcAdd(uint16_t reg, uint8_t byte) {
  for (int i = 0; i < 8; ++i) {
    const bool top = (reg & 0x8000) != 0;
    reg = static_cast<uint16_t>((reg << 1) | ((byte >> i) & 1));
    if (top) reg ^= 0x1083;
  }
  return reg;
}
uint16_t FrameCrc(const uint8_t* data, int32_t n);
// 16-bit sum of bytes taken as little-endian words (even offsets low, odd offsets high).
uint16_t FrameWordSum(const uint8_t* data, int32_t n);

// Builds an addressed frame into `frame` (at least 528 bytes); returns its length (16 + L).
int32_t BuildAddressed(uint8_t* frame, uint32_t command, int32_t address, int32_t length,
                       const uint8_t* data);
// Builds a block frame of size 50, 100, 150 or 300 into `frame` (size + 2 bytes); returns its
// length, 0 for another size. `data` may be null (zero block).
int32_t BuildBlock(uint8_t* frame, int32_t size, int32_t command_base, int32_t block,
                   const uint8_t* data, int32_t key);

// Fields of a received addressed frame in RxFrame.
inline uint8_t FrameType(const FrameChannel& ch) {
  return ch.RxFrame[7];
}
inline uint16_t FrameCommand(const FrameChannel& ch) {
  return static_cast<uint16_t>(ch.RxFrame[8] | ch.RxFrame[9] << 8);
}
inline uint16_t FrameAddress(const FrameChannel& ch) {
  return static_cast<uint16_t>(ch.RxFrame[10] | ch.RxFrame[11] << 8);
}
inline uint16_t FrameDataLength(const FrameChannel& ch) {
  return static_cast<uint16_t>(ch.RxFrame[12] | ch.RxFrame[13] << 8);
}
inline const uint8_t* FrameData(const FrameChannel& ch) {
  return ch.RxFrame + 14;
}

constexpr int32_t kCaptureSize = 15000;

// A raw pick-up stream announced by the live block.
struct PickupRecord {
  uint8_t Mode = 0;  // 0 off, 1 or 2 armed
  uint16_t Expected = 0;
  uint16_t Count = 0;
  uint8_t Xor = 0;
  uint8_t Sum = 0;
  uint8_t SpanCode = 0;
  uint8_t Data[kCaptureSize] = {};
};

// The capture hand-off between the main thread (arms, takes) and the receiving thread.
class CaptureBox {
 public:
  // Main thread. False when a capture is armed already or the count is out of range.
  bool Arm(uint8_t mode, uint16_t count, uint8_t xor_check, uint8_t sum_check, uint8_t span_code);
  // Main thread. Copies the last completed capture; false when none waits.
  bool Take(PickupRecord& out);
  bool Armed() const { return mode_.load(std::memory_order_acquire) != 0; }
  // Receiving thread: adds a byte; true when the capture completed with it.
  bool Feed(uint8_t byte);
  void Disarm() { mode_.store(0, std::memory_order_release); }
  uint16_t Count() const { return active_.Count; }
  // The sequencer divider: 1, widened to 3 and 7 after damaged captures.
  std::atomic<int32_t> Divider{1};

 private:
  std::atomic<uint8_t> mode_{0};
  PickupRecord active_;
  PickupRecord completed_;
  std::atomic<bool> completed_ready_{false};
};

// Consumes bytes from the port's ring; true when a complete, valid frame stands in RxFrame
// (its length in FrameLength). `capture` is given for the connected port only.
bool ReceiveBytes(FrameChannel& ch, CCOM& port, int32_t now, CaptureBox* capture = nullptr);

// Hands the next part of TxFrame to the port when its send buffer is free.
void PumpSend(FrameChannel& ch, CCOM& port, CCOMIOSYS* trace = nullptr);

}  // namespace ravset::link
