// Icons from the program's SVG pictures, drawn to PNG files of several sizes
// when the program is built: sharp at the usual sizes and screen densities,
// with no SVG to read at start-up.
#pragma once

#include <QIcon>
#include <QString>

namespace brisklet {

// `path` names the SVG in the resources (":/icons/about.svg"); the icon
// shows its drawings (":/icons/about-16.png" and so on). A drawing is read
// only when the icon is first drawn at its size, so that an icon nobody sees
// yet (a hidden button, the window icon offscreen) costs nothing at
// start-up.
QIcon svgIcon(const QString& path);

}  // namespace brisklet
