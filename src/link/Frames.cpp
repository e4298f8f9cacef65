/*
 * Builds, receives and sends the unit's frames. BuildAddressed and BuildBlock write a frame into a
 * caller's buffer. ReceiveBytes drains a port's receive ring one byte at a time into a
 * FrameChannel, through the addressed or the block state machine that ResetChannel chose. PumpSend
 * copies TxFrame into the port's send buffer piece by piece. CaptureBox passes a raw pick-up
 * stream from the receiving thread to the main thread through two atomic flags.
 */
#include "link/Frames.h"

#include <algorithm>
#include <cstring>

namespace ravset::link {

namespace {

constexpr uint8_t kPreamble[7] = {0xFF, 0xFF, 0xFF, 0xFF, 0xA5, 0x5A, 0xBB};

// Starts from 1, like FrameCrc, so a received frame's CRC can continue from this value at the type
// byte.
constexpr uint16_t PreambleCrc() {
  uint16_t reg = 1;
  for (uint8_t b : kPreamble) reg = CrcAdd(reg, b);
  return reg;
}
// Running values after the preamble, from which the check of a frame continues.
constexpr uint16_t kCrcAfterPreamble = PreambleCrc();
// Pins the preamble CRC at compile time, so a change to kPreamble or CrcAdd is caught here.
static_assert(kCrcAfterPreamble == 0xB797);
// Equals the word sum of the seven preamble bytes: low bytes FF+FF+A5+BB give 0x35E, high bytes
// (FF+FF+5A)<<8 give 0x25800, and 0x25B5E truncated to 16 bits is 0x5B5E.
constexpr uint16_t kSumAfterPreamble = 0x5B5E;

uint16_t SumAdd(uint16_t sum, uint8_t byte, int32_t offset) {
  // Odd offsets count as the high byte of a little-endian word, so 0x12 at offset 0 and 0x34 at
  // offset 1 add 0x3412.
  return static_cast<uint16_t>(sum + ((offset & 1) ? byte << 8 : byte));
}

}  // namespace

void ResetChannel(FrameChannel& ch, int32_t protocol, int32_t gap_limit) {
  ch = FrameChannel{};
  switch (protocol) {
    case PROT_WCOM:
    case PROT_WCOMS:
      // Only the minimum for now; AddressedByte replaces it with the real length once the length
      // field has arrived.
      ch.FrameLength = kAddressedOverhead;
      break;
    case PROT_IGN50:
    case PROT_IGN100:
    case PROT_IGN150:
    case PROT_IGN300:
      // The data block plus the command byte and the XOR byte, so PROT_IGN150 gives 152.
      ch.FrameLength = BlockSize(protocol) + kBlockOverhead;
      break;
    default:
      // Protocol stays 0 here, so ReceiveBytes discards everything this channel receives.
      return;
  }
  ch.Protocol = protocol;
  ch.GapLimit = gap_limit;
}

uint16_t FrameCrc(const uint8_t* data, int32_t n) {
  uint16_t reg = 1;
  for (int32_t i = 0; i < n; ++i) reg = CrcAdd(reg, data[i]);
  return reg;
}

uint16_t FrameWordSum(const uint8_t* data, int32_t n) {
  uint16_t sum = 0;
  for (int32_t i = 0; i < n; ++i) sum = SumAdd(sum, data[i], i);
  return sum;
}

int32_t BuildAddressed(uint8_t* frame, uint32_t command, int32_t address, int32_t length,
                       const uint8_t* data) {
  // Data is limited to 512 bytes, so the frame never exceeds 528 bytes.
  length = std::clamp(length, 0, kAddressedMaxData);
  std::memcpy(frame, kPreamble, sizeof kPreamble);
  const bool sum = (command & FRAME_WORDSUM) != 0;
  uint8_t low = 0x0B;
  if (command & FRAME_ANSWER) low = 0x0C;
  // MARKED is tested last, so it wins when both options are set.
  if (command & FRAME_MARKED) low = 0x0D;
  // The high nibble tells the receiver which check follows: 0xB for a CRC, 0xF for a word sum.
  frame[7] = static_cast<uint8_t>((sum ? 0xF0 : 0xB0) | low);
  frame[8] = static_cast<uint8_t>(command);
  frame[9] = static_cast<uint8_t>(command >> 8);
  frame[10] = static_cast<uint8_t>(address);
  frame[11] = static_cast<uint8_t>(address >> 8);
  frame[12] = static_cast<uint8_t>(length);
  frame[13] = static_cast<uint8_t>(length >> 8);
  if (length > 0) {
    if (data) {
      std::memcpy(frame + 14, data, static_cast<size_t>(length));
    } else {
      std::memset(frame + 14, 0, static_cast<size_t>(length));
    }
  }
  const int32_t body = 14 + length;
  if (!sum) {
    const uint16_t crc = FrameCrc(frame, body);
    frame[body] = static_cast<uint8_t>(crc);
    frame[body + 1] = static_cast<uint8_t>(crc >> 8);
  } else {
    const uint16_t check = static_cast<uint16_t>(~FrameWordSum(frame, body));
    // The check's bytes keep the word pairing, so the sum over the whole frame is 0xFFFF.
    const bool odd = (length & 1) != 0;
    // With L data bytes the first check byte sits at offset 14+L. When L is odd that offset is
    // odd, so it must carry the high byte. Then sum plus its complement gives 0xFFFF whatever the
    // parity.
    frame[body] = static_cast<uint8_t>(odd ? check >> 8 : check);
    frame[body + 1] = static_cast<uint8_t>(odd ? check : check >> 8);
  }
  return body + 2;
}

int32_t BuildBlock(uint8_t* frame, int32_t size, int32_t command_base, int32_t block,
                   const uint8_t* data, int32_t key) {
  if (size != 50 && size != 100 && size != 150 && size != 300) return 0;
  frame[0] = static_cast<uint8_t>(command_base + block);
  if (data) {
    std::memcpy(frame + 1, data, static_cast<size_t>(size));
  } else {
    std::memset(frame + 1, 0, static_cast<size_t>(size));
  }
  // The key overwrites the last one or two data bytes, low byte last, and is never written into a
  // 300-byte block.
  if (size != 300 && key != 0) {
    frame[size] = static_cast<uint8_t>(key);
    if (key >= 256) frame[size - 1] = static_cast<uint8_t>(key >> 8);
  }
  uint8_t check = 0xFF;
  // XOR of the command byte and all data bytes, started at 0xFF. The XOR of the whole frame
  // including this byte is then 0xFF, which is what BlockByte expects.
  for (int32_t i = 0; i <= size; ++i) check ^= frame[i];
  frame[size + 1] = check;
  return size + 2;
}

// ---- pick-up capture ----

bool CaptureBox::Arm(uint8_t mode, uint16_t count, uint8_t xor_check, uint8_t sum_check,
                     uint8_t span_code) {
  // The count must leave room in the 15000-byte buffer, and arming is refused while a capture is
  // running.
  if (mode == 0 || count == 0 || count >= kCaptureSize || Armed()) return false;
  active_.Mode = mode;
  active_.Expected = count;
  active_.Count = 0;
  active_.Xor = xor_check;
  active_.Sum = sum_check;
  active_.SpanCode = span_code;
  // The release store comes after the fields are set, so the receiving thread sees a complete
  // setup once Armed() is true.
  mode_.store(mode, std::memory_order_release);
  return true;
}

bool CaptureBox::Take(PickupRecord& out) {
  if (!completed_ready_.load(std::memory_order_acquire)) return false;
  out = completed_;
  completed_ready_.store(false, std::memory_order_release);
  return true;
}

bool CaptureBox::Feed(uint8_t byte) {
  if (!Armed()) return false;
  if (active_.Count >= kCaptureSize) {
    Disarm();
    return false;
  }
  active_.Data[active_.Count++] = byte;
  if (active_.Count < active_.Expected) {
    // Feed returns false while bytes are missing.
    if (active_.Count >= kCaptureSize) Disarm();
    return false;
  }
  uint8_t x = 0, s = 0;
  for (int32_t i = 0; i < active_.Count; ++i) {
    x ^= active_.Data[i];
    s = static_cast<uint8_t>(s + active_.Data[i]);
  }
  if (x == active_.Xor && s == active_.Sum) {
    // A capture the main thread has not taken yet is kept; the new one is dropped.
    if (!completed_ready_.load(std::memory_order_acquire)) {
      completed_ = active_;
      completed_ready_.store(true, std::memory_order_release);
    }
  } else {
    int32_t d = Divider.load();
    // After a damaged capture a divider of 1 becomes 3, and any other value becomes 7.
    Divider.store(d == 1 ? 3 : 7);
  }
  Disarm();
  // True even when the checks failed: the capture is over either way.
  return true;
}

// ---- receiving ----

namespace {

// Replaces the short answer forms by the plain answer they stand for.
void Normalise(FrameChannel& ch) {
  const uint16_t cmd = FrameCommand(ch);
  if (cmd != CMD_SHORT_ANSWER && cmd != CMD_SHORT_MARKED) return;
  const uint16_t len = FrameDataLength(ch);
  uint16_t address = 0;
  if (len == 1) address = ch.RxFrame[14];
  if (len == 2) address = static_cast<uint16_t>(ch.RxFrame[14] | ch.RxFrame[15] << 8);
  ch.RxFrame[7] =
      static_cast<uint8_t>((ch.RxFrame[7] & 0xF0) | (cmd == CMD_SHORT_ANSWER ? 0x0C : 0x0D));
  // A short form carries the real command in the address field and the address in its one or two
  // data bytes. It is rewritten as a plain answer with no data, and the check bytes are left as
  // they were.
  ch.RxFrame[8] = ch.RxFrame[10];
  ch.RxFrame[9] = ch.RxFrame[11];
  ch.RxFrame[10] = static_cast<uint8_t>(address);
  ch.RxFrame[11] = static_cast<uint8_t>(address >> 8);
  ch.RxFrame[12] = 0;
  ch.RxFrame[13] = 0;
  ch.FrameLength = kAddressedOverhead;
}

// One byte of the addressed family; true when it completes a valid frame.
bool AddressedByte(FrameChannel& ch, uint8_t byte) {
  // Keeps the buffer index in range should Position ever reach the end.
  if (ch.Position >= kFrameBufferSize) ch.Position = 0;
  const int32_t offset = ch.Position;
  ch.RxFrame[ch.Position++] = byte;
  // Bytes from the type byte on feed the check. The type byte itself is handled below, where it
  // also fixes which check kind applies.
  if (offset >= 8) {
    if (ch.CheckKind == 0) {
      ch.Check = CrcAdd(ch.Check, byte);
    } else {
      ch.Check = SumAdd(ch.Check, byte, offset);
    }
  }
  if (ch.Position == 8) {
    if (std::memcmp(ch.RxFrame, kPreamble, sizeof kPreamble) == 0 && (byte & 0xF0) == 0xB0) {
      ch.CheckKind = 0;
      ch.Check = CrcAdd(kCrcAfterPreamble, byte);
    } else if (std::memcmp(ch.RxFrame, kPreamble, sizeof kPreamble) == 0 && (byte & 0xF0) == 0xF0) {
      ch.CheckKind = 1;
      ch.Check = static_cast<uint16_t>(kSumAfterPreamble + byte * 256);
    } else {
      // Slide on by one byte: the preamble may start inside what came so far.
      std::memmove(ch.RxFrame, ch.RxFrame + 1, 7);
      // The next byte is again taken as the type byte at offset 7.
      ch.Position = 7;
    }
    return false;
  }
  if (ch.Position < 14) return false;
  if (ch.Position == 14) {
    const int32_t length = FrameDataLength(ch);
    // A length above 1024 cannot fit into RxFrame, so the byte is dropped and the search for a
    // preamble starts over.
    if (length > kFrameBufferSize - kAddressedOverhead) {
      ch.Position = 0;  // cannot be a frame of ours
      return false;
    }
    ch.FrameLength = length + kAddressedOverhead;
  }
  // Saves the CRC over everything before the two check bytes, which is what BuildAddressed sent.
  if (ch.Position == ch.FrameLength - 2) ch.CheckAtEnd = ch.Check;
  if (ch.Position < ch.FrameLength) return false;
  bool valid;
  if (ch.CheckKind == 0) {
    const int32_t at = ch.FrameLength - 2;
    valid = (ch.RxFrame[at] | ch.RxFrame[at + 1] << 8) == ch.CheckAtEnd;
  } else {
    valid = ch.Check == 0xFFFF;
  }
  ch.Position = 0;
  if (!valid) return false;
  Normalise(ch);
  return true;
}

// One byte of the block family; true when it completes a valid frame.
bool BlockByte(FrameChannel& ch, uint8_t byte) {
  if (ch.Position >= ch.FrameLength) ch.Position = 0;
  if (ch.Position == 0) {
    // A wrong frame length or a bad check is only noticed after a whole frame has been read,
    // because the reset above waits for Position to reach FrameLength.
    if (!(byte & 0x80)) return false;  // a frame from the unit starts with bit 7 set
    ch.Check = 0xFF;
  }
  ch.Check = static_cast<uint16_t>((ch.Check ^ byte) & 0xFF);
  ch.RxFrame[ch.Position++] = byte;
  if (ch.Position == ch.FrameLength && ch.Check == 0) {
    ch.Position = 0;
    return true;
  }
  return false;
}

}  // namespace

bool ReceiveBytes(FrameChannel& ch, CCOM& port, int32_t now, CaptureBox* capture) {
  uint32_t read = port.RxRead.load(std::memory_order_relaxed);
  while (read != port.RxWrite.load(std::memory_order_acquire)) {
    if (read >= kPortBufferSize) read = 0;
    const uint8_t byte = port.RxRing[read];
    // The read index is published after every byte, so the port thread gets space back at once.
    read = (read + 1) % kPortBufferSize;
    port.RxRead.store(read, std::memory_order_release);
    // Bytes of an armed capture also reach the frame parser. Only the byte that ends a capture
    // stops this call, and the rest stays in the ring.
    if (capture && capture->Feed(byte)) return false;
    // A pause longer than GapLimit drops a partial frame.
    if (now - ch.LastByteTime > ch.GapLimit && ch.Position > 0) ch.Position = 0;
    ch.LastByteTime = now;
    if (IsAddressedProtocol(ch.Protocol)) {
      // Returning here leaves any later bytes in the ring. The caller must use RxFrame before the
      // next call overwrites it.
      if (AddressedByte(ch, byte)) return true;
    } else if (IsBlockProtocol(ch.Protocol) && ch.FrameLength > 0 &&
               ch.FrameLength <= kFrameBufferSize) {
      if (BlockByte(ch, byte)) return true;
    } else {
      port.RxRead.store(port.RxWrite.load(std::memory_order_acquire), std::memory_order_release);
      return false;
    }
  }
  return false;
}

// ---- sending ----

void PumpSend(FrameChannel& ch, CCOM& port, CCOMIOSYS* trace) {
  if (ch.TxNext < 0) {
    ch.TxNext = 0;
    ch.TxLeft = std::clamp(ch.TxLength, 0, kFrameBufferSize);
  }
  // Waits while the port still holds the previous piece, so pieces are never overwritten.
  if (ch.TxLeft <= 0 || port.TxCount.load(std::memory_order_acquire) != 0) return;
  if (trace) trace->Trace("...sent [0x%02x] (%i)", ch.TxFrame[0], ch.TxLeft);
  const int32_t n = std::min<int32_t>(ch.TxLeft, static_cast<int32_t>(kPortBufferSize));
  // The clamp keeps the copy inside TxFrame.
  const int32_t from = std::clamp(ch.TxNext, 0, kFrameBufferSize - n);
  std::memcpy(port.TxBuffer, ch.TxFrame + from, static_cast<size_t>(n));
  ch.TxNext = from + n;
  ch.TxLeft -= n;
  // Stored after the copy with release ordering, so the port thread sees the bytes once it sees
  // the count.
  port.TxCount.store(static_cast<uint32_t>(n), std::memory_order_release);
  port.Wake();
}

}  // namespace ravset::link
