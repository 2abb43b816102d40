// Text crosses between the program's Windows-1251 bytes and Qt only here.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "drill/cp1251.h"

namespace brisklet {

inline QString toQt(std::string_view cp) {
  QString out;
  out.reserve(static_cast<qsizetype>(cp.size()));
  for (char c : cp) out.append(QChar(static_cast<char16_t>(cp1251::ToUnicode(static_cast<unsigned char>(c)))));
  return out;
}

// One byte per character: a character Windows-1251 cannot hold becomes '?',
// a surrogate pair one '?'.
inline std::string fromQt(const QString& text) {
  std::string out;
  out.reserve(static_cast<size_t>(text.size()));
  for (char32_t ch : text.toUcs4()) out.push_back(cp1251::FromUnicode(ch));
  return out;
}

// The program's fixed texts are written as UTF-8 in the source.
inline QString fromUtf8Literal(std::string_view utf8) { return toQt(cp1251::FromUtf8(utf8)); }

}  // namespace brisklet
