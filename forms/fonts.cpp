#include "forms/fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>
#include <QWidget>

namespace brisklet {

void setUpFonts() {
  const QStringList sans{"Liberation Sans", "Arimo", "Arial"};
  QFont::insertSubstitutions("MS Sans Serif", sans);
  QFont::insertSubstitutions("Verdana", sans);
}

namespace {

void useInstalledFamily(QWidget* w) {
  // Only the families given stand-ins above: asking the font database about
  // a missing family is itself the slow search this avoids.
  const QStringList substitutes = QFont::substitutes(w->font().family());
  for (const QString& family : substitutes) {
    if (QFontDatabase::hasFamily(family)) {
      QFont font = w->font();
      font.setFamily(family);
      w->setFont(font);
      return;
    }
  }
}

}  // namespace

void useInstalledFonts(QWidget* form) {
  useInstalledFamily(form);
  for (QWidget* w : form->findChildren<QWidget*>())
    if (w->testAttribute(Qt::WA_SetFont)) useInstalledFamily(w);
}

}  // namespace brisklet
