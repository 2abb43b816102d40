// Build-time tool: draws each SVG picture as PNG files of the given sizes,
// so that the program shows its icons without reading SVG at start-up.
//   render_icons OUTDIR SIZE[,SIZE...] FILE.svg...
// writes OUTDIR/NAME-SIZE.png for every file and size.
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: render_icons OUTDIR SIZE[,SIZE...] FILE.svg...\n");
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  const QStringList sizes = QString::fromLocal8Bit(argv[2]).split(',', Qt::SkipEmptyParts);
  for (int i = 3; i < argc; ++i) {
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
      const QString png = out + '/' + QFileInfo(svg).completeBaseName() + '-' + s + ".png";
      if (!image.save(png, "PNG")) {
        std::fprintf(stderr, "render_icons: cannot write %s\n", qPrintable(png));
        return 1;
      }
    }
  }
  return 0;
}
