#pragma once

#include <QString>

#include <functional>

// The few notices the identification commands raise themselves (fixed Chinese texts under the
// title "提示", shown in both interface languages). The protocol layer has no widgets, so the
// application installs a sink that shows them as information boxes; tests install one that
// records them. Without a sink the notice goes to the debug output.
// GUI thread only (the commands that raise notices run there), like the sink it calls.
namespace ProtocolMessages {

using Sink = std::function<void(const QString &title, const QString &text)>;

// Installs sink (an empty one removes it) and returns the previous sink.
Sink setSink(Sink sink);

// The title of every protocol notice: "提示".
QString title();

// Hands one notice to the sink.
void notify(const QString &text);

} // namespace ProtocolMessages
