// Build-time tool: writes a picture of Qt's own resources (Fusion's group box
// frame) as a plain picture, for the program to draw as Qt does without
// decoding a PNG at start-up.
//   stylepicture RESOURCE OUT.rgba
#include <QFile>
#include <QImage>
#include <QStyleFactory>
#include <cstdio>

#include "resources/plainpicture.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: stylepicture RESOURCE OUT.rgba\n");
    return 2;
  }
  // The styles' pictures are resources of the widgets library, registered
  // once it is loaded.
  (void)QStyleFactory::keys();
  const QImage picture(QString::fromLocal8Bit(argv[1]));
  if (picture.isNull()) {
    std::fprintf(stderr, "stylepicture: cannot read %s\n", argv[1]);
    return 1;
  }
  QFile out(QString::fromLocal8Bit(argv[2]));
  const QByteArray bytes = brisklet::plainPictureBytes(picture);
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.flush()) {
    std::fprintf(stderr, "stylepicture: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
