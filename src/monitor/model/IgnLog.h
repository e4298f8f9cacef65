// The .ignlog recording file: a header with the offset tables and a data area of records.
// LogWriter fills fixed buffers while recording; LogFile loads a file and checks every offset
// and length before anything reads a record.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "settings/Layout.h"

namespace ravset::monitor {

inline constexpr int kLogKey = 105;
inline constexpr int kLogMaxRecords = 6000;
inline constexpr uint32_t kLogMaxData = 2'000'000;

// Header places.
inline constexpr int kHdrLength = 0;  // 16-bit: kHdrFixed + 2 * high-table entries
inline constexpr int kHdrStartTime = 4;
inline constexpr int kHdrOsVersion = 8;
inline constexpr int kHdrMonitors = 24;
inline constexpr int kHdrKey = 60;
inline constexpr int kHdrIdent = 62;
inline constexpr int kHdrIdentLen = 186;
inline constexpr int kHdrDataLength = 248;
inline constexpr int kHdrSnapshot = 252;
inline constexpr int kHdrCount = 254;
inline constexpr int kHdrLowTable = 256;
inline constexpr int kHdrFixed = kHdrLowTable + 2 * kLogMaxRecords;  // 12256: the high table
inline constexpr int kHdrMax = kHdrFixed + 2 * kLogMaxRecords;
inline constexpr uint32_t kLogMaxFile = kHdrMax + kLogMaxData;

enum RecordType : uint8_t {
  RecStatus = 1,
  RecSettings = 2,
  RecUnitCopy = 3,
  RecLive = 4,
  RecView = 5,
};
inline constexpr int kRecordHead = 8;
inline constexpr int kStatusTextLen = 75;  // bytes 9..83, zero-terminated
inline constexpr int kLivePayload = 150;   // live block bytes 0..149
inline constexpr int kViewEditors = 50;

// Length of a record of a known type, 0 for any other type.
constexpr int RecordLength(int type) {
  switch (type) {
    case RecStatus:
      return 84;
    case RecSettings:
    case RecUnitCopy:
      return kRecordHead + settings::RS_LEN_EXE;
    case RecLive:
      return kRecordHead + kLivePayload;
    case RecView:
      return 112;
    default:
      return 0;
  }
}

// What a view record holds: the page shown and, per table editor, its identifier and sheet.
struct ViewState {
  uint8_t page = 0;
  std::array<uint8_t, kViewEditors> editors{};
  std::array<uint8_t, kViewEditors> sheets{};
  bool operator==(const ViewState&) const = default;
};
// Payload of a view record (record bytes 8..111) and back.
void PackView(const ViewState& v, uint8_t* payload104);
ViewState UnpackView(const uint8_t* payload104);

// A record inside a loaded file; the payload lies inside the file.
struct LogRecord {
  uint8_t type = 0;
  uint32_t timeMs = 0;
  std::span<const uint8_t> payload;
};

// Builds a recording in buffers reserved once, so adding a record allocates nothing.
class LogWriter {
 public:
  // Reserves the buffers and writes a header of no records.
  // `monitors`: up to 4 screens as left, width, top, height (16 values), or null.
  void Begin(uint32_t startSeconds, std::string_view ident, const int16_t* monitors = nullptr);
  bool Active() const { return header_ != nullptr; }
  // Appends a record; false (nothing written) when it would pass 6000 records or the
  // 2,000,000-byte data area.
  bool Add(uint8_t type, uint32_t timeMs, const uint8_t* payload, int payloadLen);
  // The records so far are the opening snapshot.
  void MarkSnapshot();
  int Count() const;
  uint32_t DataLength() const;
  // The file: the header as long as its length says, then the data area.
  void Serialize(std::string& out) const;
  void Free();

 private:
  std::unique_ptr<uint8_t[]> header_;
  std::unique_ptr<uint8_t[]> data_;
};

enum class LoadStatus {
  Ok,
  TooShort,     // shorter than the header it announces
  TooLarge,     // longer than the largest recording
  BadHeader,    // header length, record count or snapshot count out of range
  BadDataArea,  // data length beyond the limit or the file
  BadRecord,    // a record outside the data area or of the wrong length (detail: index)
  KeyMismatch,  // detail: the file's key
};
struct LoadResult {
  LoadStatus status = LoadStatus::Ok;
  int detail = 0;
  bool ok() const { return status == LoadStatus::Ok; }
};
// A three-language message for a failed load ("RS keys are not equal (%i!=%i)" for the key).
std::string LoadMessage(const LoadResult& r);

class LogFile {
 public:
  LoadResult Load(std::span<const uint8_t> file);
  int Count() const { return count_; }
  int SnapshotCount() const { return snapshot_; }
  uint32_t StartSeconds() const { return start_; }
  int Key() const { return key_; }
  std::string_view Ident() const { return ident_; }
  uint32_t DataLength() const { return dataLength_; }
  // Where record i starts in the data area (both halves joined).
  uint32_t Offset(int i) const { return offsets_[static_cast<size_t>(i)]; }
  LogRecord Record(int i) const;
  // A file that loads to the same records: header fields and low table as read, the high
  // table complete.
  void Serialize(std::string& out) const;

 private:
  std::vector<uint8_t> bytes_;
  std::array<uint32_t, kLogMaxRecords> offsets_{};
  int headerLength_ = 0;
  int count_ = 0;
  int snapshot_ = 0;
  int key_ = 0;
  uint32_t start_ = 0;
  uint32_t dataLength_ = 0;
  std::string ident_;
};

// "RAVSET2   RSKEY=105.00   COMPILE=<date>" and "   NEW=<version>" when one is known.
std::string IdentText(std::string_view buildDate, std::string_view newVersion = {});

}  // namespace ravset::monitor
