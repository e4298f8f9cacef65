/*
 * Turns a file or a buffer into a settings image. Text of exactly as many decimal numbers 0..255
 * as the image has bytes is tried first; failing that, content of exactly the image's size is
 * taken byte for byte.
 */
#include "sim/SimImage.h"

#include <cctype>
#include <iterator>

#include "files/SafeFile.h"

namespace ravset::sim {

bool ParseImage(std::string_view content, SettingsBytes* out, std::string* error) {
  SettingsBytes image{};
  size_t count = 0;
  size_t i = 0;
  bool text = true;
  while (i < content.size()) {
    const auto c = static_cast<unsigned char>(content[i]);
    if (std::isspace(c)) {
      ++i;
      continue;
    }
    if (!std::isdigit(c)) {
      text = false;
      break;
    }
    unsigned value = 0;
    while (i < content.size() && std::isdigit(static_cast<unsigned char>(content[i]))) {
      value = value * 10 + static_cast<unsigned>(content[i] - '0');
      // Stops as soon as the value passes 255, so it cannot overflow; the check below then rejects
      // the text.
      if (value > 255) break;
      ++i;
    }
    if (value > 255 || count == image.size()) {
      text = false;
      break;
    }
    image[count++] = static_cast<uint8_t>(value);
  }
  // Too few numbers, empty content included, fail the text form; a stray non-digit or one number
  // too many ends it early.
  if (text && count == image.size()) {
    *out = image;
    return true;
  }
  // Any content of exactly the image's size is taken as raw bytes, even text that failed above.
  if (content.size() == image.size()) {
    for (size_t k = 0; k < image.size(); ++k) image[k] = static_cast<uint8_t>(content[k]);
    *out = image;
    return true;
  }
  if (error) {
    *error = "not a settings image: expected 1050 raw bytes or 1050 numbers 0..255";
    if (text) *error += " (found " + std::to_string(count) + " numbers)";
  }
  return false;
}

bool LoadImageFile(const std::string& path, SettingsBytes* out, std::string* error) {
  std::string content;
  switch (const auto st = files::ReadFileBounded(path, kImageFileMax, content)) {
    case files::ReadStatus::Ok:
      break;
    case files::ReadStatus::TooLarge:
      if (error) *error = path + ": file too large for a settings image";
      return false;
    case files::ReadStatus::NotRegular:
      if (error) *error = path + ": " + files::ReadStatusText(st);
      return false;
    case files::ReadStatus::CannotOpen:
      if (error) *error = "cannot open " + path;
      return false;
  }
  std::string why;
  if (!ParseImage(content, out, &why)) {
    if (error) *error = path + ": " + why;
    return false;
  }
  return true;
}

}  // namespace ravset::sim
