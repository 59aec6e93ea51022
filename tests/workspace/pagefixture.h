#pragma once

#include "devicetable.h"
#include "fakeinstrument.h"
#include "messagehelper.h"
#include "producepage.h"
#include "protocolmessages.h"
#include "testtable.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextStream>

#include <memory>

// One measurement page over a scripted instrument, with a device table of its own that lists
// meter number 2100 + n for profile n (0..7, 7 being a profile the page does not know), and every
// box and protocol notice recorded.
struct PageFixture
{
    explicit PageFixture(const QByteArray &tableText = defaultTable())
    {
        const QString path = dir.filePath(QStringLiteral("meterno"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(tableText);
        file.close();
        DeviceTable::setSearchPathsOverride(QStringList{path});
        previousSink = ProtocolMessages::setSink([this](const QString &title, const QString &text) {
            notices.append(title + QLatin1Char('|') + text);
        });
        instrument.install();
        page = std::make_unique<ProducePage>();
        page->setFinishPauseMs(10);
    }

    ~PageFixture()
    {
        page.reset();
        instrument.uninstall();
        ProtocolMessages::setSink(previousSink);
        DeviceTable::setSearchPathsOverride(std::nullopt);
    }

    static QByteArray defaultTable() { return TestTable::text(); }

    // Connects the instrument as the main window does.
    void connect(quint32 meterNumber, bool withReader = true)
    {
        instrument.meterNumber = meterNumber;
        instrument.setOpen(true);
        page->setLinkSign(true);
        page->connectionStartUp();
        if (withReader)
            page->openThreadSlot();
    }

    void disconnect()
    {
        page->closeThreadSlot();
        instrument.setOpen(false);
        page->setLinkSign(false);
    }

    template <typename T = QWidget> T *w(const char *name) const
    {
        return page->findChild<T *>(QLatin1String(name));
    }
    QString text(const char *name) const
    {
        if (auto *edit = w<QLineEdit>(name))
            return edit->text();
        if (auto *label = w<QLabel>(name))
            return label->text();
        if (auto *button = w<QAbstractButton>(name))
            return button->text();
        return QStringLiteral("<no %1>").arg(QLatin1String(name));
    }
    void setText(const char *name, const QString &value) const
    {
        w<QLineEdit>(name)->setText(value);
    }
    void click(const char *name) const { w<QAbstractButton>(name)->click(); }
    bool checked(const char *name) const { return w<QAbstractButton>(name)->isChecked(); }
    // Explicitly hidden (the page is never shown in these tests, so isVisible() says nothing).
    bool hidden(const char *name) const { return w(name)->isHidden(); }

    QTemporaryDir dir;
    FakeInstrument instrument;
    MessageHelper::Recorder boxes;
    QStringList notices;
    ProtocolMessages::Sink previousSink;
    std::unique_ptr<ProducePage> page;
};
