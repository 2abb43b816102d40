// Icons drawn from SVG files, sharp at any size and screen density.
#pragma once

#include <QIcon>
#include <QString>

namespace brisklet {

// The picture is read only when the icon is first drawn, so that an icon
// nobody sees yet (a hidden button, the window icon offscreen) costs nothing
// at start-up; it needs no image or icon plug-in.
QIcon svgIcon(const QString& path);

}  // namespace brisklet
