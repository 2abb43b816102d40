// Colour maths after WCAG 2: luminance and contrast, the search for a colour
// of the same hue that reads, and the filter that keeps a label's colour
// readable as the palette changes.
#include "forms/desktop/contrast.h"

#include <QCoreApplication>
#include <QEvent>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace a11y {

namespace {

// x to the power 2.4 for x in [0, 1], as x² times x^0.4 with 0.4 taken
// bit by bit, each bit a further square root.
double pow24(double x) {
  double result = x * x, root = x, rest = 0.4, part = 1.0;
  for (int bit = 0; bit < 53 && rest > 0; ++bit) {
    root = std::sqrt(root);
    part /= 2;
    if (rest >= part) {
      result *= root;
      rest -= part;
    }
  }
  return result;
}

double luminance(const QColor& c) {
  auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : pow24((v + 0.055) / 1.055); };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The text colour the layout gave a label, kept while its palette changes,
// and the palette role whose colour may stand in for it.
constexpr char kWantedColour[] = "readableWantedColour";
constexpr char kPaletteRole[] = "readablePaletteRole";

void applyReadable(QWidget* label) {
  QVariant wanted = label->property(kWantedColour);
  if (!wanted.isValid()) {
    wanted = label->palette().color(QPalette::Active, QPalette::WindowText);
    label->setProperty(kWantedColour, wanted);
  }
  const QColor background = label->palette().color(label->backgroundRole());
  QColor colour = readableOn(wanted.value<QColor>(), background);
  const QVariant given = label->property(kPaletteRole);
  const auto role = given.isValid() ? QPalette::ColorRole(given.toInt()) : QPalette::NoRole;
  if (colour != wanted.value<QColor>() && role != QPalette::NoRole) {
    const QColor own = label->palette().color(QPalette::Active, role);
    if (contrast(own, background) > contrast(colour, background)) colour = own;
  }
  if (label->palette().color(QPalette::Active, QPalette::WindowText) == colour &&
      label->palette().color(QPalette::Inactive, QPalette::WindowText) == colour)
    return;  // also ends the palette change that setting it sends
  QPalette p = label->palette();
  p.setColor(QPalette::Active, QPalette::WindowText, colour);
  p.setColor(QPalette::Inactive, QPalette::WindowText, colour);
  label->setPalette(p);
}

class PaletteWatch : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
      applyReadable(static_cast<QWidget*>(watched));
    return false;
  }
};

}  // namespace

double contrast(const QColor& a, const QColor& b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor& wanted, const QColor& background) {
  if (contrast(wanted, background) >= kReadable) return wanted;
  // Below this luminance white reads better than black.
  const bool dark = luminance(background) < 0.179;
  float h = 0, s = 0, l = 0;
  wanted.getHslF(&h, &s, &l);
  constexpr int kSteps = 32;
  for (int i = 1; i < kSteps; ++i) {
    const float f = float(i) / kSteps;
    const QColor c = QColor::fromHslF(h, s, dark ? l + (1 - l) * f : l * (1 - f));
    if (contrast(c, background) >= kReadable) return c;
  }
  return dark ? QColor(Qt::white) : QColor(Qt::black);
}

QColor visibleOn(const QColor& wanted, const QList<QColor>& around, double least) {
  const auto worst = [&](const QColor& c) {
    double w = 21;
    for (const QColor& a : around) w = std::min(w, contrast(c, a));
    return w;
  };
  if (worst(wanted) >= least) return wanted;
  // Away from the colours around it first: lighter among dark ones.
  double mean = 0;
  for (const QColor& a : around)
    mean += luminance(a) / double(std::max<qsizetype>(1, around.size()));
  const bool lighterFirst = mean < 0.179;
  float h = 0, s = 0, l = 0;
  wanted.getHslF(&h, &s, &l);
  constexpr int kSteps = 32;
  for (int i = 1; i < kSteps; ++i) {
    const float f = float(i) / kSteps;
    for (const bool lighter : {lighterFirst, !lighterFirst}) {
      const QColor c = QColor::fromHslF(h, s, lighter ? l + (1 - l) * f : l * (1 - f));
      if (worst(c) >= least) return c;
    }
  }
  return worst(Qt::white) > worst(Qt::black) ? QColor(Qt::white) : QColor(Qt::black);
}

void keepReadable(QWidget* label, QPalette::ColorRole role) {
  // The filter lives as long as the application, which owns it.
  static PaletteWatch* watch = new PaletteWatch(QCoreApplication::instance());
  label->setProperty(kPaletteRole, int(role));
  applyReadable(label);
  label->installEventFilter(watch);
}

}  // namespace a11y
