// Icons from the pictures drawn at build time: an icon engine that reads
// each size only when it is first drawn, plain pixels and PNG alike.
#include "forms/desktop/svgicon.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QResource>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>
#include <array>

#include "resources/plainpicture.h"

namespace brisklet {

namespace {

// The sizes the build draws every picture at (forms/CMakeLists.txt).
constexpr std::array kSizes{BRISKLET_ICON_SIZES};
// The largest drawing kept as plain pixels (forms/CMakeLists.txt).
constexpr int kLargestPlain = BRISKLET_ICON_PLAIN_LARGEST;
// The largest drawing a window manager is offered.
constexpr int kLargestWindowIcon = 64;

class PictureIconEngine : public QIconEngine {
 public:
  // Offers the drawings up to `largestOffered` px (all of them when 0).
  PictureIconEngine(QString base, int largestOffered)
      : base_(std::move(base)), largestOffered_(largestOffered) {}

  QIconEngine* clone() const override { return new PictureIconEngine(base_, largestOffered_); }
  QString key() const override { return QStringLiteral("BriskletPictureIconEngine"); }
  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
  bool isNull() override { return !QFile::exists(fileOf(kSizes.front())); }
  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    QList<QSize> sizes;
    for (int s : kSizes)
      if (largestOffered_ == 0 || s <= largestOffered_) sizes << QSize(s, s);
    return sizes;
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
    if (size.isEmpty()) return {};
    const quint64 cacheKey =
        (quint64(uint(size.width())) << 32) | (quint64(uint(size.height())) << 2) | quint64(mode);
    if (auto it = cache_.constFind(cacheKey); it != cache_.constEnd()) return *it;
    // The smallest drawing that is large enough, scaled down where it is
    // larger than asked.
    const int wanted = std::max(size.width(), size.height());
    const auto drawn = std::lower_bound(kSizes.begin(), kSizes.end(), wanted);
    QPixmap pm = drawing(drawn == kSizes.end() ? kSizes.back() : *drawn);
    if (pm.size() != size) pm = pm.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (mode != QIcon::Normal && mode != QIcon::Active) {
      QStyleOption opt;
      opt.palette = QApplication::palette();
      pm = QApplication::style()->generatedIconPixmap(mode, pm, &opt);
    }
    cache_.insert(cacheKey, pm);
    return pm;
  }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    QPixmap pm = pixmap((QSizeF(rect.size()) * dpr).toSize(), mode, state);
    pm.setDevicePixelRatio(dpr);
    painter->drawPixmap(rect, pm);
  }

 private:
  QString fileOf(int size) const {
    return base_ + '-' + QString::number(size) +
           (size <= kLargestPlain ? QStringLiteral(".rgba") : QStringLiteral(".png"));
  }

  // The drawing of `size` px: plain pixels up to kLargestPlain, a PNG above.
  QPixmap drawing(int size) const {
    return size > kLargestPlain ? pngPicture(fileOf(size)) : plainPixmap(fileOf(size));
  }

  QString base_;
  int largestOffered_;
  QHash<quint64, QPixmap> cache_;
};

QString baseOf(const QString& svg) {
  QString base = svg;
  if (base.endsWith(QLatin1String(".svg"))) base.chop(4);
  return base;
}

}  // namespace

QIcon svgIcon(const QString& path) { return QIcon(new PictureIconEngine(baseOf(path), 0)); }

QIcon windowIcon(const QString& path) {
  return QIcon(new PictureIconEngine(baseOf(path), kLargestWindowIcon));
}

QPixmap plainPixmap(const QString& path) {
  QResource resource(path);
  return QPixmap::fromImage(plainPicture(resource.uncompressedData()));
}

QPixmap pngPicture(const QString& path) {
  QImageReader reader(path, "png");
  reader.setAutoDetectImageFormat(false);
  return QPixmap::fromImage(reader.read());
}

}  // namespace brisklet
