#pragma once

#include <QObject>
#include <QPoint>

// Application-wide event filter that lets a widget with the dynamic property "canMove" set be
// dragged with the left mouse button. One instance per process; GUI thread only, except
// instance(), which any thread may call.
class AppInit : public QObject
{
    Q_OBJECT
public:
    static AppInit *instance();

    // Installs the filter on the application object. Called once at start-up.
    void start();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AppInit() = default;

    // Drag state shared by every movable widget.
    bool m_pressed = false;
    QPoint m_grabOffset;
};
