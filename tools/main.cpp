// uvmeter: the command-line companion of the UV energy meter, for logging without a window.

#include "commandline.h"
#include "hidplatform.h"
#include "protocolmessages.h"
#include "uvmetertool.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

bool verbose = false;

// The link and the commands write debug lines for the program's debug output; a logging tool
// keeps standard error for its own single failure line unless asked for more.
void messageHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (!verbose && type != QtCriticalMsg && type != QtFatalMsg)
        return;
    std::fprintf(stderr, "%s\n", qPrintable(message.trimmed()));
    std::fflush(stderr);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("uvmeter"));
    QCoreApplication::setApplicationVersion(QStringLiteral(UVM_VERSION));

    const CommandLine line = CommandLine::parse(QCoreApplication::arguments().mid(1));
    verbose = line.verbose;
    qInstallMessageHandler(messageHandler);
    // The identification commands' fixed notices are part of the verbose output only: the
    // failure line says what went wrong.
    ProtocolMessages::setSink([](const QString &title, const QString &text) {
        if (verbose)
            std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
    });

    UvmeterTool tool(line, HidPlatform::create());
    return tool.run();
}
