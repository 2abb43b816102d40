// The standard error box's text of a message.
#pragma once

#include <string>
#include <string_view>

namespace drill {

// The standard error box's text: a full stop is appended unless the message
// already ends in one or in a byte below it (such as ")", "!", "," or a space).
inline std::string errorBoxText(std::string_view message) {
  std::string text(message);
  if (text.empty() || static_cast<unsigned char>(text.back()) > '.') text += '.';
  return text;
}

}  // namespace drill
