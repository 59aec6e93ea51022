/*
 * Puts an application-wide event filter in place while the watcher lives. The filter catches each
 * progress dialog's Show event and connects to that dialog's bar once. Every value the bar takes
 * is recorded, and the action runs when the value equals the chosen one.
 */
#include "progresswatcher.h"

#include <QApplication>
#include <QEvent>
#include <QProgressBar>
#include <QProgressDialog>

ProgressWatcher::ProgressWatcher(int actAtValue, std::function<void(QProgressDialog *)> action)
    : m_actAt(actAtValue), m_action(std::move(action))
{
    qApp->installEventFilter(this);
}

ProgressWatcher::~ProgressWatcher()
{
    qApp->removeEventFilter(this);
}

void ProgressWatcher::watch(QProgressDialog *dialog)
{
    auto *bar = dialog->findChild<QProgressBar *>();
    // The property marks a bar that is already connected, so a dialog shown twice, or also passed
    // to watch, is counted and connected once.
    if (!bar || bar->property("watched").toBool())
        return;
    bar->setProperty("watched", true);
    ++m_dialogs;
    // Because the watcher is the connection's context, the connection ends when the watcher is
    // destroyed.
    connect(bar, &QProgressBar::valueChanged, this, [this, dialog](int value) {
        m_values.append(value);
        if (value == m_actAt && m_action)
            m_action(dialog);
    });
}

bool ProgressWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show) {
        if (auto *dialog = qobject_cast<QProgressDialog *>(watched))
            watch(dialog);
    }
    return QObject::eventFilter(watched, event);
}
