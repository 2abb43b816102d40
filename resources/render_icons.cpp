// Build-time tool: draws each SVG picture as PNG files of the given sizes,
// so that the program shows its icons without reading SVG at start-up, and
// the small ones as plain pixels too, which the program shows without
// decoding anything; and the program's icon as a Windows icon file.
//   render_icons OUTDIR SIZE[,SIZE...] LARGEST_PLAIN FILE.svg...
// writes OUTDIR/NAME-SIZE.png for every file and size, and OUTDIR/NAME-SIZE.rgba
// (resources/plainpicture.h) for the sizes up to LARGEST_PLAIN;
//   render_icons --ico OUT.ico SIZE[,SIZE...] FILE.svg
// writes an icon file with the picture at each size.
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>
#include <cstdio>

#include "resources/plainpicture.h"

namespace {

QImage drawn(QSvgRenderer& renderer, int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  renderer.render(&p, QRectF(0, 0, size, size));
  return image;
}

void append16(QByteArray& out, quint16 n) {
  const quint16 le = qToLittleEndian(n);
  out.append(reinterpret_cast<const char*>(&le), 2);
}

void append32(QByteArray& out, quint32 n) {
  const quint32 le = qToLittleEndian(n);
  out.append(reinterpret_cast<const char*>(&le), 4);
}

// One picture of an icon file: up to 128 px a device-independent bitmap,
// 32 bits with alpha, rows from the bottom, then the transparency mask that
// alpha makes unused; larger ones as PNG, which the file's own layout
// allows from Windows Vista on and which keeps 256 px small.
QByteArray iconPicture(const QImage& image) {
  if (image.width() > 128) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
  }
  const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
  const int w = pixels.width(), h = pixels.height();
  const int maskRow = ((w + 31) / 32) * 4;
  QByteArray out;
  append32(out, 40);  // BITMAPINFOHEADER: its size,
  append32(out, quint32(w));
  append32(out, quint32(2 * h));  // the colours' rows and the mask's
  append16(out, 1);               // planes
  append16(out, 32);              // bits a pixel
  append32(out, 0);               // no compression
  append32(out, quint32(w * h * 4 + maskRow * h));
  for (int i = 0; i < 4; ++i) append32(out, 0);  // resolution, palette
  for (int y = h - 1; y >= 0; --y) {
    const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
    for (int x = 0; x < w; ++x) append32(out, row[x]);  // B, G, R, A in memory
  }
  out.append(QByteArray(maskRow * h, '\0'));
  return out;
}

int writeIconFile(const QString& outName, const QStringList& sizes, const QString& svg) {
  QSvgRenderer renderer(svg);
  if (!renderer.isValid()) {
    std::fprintf(stderr, "render_icons: cannot read %s\n", qPrintable(svg));
    return 1;
  }
  QList<QByteArray> pictures;
  QList<int> sides;
  for (const QString& s : sizes) {
    const int size = s.toInt();
    if (size < 1 || size > 256) {
      std::fprintf(stderr, "render_icons: an icon is 1 to 256 px, not %s\n", qPrintable(s));
      return 2;
    }
    sides << size;
    pictures << iconPicture(drawn(renderer, size));
  }
  // The header, a directory entry a picture, then the pictures.
  QByteArray out;
  append16(out, 0);
  append16(out, 1);  // an icon, not a cursor
  append16(out, quint16(pictures.size()));
  quint32 offset = 6 + 16 * quint32(pictures.size());
  for (qsizetype i = 0; i < pictures.size(); ++i) {
    out.append(char(sides[i] & 0xff));  // 256 is written as 0
    out.append(char(sides[i] & 0xff));
    out.append('\0');  // no palette
    out.append('\0');
    append16(out, 1);   // planes
    append16(out, 32);  // bits a pixel
    append32(out, quint32(pictures[i].size()));
    append32(out, offset);
    offset += quint32(pictures[i].size());
  }
  for (const QByteArray& picture : pictures) out.append(picture);
  QFile file(outName);
  if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.flush()) {
    std::fprintf(stderr, "render_icons: cannot write %s\n", qPrintable(outName));
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && QByteArray(argv[1]) == "--ico")
    return writeIconFile(QString::fromLocal8Bit(argv[2]),
                         QString::fromLocal8Bit(argv[3]).split(',', Qt::SkipEmptyParts),
                         QString::fromLocal8Bit(argv[4]));
  if (argc < 5) {
    std::fprintf(stderr,
                 "usage: render_icons OUTDIR SIZE[,SIZE...] LARGEST_PLAIN FILE.svg...\n"
                 "       render_icons --ico OUT.ico SIZE[,SIZE...] FILE.svg\n");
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
      const QImage image = drawn(renderer, size);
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
