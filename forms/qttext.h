// Text crosses between the program's Windows-1251 bytes and Qt only here.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "drill/cp1251.h"

namespace brisklet {

// Both directions write straight into a buffer of the final size: a line
// may run to megabytes.
inline QString toQt(std::string_view cp) {
  QString out(static_cast<qsizetype>(cp.size()), Qt::Uninitialized);
  QChar* to = out.data();
  for (char c : cp)
    *to++ = QChar(static_cast<char16_t>(cp1251::toUnicode(static_cast<unsigned char>(c))));
  return out;
}

// One byte per character: a character Windows-1251 cannot hold becomes '?',
// a surrogate pair one '?'.
inline std::string fromQt(const QString& text) {
  std::string out(static_cast<size_t>(text.size()), '\0');
  size_t n = 0;
  const QChar* from = text.constData();
  const QChar* end = from + text.size();
  for (; from != end; ++from) {
    if (from->isHighSurrogate() && from + 1 != end && from[1].isLowSurrogate()) ++from;
    out[n++] =
        cp1251::fromUnicode(from->isSurrogate() ? char32_t{0xFFFD} : char32_t{from->unicode()});
  }
  out.resize(n);
  return out;
}

// A name in the file system as the core holds it (UTF-8 on every system,
// which its rooms hand to the system's own calls) and as Qt does.
inline QString fromDiskName(const std::string& name) { return QString::fromUtf8(name); }
inline std::string toDiskName(const QString& name) { return name.toUtf8().toStdString(); }

// The program's fixed texts are written as UTF-8 in the source.
inline QString fromUtf8Literal(std::string_view utf8) { return toQt(cp1251::fromUtf8(utf8)); }

}  // namespace brisklet
