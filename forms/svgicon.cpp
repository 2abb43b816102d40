/*
 * Turns the path of an SVG into a QIcon that draws the picture at whatever pixel size is asked
 * for. Painting goes through pixmap(), which returns a cached bitmap or renders a new one, and the
 * SVG is loaded once per engine, when first needed. Cached bitmaps are measured in device pixels;
 * paint() applies the screen's scale.
 */
#include "forms/svgicon.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>
#include <memory>

namespace brisklet {

namespace {

class SvgIconEngine : public QIconEngine {
 public:
  explicit SvgIconEngine(QString path) : path_(std::move(path)) {}

  QIconEngine* clone() const override { return new SvgIconEngine(path_); }
  QString key() const override { return QStringLiteral("BriskletSvgIconEngine"); }
  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
  bool isNull() override { return !renderer().isValid(); }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
    if (size.isEmpty()) return {};
    // The mode (0 to 3) fits in the two low bits: 16 by 16 Disabled gives 16 << 32 | 64 | 1. The
    // state is left out, so On and Off share a bitmap.
    const quint64 cacheKey = (quint64(uint(size.width())) << 32) | (quint64(uint(size.height())) << 2) | quint64(mode);
    if (auto it = cache_.constFind(cacheKey); it != cache_.constEnd()) return *it;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
      QPainter p(&image);
      renderer().render(&p, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    QPixmap pm = QPixmap::fromImage(image);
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
    // At ratio 1.5 a 16-pixel rectangle got a 24-pixel bitmap. The ratio is set on this copy; the
    // cached one keeps its own.
    pm.setDevicePixelRatio(dpr);
    painter->drawPixmap(rect, pm);
  }

 private:
  QSvgRenderer& renderer() {
    if (!renderer_) renderer_ = std::make_unique<QSvgRenderer>(path_);
    return *renderer_;
  }

  QString path_;
  std::unique_ptr<QSvgRenderer> renderer_;
  QHash<quint64, QPixmap> cache_;
};

}  // namespace

QIcon svgIcon(const QString& path) { return QIcon(new SvgIconEngine(path)); }

}  // namespace brisklet
