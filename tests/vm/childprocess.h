#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTest>

namespace vmtest {

// A program of the build (uvmeter-sim, uv-energy-meter) as a child process of a test in the
// test machine, fed lines on its standard input, its merged output searched for text. It sees
// the kernel's devices, never a virtual bus, and is never left waiting for a click. Waiting
// runs the test's event loop. GUI thread of the test only.
class ChildProcess
{
public:
    ~ChildProcess() { stop(); }

    bool start(const QString &program, const QStringList &arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("UVMETER_HIDBUS"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Information boxes go to standard error instead of waiting for a click.
        environment.insert(QStringLiteral("UVM_NONINTERACTIVE"), QStringLiteral("1"));
        m_process.setProcessEnvironment(environment);
        m_process.setWorkingDirectory(QCoreApplication::applicationDirPath());
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setProgram(QCoreApplication::applicationDirPath() + QLatin1Char('/') + program);
        m_process.setArguments(arguments);
        m_process.start();
        return m_process.waitForStarted(10000);
    }

    void command(const QByteArray &line)
    {
        m_process.write(line + '\n');
        m_process.waitForBytesWritten(10000);
    }

    // Waits until the output holds text at least times times (30 s at most: programs start
    // slowly under emulation).
    bool waitFor(const QByteArray &text, int times = 1)
    {
        QDeadlineTimer deadline(30000);
        while (output().count(text) < times) {
            if (deadline.hasExpired() || m_process.state() != QProcess::Running)
                return output().count(text) >= times;
            QTest::qWait(20);
        }
        return true;
    }

    QByteArray output()
    {
        m_output += m_process.readAll();
        return m_output;
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished(10000);
    }

    QProcess &process() { return m_process; }

private:
    QProcess m_process;
    QByteArray m_output;
};

} // namespace vmtest
