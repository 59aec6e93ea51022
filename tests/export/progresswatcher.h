#pragma once

#include <QList>
#include <QObject>

#include <functional>

class QProgressDialog;

// Watches every progress dialog shown while it lives: records the values its bar takes and
// runs an action once the bar reaches a given value (e.g. press cancel, pull the folder away).
class ProgressWatcher : public QObject
{
    Q_OBJECT
public:
    explicit ProgressWatcher(int actAtValue = -1,
                             std::function<void(QProgressDialog *)> action = nullptr);
    ~ProgressWatcher() override;

    // Attaches to a dialog the test created itself.
    void watch(QProgressDialog *dialog);
    const QList<int> &values() const { return m_values; }
    int dialogsSeen() const { return m_dialogs; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int m_actAt;
    std::function<void(QProgressDialog *)> m_action;
    QList<int> m_values;
    int m_dialogs = 0;
};
