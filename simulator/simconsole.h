#pragma once

#include <QString>
#include <QStringList>

class SimDevice;
class InstrumentModel;

// The commands uvmeter-sim takes on its standard input, one per line:
//   plug, unplug, quit, fault FAULT, clear-faults, measure [SAMPLES], status, help
// Arrival and removal themselves are announced by the device's signals, not here.
//
// Lives on the device's thread; model and device must outlive it.
class SimConsole
{
public:
    struct Result
    {
        // Lines for standard output.
        QStringList output;
        // A line for standard error when the command failed.
        QString error;
        bool quit = false;
    };

    SimConsole(InstrumentModel &model, SimDevice &device);

    Result execute(const QString &line);
    static QStringList helpLines();

private:
    InstrumentModel &m_model;
    SimDevice &m_device;
    quint32 m_passes = 0;
};
