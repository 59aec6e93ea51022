#pragma once

#include <QObject>
#include <QString>

// One face of the simulated instrument towards a host: a device on the virtual HID bus
// (BusDevice) or a kernel HID device made through /dev/uhid (UhidDevice). Both serve the same
// InstrumentModel and can be plugged in and pulled out; the console drives either through
// this interface.
//
// Lives on the thread that created it and needs its event loop.
class SimDevice : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Puts the instrument where hosts find it; false with a reason when it cannot.
    virtual bool plug(QString &error) = 0;
    virtual void unplug() = 0;
    virtual bool isPlugged() const = 0;
    // Where hosts find it, for messages.
    virtual QString location() const = 0;
    // Input reports dropped because the host did not read them in time; -1 when the device
    // cannot know (the kernel drops them).
    virtual int droppedReports() const = 0;

signals:
    void plugged();
    void unplugged();
    // A reply finished (or was cut short by a new request) after count of its reports were
    // dropped because the host did not read.
    void reportsDropped(int count);
};
