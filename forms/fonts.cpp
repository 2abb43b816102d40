/*
 * Gives both Windows font names one shared fallback list.
 */
#include "forms/fonts.h"

#include <QFont>
#include <QStringList>

namespace brisklet {

void setUpFonts() {
  // Order matters: earlier families are tried first.
  const QStringList sans{"Liberation Sans", "Arimo", "Arial"};
  QFont::insertSubstitutions("MS Sans Serif", sans);
  QFont::insertSubstitutions("Verdana", sans);
}

}  // namespace brisklet
