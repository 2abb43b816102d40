// Draws the program's SVG icon as square PNG files for the icon theme:
//   brisklet_iconpng ICON.svg OUTDIR SIZE...
// writes OUTDIR/SIZExSIZE/brisklet.png for each size.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  // Taken from Qt rather than argv, because QGuiApplication first removes the options it handles
  // itself, such as -platform.
  const QStringList args = app.arguments();
  if (args.size() < 4) {
    std::fprintf(stderr, "usage: brisklet_iconpng ICON.svg OUTDIR SIZE...\n");
    return 2;
  }
  QSvgRenderer svg(args[1]);
  if (!svg.isValid()) {
    std::fprintf(stderr, "brisklet_iconpng: cannot read %s\n", qPrintable(args[1]));
    return 1;
  }
  // Sizes are drawn one after another, so a bad one ends the run with 2 but leaves the pictures of
  // earlier sizes written.
  for (qsizetype i = 3; i < args.size(); ++i) {
    bool ok = false;
    const int size = args[i].toInt(&ok);
    if (!ok || size <= 0) {
      std::fprintf(stderr, "brisklet_iconpng: not a size: %s\n", qPrintable(args[i]));
      return 2;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without this, whatever the drawing leaves uncovered
    // would be noise.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter);
    painter.end();
    // Both %2 take the size: 48 gives OUTDIR/48x48.
    const QString folder = QStringLiteral("%1/%2x%2").arg(args[2]).arg(size);
    const QString file = folder + QStringLiteral("/brisklet.png");
    if (!QDir().mkpath(folder) || !image.save(file, "PNG")) {
      std::fprintf(stderr, "brisklet_iconpng: cannot write %s\n", qPrintable(file));
      return 1;
    }
  }
  return 0;
}
