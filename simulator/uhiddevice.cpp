/*
 * Makes InstrumentModel a kernel HID device by writing events to /dev/uhid and reading the
 * kernel's events back from the same non-blocking descriptor. plug() opens the node and sends the
 * create request. A socket notifier then runs readEvents(), which feeds output reports through the
 * request assembler into a ReportSchedule and refuses feature-report requests. pump() sends each
 * input report that has become due and re-arms the single-shot pacer for the next one, while a
 * Remove step unplugs the device and may start the replug timer. The open descriptor doubles as
 * the plugged flag.
 */
#include "uhiddevice.h"

#include "instrumentmodel.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <linux/uhid.h>
#include <unistd.h>

namespace {

// The instrument's descriptor: a vendor-defined data pipe, report 0x3F of 63 bytes each way.
const quint8 descriptorBytes[] = {
    0x06, 0x00, 0xff, 0x09, 0x01, 0xa1, 0x01, // vendor page, application
    0x85, 0x3f, 0x95, 0x3f, 0x75, 0x08, 0x25, 0x01, 0x15, 0x01, 0x09, 0x01, 0x81, 0x02, // input
    0x85, 0x3f, 0x95, 0x3f, 0x75, 0x08, 0x25, 0x01, 0x15, 0x01, 0x09, 0x01, 0x91, 0x02, // output
    0xc0,
};

// The bus field of the create request; location() prints the same 0003.
constexpr quint16 busUsb = 0x03;

// The kernel's event is large (the create request holds a whole descriptor); keep it off the
// stack and zeroed.
std::unique_ptr<uhid_event> newEvent(quint32 type)
{
    auto event = std::make_unique<uhid_event>();
    std::memset(event.get(), 0, sizeof(uhid_event));
    event->type = type;
    return event;
}

QString errnoText()
{
    // Reads errno when called, so it must come before anything else that can change errno.
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

UhidDevice::UhidDevice(InstrumentModel &model, QObject *parent) : SimDevice(parent), m_model(model)
{
    // pump() re-arms it for each next due report; precise timing keeps the pacing close to the
    // interval.
    m_pacer.setSingleShot(true);
    m_pacer.setTimerType(Qt::PreciseTimer);
    connect(&m_pacer, &QTimer::timeout, this, &UhidDevice::pump);
    m_replug.setSingleShot(true);
    // Replug after a Remove step; if the device was plugged by hand meanwhile, nothing happens,
    // and a failure only warns.
    connect(&m_replug, &QTimer::timeout, this, [this] {
        QString error;
        if (!isPlugged() && !plug(error))
            qWarning("uvmeter-sim: %s", qPrintable(error));
    });
    // Started once: nowUs() and the schedule's due times all count from here.
    m_clock.start();
}

UhidDevice::~UhidDevice()
{
    unplug();
}

void UhidDevice::setTiming(qint64 reportIntervalUs)
{
    m_intervalUs = qMax<qint64>(0, reportIntervalUs);
}

QByteArray UhidDevice::reportDescriptor()
{
    return QByteArray(reinterpret_cast<const char *>(descriptorBytes), sizeof descriptorBytes);
}

QString UhidDevice::location() const
{
    return QStringLiteral("%1 (HID 0003:%2:%3, serial \"%4\")")
        .arg(QLatin1String(nodePath))
        .arg(vendorId, 4, 16, QLatin1Char('0'))
        .arg(productId, 4, 16, QLatin1Char('0'))
        .arg(m_usbSerial);
}

qint64 UhidDevice::nowUs() const
{
    return m_clock.nsecsElapsed() / 1000;
}

bool UhidDevice::send(const void *event)
{
    ssize_t n;
    // Retries a write cut short by a signal; a partial write counts as a failure.
    do {
        n = ::write(m_fd, event, sizeof(uhid_event));
    } while (n < 0 && errno == EINTR);
    return n == ssize_t(sizeof(uhid_event));
}

bool UhidDevice::plug(QString &error)
{
    if (isPlugged())
        return true;
    m_replug.stop();
    // Non-blocking, so readEvents() can drain until EAGAIN without stalling the event loop.
    const int fd = ::open(nodePath, O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = QStringLiteral("cannot open %1: %2 (the uhid module must be loaded and %1 "
                               "writable, usually by root)")
                    .arg(QLatin1String(nodePath), errnoText());
        return false;
    }

    auto event = newEvent(UHID_CREATE2);
    uhid_create2_req &create = event->u.create2;
    const QByteArray name("UV Energy Meter HID");
    const QByteArray phys("uvmeter-sim/input0");
    // Cut to leave room for the terminating zero, which the zeroed event already holds.
    const QByteArray uniq = m_usbSerial.toUtf8().left(int(sizeof create.uniq) - 1);
    std::memcpy(create.name, name.constData(), size_t(name.size()));
    std::memcpy(create.phys, phys.constData(), size_t(phys.size()));
    std::memcpy(create.uniq, uniq.constData(), size_t(uniq.size()));
    create.rd_size = sizeof descriptorBytes;
    std::memcpy(create.rd_data, descriptorBytes, sizeof descriptorBytes);
    create.bus = busUsb;
    create.vendor = vendorId;
    create.product = productId;
    create.version = 0x0100;
    // Set before send() because send() writes to m_fd; reset on failure so isPlugged() stays
    // false.
    m_fd = fd;
    if (!send(event.get())) {
        error =
            QStringLiteral("%1 refused the device: %2").arg(QLatin1String(nodePath), errnoText());
        ::close(fd);
        m_fd = -1;
        return false;
    }
    // A new device starts with no half-assembled request and no pending reply.
    m_assembler = RequestAssembler();
    m_schedule.clear();
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &UhidDevice::readEvents);
    emit plugged();
    return true;
}

void UhidDevice::unplug()
{
    m_replug.stop();
    // Stops a pending replug even when already unplugged, so unplug() also cancels an automatic
    // replug.
    if (!isPlugged())
        return;
    m_pacer.stop();
    m_schedule.clear();
    // The notifier may be the one whose signal brought us here.
    m_notifier->setEnabled(false);
    m_notifier->deleteLater();
    m_notifier = nullptr;
    // Closing the file destroys the device too; saying so first makes the removal explicit.
    send(newEvent(UHID_DESTROY).get());
    ::close(m_fd);
    m_fd = -1;
    emit unplugged();
}

void UhidDevice::fail(const QString &what)
{
    qWarning("uvmeter-sim: %s: %s; the instrument is pulled out", qPrintable(what),
             qPrintable(errnoText()));
    unplug();
}

void UhidDevice::readEvents()
{
    auto event = newEvent(0);
    // Checked on each pass because fail() may close the descriptor while events are handled.
    while (isPlugged()) {
        const ssize_t n = ::read(m_fd, event.get(), sizeof(uhid_event));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (n <= 0) {
            fail(QStringLiteral("reading %1").arg(QLatin1String(nodePath)));
            return;
        }
        switch (event->type) {
        case UHID_OUTPUT:
            handleOutput(event->u.output.data,
                         qMin(int(event->u.output.size), int(sizeof event->u.output.data)));
            break;
        case UHID_GET_REPORT: {
            // The instrument has no feature reports: refuse at once rather than let the
            // asking program wait for the kernel's time-out.
            auto reply = newEvent(UHID_GET_REPORT_REPLY);
            reply->u.get_report_reply.id = event->u.get_report.id;
            reply->u.get_report_reply.err = EIO;
            if (!send(reply.get()))
                return fail(QStringLiteral("answering a feature report request"));
            break;
        }
        case UHID_SET_REPORT: {
            auto reply = newEvent(UHID_SET_REPORT_REPLY);
            reply->u.set_report_reply.id = event->u.set_report.id;
            reply->u.set_report_reply.err = EIO;
            if (!send(reply.get()))
                return fail(QStringLiteral("answering a feature report"));
            break;
        }
        default:
            // Start, stop, open and close change nothing: a USB instrument sends its reports
            // whether or not anyone listens.
            break;
        }
    }
    // Sends at once what the requests just read made due, without waiting for the pacer.
    pump();
}

void UhidDevice::handleOutput(const quint8 *data, int size)
{
    for (const QByteArray &frame : m_assembler.feed(data, size)) {
        // A new request replaces what is left of the previous reply, as on the instrument.
        m_schedule.setIntervalUs(m_intervalUs);
        m_schedule.start(m_model.handleRequest(frame), nowUs());
    }
}

void UhidDevice::pump()
{
    if (!isPlugged())
        return;
    const qint64 now = nowUs();
    auto event = newEvent(UHID_INPUT2);
    // Each report is popped with the current time, where the in-process platform pops at the due
    // time.
    while (!m_schedule.isEmpty() && m_schedule.nextDueUs() <= now) {
        const ReportSchedule::Step &step = m_schedule.next();
        if (step.kind == ReportSchedule::StepKind::Remove) {
            const int replug = step.replugAfterMs;
            unplug();
            if (replug >= 0)
                m_replug.start(replug);
            return;
        }
        // Reports longer than the kernel event's buffer are cut to fit.
        const int size = qMin(int(step.report.size()), int(sizeof event->u.input2.data));
        event->u.input2.size = quint16(size);
        std::memcpy(event->u.input2.data, step.report.constData(), size_t(size));
        if (!send(event.get()))
            return fail(QStringLiteral("sending an input report"));
        m_schedule.pop(now);
    }
    // A schedule that waits forever needs no timer.
    if (m_schedule.isEmpty() || m_schedule.nextDueUs() == ReportSchedule::never) {
        m_pacer.stop();
        return;
    }
    // Rounds up to whole milliseconds so the timer never fires early, e.g. 1500 µs gives 2 ms; the
    // bound keeps the int in range.
    const qint64 waitMs = (m_schedule.nextDueUs() - now + 999) / 1000;
    m_pacer.start(int(qBound(qint64(0), waitMs, qint64(60000))));
}
