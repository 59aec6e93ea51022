#pragma once

#include <QList>
#include <QString>

#include <functional>

class QWidget;

// Every information box of the program goes through here, so that tests can record the boxes
// instead of blocking on them. GUI thread only.
namespace MessageHelper {

struct Message
{
    QString title;
    QString text;
};

// A modal box with one OK button and no default button; returns when the user closed it.
// With UVM_NONINTERACTIVE=1 in the environment the box goes to standard error instead.
void information(QWidget *parent, const QString &title, const QString &text);

using Hook = std::function<void(QWidget *parent, const Message &message)>;

// While a hook is installed, boxes are handed to it and not shown. Returns the previous hook.
Hook setHook(Hook hook);

// Records the boxes shown during its lifetime instead of showing them (for tests).
class Recorder
{
public:
    Recorder();
    ~Recorder();
    Recorder(const Recorder &) = delete;
    Recorder &operator=(const Recorder &) = delete;

    const QList<Message> &messages() const { return m_messages; }
    QStringList texts() const;
    void clear() { m_messages.clear(); }

private:
    QList<Message> m_messages;
    Hook m_previous;
};

} // namespace MessageHelper
