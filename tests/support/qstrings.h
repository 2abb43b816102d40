// Qt's text of a string literal written in UTF-8, as the window tests write
// their Russian texts.
#pragma once

#include <QString>

inline QString utf8(const char* text) { return QString::fromUtf8(text); }
