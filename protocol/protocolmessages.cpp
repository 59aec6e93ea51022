/*
 * Keeps one replaceable notice sink; notify hands it the fixed title and the text, or writes both
 * to the info log when no sink is installed.
 */
#include "protocolmessages.h"

#include <QDebug>

namespace ProtocolMessages {

namespace {
// Touched on the GUI thread only.
Sink installed;
} // namespace

Sink setSink(Sink sink)
{
    Sink previous = std::move(installed);
    installed = std::move(sink);
    return previous;
}

QString title()
{
    return QStringLiteral("提示");
}

void notify(const QString &text)
{
    if (installed)
        installed(title(), text);
    else
        qInfo().noquote() << title() << text;
}

} // namespace ProtocolMessages
