#pragma once
// Telling the user something, without a window of its own: a program with windows puts a
// message box behind it (platform/ui/MessageBox.h), and until one does, or where none
// can be (the batch tool's serving node, a benchmark), the text goes to stderr.

#include <QString>
#include <functional>

// Shows `text` to the user and returns once it has been seen (a box closed, a line written).
void ShowMessage(const QString& text);

// Where ShowMessage sends its text; an empty sink restores stderr. Returns the previous one.
using MessageSink = std::function<void(const QString&)>;
MessageSink SetMessageSink(MessageSink sink);
