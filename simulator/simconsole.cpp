/*
 * Runs one console line at a time against the shared InstrumentModel and SimDevice. Instead of
 * printing, it returns output lines, an error text and a quit flag, so the caller decides where
 * each goes. Commands plug or pull the device, add to or clear the model's fault plan, record a
 * new pass, or report status. m_passes is the only state the console keeps of its own; it gives
 * each new pass a different seed.
 */
#include "simconsole.h"

#include "faultplan.h"
#include "instrumentmodel.h"
#include "simdevice.h"

SimConsole::SimConsole(InstrumentModel &model, SimDevice &device) : m_model(model), m_device(device)
{
}

QStringList SimConsole::helpLines()
{
    return {
        QStringLiteral("plug              put the instrument on the bus"),
        QStringLiteral("unplug            pull it out"),
        QStringLiteral("quit              pull it out and stop"),
        QStringLiteral("fault FAULT        add a fault (see --help)"),
        QStringLiteral("clear-faults      drop every fault"),
        QStringLiteral("measure [SAMPLES] record a new pass"),
        QStringLiteral("status            what the instrument holds"),
    };
}

SimConsole::Result SimConsole::execute(const QString &line)
{
    Result result;
    const QString text = line.trimmed();
    // Only the first space splits the command from its argument. For example, "  measure   500 "
    // gives "measure" and "500"; tabs do not split.
    const int space = text.indexOf(QLatin1Char(' '));
    const QString command = space < 0 ? text : text.left(space);
    const QString argument = space < 0 ? QString() : text.mid(space + 1).trimmed();

    if (command.isEmpty()) {
        // A blank line gives no output and no error.
        return result;
    } else if (command == QLatin1String("plug")) {
        QString error;
        if (m_device.isPlugged())
            result.output.append(QStringLiteral("already plugged in"));
        else if (!m_device.plug(error))
            result.error = error;
    } else if (command == QLatin1String("unplug")) {
        if (!m_device.isPlugged())
            result.output.append(QStringLiteral("already unplugged"));
        // unplug is called even when the device is already out; the note above is only
        // informational.
        m_device.unplug();
    } else if (command == QLatin1String("quit")) {
        // The device is pulled out here, and the caller ends the event loop when it sees quit.
        m_device.unplug();
        result.quit = true;
    } else if (command == QLatin1String("fault")) {
        FaultPlan::Fault fault;
        QString error;
        // This is the same parser --fault uses, so a fault has the same syntax in both places.
        if (FaultPlan::parse(argument, fault, error)) {
            m_model.faults().add(fault);
            result.output.append(QStringLiteral("fault %1 set").arg(argument));
        } else {
            result.error = error;
        }
    } else if (command == QLatin1String("clear-faults")) {
        m_model.faults().clear();
        result.output.append(QStringLiteral("faults cleared"));
    } else if (command == QLatin1String("measure")) {
        // With no argument, the new pass keeps the current sample count.
        int samples = m_model.measurement().sampleCount();
        bool ok = true;
        if (!argument.isEmpty())
            samples = argument.toInt(&ok);
        // toInt fails on text that is not a number, and negative counts are refused. The reply
        // reports the count the model actually holds, which may differ from the one asked for.
        if (!ok || samples < 0) {
            result.error = QStringLiteral("measure: SAMPLES must be a number");
        } else {
            // The seed is the serial number plus the pass count. With serial 2401006, the first
            // measure uses 2401007 and the next 2401008. Passes stay reproducible, yet each
            // differs from the startup pass, which uses the serial itself.
            m_model.newPass(samples, m_model.serialNumber() + ++m_passes);
            result.output.append(
                QStringLiteral("new pass of %1 samples").arg(m_model.measurement().sampleCount()));
        }
    } else if (command == QLatin1String("status")) {
        const InstrumentProfile &profile = m_model.profile();
        result.output.append(QStringLiteral("%1 profile %2, meter %3, serial %4, %5")
                                 .arg(profile.model)
                                 .arg(profile.index)
                                 .arg(m_model.meterNumber())
                                 .arg(m_model.serialNumber())
                                 .arg(m_device.isPlugged() ? QStringLiteral("plugged in")
                                                           : QStringLiteral("unplugged")));
        result.output.append(
            QStringLiteral("configuration %1, language %2, %3 samples, %4")
                .arg(QString::fromLatin1(m_model.configuration().toHex(' ')))
                .arg(m_model.language())
                .arg(m_model.measurement().sampleCount())
                .arg(m_device.droppedReports() < 0
                         ? QStringLiteral("reports the host does not read are dropped unseen")
                         : QStringLiteral("%1 reports dropped").arg(m_device.droppedReports())));
    } else if (command == QLatin1String("help")) {
        result.output = helpLines();
    } else {
        result.error = QStringLiteral("unknown command \"%1\" (try help)").arg(command);
    }
    return result;
}
