// Build-time tool: draws each SVG picture as PNG files of the given sizes,
// so that the program shows its icons without reading SVG at start-up, and
// the small ones as plain pixels too, which the program shows without
// decoding anything.
//   render_icons OUTDIR SIZE[,SIZE...] LARGEST_PLAIN FILE.svg...
// writes OUTDIR/NAME-SIZE.png for every file and size, and OUTDIR/NAME-SIZE.rgba
// (resources/plainpicture.h) for the sizes up to LARGEST_PLAIN.
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

#include "resources/plainpicture.h"

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: render_icons OUTDIR SIZE[,SIZE...] LARGEST_PLAIN FILE.svg...\n");
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  const QStringList sizes = QString::fromLocal8Bit(argv[2]).split(',', Qt::SkipEmptyParts);
  const int largestPlain = QString::fromLocal8Bit(argv[3]).toInt();
  for (int i = 4; i < argc; ++i) {
    const QString svg = QString::fromLocal8Bit(argv[i]);
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) {
      std::fprintf(stderr, "render_icons: cannot read %s\n", argv[i]);
      return 1;
    }
    for (const QString& s : sizes) {
      const int size = s.toInt();
      QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::transparent);
      {
        QPainter p(&image);
        renderer.render(&p, QRectF(0, 0, size, size));
      }
      const QString stem = out + '/' + QFileInfo(svg).completeBaseName() + '-' + s;
      if (!image.save(stem + ".png", "PNG")) {
        std::fprintf(stderr, "render_icons: cannot write %s.png\n", qPrintable(stem));
        return 1;
      }
      if (size > largestPlain) continue;
      QFile plain(stem + ".rgba");
      const QByteArray bytes = brisklet::plainPictureBytes(image);
      if (!plain.open(QIODevice::WriteOnly) || plain.write(bytes) != bytes.size() ||
          !plain.flush()) {
        std::fprintf(stderr, "render_icons: cannot write %s.rgba\n", qPrintable(stem));
        return 1;
      }
    }
  }
  return 0;
}
