// Update descriptor evaluation under arbitrary server answers: no crash, no
// read out of bounds, texts always valid UTF-8, and no address a browser would
// be given unless it is http or https within the length limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "text/Cp1250.h"
#include "update/Descriptor.h"

using namespace ravset::update;

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckAddress(const std::string& a) {
  Check(a.empty() || (IsWebAddress(a) && a.size() <= kMaxAddressChars));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > kMaxDescriptorBytes + 1) return 0;
  const int language = data[0] % 3;
  const std::string_view d(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto r = EvaluateDescriptor(d, "2026_12_12", language);
  if (r) {
    Check(d.find("<product class=\"RAVSET2\" key=\"105\">") != std::string_view::npos);
    Check(r->number >= 0);
    Check(ravset::text::IsValidUtf8(r->text));
    CheckAddress(r->web);
    CheckAddress(r->download);
  }
  Check(ravset::text::IsValidUtf8(RtfToPlainText(d)));
  return 0;
}
