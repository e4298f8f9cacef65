// Texts of the dialogs: a three-language text in the current language, a UTF-8 string.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "text/LangText.h"

namespace ravset::shell {

inline QString LangQ(std::string_view langText) {
  const std::string_view s = text::ResolveLangText(langText);
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

inline QString Utf8Q(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace ravset::shell
