// What a screen reader reads and edits in the input box: its text, caret and
// selection, the rectangles of its characters, and editing requests.
#pragma once

namespace brisklet {

// Makes Qt give every input box this interface; once is enough.
void installInputAccessibility();

}  // namespace brisklet
