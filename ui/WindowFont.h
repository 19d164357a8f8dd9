// The windows' font: the system's font configuration read early, and Tahoma provided where the
// system lacks it. Qt GUI, and fontconfig where Qt finds fonts through it.
#pragma once

namespace quorsel::ui {

// Starts reading the system's font configuration on a thread of its own. Reading it is the
// largest part of the start-up and needs no display, so it runs while the application object
// connects to one. Call before the application object exists; ProvideWindowFont waits for it.
void StartReadingFontConfiguration();

// Makes the windows' font, Tahoma, available where the system lacks it but has a free font of
// the same metrics installed (Debian's fonts-wine). Call once the application object exists.
void ProvideWindowFont();

}  // namespace quorsel::ui
