// Resolves arbitrary texts in every language and converts arbitrary bytes
// through Windows-1250 and back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "text/Cp1250.h"
#include "text/LangText.h"
#include "text/MessageBox.h"

namespace {

using namespace ravset::text;

void Check(bool ok) {
  if (!ok) std::abort();
}

// A resolved variant is always a piece of the text itself.
void CheckInside(std::string_view part, std::string_view whole) {
  if (part.empty()) return;
  Check(part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The fuzzer's own block is sized exactly, so any read past the end is caught.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string input(text);

  const LangText kept(input);
  for (int lang = -1; lang <= 7; ++lang) {
    const std::string_view resolved = ResolveLangText(text, lang);
    CheckInside(resolved, text);
    const std::string_view again = kept.Resolve(lang);
    CheckInside(again, kept.Raw());
    Check(resolved == again);
  }
  ClearRecordedMessages();

  // Windows-1250 -> UTF-8 -> Windows-1250 gives the bytes back.
  const std::string utf8 = Cp1250ToUtf8(text);
  Check(IsValidUtf8(utf8));
  Check(Utf8CharCount(utf8) == size);
  Check(Utf8ToCp1250(utf8) == input);

  // Any input read as UTF-8: one more pass through the code page changes nothing.
  const std::string bytes = Utf8ToCp1250(text);
  Check(bytes.size() <= size);
  const std::string back = Cp1250ToUtf8(bytes);
  Check(Utf8ToCp1250(back) == bytes);
  if (IsValidUtf8(text)) {
    std::size_t unmapped = 0;
    Utf8ToCp1250(text, &unmapped);
    if (unmapped == 0) Check(back == input);
  }
  return 0;
}
