#include "messagehelper.h"

#include <QMessageBox>

#include <cstdio>

namespace MessageHelper {

namespace {
Hook &currentHook()
{
    static Hook hook;
    return hook;
}
} // namespace

void information(QWidget *parent, const QString &title, const QString &text)
{
    if (const Hook &hook = currentHook()) {
        hook(parent, Message{title, text});
        return;
    }
    // Unattended runs (scripts, the tests that start the program) get the box on standard
    // error instead of a window that nobody can close.
    if (qEnvironmentVariableIntValue("UVM_NONINTERACTIVE") == 1) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
        std::fflush(stderr);
        return;
    }
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, parent);
    box.setDefaultButton(QMessageBox::NoButton);
    box.exec();
}

Hook setHook(Hook hook)
{
    Hook previous = std::move(currentHook());
    currentHook() = std::move(hook);
    return previous;
}

Recorder::Recorder()
{
    m_previous = setHook([this](QWidget *, const Message &message) { m_messages.append(message); });
}

Recorder::~Recorder()
{
    setHook(std::move(m_previous));
}

QStringList Recorder::texts() const
{
    QStringList result;
    for (const Message &message : m_messages)
        result.append(message.text);
    return result;
}

} // namespace MessageHelper
