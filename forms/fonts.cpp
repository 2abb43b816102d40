#include "forms/fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QStringList>
#include <QWidget>

namespace brisklet {

void setUpFonts() {
  const QStringList sans{"Liberation Sans", "Arimo", "Arial"};
  QFont::insertSubstitutions("MS Sans Serif", sans);
  QFont::insertSubstitutions("Verdana", sans);
}

namespace {

// The first installed stand-in for `family`, or an empty string. Only the
// families given stand-ins above are looked at: asking the font database
// about a missing family is itself the slow search this avoids, and every
// question costs a font-configuration look-up, so each answer is kept.
QString installedStandIn(const QString& family) {
  static QHash<QString, QString> known;
  if (auto it = known.constFind(family); it != known.constEnd()) return *it;
  QString found;
  for (const QString& substitute : QFont::substitutes(family)) {
    if (QFontDatabase::hasFamily(substitute)) {
      found = substitute;
      break;
    }
  }
  known.insert(family, found);
  return found;
}

void useInstalledFamily(QWidget* w) {
  const QString family = installedStandIn(w->font().family());
  if (family.isEmpty()) return;
  QFont font = w->font();
  font.setFamily(family);
  w->setFont(font);
}

}  // namespace

void useInstalledFonts(QWidget* form) {
  useInstalledFamily(form);
  for (QWidget* w : form->findChildren<QWidget*>())
    if (w->testAttribute(Qt::WA_SetFont)) useInstalledFamily(w);
}

}  // namespace brisklet
