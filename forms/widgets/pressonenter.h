// Buttons that Enter presses while they have the focus, as Space does.
#pragma once

class QAbstractButton;

namespace a11y {

// Enter and Return press the button while it has the focus, as Space does,
// instead of reaching the window's default button.
void pressOnEnter(QAbstractButton* button);

}  // namespace a11y
