#pragma once

#include "clinker.h"
#include "frameexchange.h"
#include "messagehelper.h"
#include "producepage.h"
#include "protocolmessages.h"
#include "simulatedhidplatform.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class InstrumentModel;

// One measurement page over one simulated instrument in-process, wired as the main window wires
// them: the real USB link and frame exchange over the simulator's HidPlatform adapter, the
// shipped device table, every box and protocol notice recorded. GUI thread only.
class SimBench
{
public:
    // The six curve arrays of the page, in the order of the download chain.
    struct Curves
    {
        QByteArray power, uva, uvb, uvc, uvv, temperature;
        bool operator==(const Curves &other) const;
        bool isEmpty() const { return *this == Curves(); }
    };

    // An instrument of page profile `profile`, plugged in but not yet connected; bandMask
    // (four-band only, 0: the model's own) chooses the measured bands. The page reads the
    // device table at tablePath (empty: the shipped one).
    explicit SimBench(int profile, int bandMask = 0, const QString &tablePath = QString());
    ~SimBench();
    SimBench(const SimBench &) = delete;
    SimBench &operator=(const SimBench &) = delete;

    // Adds a fault, as uvmeter-sim takes it; false when the text is not a fault.
    bool fault(const QString &faultText);
    void clearFaults();
    void withModel(const std::function<void(InstrumentModel &)> &fn);

    // What the main window does when the instrument arrives and when it leaves.
    bool connect();
    void disconnect();
    bool isConnected() const { return m_link != nullptr; }
    bool isPlugged();
    void unplug();
    void plug();

    // Presses a button of the page by its object name.
    void click(const char *name);
    // Presses "Get Data" and waits until the download has ended one way or the other.
    bool download(int timeoutMs = 60000);
    QString text(const char *name) const;

    Curves curves() const;
    ProducePage &page() { return *m_page; }
    SimulatedHidPlatform &platform() { return *m_platform; }
    MessageHelper::Recorder &boxes() { return m_boxes; }
    QStringList &notices() { return m_notices; }

private:
    std::shared_ptr<SimulatedHidPlatform> m_platform;
    QString m_path;
    CLinker *m_link = nullptr;
    LinkFrameExchange m_exchange{&m_link};
    MessageHelper::Recorder m_boxes;
    QStringList m_notices;
    ProtocolMessages::Sink m_previousSink;
    std::unique_ptr<ProducePage> m_page;
};
