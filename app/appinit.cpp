/*
 * Installs one application-wide event filter that lets any widget with a true "canMove" property
 * be dragged with the left button. A press records the offset from the cursor's global position to
 * the widget's position. Each move while the drag is held places the widget at the cursor minus
 * that offset, and a release ends the drag. The press flag and offset live on the single instance,
 * so every movable widget shares them.
 */
#include "appinit.h"

#include <QApplication>
#include <QMouseEvent>
#include <QMutex>
#include <QWidget>

#include <atomic>

AppInit *AppInit::instance()
{
    static std::atomic<AppInit *> self{nullptr};
    static QMutex mutex;
    // This is double-checked creation. The acquire load skips the mutex once the instance exists,
    // and the second load under the mutex stops two threads that both saw null from each creating
    // one.
    AppInit *current = self.load(std::memory_order_acquire);
    if (!current) {
        QMutexLocker locker(&mutex);
        current = self.load(std::memory_order_relaxed);
        if (!current) {
            current = new AppInit;
            self.store(current, std::memory_order_release);
        }
    }
    return current;
}

void AppInit::start() { qApp->installEventFilter(this); }

bool AppInit::eventFilter(QObject *watched, QEvent *event)
{
    // Every event of the program passes here: leave at once for the many objects that
    // do not take part.
    if (!watched->property("canMove").toBool())
        return QObject::eventFilter(watched, event);
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget)
        return QObject::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        m_pressed = true;
        // Example: a press at global (500,300) on a widget at (420,260) gives an offset of
        // (80,40). A later move to (510,320) places the widget at (430,280).
        m_grabOffset = mouse->globalPosition().toPoint() - widget->pos();
        return true;
    }
    case QEvent::MouseButtonRelease:
        m_pressed = false;
        return true;
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_pressed && mouse->buttons() != Qt::NoButton) {
            widget->move(mouse->globalPosition().toPoint() - m_grabOffset);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
