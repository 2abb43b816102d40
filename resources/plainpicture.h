// Pictures as plain pixels, which the program shows without decoding a PNG
// (and without Qt's image reader, which loads every image format plugin
// installed before it reads anything): written by the build-time tools,
// read by the program from its resources. A picture is its width and its
// height as 4-byte little-endian numbers, then its rows from the top, each
// pixel 4 bytes: red, green, blue and alpha, premultiplied.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <cstring>

namespace brisklet {

inline QByteArray plainPictureBytes(const QImage& picture) {
  const QImage pixels = picture.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
  const auto number = [](quint32 n) {
    const char bytes[4] = {char(n & 0xff), char((n >> 8) & 0xff), char((n >> 16) & 0xff),
                           char(n >> 24)};
    return QByteArray(bytes, 4);
  };
  QByteArray out = number(quint32(pixels.width())) + number(quint32(pixels.height()));
  for (int y = 0; y < pixels.height(); ++y)
    out.append(reinterpret_cast<const char*>(pixels.constScanLine(y)),
               qsizetype(pixels.width()) * 4);
  return out;
}

// A null image when `bytes` is no such picture.
inline QImage plainPicture(QByteArrayView bytes) {
  if (bytes.size() < 8) return {};
  const auto number = [&](qsizetype at) {
    quint32 n = 0;
    for (int i = 3; i >= 0; --i) n = (n << 8) | quint8(bytes[at + i]);
    return n;
  };
  const quint32 width = number(0), height = number(4);
  if (width == 0 || height == 0 || width > 4096 || height > 4096 ||
      qsizetype(width) * height * 4 != bytes.size() - 8)
    return {};
  QImage image(int(width), int(height), QImage::Format_RGBA8888_Premultiplied);
  const qsizetype rowBytes = qsizetype(width) * 4;
  for (int y = 0; y < int(height); ++y)
    std::memcpy(image.scanLine(y), bytes.data() + 8 + y * rowBytes, size_t(rowBytes));
  return image;
}

}  // namespace brisklet
