#include "platform/Message.h"

#include <cstdio>
#include <utility>

namespace {
MessageSink& Sink() {
  static MessageSink sink;
  return sink;
}
}  // namespace

void ShowMessage(const QString& text) {
  if (const MessageSink& sink = Sink()) {
    sink(text);
    return;
  }
  // One message stays one line: boxes use "\r" as line breaks.
  std::fprintf(stderr, "%s\n", qPrintable(text.simplified()));
}

MessageSink SetMessageSink(MessageSink sink) {
  return std::exchange(Sink(), std::move(sink));
}
