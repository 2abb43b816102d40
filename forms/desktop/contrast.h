// Text and frame colours that keep their contrast in any palette: the
// contrast of two colours, a colour moved until it reads or stands out, and
// a label whose text colour follows the palette.
#pragma once

#include <QColor>
#include <QList>
#include <QPalette>

class QWidget;

namespace a11y {

// WCAG 2 contrast: the lighter colour's relative luminance plus 0.05 over
// the darker's plus 0.05, from 1 to 21.
double contrast(const QColor& a, const QColor& b);

// The least contrast any text keeps with what it is drawn on.
inline constexpr double kReadable = 4.5;

// The least contrast a focus frame keeps with the colours next to it.
inline constexpr double kVisible = 3.0;

// `wanted` where it reads on `background`; otherwise the same hue made
// lighter (on a dark background) or darker until it does, and at worst the
// black or white that reads best.
QColor readableOn(const QColor& wanted, const QColor& background);

// `wanted` where it keeps `least` contrast with each of the colours
// `around` it; otherwise the same hue made lighter or darker until it does,
// and at worst the black or white that stands out best.
QColor visibleOn(const QColor& wanted, const QList<QColor>& around, double least = kVisible);

// The label's text colour as the layout gives it, adjusted to the label's
// background in the current palette. Where it must be adjusted and the
// palette's own colour for `role` reads better, that colour instead: a
// high-contrast theme's link or highlight colour is chosen for reading.
// Called again when the palette changes.
void keepReadable(QWidget* label, QPalette::ColorRole role = QPalette::NoRole);

}  // namespace a11y
