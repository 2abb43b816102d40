// Icons from the program's SVG pictures, drawn at several sizes when the
// program is built: sharp at the usual sizes and screen densities, with no
// SVG to read at start-up, and up to 64 px as plain pixels, with no PNG to
// decode either.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace brisklet {

// `path` names the SVG in the resources (":/icons/about.svg"); the icon
// shows its drawings (":/icons/about-16.rgba", ":/icons/about-128.png" and
// so on). A drawing is read only when the icon is first drawn at its size,
// so that an icon nobody sees yet (a hidden button, the window icon
// offscreen) costs nothing at start-up.
QIcon svgIcon(const QString& path);

// The program's icon for its windows: svgIcon, but offering the window
// manager only the drawings up to 64 px. On X11 every size offered is read,
// converted and sent to the X server as the window maps; the larger ones
// serve the desktop's icon theme, which has them installed, and are still
// drawn where a larger pixmap is asked for.
QIcon windowIcon(const QString& path);

// The plain picture (resources/plainpicture.h) at `path` in the resources;
// a null pixmap when there is none.
QPixmap plainPixmap(const QString& path);

// The PNG picture at `path` (in the resources), read as PNG and nothing
// else. Qt's own reader would first load every image format plugin
// installed (SVG, JPEG...) to ask whether one claims the file: a few million
// instructions and two libraries more at start-up, for pictures that are
// always PNG.
QPixmap pngPicture(const QString& path);

}  // namespace brisklet
