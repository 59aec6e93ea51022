// uvmeter-sim: a simulated instrument on the virtual HID bus (or, with --uhid, a kernel HID
// device), driven by its options and by commands on its standard input.

#include "busdevice.h"
#include "faultplan.h"
#include "hidbusdevicefile.h"
#include "instrumentmodel.h"
#include "simconsole.h"
#include "uhiddevice.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A self-pipe: the signal handler writes to end 1, and a notifier on end 0 wakes the event loop.
// Both ends are -1 until pipe2 succeeds in main. Non-blocking ends keep the handler from ever
// blocking on a full pipe and let the drain loop stop once the pipe is empty.
int signalPipe[2] = {-1, -1};

// Only write() is used, which is async-signal-safe. If the pipe is full, a byte is already
// waiting, so quit still follows.
void onSignal(int)
{
    const char byte = 1;
    // Nothing else is safe here; the event loop does the rest.
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}

// One line per event or console reply, flushed at once, so a process reading through a pipe sees
// each line when it happens rather than when the buffer fills.
void say(const QString &line)
{
    std::fprintf(stdout, "%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Errors go to stderr with the program name, flushed like say.
void complain(const QString &line)
{
    std::fprintf(stderr, "uvmeter-sim: %s\n", qPrintable(line));
    std::fflush(stderr);
}

// When the option is absent, value is left alone, so the caller's default stands. Base 0 accepts
// decimal, 0x hex and leading-zero octal: --queue 0x40 gives 64. A value out of range, such as
// --profile 7, is reported and returns false, and main then exits with status 2.
bool readNumber(const QCommandLineParser &parser, const QString &name, qint64 low, qint64 high,
                qint64 &value)
{
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    const qint64 parsed = parser.value(name).toLongLong(&ok, 0);
    if (!ok || parsed < low || parsed > high) {
        complain(
            QStringLiteral("--%1 must be a number from %2 to %3").arg(name).arg(low).arg(high));
        return false;
    }
    value = parsed;
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("uvmeter-sim"));

    // The help text lists every profile, the fault syntax and the console commands, so --help
    // documents both the options and standard input.
    QStringList description = {
        QStringLiteral("A simulated UV energy meter on the virtual HID bus."), QString(),
        QStringLiteral("Profiles and meter numbers:")};
    for (int i = 0; i < InstrumentProfile::count; ++i) {
        const InstrumentProfile &p = InstrumentProfile::forIndex(i);
        description.append(QStringLiteral("  %1  %2  %3  %4")
                               .arg(i)
                               .arg(p.meterNumber)
                               .arg(p.model)
                               .arg(p.isFourBand() ? QStringLiteral("four-band")
                                                   : QStringLiteral("single channel")));
    }
    description.append(QString());
    description.append(QStringLiteral("Faults (--fault, repeatable):"));
    for (const QString &line : FaultPlan::helpLines())
        description.append(QStringLiteral("  ") + line);
    description.append(QString());
    description.append(QStringLiteral("Standard input, one command a line (end of input quits):"));
    for (const QString &line : SimConsole::helpLines())
        description.append(QStringLiteral("  ") + line);

    QCommandLineParser parser;
    parser.setApplicationDescription(description.join(QLatin1Char('\n')));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("bus"), QStringLiteral("Bus directory (default: $UVMETER_HIDBUS)."),
         QStringLiteral("dir")},
        {QStringLiteral("profile"), QStringLiteral("Page profile 0..6 (default 6)."),
         QStringLiteral("n")},
        {QStringLiteral("serial"), QStringLiteral("Serial number (default 2401000 + profile)."),
         QStringLiteral("n")},
        {QStringLiteral("usb-serial"),
         QStringLiteral("USB serial-number string (default: the serial number; may be empty)."),
         QStringLiteral("text")},
        {QStringLiteral("meter"),
         QStringLiteral("Meter number to report (default: the profile's)."), QStringLiteral("n")},
        {QStringLiteral("name"),
         QStringLiteral("Device name on the bus (default uvmeter-<serial>)."),
         QStringLiteral("stem")},
        {QStringLiteral("date"), QStringLiteral("Production date (default 2024-03-15)."),
         QStringLiteral("yyyy-mm-dd")},
        {QStringLiteral("firmware"),
         QStringLiteral("Firmware version word (default: the profile's)."), QStringLiteral("n")},
        {QStringLiteral("samples"),
         QStringLiteral("Power samples per curve, one per 10 ms (default 3000; at most 70400 "
                        "single channel, 35200 four-band)."),
         QStringLiteral("n")},
        {QStringLiteral("seed"), QStringLiteral("Shapes the curves (default: the serial number)."),
         QStringLiteral("n")},
        {QStringLiteral("frame-payload"),
         QStringLiteral("Curve bytes per stream frame (default 1100)."), QStringLiteral("n")},
        {QStringLiteral("fault"), QStringLiteral("A fault, TARGET=KIND[:ARG][*TIMES]."),
         QStringLiteral("fault")},
        {QStringLiteral("pacing-us"),
         QStringLiteral("Microseconds between input reports (default 1000; 0: as fast as the "
                        "host reads, nothing dropped)."),
         QStringLiteral("us")},
        {QStringLiteral("queue"),
         QStringLiteral("Unread reports a connection holds before reports are dropped "
                        "(default 64; 0: no limit)."),
         QStringLiteral("n")},
        {QStringLiteral("uhid"),
         QStringLiteral("Be a kernel HID device made through /dev/uhid (Linux, uhid module, "
                        "usually root) instead of a device on the virtual bus.")},
        {QStringLiteral("unplugged"), QStringLiteral("Start pulled out; wait for \"plug\".")},
        {QStringLiteral("no-stdin"), QStringLiteral("Ignore standard input.")},
    });
    // process handles --help and unknown options itself and ends the program for them.
    parser.process(app);
    if (!parser.positionalArguments().isEmpty()) {
        complain(
            QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().first()));
        // Status 2 marks a usage error; status 1 is kept for runtime failures such as the signal
        // pipe or plugging in.
        return 2;
    }

    // The profile is parsed first: the model built from it supplies the defaults for serial, meter
    // and firmware, and its family sets the sample limit.
    qint64 profileIndex = 6;
    if (!readNumber(parser, QStringLiteral("profile"), 0, InstrumentProfile::count - 1,
                    profileIndex))
        return 2;
    InstrumentModel model(InstrumentProfile::forIndex(int(profileIndex)));
    const InstrumentProfile &profile = model.profile();

    // The defaults are read back from the new model, so an option that is not given writes the
    // model's own value back unchanged below.
    qint64 serial = model.serialNumber(), meter = model.meterNumber();
    qint64 firmware = model.firmwareVersion(), samples = InstrumentModel::defaultSamples;
    qint64 framePayload = InstrumentModel::defaultFramePayload;
    qint64 pacing = 1000, queue = 64;
    // The bounds match the widths of the setters (32-bit serial and meter, 16-bit firmware). The
    // sample limit follows the family: 140800 payload bytes / 2 gives 70400 single-channel
    // samples, and / 4 gives 35200 four-band.
    if (!readNumber(parser, QStringLiteral("serial"), 0, 0xFFFFFFFF, serial) ||
        !readNumber(parser, QStringLiteral("meter"), 0, 0xFFFFFFFF, meter) ||
        !readNumber(parser, QStringLiteral("firmware"), 0, 0xFFFF, firmware) ||
        !readNumber(parser, QStringLiteral("samples"), 0, Measurement::maxSamples(profile.family),
                    samples) ||
        !readNumber(parser, QStringLiteral("frame-payload"), 1, 0xFFFF, framePayload) ||
        !readNumber(parser, QStringLiteral("pacing-us"), 0, 1000000, pacing) ||
        !readNumber(parser, QStringLiteral("queue"), 0, 100000, queue))
        return 2;
    // The seed is read after the serial, so its default is the final serial, including one given
    // with --serial.
    qint64 seed = serial;
    if (!readNumber(parser, QStringLiteral("seed"), 0, 0xFFFFFFFF, seed))
        return 2;
    // These narrowing casts lose nothing, because readNumber has already bounded every value.
    model.setSerialNumber(quint32(serial));
    model.setMeterNumber(quint32(meter));
    model.setFirmwareVersion(quint16(firmware));
    model.setFramePayload(int(framePayload));
    if (parser.isSet(QStringLiteral("date"))) {
        const QDate date = QDate::fromString(parser.value(QStringLiteral("date")), Qt::ISODate);
        if (!date.isValid()) {
            complain(QStringLiteral("--date must be a date like 2024-03-15"));
            return 2;
        }
        model.setProductionDate(date);
    }
    // The startup pass is recorded once, from the chosen sample count and seed; the console's
    // measure command records later passes.
    model.newPass(int(samples), quint32(seed));
    // Each --fault occurrence is parsed on its own. The first bad one ends the program before any
    // device exists.
    for (const QString &faultText : parser.values(QStringLiteral("fault"))) {
        FaultPlan::Fault fault;
        QString error;
        if (!FaultPlan::parse(faultText, fault, error)) {
            complain(error);
            return 2;
        }
        model.faults().add(fault);
    }

    // A given --usb-serial is used as it is, even empty; only an absent option falls back to the
    // decimal serial number.
    const QString usbSerial = parser.isSet(QStringLiteral("usb-serial"))
                                  ? parser.value(QStringLiteral("usb-serial"))
                                  : QString::number(serial);
    // Owns the transport until main returns, which is after the final unplug.
    std::unique_ptr<SimDevice> device;
    if (parser.isSet(QStringLiteral("uhid"))) {
        // Options that only make sense on the bus are refused with --uhid instead of being
        // silently ignored.
        for (const char *busOnly : {"bus", "name", "queue"}) {
            if (parser.isSet(QLatin1String(busOnly))) {
                complain(QStringLiteral("--%1 does not apply to a kernel HID device (--uhid)%2")
                             .arg(QLatin1String(busOnly),
                                  qstrcmp(busOnly, "queue") == 0
                                      ? QStringLiteral(": the kernel keeps 64 unread reports "
                                                       "per reader")
                                      : QString()));
                return 2;
            }
        }
        auto uhid = std::make_unique<UhidDevice>(model);
        uhid->setUsbSerial(usbSerial);
        uhid->setTiming(pacing);
        device = std::move(uhid);
    } else {
        // --bus wins; otherwise the bus directory comes from HidBusDeviceFile::busDirectory(),
        // which the help text ties to UVMETER_HIDBUS.
        QString bus = parser.value(QStringLiteral("bus"));
        if (bus.isEmpty())
            bus = HidBusDeviceFile::busDirectory();
        if (bus.isEmpty()) {
            complain(QStringLiteral("no bus: give --bus or set UVMETER_HIDBUS"));
            return 2;
        }
        // Profile 6 defaults to serial 2401006, which gives the stem uvmeter-2401006. The stem
        // names a file in the bus directory, so it may not be empty or contain a slash.
        const QString stem = parser.isSet(QStringLiteral("name"))
                                 ? parser.value(QStringLiteral("name"))
                                 : QStringLiteral("uvmeter-%1").arg(serial);
        if (stem.isEmpty() || stem.contains(QLatin1Char('/'))) {
            complain(QStringLiteral("--name must be a plain file name"));
            return 2;
        }
        auto onBus = std::make_unique<BusDevice>(model, bus, stem);
        onBus->setUsbSerial(usbSerial);
        onBus->setTiming(pacing, int(queue));
        device = std::move(onBus);
    }
    // A plain pointer for the lambdas. device outlives app.exec() because it is destroyed only
    // when main returns.
    SimDevice *const face = device.get();
    // These "plugged", "unplugged" and "dropped" lines on stdout are what a driving process
    // watches for.
    QObject::connect(face, &SimDevice::plugged, &app,
                     [face] { say(QStringLiteral("plugged %1").arg(face->location())); });
    QObject::connect(face, &SimDevice::unplugged, &app, [] { say(QStringLiteral("unplugged")); });
    QObject::connect(face, &SimDevice::reportsDropped, &app, [](int count) {
        say(QStringLiteral("dropped %1 input reports: the host did not read them in time")
                .arg(count));
    });

    // Termination signals leave the bus clean: .dev file and socket removed.
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        // This fails before any device is plugged in, so there is nothing to clean up.
        complain(QStringLiteral("cannot set up signal handling"));
        return 1;
    }
    QSocketNotifier signalNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [] {
        char buffer[16];
        // Several signals may have queued several bytes. The non-blocking read ends the loop once
        // the pipe is empty instead of blocking.
        while (::read(signalPipe[0], buffer, sizeof buffer) > 0) {
        }
        // quit returns from exec, so the unplug after it still runs.
        QCoreApplication::quit();
    });
    // sa_flags stays zero, with no SA_RESTART, so a signal can interrupt a read with EINTR. The
    // stdin reader below retries on that.
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);

    // The console acts on the same model and device the transport serves, so its commands change
    // what the host sees.
    SimConsole console(model, *face);
    // Holds a partial line between reads; it lives as long as main, which the by-reference lambda
    // below needs.
    QByteArray pendingInput;
    QSocketNotifier *stdinNotifier = nullptr;
    if (!parser.isSet(QStringLiteral("no-stdin"))) {
        stdinNotifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &app);
        QObject::connect(stdinNotifier, &QSocketNotifier::activated, &app, [&] {
            char buffer[1024];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            // Interrupted by a signal: the next activation reads again.
            if (n < 0 && errno == EINTR)
                return;
            // End of input or a read error. At end of input the descriptor stays readable, so the
            // notifier is switched off before quitting so it does not fire again.
            if (n <= 0) {
                // Whoever drove us is gone.
                stdinNotifier->setEnabled(false);
                QCoreApplication::quit();
                return;
            }
            pendingInput.append(buffer, int(n));
            int newline;
            // Only complete lines run. "plug\nsta" runs plug and keeps "sta" until the rest
            // arrives, and a last line without a newline never runs.
            while ((newline = int(pendingInput.indexOf('\n'))) >= 0) {
                const QString line = QString::fromUtf8(pendingInput.left(newline));
                pendingInput.remove(0, newline + 1);
                const SimConsole::Result result = console.execute(line);
                for (const QString &out : result.output)
                    say(out);
                if (!result.error.isEmpty())
                    complain(result.error);
                // Lines still waiting in the buffer after quit are not run.
                if (result.quit) {
                    QCoreApplication::quit();
                    return;
                }
            }
        });
    }

    // With --unplugged, the device waits for the console's plug. A failure to plug in at startup
    // ends the program with status 1.
    if (!parser.isSet(QStringLiteral("unplugged"))) {
        QString error;
        if (!face->plug(error)) {
            complain(error);
            return 1;
        }
    }
    // However the loop ends (signal, end of input or quit), the device is pulled out here. After
    // the console's quit, this is a second unplug.
    const int status = app.exec();
    face->unplug();
    return status;
}
