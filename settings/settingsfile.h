// The settings file brisklet.ini next to the program: section "Dravik" with
// TimeLimit_Min, TimeLimit_Sec and Words_File.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "drill/drillsettings.h"

namespace settings {

// The name of the settings file in the program's folder.
inline constexpr std::string_view kFileName = "brisklet.ini";

// The integer rule shared with the settings dialog: optional leading spaces,
// an optional sign, then decimal digits in the signed 32-bit range or a
// hexadecimal marker ("$", "x", "X", "0x", "0X") and digits that fit in 32
// bits; nothing may follow. The value is the 32-bit pattern (-1 gives
// 4294967295); nullopt when the text does not convert.
std::optional<uint32_t> ParseInt(std::string_view text);

// Fills the three settings from the file at `path`; a missing file, section,
// key or a value that does not convert gives that setting's default.
void Load(drill::DrillSettings& s, const std::string& path);

// Writes the three settings into the file at `path`, keeping everything else
// in it. The old file is replaced whole or not at all. False on failure.
bool Save(const drill::DrillSettings& s, const std::string& path);

}  // namespace settings
