// The INI format on a file's bytes in memory, read and written the way the
// Windows profile functions treat it, so that a file moved between the
// Windows program and this one means the same to both.
//
// A line is a section header ("[name]", spaces inside the brackets ignored),
// a key line ("name=value"), or anything else (blank lines, comments, lines
// without "="), which belongs to no key. Lines end in LF, with or without a
// CR before it; a UTF-8 byte-order mark at the start of the file is skipped.
// Names match without regard to ASCII case. Only the first section of a name
// counts, and in it only the first key of a name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace settings::ini {

// The value of `key` in the first section named `section`, with the spaces,
// tabs and CRs around it removed and then one pair of matching quotes (' or
// "); nullopt when the section or the key is missing.
std::optional<std::string> ReadValue(std::string_view file, std::string_view section,
                                     std::string_view key);

// `file` with `key` set to `value` (written as given) in the first section
// named `section`. An existing key line is rewritten in place as key=value,
// the name spelled as given here; a missing key goes after the section's
// last non-blank line; a missing section goes at the end of the file. Every
// other byte stays as it was. New lines use the file's own line end.
std::string WriteValue(std::string_view file, std::string_view section, std::string_view key,
                       std::string_view value);

// What to write so that ReadValue gives `value` back: `value` itself, or
// `value` in double quotes when its ends would otherwise be trimmed or taken
// for quotes. nullopt when `value` holds a line feed, which no INI line can.
std::optional<std::string> StorableValue(std::string_view value);

// The line end the file uses: that of its first line; CR LF, as the Windows
// functions write, when it has none.
std::string_view LineEnd(std::string_view file);

}  // namespace settings::ini
