/*
 * Runs one uvmeter command from a parsed command line and turns its outcome into an exit status.
 * run() rejects bad arguments, answers help and version, loads the device table and dispatches.
 * Each command returns a MaybeFailure whose message goes to standard error as a single line.
 * Commands that talk to an instrument go through select(), which leaves an open, identified
 * InstrumentSession. Configuration and download then read, and for config set write, through the
 * session's exchange, with command statuses turned into failures by session.failure().
 */
#include "uvmetertool.h"

#include "configurationcommands.h"
#include "curvedownloader.h"
#include "devicefinder.h"
#include "downloadresult.h"
#include "instrumentsession.h"
#include "jsonwriter.h"
#include "measurementcommands.h"
#include "measurementoutput.h"
#include "pageprofile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <unistd.h>

namespace {

// Looks text up in the ProducePage translation context; without a loaded translation,
// QCoreApplication::translate returns the source text unchanged.
QString translated(const char *text)
{
    return QCoreApplication::translate("ProducePage", text);
}

// The progress of a download on one line of a terminal, rewritten in place at most ten
// times a second; nothing at all when standard error is not a terminal.
class ProgressLine
{
public:
    // Progress is shown only when isatty reports the given stream to be a terminal, so output
    // redirected to a file gets no carriage-return lines.
    explicit ProgressLine(FILE *err) : m_err(err), m_shown(::isatty(::fileno(err)) == 1)
    {
        m_sinceUpdate.start();
    }

    void update(const CurveDownloader::Progress &progress)
    {
        if (!m_shown)
            return;
        // A new curve index or the complete state always redraws. Otherwise redraws are held to
        // one per 100 ms, so a byte count changing every few milliseconds is not printed each
        // time.
        const bool change = progress.index != m_index || progress.complete;
        if (!change && m_sinceUpdate.elapsed() < 100)
            return;
        m_index = progress.index;
        m_sinceUpdate.restart();
        const QString text = QStringLiteral("[%1/%2] %3 curve: %4 bytes%5")
                                 .arg(progress.index)
                                 .arg(progress.count)
                                 .arg(CurveDownloader::curveName(progress.curve))
                                 .arg(progress.bytes)
                                 .arg(progress.complete ? QStringLiteral(", complete") : QString());
        // \r returns to the start of the line, and %-60s pads with spaces, so a shorter text
        // overwrites the tail of a longer one.
        std::fprintf(m_err, "\r%-60s", qPrintable(text));
        std::fflush(m_err);
        m_open = true;
    }

    // Ends the line: with text (the download's outcome) or just a line break.
    void finish(const QString &text = QString())
    {
        // finish() acts only when a progress line was drawn, so a stream that is not a terminal,
        // or a download that reported nothing, prints nothing.
        if (!m_shown || !m_open)
            return;
        std::fprintf(m_err, "\r%-60s\n", qPrintable(text));
        std::fflush(m_err);
        m_open = false;
    }

private:
    FILE *m_err;
    bool m_shown;
    bool m_open = false;
    int m_index = 0;
    QElapsedTimer m_sinceUpdate;
};

QString orDash(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

} // namespace

UvmeterTool::UvmeterTool(CommandLine commandLine, std::shared_ptr<HidPlatform> platform, FILE *out,
                         FILE *err)
    : m_line(std::move(commandLine)), m_platform(std::move(platform)), m_out(out), m_err(err)
{
}

UvmeterTool::~UvmeterTool() = default;

// Each write is flushed at once, so standard output is not held back while later work or error
// lines follow.
void UvmeterTool::write(const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), m_out);
    std::fflush(m_out);
}

void UvmeterTool::warn(const QString &line)
{
    std::fprintf(m_err, "uvmeter: warning: %s\n", qPrintable(line));
    std::fflush(m_err);
}

void UvmeterTool::warnings(const InstrumentSession &session)
{
    for (const QString &line : session.warnings())
        warn(line);
}

// Argument errors win over help and version. The device table is loaded before every instrument
// command, list included, because identify() needs it.
int UvmeterTool::run()
{
    MaybeFailure failure;
    if (!m_line.error.isEmpty()) {
        failure = Failure{ExitStatus::BadArguments,
                          m_line.error + QStringLiteral(" (uvmeter --help shows the usage)")};
    } else if (m_line.command == CommandLine::Command::Help) {
        write(CommandLine::usage().toUtf8());
        return 0;
    } else if (m_line.command == CommandLine::Command::Version) {
        write(QStringLiteral("uvmeter %1\n").arg(QCoreApplication::applicationVersion()).toUtf8());
        return 0;
    } else if (!(failure = loadTable())) {
        switch (m_line.command) {
        case CommandLine::Command::List:
            failure = list();
            break;
        case CommandLine::Command::Info:
            failure = info();
            break;
        case CommandLine::Command::ConfigGet:
            failure = configGet();
            break;
        case CommandLine::Command::ConfigSet:
            failure = configSet();
            break;
        case CommandLine::Command::Download:
            failure = download();
            break;
        // Help and Version were already answered above, so in practice only None reaches this
        // case; listing them keeps the switch complete over the enumeration.
        case CommandLine::Command::None:
        case CommandLine::Command::Help:
        case CommandLine::Command::Version:
            failure = Failure{ExitStatus::BadArguments, QStringLiteral("no command given")};
            break;
        }
    }
    if (!failure)
        return 0;
    // Prints one line, "uvmeter: message", and returns the failure's status as the exit code, so a
    // busy instrument exits with ExitStatus::Busy.
    std::fprintf(m_err, "uvmeter: %s\n", qPrintable(failure->message));
    std::fflush(m_err);
    return int(failure->status);
}

MaybeFailure UvmeterTool::loadTable()
{
    // Without a table option the default table is loaded. A given path must name an existing file,
    // otherwise the run fails as bad arguments before any instrument is touched.
    if (m_line.table.isEmpty()) {
        m_table = DeviceTable::load();
        return std::nullopt;
    }
    if (!QFileInfo(m_line.table).isFile())
        return Failure{ExitStatus::BadArguments,
                       QStringLiteral("no device table at %1").arg(m_line.table)};
    m_table = DeviceTable::loadFile(m_line.table);
    return std::nullopt;
}

// --- finding the instrument --------------------------------------------------------------------

MaybeFailure UvmeterTool::select(InstrumentSession &session)
{
    // Finds every instrument and, with --device, keeps those that have that interface path. It
    // then picks one by --serial or by being the only one, and on success leaves the session open
    // and identified with its warnings printed.
    std::vector<DeviceFinder::Device> devices = DeviceFinder::find(*m_platform);
    if (!m_line.device.isEmpty()) {
        std::vector<DeviceFinder::Device> matching;
        for (const DeviceFinder::Device &device : devices)
            if (device.paths.contains(m_line.device))
                matching.push_back(device);
        if (matching.empty())
            return Failure{ExitStatus::NoInstrument,
                           QStringLiteral("no instrument at %1").arg(m_line.device)};
        devices = matching;
    }
    // The busy count feeds the --serial failure message below.
    int busy = 0;
    int inaccessible = 0;
    for (const DeviceFinder::Device &device : devices) {
        busy += device.busy ? 1 : 0;
        inaccessible += device.inaccessible ? 1 : 0;
    }
    if (devices.empty())
        return Failure{ExitStatus::NoInstrument, QStringLiteral("no instrument found")};

    // With --serial, each usable device is opened and identified in turn until one matches by
    // meter serial number or by USB serial. A session that does not match is closed before the
    // next device is tried.
    if (!m_line.serial.isEmpty()) {
        // An instrument that cannot say who it is might be the one asked for.
        MaybeFailure unidentified;
        for (const DeviceFinder::Device &device : devices) {
            if (!device.usable())
                continue;
            if (MaybeFailure failure = session.open(m_platform, device)) {
                unidentified = failure;
                continue;
            }
            const MaybeFailure identified = session.identify(m_table);
            const InstrumentInfo &info = session.info();
            // A match keeps the session open and returns identify's result, which can be a failure
            // when the match came through the USB serial.
            if ((info.identified && QString::number(info.serialNumber) == m_line.serial) ||
                (!info.usbSerial.isEmpty() && info.usbSerial == m_line.serial)) {
                warnings(session);
                return identified;
            }
            // An identify failure is remembered only when the instrument stayed unidentified,
            // because it might still be the one asked for. Open failures above are remembered the
            // same way.
            if (identified && !info.identified)
                unidentified = identified;
            session.close();
        }
        // The reports are ranked: an instrument that could not be identified comes first, then
        // busy ones, then plain absence. With one busy device and no other, the message says "(1
        // held by another program)".
        if (unidentified)
            return Failure{unidentified->status,
                           QStringLiteral("no instrument with serial number %1 found; one "
                                          "could not be identified: %2")
                               .arg(m_line.serial, unidentified->message)};
        if (busy > 0)
            return Failure{ExitStatus::Busy,
                           QStringLiteral("no free instrument with serial number %1 (%2 held by "
                                          "another program)")
                               .arg(m_line.serial)
                               .arg(busy)};
        return Failure{ExitStatus::NoInstrument,
                       QStringLiteral("no instrument with serial number %1").arg(m_line.serial)};
    }

    // Without --serial, more than one candidate is ambiguous even when some are busy, so the user
    // must choose.
    if (devices.size() > 1)
        return Failure{ExitStatus::BadArguments,
                       QStringLiteral("%1 instruments are attached; choose one with --serial or "
                                      "--device (see uvmeter list)")
                           .arg(devices.size())};
    const DeviceFinder::Device &device = devices.front();
    // The busy and inaccessible flags come from the search itself and are reported without any
    // attempt to open.
    if (device.busy)
        return Failure{ExitStatus::Busy,
                       QStringLiteral("the instrument is busy: another program holds it (%1)")
                           .arg(device.path())};
    if (device.inaccessible)
        return Failure{ExitStatus::NoInstrument,
                       QStringLiteral("the instrument at %1 cannot be opened (no access rights? "
                                      "the udev rule of the package grants them)")
                           .arg(device.path())};
    if (MaybeFailure failure = session.open(m_platform, device))
        return failure;
    const MaybeFailure identified = session.identify(m_table);
    warnings(session);
    return identified;
}

// --- list and info -----------------------------------------------------------------------------

MaybeFailure UvmeterTool::list()
{
    // list ignores --device and --serial. It probes every device found, and for each one that is
    // neither busy nor inaccessible it opens its own session.
    const std::vector<DeviceFinder::Device> devices = DeviceFinder::find(*m_platform);
    if (devices.empty())
        return Failure{ExitStatus::NoInstrument, QStringLiteral("no instrument found")};

    struct Row
    {
        InstrumentInfo info;
        QString note;
    };
    QList<Row> rows;
    for (const DeviceFinder::Device &device : devices) {
        Row row;
        row.info.path = device.path();
        row.info.usbSerial = device.usbSerial;
        if (device.busy) {
            row.note = QStringLiteral("busy: another program holds it");
        } else if (device.inaccessible) {
            row.note = QStringLiteral("cannot be opened (no access rights?)");
        } else {
            // The session is scoped to this iteration, so its link closes before the next device
            // is opened.
            InstrumentSession session;
            MaybeFailure failure = session.open(m_platform, device);
            if (!failure)
                failure = session.identify(m_table);
            // The session's info replaces the row's and keeps what identify filled in. When the
            // session left the path empty, for example after a failed open, the device's path is
            // put back.
            row.info = session.info();
            if (row.info.path.isEmpty())
                row.info.path = device.path();
            if (failure)
                row.note = failure->message;
        }
        rows.append(row);
    }

    // The JSON form is an array of {instrument, note} objects, where the note is empty when the
    // probe succeeded.
    if (m_line.format == CommandLine::Format::Json) {
        JsonWriter writer;
        writer.beginArray();
        for (const Row &row : rows) {
            writer.beginObject();
            writer.key(QStringLiteral("instrument"));
            MeasurementOutput::writeInstrument(writer, row.info);
            writer.field(QStringLiteral("note"), row.note);
            writer.endObject();
        }
        writer.endArray();
        write(writer.data());
        return std::nullopt;
    }
    QList<QStringList> table = {{QStringLiteral("SERIAL"), QStringLiteral("METER"),
                                 QStringLiteral("MODEL"), QStringLiteral("PROFILE"),
                                 QStringLiteral("DEVICE"), QStringLiteral("NOTE")}};
    for (const Row &row : rows) {
        const InstrumentInfo &i = row.info;
        table.append(
            {i.identified ? QString::number(i.serialNumber) : QStringLiteral("-"),
             i.identified ? QString::number(i.meterNumber) : QStringLiteral("-"), orDash(i.model),
             i.uiIndex ? QString::number(*i.uiIndex) : QStringLiteral("-"), i.path, row.note});
    }
    // Each column's width is its longest cell, header included. Every column but the last is
    // padded to width + 2, so a 6-character SERIAL column is padded to 8, and trailing spaces are
    // trimmed from each line.
    QList<int> widths(table.first().size(), 0);
    for (const QStringList &line : table)
        for (int c = 0; c < line.size(); ++c)
            widths[c] = qMax(widths[c], int(line.at(c).size()));
    QString text;
    for (const QStringList &line : table) {
        QString out;
        for (int c = 0; c < line.size(); ++c)
            out += c + 1 < line.size() ? line.at(c).leftJustified(widths[c] + 2) : line.at(c);
        text += out.trimmed() + QLatin1Char('\n');
    }
    write(text.toUtf8());
    return std::nullopt;
}

MaybeFailure UvmeterTool::info()
{
    InstrumentSession session;
    if (MaybeFailure failure = select(session))
        return failure;
    // Unlike list, info also reads the firmware version, and a failure there ends the command
    // without output.
    if (MaybeFailure failure = session.readFirmwareVersion())
        return failure;
    const InstrumentInfo &i = session.info();
    if (m_line.format == CommandLine::Format::Json) {
        JsonWriter writer;
        MeasurementOutput::writeInstrument(writer, i);
        write(writer.data());
        return std::nullopt;
    }
    // Numbers are printed as held even when the instrument is unidentified, and an unset profile
    // prints as 0.
    const QList<QPair<QString, QString>> lines = {
        {QStringLiteral("serial number"), QString::number(i.serialNumber)},
        {QStringLiteral("meter number"), QString::number(i.meterNumber)},
        {QStringLiteral("model"), orDash(i.model)},
        {QStringLiteral("profile"), QString::number(i.uiIndex.value_or(0))},
        {QStringLiteral("production date"), orDash(i.productionDate.toString(Qt::ISODate))},
        {QStringLiteral("firmware version"), orDash(i.firmwareVersion)},
        {QStringLiteral("device"), i.path},
    };
    QString text;
    // The label and its colon are padded to 18 columns so the values line up: "serial number:" has
    // 14 characters and gets 4 spaces.
    for (const auto &line : lines)
        text += (line.first + QLatin1Char(':')).leftJustified(18) + line.second + QLatin1Char('\n');
    write(text.toUtf8());
    return std::nullopt;
}

// --- configuration -----------------------------------------------------------------------------

std::variant<ConfigurationSettings, Failure>
UvmeterTool::readConfiguration(InstrumentSession &session, bool damagedGivesDefaults,
                               bool withLanguage)
{
    // The family comes from the page profile, and a missing profile reads as profile 0.
    const int uiIndex = session.info().uiIndex.value_or(0);
    ObservingExchange *exchange = &session.exchange();
    if (!PageProfile::isFourBand(uiIndex)) {
        SingleBandConfiguration config;
        const int status = readSingleBandConfiguration(config, exchange);
        // Only a checksum failure in the reply data counts as a damaged block. With
        // damagedGivesDefaults, the panel's defaults come back instead of a failure.
        if (status == ReplyDataChecksum && damagedGivesDefaults) {
            warn(QStringLiteral("the instrument's configuration block is damaged; the panel's "
                                "defaults are used instead"));
            return ConfigurationSettings::defaults(false, uiIndex);
        }
        // The configuration commands return 1 on success; any other status becomes a failure
        // carrying the page's text.
        if (status != 1)
            return session.failure(status, translated("Read instrument Error!"));
        return ConfigurationSettings::fromSingleBand(config, uiIndex);
    }
    FourBandConfiguration config;
    const int status = readFourBandConfiguration(config, exchange);
    if (status == ReplyDataChecksum && damagedGivesDefaults) {
        // The panel shows its defaults and does not read the language.
        warn(QStringLiteral("the instrument's configuration block is damaged; the panel's "
                            "defaults are used instead"));
        return ConfigurationSettings::defaults(true, uiIndex);
    }
    if (status != 1)
        return session.failure(status, translated("Read instrument Error!"));
    // The language stays 0 when it is not read, as in download, which calls with withLanguage
    // false.
    int language = 0;
    if (withLanguage) {
        const int languageStatus = readLanguage(language, exchange);
        if (languageStatus != 1)
            return session.failure(languageStatus, translated("Read language Error!"));
    }
    return ConfigurationSettings::fromFourBand(config, language, uiIndex);
}

void UvmeterTool::printConfiguration(const ConfigurationSettings &settings)
{
    const QList<ConfigurationSettings::Entry> entries = settings.entries();
    // The JSON form gives every entry's key and value, the trigger power unit, and under "fixed"
    // the keys of entries not offered for change. The text form is one key=value line per entry.
    if (m_line.format == CommandLine::Format::Json) {
        JsonWriter writer;
        writer.beginObject();
        writer.field(QStringLiteral("profile"), settings.uiIndex());
        writer.field(QStringLiteral("family"), settings.isFourBand()
                                                   ? QStringLiteral("four-band")
                                                   : QStringLiteral("single-channel"));
        writer.key(QStringLiteral("settings"));
        writer.beginObject();
        for (const ConfigurationSettings::Entry &entry : entries)
            writer.field(entry.key, entry.value);
        writer.endObject();
        writer.field(QStringLiteral("triggerPowerUnit"), settings.triggerPowerUnit());
        writer.key(QStringLiteral("fixed"));
        writer.beginArray(true);
        for (const ConfigurationSettings::Entry &entry : entries)
            if (!entry.offered)
                writer.value(entry.key);
        writer.endArray();
        writer.endObject();
        write(writer.data());
        return;
    }
    QString text;
    for (const ConfigurationSettings::Entry &entry : entries)
        text += entry.key + QLatin1Char('=') + entry.value + QLatin1Char('\n');
    write(text.toUtf8());
}

MaybeFailure UvmeterTool::configGet()
{
    InstrumentSession session;
    if (MaybeFailure failure = select(session))
        return failure;
    // A read for display never falls back to defaults, so a damaged block is reported as a
    // failure.
    auto read = readConfiguration(session, false);
    if (const Failure *failure = std::get_if<Failure>(&read))
        return *failure;
    printConfiguration(std::get<ConfigurationSettings>(read));
    return std::nullopt;
}

MaybeFailure UvmeterTool::configSet()
{
    InstrumentSession session;
    if (MaybeFailure failure = select(session))
        return failure;
    // A damaged block yields the defaults here, so the assignments can still be applied and
    // written over it.
    auto read = readConfiguration(session, true);
    if (const Failure *failure = std::get_if<Failure>(&read))
        return *failure;
    ConfigurationSettings settings = std::get<ConfigurationSettings>(read);
    // apply() refuses assignments it rejects, and checkWrite() then checks the whole set and
    // yields the blocks to write. Either refusal ends the command as bad arguments before anything
    // reaches the instrument.
    if (const std::optional<QString> refusal = settings.apply(m_line.assignments))
        return Failure{ExitStatus::BadArguments, *refusal};
    const ConfigurationSettings::Write write = settings.checkWrite();
    if (!write.accepted)
        return Failure{ExitStatus::BadArguments, write.message};

    ObservingExchange *exchange = &session.exchange();
    if (!settings.isFourBand()) {
        const int status = writeSingleBandConfiguration(write.singleBand, exchange);
        if (status != 1)
            return session.failure(status, translated("Write instrument Error!"));
    } else {
        // The language goes first; without it the configuration is not written.
        const int languageStatus = writeLanguage(write.language, exchange);
        if (languageStatus != 1)
            return session.failure(languageStatus, translated("Write language Error!"));
        const int status = writeFourBandConfiguration(write.fourBand, exchange);
        if (status != 1)
            return session.failure(status, translated("Write instrument Error!"));
    }
    // As the panel does after a write: show what the instrument now holds.
    auto reread = readConfiguration(session, false);
    // A failed reread keeps its status, and its message notes that the write itself went through.
    if (Failure *failure = std::get_if<Failure>(&reread)) {
        failure->message += QStringLiteral("; the configuration was written");
        return *failure;
    }
    const ConfigurationSettings &held = std::get<ConfigurationSettings>(reread);
    // The instrument keeps the trigger power in its own steps (whole numbers of the unit, or
    // coarser); a value between two steps is held as the lower one, which the user should know.
    for (const ConfigurationSettings::Assignment &assignment : m_line.assignments) {
        if (assignment.key != QLatin1String("trigger-power"))
            continue;
        for (const ConfigurationSettings::Entry &entry : held.entries()) {
            bool askedOk = false;
            bool heldOk = false;
            const double asked = assignment.value.trimmed().toDouble(&askedOk);
            const double now = entry.value.toDouble(&heldOk);
            // Only numeric differences warn: asking for 12.5 when 12 is held warns, while "12.0"
            // against "12" compares equal and stays silent.
            if (entry.key == assignment.key && askedOk && heldOk && asked != now)
                warn(QStringLiteral("trigger-power %1 %2 is held as %3 %2, the instrument's step")
                         .arg(assignment.value.trimmed(), held.triggerPowerUnit(), entry.value));
        }
    }
    printConfiguration(held);
    return std::nullopt;
}

// --- download ----------------------------------------------------------------------------------

MaybeFailure UvmeterTool::download()
{
    // The steps run in order: select and identify, read the firmware version, read the panel
    // configuration for profile 6, read the summary, stream the curves, close the link, and write
    // the output.
    InstrumentSession session;
    if (MaybeFailure failure = select(session))
        return failure;
    if (MaybeFailure failure = session.readFirmwareVersion())
        return failure;

    DownloadResult result;
    result.instrument = session.info();
    result.uiIndex = session.info().uiIndex.value_or(0);
    const std::optional<PageProfile> profile = PageProfile::forIndex(result.uiIndex);
    result.oneDecimal = profile->oneDecimal;
    result.temperatureShown = profile->temperatureShown;
    // Only profile 6 takes the band mask and unit from the panel; other profiles keep the result's
    // own values.
    if (result.uiIndex == 6) {
        // The bands downloaded and the unit of the summary are the panel's, as read; a damaged
        // block leaves the panel's defaults, with which the page still downloads.
        auto read = readConfiguration(session, true, false);
        if (const Failure *failure = std::get_if<Failure>(&read))
            return *failure;
        const ConfigurationSettings &settings = std::get<ConfigurationSettings>(read);
        result.bandMask = settings.bandMask();
        result.unitId = settings.unitId();
    }

    ObservingExchange *exchange = &session.exchange();
    // Local time with its offset, so that a log read elsewhere still places it.
    const QDateTime now = QDateTime::currentDateTime();
    // Fixing the current offset makes the ISO text carry it, such as "+02:00", instead of a bare
    // local time.
    result.downloadedAt = now.toOffsetFromUtc(now.offsetFromUtc());
    if (PageProfile::isFourBand(result.uiIndex)) {
        FourBandSummary summary;
        const int status = readFourBandSummary(summary, exchange);
        if (status != 1)
            return session.failure(status, translated("Read instrument Error!"));
        result.setSummary(summary);
    } else {
        SingleBandSummary summary;
        const int status = readSingleBandSummary(summary, exchange);
        if (status != 1)
            return session.failure(status, translated("Read instrument Error!"));
        result.setSummary(summary);
    }

    // The stream and stall timeouts come from the command line. The callback redraws the progress
    // line for each report the downloader makes.
    CurveDownloader downloader(session.exchange());
    downloader.streamTimeoutMs = m_line.streamTimeoutMs;
    downloader.stallTimeoutMs = m_line.stallTimeoutMs;
    ProgressLine progress(m_err);
    const MaybeFailure failure = downloader.download(
        result.uiIndex, result.bandMask, result.temperatureShown, result.record,
        [&progress](const CurveDownloader::Progress &p) { progress.update(p); });
    // The line ends with the page's success text, or with just a line break on failure, so the
    // error line starts on a fresh line.
    progress.finish(failure ? QString() : translated("Get data success."));
    if (failure)
        return failure;
    // The link is closed before any output is written, so the instrument is released during a slow
    // file write.
    session.close();

    const bool toFile = !m_line.toStandardOutput();
    switch (m_line.format) {
    case CommandLine::Format::Xlsx:
        // xlsx always goes to the --out path. CSV and JSON go to standard output when
        // toStandardOutput() says so.
        return MeasurementOutput::writeXlsx(MeasurementOutput::table(result), m_line.out);
    case CommandLine::Format::Csv: {
        const QByteArray data = MeasurementOutput::csv(MeasurementOutput::table(result));
        if (toFile)
            return MeasurementOutput::writeFile(data, m_line.out);
        write(data);
        return std::nullopt;
    }
    case CommandLine::Format::Json:
    // A download has no text table, so the text format falls through to the JSON output.
    case CommandLine::Format::Text:
        break;
    }
    const QByteArray data = MeasurementOutput::json(result);
    if (toFile)
        return MeasurementOutput::writeFile(data, m_line.out);
    write(data);
    return std::nullopt;
}
