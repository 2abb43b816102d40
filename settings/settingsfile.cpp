// The settings file's mapping: the three settings to the bytes of the file
// and back, the integer rule of its values, and the load and save that
// keep the file whole through the durable file.
#include "settings/settingsfile.h"

#include <cerrno>

#include "drill/cp1251.h"
#include "drill/syserror.h"
#include "settings/durablefile.h"
#include "settings/ini.h"

namespace settings {
namespace {

constexpr std::string_view kSection = "Dravik";
constexpr std::string_view kLimitMinKey = "TimeLimit_Min";
constexpr std::string_view kLimitSecKey = "TimeLimit_Sec";
constexpr std::string_view kWordsFileKey = "Words_File";

// The Windows program read every value through a 2048-byte buffer.
constexpr size_t kMaxText = 2047;

std::string clipToBuffer(std::string text) {
  if (text.size() > kMaxText) text.resize(kMaxText);
  return text;
}

int digitValue(char c, unsigned base) {
  int d = -1;
  if (c >= '0' && c <= '9')
    d = c - '0';
  else if (c >= 'a' && c <= 'f')
    d = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F')
    d = c - 'A' + 10;
  return d < static_cast<int>(base) ? d : -1;
}

uint32_t readInt(const ini::Document& doc, std::string_view key, uint32_t fallback) {
  const std::optional<std::string> text = doc.value(kSection, key);
  if (!text) return fallback;
  return parseInt(clipToBuffer(*text)).value_or(fallback);
}

// The bytes to write for WordsFile. A value that the loader would take for
// UTF-8 (possible only for odd names, never natural Russian text) is written
// as UTF-8, so that it is read back as the same Windows-1251 bytes.
std::string wordsFileText(const std::string& words) {
  if (cp1251::fromOutsideText(words) != words) return cp1251::toUtf8(words);
  return words;
}

}  // namespace

std::optional<uint32_t> parseInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

  unsigned base = 10;
  if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    base = 16;
    i += 1;
  } else if (text.size() - i >= 2 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i == text.size()) return std::nullopt;

  // Decimal must lie in the signed 32-bit range; hexadecimal is a 32-bit
  // pattern, so any value up to eight F digits.
  const uint64_t limit = base == 16 ? 0xFFFFFFFFu : negative ? 0x80000000u : 0x7FFFFFFFu;
  uint64_t value = 0;
  for (; i < text.size(); ++i) {
    const int digit = digitValue(text[i], base);
    if (digit < 0) return std::nullopt;
    value = value * base + static_cast<unsigned>(digit);
    if (value > limit) return std::nullopt;
  }
  const auto pattern = static_cast<uint32_t>(value);
  return negative ? 0u - pattern : pattern;
}

void loadFromBytes(drill::DrillSettings& s, std::string_view file) {
  const drill::DrillSettings defaults;
  const ini::Document doc(file);
  s.LimitMin = readInt(doc, kLimitMinKey, defaults.LimitMin);
  s.LimitSec = readInt(doc, kLimitSecKey, defaults.LimitSec);
  // Converted before the cut, so that the cut never splits a UTF-8 sequence.
  const std::optional<std::string> words = doc.value(kSection, kWordsFileKey);
  s.WordsFile = words ? clipToBuffer(cp1251::fromOutsideText(*words)) : defaults.WordsFile;
}

std::optional<std::string> saveToBytes(const drill::DrillSettings& s, std::string_view file) {
  ini::Document doc(file);
  const std::optional<std::string> words = doc.storableValue(wordsFileText(s.WordsFile));
  if (!words) return std::nullopt;
  // Held unsigned, written as the signed value the Windows program wrote.
  doc.setValue(kSection, kLimitMinKey, std::to_string(static_cast<int32_t>(s.LimitMin)));
  doc.setValue(kSection, kLimitSecKey, std::to_string(static_cast<int32_t>(s.LimitSec)));
  doc.setValue(kSection, kWordsFileKey, *words);
  return doc.text();
}

void load(drill::DrillSettings& s, const std::string& path) { loadFromBytes(s, readDurably(path)); }

SaveResult save(const drill::DrillSettings& s, const std::string& path) {
  errno = 0;
  if (saveDurably(path, [&](const std::string& old) { return saveToBytes(s, old); })) return {};
  // Each failing step leaves its reason in errno; one that has none is
  // told as a failed write.
  return {errno != 0 ? errno : drill::systemErrorNumber(drill::SystemError::Io)};
}

std::string saveFailureText(const std::string& path, int error) {
  std::string reason;
  switch (drill::systemErrorOf(error)) {
    case drill::SystemError::LockHeld:
      reason = "файл занят другой копией программы";
      break;
    case drill::SystemError::DiskFull:
    case drill::SystemError::Quota:
      reason = "на диске нет места";
      break;
    case drill::SystemError::ReadOnly:
      reason = "диск открыт только для чтения";
      break;
    case drill::SystemError::Denied:
      reason = "нет прав на запись";
      break;
    case drill::SystemError::IsFolder:
      reason = "на месте файла папка";
      break;
    case drill::SystemError::Missing:
    case drill::SystemError::NotAFolder:
      reason = "нет папки для файла";
      break;
    case drill::SystemError::NotAFile:
      reason = "на месте файла не обычный файл";
      break;
    case drill::SystemError::BadCharacter:
      reason = "в имени файла строк перевод строки";
      break;
    case drill::SystemError::NoMemory:
      reason = "не хватает памяти";
      break;
    default:
      reason = "ошибка ввода-вывода " + std::to_string(error);
      break;
  }
  return cp1251::fromUtf8("Настройки не сохранены в файл ") + cp1251::fromUtf8(path) + ": " +
         cp1251::fromUtf8(reason);
}

namespace detail {

bool saveWith(const drill::DrillSettings& s, const std::string& path, const FileOps& ops) {
  return saveDurably(
      path, [&](const std::string& old) { return saveToBytes(s, old); }, ops);
}

}  // namespace detail
}  // namespace settings
