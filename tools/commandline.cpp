/*
 * Turns uvmeter's argument list into a CommandLine value and holds the help text printed for it.
 * parse hands the arguments to a QCommandLineParser and then checks them in a fixed order: after a
 * parser error, help and version return before any other check, then come the instrument selection
 * and timeouts, then the command words, then --out and the format. The first failed check stores
 * its message in error and returns at once, so the other fields are only meaningful while error is
 * empty. usage appends Failure's exit status table to its fixed text.
 */
#include "commandline.h"

#include "failure.h"

#include <QCommandLineParser>

namespace {

// Seconds on the command line, milliseconds inside; false for anything but a positive number
// of at most a day.
bool readSeconds(const QString &text, int &ms)
{
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    // Writing the test as !(seconds > 0) also refuses NaN, because every comparison with NaN is
    // false; infinity fails the upper bound.
    if (!ok || !(seconds > 0) || seconds > 86400)
        return false;
    // Example: "2.5" gives 2500 ms; "0.0004" gives 0.4, which truncates to 0, and qMax lifts it to
    // 1 ms. The upper bound of 86400 s is 86,400,000 ms, so the int cannot overflow.
    ms = qMax(1, int(seconds * 1000));
    return true;
}

bool endsWith(const QString &path, const char *suffix)
{
    // The comparison ignores case, so an --out of "DATA.CSV" still counts as csv.
    return path.endsWith(QLatin1String(suffix), Qt::CaseInsensitive);
}

} // namespace

QString CommandLine::usage()
{
    // The exit status lines are not written here; they come from Failure's table and follow the
    // fixed text.
    return QStringLiteral(
               "Usage: uvmeter [options] COMMAND\n"
               "\n"
               "Commands:\n"
               "  list                      the attached instruments\n"
               "  info                      serial number, meter number, model, profile, "
               "production date, firmware\n"
               "  config get                the instrument's configuration as KEY=VALUE lines\n"
               "  config set KEY=VALUE...   change settings (checked as the program's panel "
               "checks them)\n"
               "  download                  the last measurement: summary and curves\n"
               "\n"
               "Settings: trigger-mode (manual, auto), trigger-power, smoothing (off, 50Hz, "
               "60Hz);\n"
               "four-band instruments also language (chinese, english), bands (e.g. UVA,UVC),\n"
               "trigger-band (UVA..UVV), standard (enterprise, national), unit (uW/cm2, mW/cm2, "
               "W/m2).\n"
               "\n"
               "Options:\n"
               "  --serial N            the instrument with this serial number (see list)\n"
               "  --device PATH         the instrument at this interface path (see list)\n"
               "  --format F            download: json (default), csv or xlsx; list, info and "
               "config:\n"
               "                        text (default) or json\n"
               "  --out FILE            write the download to FILE (xlsx needs a name ending in "
               ".xlsx;\n"
               "                        the format follows a .json, .csv or .xlsx name)\n"
               "  --table FILE          the device table to use instead of the installed "
               "meterno\n"
               "  --stream-timeout S    seconds one curve may take (default 180)\n"
               "  --stall-timeout S     seconds a curve may send nothing (default 15)\n"
               "  -v, --verbose         the link's debug lines and the instrument's notices\n"
               "  -h, --help            this text\n"
               "  --version             the program's version\n"
               "\n"
               "UVMETER_HIDBUS=DIR uses the virtual HID bus in DIR instead of USB devices.\n"
               "\n"
               "Exit status:\n") +
           Failure::statusTable() + QLatin1Char('\n');
}

CommandLine CommandLine::parse(const QStringList &arguments)
{
    CommandLine line;
    QCommandLineParser parser;
    // A value name as the third argument makes the option take a value. The descriptions stay
    // empty because usage() writes the whole help text itself.
    const QCommandLineOption serial(QStringLiteral("serial"), QString(), QStringLiteral("n"));
    const QCommandLineOption device(QStringLiteral("device"), QString(), QStringLiteral("path"));
    const QCommandLineOption format(QStringLiteral("format"), QString(), QStringLiteral("f"));
    const QCommandLineOption out(QStringLiteral("out"), QString(), QStringLiteral("file"));
    const QCommandLineOption table(QStringLiteral("table"), QString(), QStringLiteral("file"));
    const QCommandLineOption streamTimeout(QStringLiteral("stream-timeout"), QString(),
                                           QStringLiteral("s"));
    const QCommandLineOption stallTimeout(QStringLiteral("stall-timeout"), QString(),
                                          QStringLiteral("s"));
    const QCommandLineOption verbose({QStringLiteral("v"), QStringLiteral("verbose")}, QString());
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption version(QStringLiteral("version"), QString());
    parser.addOptions(
        {serial, device, format, out, table, streamTimeout, stallTimeout, verbose, help, version});
    // QCommandLineParser treats the first element as the program name, and the arguments given
    // here exclude it, so a placeholder is put in front. Parsing fails on unknown options or on an
    // option missing its value.
    if (!parser.parse(QStringList{QStringLiteral("uvmeter")} + arguments)) {
        line.error = parser.errorText();
        return line;
    }
    // Help is tested before version, so a command line with both prints help, and neither looks at
    // any other option or command.
    if (parser.isSet(help)) {
        line.command = Command::Help;
        return line;
    }
    if (parser.isSet(version)) {
        line.command = Command::Version;
        return line;
    }

    line.verbose = parser.isSet(verbose);
    // The serial is trimmed, so "--serial ' '" ends up empty and is refused below. The device path
    // is kept exactly as given.
    line.serial = parser.value(serial).trimmed();
    line.device = parser.value(device);
    line.out = parser.value(out);
    line.table = parser.value(table);
    // isSet tells an option that was given, even if empty, from one that is absent; a given but
    // empty serial is still a conflict with --device.
    if (parser.isSet(serial) && parser.isSet(device)) {
        line.error = QStringLiteral("give either --serial or --device, not both");
        return line;
    }
    if (parser.isSet(serial) && line.serial.isEmpty()) {
        line.error = QStringLiteral("--serial needs a serial number");
        return line;
    }
    // readSeconds writes the milliseconds only on success, so an absent option keeps the 180000 ms
    // default.
    if (parser.isSet(streamTimeout) &&
        !readSeconds(parser.value(streamTimeout), line.streamTimeoutMs)) {
        line.error = QStringLiteral("--stream-timeout needs a number of seconds");
        return line;
    }
    if (parser.isSet(stallTimeout) &&
        !readSeconds(parser.value(stallTimeout), line.stallTimeoutMs)) {
        line.error = QStringLiteral("--stall-timeout needs a number of seconds");
        return line;
    }

    // Example: "config set unit=mW/cm2 bands=UVA" gives the command word "config", the sub-command
    // "set" and two assignment words.
    QStringList words = parser.positionalArguments();
    if (words.isEmpty()) {
        line.error = QStringLiteral("no command given (list, info, config get, config set, "
                                    "download)");
        return line;
    }
    const QString command = words.takeFirst();
    if (command == QLatin1String("list")) {
        line.command = Command::List;
    } else if (command == QLatin1String("info")) {
        line.command = Command::Info;
    } else if (command == QLatin1String("download")) {
        line.command = Command::Download;
    } else if (command == QLatin1String("config")) {
        // "config" with nothing after it leaves sub empty, which falls through to the "config
        // needs get or set" refusal.
        const QString sub = words.isEmpty() ? QString() : words.takeFirst();
        if (sub == QLatin1String("get")) {
            line.command = Command::ConfigGet;
        } else if (sub == QLatin1String("set")) {
            line.command = Command::ConfigSet;
            if (words.isEmpty()) {
                line.error = QStringLiteral("config set needs at least one KEY=VALUE setting");
                return line;
            }
            // Only the shape of each word is checked here: it needs an '=' with a key before it.
            // Neither key nor value is matched against any instrument's settings at this point.
            for (const QString &word : std::as_const(words)) {
                const std::optional<ConfigurationSettings::Assignment> assignment =
                    ConfigurationSettings::parseAssignment(word);
                if (!assignment) {
                    line.error = QStringLiteral("\"%1\" is no KEY=VALUE setting").arg(word);
                    return line;
                }
                line.assignments.append(*assignment);
            }
            // Emptied because the assignments have been used up; otherwise the check below would
            // report the first one as an unexpected argument.
            words.clear();
        } else {
            line.error = QStringLiteral("config needs get or set");
            return line;
        }
    } else {
        line.error = QStringLiteral("unknown command \"%1\"").arg(command);
        return line;
    }
    // Example: "list extra" is refused with unexpected argument "extra"; "config get x" is refused
    // the same way.
    if (!words.isEmpty()) {
        line.error = QStringLiteral("unexpected argument \"%1\"").arg(words.first());
        return line;
    }

    const bool download = line.command == Command::Download;
    // This refuses even "--out -" for commands other than download, because the check is isSet and
    // not the value.
    if (!download && parser.isSet(out)) {
        line.error = QStringLiteral("--out is for download only");
        return line;
    }
    // Lowercased, so "--format JSON" is accepted.
    QString formatName = parser.value(format).toLower();
    // Only a download with a named file and no --format infers the format: "report.csv" gives csv
    // and "report.xlsx" gives xlsx. A .json or any other name stays empty and becomes json below.
    if (formatName.isEmpty() && download && !line.toStandardOutput()) {
        // The file name says what it wants.
        if (endsWith(line.out, ".csv"))
            formatName = QStringLiteral("csv");
        else if (endsWith(line.out, ".xlsx"))
            formatName = QStringLiteral("xlsx");
    }
    if (formatName.isEmpty())
        formatName = download ? QStringLiteral("json") : QStringLiteral("text");
    // Each name is valid only for some commands: json for all, text for everything but download,
    // csv and xlsx for download only.
    if (formatName == QLatin1String("json"))
        line.format = Format::Json;
    else if (formatName == QLatin1String("text") && !download)
        line.format = Format::Text;
    else if (formatName == QLatin1String("csv") && download)
        line.format = Format::Csv;
    else if (formatName == QLatin1String("xlsx") && download)
        line.format = Format::Xlsx;
    else {
        line.error = download ? QStringLiteral("--format for download is json, csv or xlsx")
                              : QStringLiteral("--format for this command is text or json");
        return line;
    }
    // The spreadsheet engine picks the file type by the name: only "xlsx" gives an xlsx file.
    if (line.format == Format::Xlsx &&
        (line.toStandardOutput() || !line.out.endsWith(QLatin1String("xlsx")))) {
        // This test is case-sensitive, unlike the inference above: an --out of "report.XLSX"
        // selects xlsx there and is then refused here.
        line.error = QStringLiteral("--format xlsx needs --out with a file name ending in .xlsx");
        return line;
    }
    return line;
}
