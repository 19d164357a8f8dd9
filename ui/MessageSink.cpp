/*
 * Keeps one process-wide sink, empty at first, which SetMessageSink replaces and SentToSink calls
 * synchronously, returning false while it is empty.
 */
#include "ui/MessageSink.h"

#include <utility>

namespace quorsel::ui {

namespace {

TMessageSink& Sink() {
  static TMessageSink sink;
  return sink;
}

}  // namespace

void SetMessageSink(TMessageSink sink) { Sink() = std::move(sink); }

bool SentToSink(const QString& text, bool errorReport) {
  if (!Sink()) return false;
  Sink()(text, errorReport);
  return true;
}

}  // namespace quorsel::ui
