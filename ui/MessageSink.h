// Where messages and error reports go instead of boxes, for tests that drive the windows. Standard
// library and Qt Core.
#pragma once

#include <QString>

#include <functional>

namespace quorsel::ui {

// The sink gets the text as shown and whether it is an error report. An empty sink restores the
// boxes.
using TMessageSink = std::function<void(const QString& text, bool errorReport)>;
void SetMessageSink(TMessageSink sink);

// Hands `text` to the sink when there is one: true then, and the caller shows no box.
bool SentToSink(const QString& text, bool errorReport);

}  // namespace quorsel::ui
