// The filter through which Enter and Return press the focused push button. Qt Widgets.
#pragma once

namespace quorsel::ui {

// Enter and Return press the focused push button of any window, as Space does, without making it
// the window's default button: the desktop's convention for buttons outside dialogs. One filter
// on the application object sees every key press, so a button added later has the rule too.
// Call once the application object exists; calling it again changes nothing.
void PressFocusedButtonsOnEnter();

}  // namespace quorsel::ui
