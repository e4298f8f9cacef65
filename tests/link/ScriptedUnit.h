/*
 * Plays a unit on the far side of a memory line. Pump parses each complete request that has
 * arrived, records it, builds the answer the link expects and writes it back. Block protocols read
 * and write fixed-size blocks of the settings, live and info arrays. Addressed protocols carry a
 * command word, an address and a length. The protocol given at construction decides both the
 * parsing and the answers. Tests preset or inspect the arrays, and may set spoil to alter or drop
 * answers and short_reset to choose the reset answer's form.
 */
#pragma once
// A unit written out in the test: answers the requests found on a memory line as the link
// expects, with hooks to spoil or drop answers.

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "link/CCOMCOM.h"
#include "link/Frames.h"
#include "link/MemorySerial.h"

namespace ravset::link::testing {

// One parsed request. Block requests fill only command and data; addressed requests fill all four
// fields.
struct Request {
  int command = -1;  // block: command byte; addressed: command word
  int address = 0;   // addressed only
  int length = 0;    // addressed only: length field
  std::vector<uint8_t> data;
};

class ScriptedUnit {
 public:
  ScriptedUnit(std::shared_ptr<MemoryLine> line, int32_t protocol)
      : line_(std::move(line)), protocol_(protocol) {
    // Distinct patterns so that a read from the wrong array or offset shows. Values wrap to a
    // byte, e.g. settings[40] = 40*7+3 = 283, stored as 27. Only the first 1050, 150 and 150 bytes
    // are filled; the rest stay zero.
    for (int i = 0; i < 1050; ++i) settings[i] = static_cast<uint8_t>(i * 7 + 3);
    for (int i = 0; i < 150; ++i) info[i] = static_cast<uint8_t>(200 - i);
    for (int i = 0; i < 150; ++i) live[i] = static_cast<uint8_t>(i ^ 0x5A);
  }

  // Answers every complete request that has arrived; returns how many were answered.
  int Pump() {
    std::vector<uint8_t> all = line_->FarRead();
    int answered = 0;
    while (true) {
      Request req;
      size_t used = 0;
      // Parse starts at offset_, which persists across calls and grows by each frame's size, so
      // parsing resumes where the last complete request ended. An incomplete frame stops the loop
      // until more bytes arrive.
      if (!Parse(all, offset_, req, used)) break;
      offset_ += used;
      requests.push_back(req);
      std::vector<uint8_t> answer = Answer(req);
      // Records -1 when the command has no answer, so answers stays index-aligned with requests.
      answers.push_back(answer.empty() ? -1 : answer[0]);
      // A dropped answer is still recorded in requests and answers but is not counted as answered.
      if (spoil && !spoil(answer, static_cast<int>(requests.size()) - 1)) continue;
      if (!answer.empty()) line_->FarWrite(answer);
      ++answered;
    }
    return answered;
  }

  uint8_t settings[1200] = {};
  uint8_t info[300] = {};
  uint8_t live[300] = {};
  std::vector<Request> requests;
  std::vector<int> answers;  // first byte of each answer as built
  // Called with each answer before it goes out; false drops it.
  std::function<bool(std::vector<uint8_t>&, int)> spoil;
  // Reset answers in the addressed family: the short form instead of the plain answer.
  bool short_reset = false;

 private:
  // On success, used is the number of bytes from `from` to the end of the frame, including any
  // bytes skipped before an addressed preamble.
  bool Parse(const std::vector<uint8_t>& all, size_t from, Request& req, size_t& used) {
    if (IsBlockProtocol(protocol_)) {
      // Block frame: the command byte, d data bytes, then one trailing byte that is not kept. For
      // example, d = 150 gives 152 bytes.
      const size_t n = static_cast<size_t>(BlockSize(protocol_)) + 2;
      if (all.size() - from < n) return false;
      req.command = all[from];
      req.data.assign(all.begin() + from + 1, all.begin() + from + n - 1);
      used = n;
      return true;
    }
    // Addressed: preamble, then the length field tells the frame's size.
    static const uint8_t pre[7] = {0xFF, 0xFF, 0xFF, 0xFF, 0xA5, 0x5A, 0xBB};
    size_t at = from;
    while (at + 7 <= all.size() && std::memcmp(all.data() + at, pre, 7) != 0) ++at;
    if (at + 14 > all.size()) return false;
    // Little-endian length at bytes 12 and 13 after the preamble start. The whole frame is 14
    // header bytes, len data bytes and 2 trailing bytes, so len 0 gives 16 bytes.
    const int len = all[at + 12] | all[at + 13] << 8;
    if (at + 16 + len > all.size()) return false;
    req.command = all[at + 8] | all[at + 9] << 8;
    req.address = all[at + 10] | all[at + 11] << 8;
    req.length = len;
    req.data.assign(all.begin() + at + 14, all.begin() + at + 14 + len);
    // Counts from `from`, so skipped bytes before the preamble are consumed as well.
    used = at + 16 + len - from;
    return true;
  }

  std::vector<uint8_t> Answer(const Request& req) {
    std::vector<uint8_t> out(kFrameBufferSize);
    if (IsBlockProtocol(protocol_)) {
      const int d = BlockSize(protocol_);
      const int c = req.command;
      uint8_t block[300] = {};
      int answer = -1;
      auto copy_from = [&](const uint8_t* src, int size, int at) {
        // Fills one block from src at offset `at` and pads with zeros past the array's size.
        for (int i = 0; i < d; ++i) block[i] = at + i < size ? src[at + i] : 0;
      };
      // A write to block c-1 lands at (c-1)*d and is clipped at byte 1050. For example, d = 150
      // and c = 0x03 write bytes 300 to 449, and the answer is 0x83, echoing the data.
      if (c >= 0x01 && c <= 0x2F) {  // write block c-1
        const int at = (c - 1) * d;
        for (int i = 0; i < d; ++i) {
          if (at + i < 1050) settings[at + i] = req.data[i];
        }
        std::memcpy(block, req.data.data(), static_cast<size_t>(d));
        answer = c + 0x80;
      } else if (c >= 0x41 && c <= 0x6F) {
        copy_from(settings, 1050, (c - 0x41) * d);
        answer = c + 0x80;
      } else if (c >= 0x30 && c <= 0x3F) {
        copy_from(live, 150, (c - 0x30) * d);
        answer = c + 0x80;
      } else if (c == 0x40 || (c >= 0x71 && c <= 0x7F)) {
        // Info block 0 has its own command, 0x40. The commands from 0x71 up read from (c-0x70)*d.
        copy_from(info, 150, c == 0x40 ? 0 : (c - 0x70) * d);
        answer = c + 0x80;
      } else if (c == 0x00) {
        // Command 0x00 answers 0x80 with an all-zero block.
        answer = 0x80;
      }
      // An unknown command gets no answer: Pump records -1 and sends nothing.
      if (answer < 0) return {};
      out.resize(static_cast<size_t>(BuildBlock(out.data(), d, answer, 0, block, 0)));
      return out;
    }
    // The WCOMS protocol also sets FRAME_WORDSUM on every answer.
    const uint32_t opts = FRAME_ANSWER | (protocol_ == PROT_WCOMS ? FRAME_WORDSUM : 0);
    int32_t n = 0;
    // The first two data bytes, little-endian, give the count that read requests ask for. It is 0
    // when fewer than two data bytes came.
    const int count = req.data.size() >= 2 ? req.data[0] | req.data[1] << 8 : 0;
    uint8_t data[kAddressedMaxData] = {};
    switch (req.command) {
      case CMD_WRITE:
        for (int i = 0; i < req.length; ++i) {
          if (req.address + i < 1050) settings[req.address + i] = req.data[i];
        }
        n = BuildAddressed(out.data(), CMD_WRITE | opts, req.address, 0, nullptr);
        break;
      case CMD_READ:
      case CMD_READ_INFO: {
        const uint8_t* src = req.command == CMD_READ ? settings : info;
        const int size = req.command == CMD_READ ? 1050 : 150;
        // At most kAddressedMaxData bytes, with zeros past the source array's size.
        for (int i = 0; i < count && i < kAddressedMaxData; ++i) {
          data[i] = req.address + i < size ? src[req.address + i] : 0;
        }
        n = BuildAddressed(out.data(), static_cast<uint32_t>(req.command) | opts, req.address,
                           count, data);
        break;
      }
      case CMD_EXCHANGE:
        for (int i = 0; i < req.length && i < 150; ++i) data[i] = live[req.address + i];
        n = BuildAddressed(out.data(), CMD_EXCHANGE | opts, req.address, req.length, data);
        break;
      case 0xF000:
        // With short_reset set, the answer uses CMD_SHORT_ANSWER and carries 0xF000 as its
        // address. Otherwise the answer repeats the command word 0xF000 with address 0.
        n = short_reset ? BuildAddressed(out.data(), CMD_SHORT_ANSWER | opts, 0xF000, 0, nullptr)
                        : BuildAddressed(out.data(), 0xF000 | opts, 0, 0, nullptr);
        break;
      default:
        return {};
    }
    out.resize(static_cast<size_t>(n));
    return out;
  }

  std::shared_ptr<MemoryLine> line_;
  int32_t protocol_;
  // Index of the first unparsed byte in what FarRead returns.
  size_t offset_ = 0;
};

}  // namespace ravset::link::testing
