/*
 * Reads and writes the recording format: a header whose low table holds the lower 16 bits of each
 * record's data-area offset, a high table after it growing two bytes per record, and a data area
 * of records each led by an 8-byte head. LogWriter::Begin must run before Add, which updates
 * count, data length, header length and both table halves together; Serialize emits the header up
 * to its stored length, then the data. LogFile::Load validates everything before copying, so
 * Record reads without checks. All multi-byte values are little-endian.
 */
#include "monitor/model/IgnLog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "text/LangText.h"

namespace ravset::monitor {
namespace {

uint16_t Get16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  Put16(p, v & 0xFFFF);
  Put16(p + 2, v >> 16);
}

// Entry i of the low table; HighAt gives entry i of the high table, which starts where the fixed
// header ends.
int LowAt(int i) {
  return kHdrLowTable + 2 * i;
}
int HighAt(int i) {
  return kHdrFixed + 2 * i;
}

}  // namespace

void PackView(const ViewState& v, uint8_t* p) {
  // The whole 104-byte payload is zeroed so bytes 1..3 stay 0; page sits at 0, editor identifiers
  // at 4..53, sheets at 54..103.
  std::memset(p, 0, 104);
  p[0] = v.page;
  std::memcpy(p + 4, v.editors.data(), kViewEditors);
  std::memcpy(p + 4 + kViewEditors, v.sheets.data(), kViewEditors);
}

ViewState UnpackView(const uint8_t* p) {
  ViewState v;
  v.page = p[0];
  std::memcpy(v.editors.data(), p + 4, kViewEditors);
  std::memcpy(v.sheets.data(), p + 4 + kViewEditors, kViewEditors);
  return v;
}

// ---- writing ----

void LogWriter::Begin(uint32_t startSeconds, std::string_view ident, const int16_t* monitors) {
  // Buffers are created once and reused by later Begin calls, so a new recording allocates
  // nothing.
  if (!header_) header_ = std::make_unique<uint8_t[]>(kHdrMax);
  if (!data_) data_ = std::make_unique<uint8_t[]>(kLogMaxData);
  uint8_t* h = header_.get();
  std::memset(h, 0, kHdrMax);
  // No high-table entries yet, so the length is just the fixed part; count, data length and
  // snapshot stay 0 from the memset.
  Put16(h + kHdrLength, kHdrFixed);
  Put32(h + kHdrStartTime, startSeconds);
  // Operating-system version: none on this platform, so 0.
  if (monitors) {
    for (int i = 0; i < 16; ++i)
      Put16(h + kHdrMonitors + 2 * i, static_cast<uint16_t>(monitors[i]));
  }
  Put16(h + kHdrKey, kLogKey);
  // At most 185 bytes are copied, so the zeroed field keeps a terminating zero.
  const size_t n = std::min<size_t>(ident.size(), kHdrIdentLen - 1);
  std::memcpy(h + kHdrIdent, ident.data(), n);
}

bool LogWriter::Add(uint8_t type, uint32_t timeMs, const uint8_t* payload, int payloadLen) {
  if (!Active() || payloadLen < 0) return false;
  uint8_t* h = header_.get();
  const int count = Get16(h + kHdrCount);
  const uint32_t offset = Get32(h + kHdrDataLength);
  // The 8-byte head is a 16-bit total length, the type, a zero byte and a 32-bit time.
  const uint32_t length = static_cast<uint32_t>(kRecordHead + payloadLen);
  // The length field is 16 bits, hence the 0xFFFF limit; a rejected record changes nothing.
  if (count >= kLogMaxRecords || length > 0xFFFF || offset + length > kLogMaxData) return false;
  uint8_t* r = data_.get() + offset;
  Put16(r, length);
  r[2] = type;
  r[3] = 0;
  Put32(r + 4, timeMs);
  if (payloadLen > 0) std::memcpy(r + kRecordHead, payload, static_cast<size_t>(payloadLen));
  // The offset is split over the two tables: 70000 is stored as low 4464 and high 1.
  Put16(h + LowAt(count), offset & 0xFFFF);
  Put16(h + HighAt(count), offset >> 16);
  // Each record adds one high-table entry, so the header grows by 2 bytes.
  Put16(h + kHdrLength, Get16(h + kHdrLength) + 2u);
  Put16(h + kHdrCount, static_cast<uint32_t>(count + 1));
  Put32(h + kHdrDataLength, offset + length);
  return true;
}

void LogWriter::MarkSnapshot() {
  // The records up to the current count form the snapshot.
  if (Active()) Put16(header_.get() + kHdrSnapshot, Get16(header_.get() + kHdrCount));
}

int LogWriter::Count() const {
  return Active() ? Get16(header_.get() + kHdrCount) : 0;
}

uint32_t LogWriter::DataLength() const {
  return Active() ? Get32(header_.get() + kHdrDataLength) : 0;
}

void LogWriter::Serialize(std::string& out) const {
  out.clear();
  if (!Active()) return;
  const uint8_t* h = header_.get();
  // Only the high-table entries written so far are emitted, not the whole reserved header.
  const size_t hl = Get16(h + kHdrLength);
  const size_t dl = Get32(h + kHdrDataLength);
  out.reserve(hl + dl);
  out.append(reinterpret_cast<const char*>(h), hl);
  out.append(reinterpret_cast<const char*>(data_.get()), dl);
}

void LogWriter::Free() {
  header_.reset();
  data_.reset();
}

// ---- loading ----

LoadResult LogFile::Load(std::span<const uint8_t> file) {
  *this = LogFile();
  // Every failed load returns with the object already reset, so earlier contents never survive.
  if (file.size() > kLogMaxFile) return {LoadStatus::TooLarge, 0};
  // The key first: a file of another program version may lay out everything after it otherwise.
  if (file.size() >= kHdrKey + 2u && Get16(file.data() + kHdrKey) != kLogKey)
    return {LoadStatus::KeyMismatch, Get16(file.data() + kHdrKey)};
  // Files shorter than 62 bytes skip the key test above and fail here.
  if (file.size() < static_cast<size_t>(kHdrFixed)) return {LoadStatus::TooShort, 0};
  const uint8_t* h = file.data();
  const int headerLength = Get16(h + kHdrLength);
  const int count = Get16(h + kHdrCount);
  const int snapshot = Get16(h + kHdrSnapshot);
  // The high table may be shorter than the record count (rebuilt below), never longer than 6000.
  if (headerLength < kHdrFixed || headerLength > kHdrMax || (headerLength - kHdrFixed) % 2 != 0 ||
      count < 1 || count > kLogMaxRecords || snapshot > count)
    return {LoadStatus::BadHeader, 0};
  // A header length beyond the fixed part announces a high table, which the file must also hold.
  if (file.size() < static_cast<size_t>(headerLength)) return {LoadStatus::TooShort, 0};
  const uint32_t dataLength = Get32(h + kHdrDataLength);
  // Written as a subtraction from the remaining size so header plus data length cannot overflow.
  if (dataLength > kLogMaxData || file.size() - static_cast<size_t>(headerLength) < dataLength)
    return {LoadStatus::BadDataArea, 0};

  // Offsets: the high halves the file holds, the missing or zero ones counted from the wraps
  // of the low table.
  const int highEntries = (headerLength - kHdrFixed) / 2;
  std::array<uint32_t, kLogMaxRecords> offsets{};
  uint32_t wraps = 0;
  for (int i = 0; i < kLogMaxRecords; ++i) {
    const uint16_t low = Get16(h + LowAt(i));
    // Each drop in the low values counts a wrap: lows 65000 then 200 with no high entry give the
    // second offset 1 << 16 | 200 = 65736.
    if (i > 0 && low < Get16(h + LowAt(i - 1))) ++wraps;
    uint32_t high = i < highEntries ? Get16(h + HighAt(i)) : 0;
    // A stored high half of 0 is treated like a missing one and replaced by the wrap count.
    if (high == 0) high = wraps;
    offsets[static_cast<size_t>(i)] = high << 16 | low;
  }
  const uint8_t* data = h + headerLength;
  for (int i = 0; i < count; ++i) {
    const uint32_t off = offsets[static_cast<size_t>(i)];
    // The record's 8-byte head must lie inside the data area before its length and type are read.
    if (off > dataLength || dataLength - off < kRecordHead) return {LoadStatus::BadRecord, i};
    const uint32_t length = Get16(data + off);
    // Known types must match their fixed length exactly; for other types RecordLength gives 0 and
    // the record only has to fit.
    const int wanted = RecordLength(data[off + 2]);
    if (length < kRecordHead || dataLength - off < length ||
        (wanted != 0 && length != static_cast<uint32_t>(wanted)))
      return {LoadStatus::BadRecord, i};
  }

  // Only the header and data area are kept; bytes after them are dropped.
  bytes_.assign(file.begin(), file.begin() + headerLength + dataLength);
  offsets_ = offsets;
  headerLength_ = headerLength;
  count_ = count;
  snapshot_ = snapshot;
  // The key test always ran, since the file is at least kHdrFixed long, so the file's key equals
  // kLogKey.
  key_ = kLogKey;
  start_ = Get32(h + kHdrStartTime);
  dataLength_ = dataLength;
  const uint8_t* id = h + kHdrIdent;
  ident_.assign(reinterpret_cast<const char*>(id),
                strnlen(reinterpret_cast<const char*>(id), kHdrIdentLen));
  return {};
}

LogRecord LogFile::Record(int i) const {
  // Out-of-range indices give an empty record instead of reading outside the copy.
  if (i < 0 || i >= count_) return {};
  const uint8_t* r = bytes_.data() + headerLength_ + offsets_[static_cast<size_t>(i)];
  const uint16_t length = Get16(r);
  // The payload span points into bytes_; Load has already checked that the length fits the data
  // area.
  return {r[2], Get32(r + 4), std::span<const uint8_t>(r + kRecordHead, length - kRecordHead)};
}

void LogFile::Serialize(std::string& out) const {
  out.clear();
  // A count of 0 means nothing is loaded, since Load rejects files without records.
  if (count_ == 0) return;
  out.assign(reinterpret_cast<const char*>(bytes_.data()), kHdrFixed);
  // Resizing zero-fills the new high table; the loop then writes every record's high half, so
  // halves rebuilt from wraps are written out explicitly.
  out.resize(static_cast<size_t>(kHdrFixed + 2 * count_));
  auto* h = reinterpret_cast<uint8_t*>(out.data());
  Put16(h + kHdrLength, static_cast<uint32_t>(kHdrFixed + 2 * count_));
  for (int i = 0; i < count_; ++i) Put16(h + HighAt(i), offsets_[static_cast<size_t>(i)] >> 16);
  // The data area follows the rebuilt header unchanged, so every offset stays valid.
  out.append(reinterpret_cast<const char*>(bytes_.data()) + headerLength_, dataLength_);
}

std::string LoadMessage(const LoadResult& r) {
  char buf[200];
  switch (r.status) {
    case LoadStatus::Ok:
      return {};
    case LoadStatus::KeyMismatch:
      std::snprintf(buf, sizeof buf, "RS keys are not equal (%i!=%i)", r.detail, kLogKey);
      return buf;
    case LoadStatus::BadRecord: {
      const std::string_view t = text::ResolveLangText(
          "###The recording is damaged: record %i lies outside the file or has a wrong "
          "length.##Die Aufzeichnung ist beschädigt: Eintrag %i liegt außerhalb der Datei oder "
          "hat eine falsche Länge.##Záznam je poškozený: položka %i leží mimo soubor nebo má "
          "špatnou délku.");
      const std::string f(t);
      // The record index from detail is formatted into the resolved text.
      std::snprintf(buf, sizeof buf, f.c_str(), r.detail);
      return buf;
    }
    case LoadStatus::TooLarge:
      return std::string(text::ResolveLangText(
          "###The file is too large for a recording.##Die Datei ist zu groß für eine "
          "Aufzeichnung.##Soubor je na záznam příliš velký."));
    case LoadStatus::TooShort:
    case LoadStatus::BadHeader:
    // These three share the header-mismatch message below.
    case LoadStatus::BadDataArea:
      break;
  }
  return std::string(text::ResolveLangText(
      "###The recording is damaged: its header does not match the file.##Die Aufzeichnung ist "
      "beschädigt: ihr Kopf passt nicht zur Datei.##Záznam je poškozený: hlavička neodpovídá "
      "souboru."));
}

std::string IdentText(std::string_view buildDate, std::string_view newVersion) {
  char buf[kHdrIdentLen];
  // The buffer has the header field's size, so snprintf truncates there.
  std::snprintf(buf, sizeof buf, "%s   RSKEY=%i.%02i   COMPILE=%.*s", "RAVSET2", kLogKey, 0,
                static_cast<int>(buildDate.size()), buildDate.data());
  std::string s = buf;
  if (!newVersion.empty()) {
    std::snprintf(buf, sizeof buf, "   NEW=%.*s", static_cast<int>(newVersion.size()),
                  newVersion.data());
    s += buf;
  }
  // The joined text is cut to 185 characters so the header field keeps a terminating zero.
  if (s.size() > kHdrIdentLen - 1) s.resize(kHdrIdentLen - 1);
  return s;
}

}  // namespace ravset::monitor
