// The windows' layouts name the Windows fonts "MS Sans Serif" and "Verdana",
// which Linux lacks. Liberation Sans, with Arial's metrics, stands in for
// both, so that every text fits the box drawn for it.
#pragma once

class QWidget;

namespace brisklet {

// Registers the stand-ins as font substitutes, for any font asked for by name.
void setUpFonts();

// Gives `form` and its children that set a font of their own the installed
// stand-in family directly, so that text laid out from then on does not
// search the font configuration for the missing family first.
void useInstalledFonts(QWidget* form);

}  // namespace brisklet
