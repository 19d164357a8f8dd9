// Start-up of the windows, shared by the program and its window tests. Qt Widgets.
#pragma once

#include <memory>

#include "ui/THlavni.h"

namespace quorsel::ui {

// Creates the main window, Hlavni, then the Info window, frmInfo, and the Chart window,
// frmChart, hidden. Both are owned by the main window: kept in front of it, without a taskbar
// button of their own, destroyed with it, and never keeping the program alive once the main
// window is closed. The window manager minimises and restores them with it. Enter presses the
// focused push button in all of them (PressFocusedButtonsOnEnter).
std::unique_ptr<THlavni> CreateWindows();

// The program's start-up once the application object exists: the windows' font, the application
// icon (from the program's resources, when linked in), the main and Info windows, the main window
// on screen, and the Chart window as CreateWindows makes it, right after the main window's first
// paint.
std::unique_ptr<THlavni> ShowWindows();

}  // namespace quorsel::ui
