#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QTest>

// uvmeter-sim as a separate program on a virtual HID bus, as a user runs it: commanded through
// its standard input ("plug", "unplug", "fault …", "quit"), heard through the lines it prints.
// The program is the one built next to the test; it is pulled out and stopped on destruction.
class SimulatorProcess
{
public:
    static constexpr int kLongWait = 60000;

    SimulatorProcess(const QString &bus, const QStringList &options)
    {
        m_process.setProgram(QCoreApplication::applicationDirPath() +
                             QStringLiteral("/uvmeter-sim"));
        m_process.setArguments(QStringList{QStringLiteral("--bus"), bus} + options);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
    }
    ~SimulatorProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.write("quit\n");
            if (!m_process.waitForFinished(5000))
                m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    SimulatorProcess(const SimulatorProcess &) = delete;
    SimulatorProcess &operator=(const SimulatorProcess &) = delete;

    bool started() { return m_process.waitForStarted(kLongWait); }
    void command(const QByteArray &line) { m_process.write(line + '\n'); }

    // Waits, with events processed (the program under test keeps running), for a line of the
    // simulator's output that starts with prefix; false when the simulator ended first.
    bool waitFor(const QString &prefix)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < kLongWait) {
            while (m_process.canReadLine()) {
                const QString line = takeLine();
                if (line.startsWith(prefix))
                    return true;
            }
            if (m_process.state() == QProcess::NotRunning)
                return false;
            QTest::qWait(20);
        }
        return false;
    }

    // The last lines the simulator printed (it reports plugging, unplugging, faults and
    // dropped reports), for a failure's message.
    QString recentOutput()
    {
        while (m_process.canReadLine())
            takeLine();
        return m_lines.join(QStringLiteral(" | "));
    }

private:
    QString takeLine()
    {
        const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
        m_lines.append(line);
        if (m_lines.size() > 8)
            m_lines.removeFirst();
        return line;
    }

    QProcess m_process;
    QStringList m_lines;
};
