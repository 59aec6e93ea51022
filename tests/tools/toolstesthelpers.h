#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include "simulatorprocess.h"

#include <memory>

// uvmeter-sim and uvmeter as separate programs on a virtual HID bus in a temporary directory,
// as a user would run them. The programs are the ones built next to the test.
namespace toolstest {

constexpr int kLongWait = 60000;

inline QString program(const char *name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name);
}

struct Result
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    bool finished = false;

    QStringList errorLines() const
    {
        return QString::fromUtf8(err).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QJsonDocument json() const { return QJsonDocument::fromJson(out); }
};

// uvmeter started with arguments on bus; collect its result with finish().
class Uvmeter
{
public:
    Uvmeter(const QString &bus, const QStringList &arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("UVMETER_HIDBUS"), bus);
        m_process.setProcessEnvironment(environment);
        m_process.setProgram(program("uvmeter"));
        m_process.setArguments(arguments);
        m_process.start();
    }
    Result finish()
    {
        Result result;
        // It may have ended already while events were processed (waiting for a simulator).
        result.finished = m_process.state() == QProcess::NotRunning
                              ? m_process.error() != QProcess::FailedToStart
                              : m_process.waitForFinished(kLongWait);
        if (!result.finished)
            m_process.kill();
        result.exitCode =
            m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
        result.out = m_process.readAllStandardOutput();
        result.err = m_process.readAllStandardError();
        return result;
    }

private:
    QProcess m_process;
};

inline Result run(const QString &bus, const QStringList &arguments)
{
    return Uvmeter(bus, arguments).finish();
}

} // namespace toolstest
