// The windows were drawn for the Windows fonts "MS Sans Serif" and
// "Verdana", which Linux lacks. Liberation Sans, with Arial's metrics,
// stands in for both, so that every text fits the box drawn for it. The
// layouts name it directly: asking for a missing family first costs a
// search of the font configuration at start-up.
#pragma once

namespace brisklet {

// Registers the stand-ins as font substitutes, for any font asked for by
// the Windows names.
void setUpFonts();

}  // namespace brisklet
