#include "startup.h"

#include "appinit.h"
#include "mainwindow.h"
#include "messagehelper.h"
#include "singleinstance.h"

#include <QApplication>
#include <QColor>
#include <QFile>
#include <QFont>
#include <QPalette>
#include <QPointer>

namespace Startup {

int runSecondCopy(SingleInstance &instance)
{
    instance.sendMessage(QString::fromLatin1(wakeUpMessage), wakeUpTimeoutMs);
    MessageHelper::information(nullptr, QCoreApplication::translate("main", "Warn"),
                               QCoreApplication::translate("main", "Device already opened."));
    return 0;
}

bool applyStyleSheet(QApplication &app, const QString &resourcePath)
{
    QFile file(resourcePath);
    if (!file.open(QFile::ReadOnly))
        return false;
    const QString qss = QString::fromLatin1(file.readAll());
    // The sheet's first rule is "QPalette{background:#FFFFFF;}": its colour sits at index 20.
    app.setPalette(QPalette(QColor(qss.mid(20, 7))));
    app.setStyleSheet(qss);
    file.close();
    return true;
}

void applyFont(QApplication &app)
{
    // "Microsoft Yahei" is a Windows font; on Linux the same look comes from these.
    QFont::insertSubstitutions(QStringLiteral("Microsoft Yahei"),
                               {QStringLiteral("Microsoft YaHei"),
                                QStringLiteral("WenQuanYi Micro Hei"),
                                QStringLiteral("Noto Sans CJK SC"),
                                QStringLiteral("Source Han Sans SC"),
                                QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("DejaVu Sans")});
    QFont font(QStringLiteral("Microsoft Yahei"), 12);
    app.setFont(font);
}

int runFirstCopy(QApplication &app, SingleInstance &instance)
{
    // Qt 6 reads every source text as UTF-8, so there is no codec to install: the Chinese texts
    // are UTF-8 literals and translations.
    applyStyleSheet(app, QStringLiteral(":/qss/psblue.css"));
    applyFont(app);
    AppInit::instance()->start();

    MainWindow *window = MainWindow::instance();
    instance.setActivationWindow(window, true);
    window->setWindowTitle(QStringLiteral("UV Energy Meter V3.5"));
    window->show();
    QObject::connect(&instance, &SingleInstance::messageReceived, window,
                     [window](const QString &message) {
                         QMetaObject::invokeMethod(window, "handleAppMessage",
                                                   Q_ARG(QString, message));
                     });
    const int status = app.exec();
    // The window outlives the application object (it is a function-local static); a window
    // still on screen then would reach into a platform that is gone. The dialogs the page kept
    // (curve pages and reports, hidden but alive) hold native windows too: they go now.
    window->hide();
    QList<QPointer<QWidget>> dialogs;
    for (QWidget *child : window->findChildren<QWidget *>())
        if (child->isWindow())
            dialogs.append(child);
    // A report takes its information dialog with it: the guarded pointers skip those.
    for (const QPointer<QWidget> &dialog : dialogs)
        delete dialog.data();
    return status;
}

} // namespace Startup
