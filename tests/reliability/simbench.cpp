/*
 * Builds a measurement page over one simulated instrument and drives it as tests need. The
 * constructor points the device table at a chosen folder, diverts protocol notices into a list and
 * plugs in a model with a fresh pass; the destructor disconnects, destroys the page, then undoes
 * those overrides. connect opens a CLinkerUSB on the simulator platform and runs the page's
 * start-up, so it must precede clicks and downloads. Faults and model access go through the
 * platform, keyed by the instrument's path.
 */
#include "simbench.h"

#include "clinkerusb.h"
#include "devicetable.h"
#include "faultplan.h"
#include "instrumentmodel.h"
#include "instrumentprofile.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

bool SimBench::Curves::operator==(const Curves &other) const
{
    return power == other.power && uva == other.uva && uvb == other.uvb && uvc == other.uvc &&
           uvv == other.uvv && temperature == other.temperature;
}

SimBench::SimBench(int profile, int bandMask, const QString &tablePath)
    : m_platform(std::make_shared<SimulatedHidPlatform>())
{
    // An empty tablePath means packaging/meterno under the UVM_SOURCE_DIR environment variable;
    // either way that folder is the only search path.
    DeviceTable::setSearchPathsOverride(QStringList{tablePath.isEmpty()
                                                        ? qEnvironmentVariable("UVM_SOURCE_DIR") +
                                                              QStringLiteral("/packaging/meterno")
                                                        : tablePath});
    // The previous sink is kept so the destructor can restore it; each notice is stored as
    // "title|text".
    m_previousSink = ProtocolMessages::setSink([this](const QString &title, const QString &text) {
        m_notices.append(title + QLatin1Char('|') + text);
    });
    // As fast as the page reads: the matrix is about outcomes, not line rate.
    m_platform->setTiming(0);
    auto model = std::make_unique<InstrumentModel>(InstrumentProfile::forIndex(profile));
    if (bandMask) {
        QByteArray block = model->configuration();
        // The first configuration byte is overwritten with the mask; with bandMask 0 the model's
        // block is left as it is.
        block[0] = char(bandMask);
        model->setConfiguration(block);
    }
    model->newPass(300, 3);
    m_path =
        m_platform->addInstrument(QStringLiteral("bench"), std::move(model), QStringLiteral("SN"));
    m_page = std::make_unique<ProducePage>();
    m_page->setFinishPauseMs(10);
    m_page->setStreamTimeoutMs(1500);
}

SimBench::~SimBench()
{
    // The link is closed and the page's thread slot shut before the page is destroyed, and the
    // overrides are restored only after the page is gone.
    if (m_link)
        disconnect();
    m_page.reset();
    ProtocolMessages::setSink(m_previousSink);
    DeviceTable::setSearchPathsOverride(std::nullopt);
}

bool SimBench::fault(const QString &faultText)
{
    FaultPlan::Fault fault;
    QString error;
    if (!FaultPlan::parse(faultText, fault, error))
        return false;
    withModel([&fault](InstrumentModel &model) { model.faults().add(fault); });
    return true;
}

void SimBench::clearFaults()
{
    withModel([](InstrumentModel &model) { model.faults().clear(); });
}

void SimBench::withModel(const std::function<void(InstrumentModel &)> &fn)
{
    m_platform->withModel(m_path, fn);
}

bool SimBench::connect()
{
    auto *usb = new CLinkerUSB(m_platform);
    // A failed open leaves m_link null, so isConnected stays false and the destructor skips
    // disconnect.
    if (usb->open(SimulatedHidPlatform::vendorId, SimulatedHidPlatform::productId) != 0) {
        delete usb;
        return false;
    }
    m_link = usb;
    FrameExchange::setCurrent(&m_exchange);
    m_page->setLinkSign(true);
    m_page->connectionStartUp();
    m_page->openThreadSlot();
    return true;
}

void SimBench::disconnect()
{
    m_page->closeThreadSlot();
    m_link->close();
    delete m_link;
    m_link = nullptr;
    m_page->setLinkSign(false);
}

bool SimBench::isPlugged()
{
    return m_platform->isPlugged(m_path);
}

void SimBench::unplug()
{
    m_platform->unplug(m_path);
}

void SimBench::plug()
{
    m_platform->plug(m_path);
}

void SimBench::click(const char *name)
{
    if (auto *button = m_page->findChild<QPushButton *>(QLatin1String(name)))
        button->click();
    else
        qWarning("no button %s", name);
}

bool SimBench::download(int timeoutMs)
{
    click("pushButton_getData");
    QElapsedTimer clock;
    clock.start();
    // Polls every 10 ms while QTest::qWait spins the event loop; the result is true only if the
    // page stopped getting data within timeoutMs, whether the download succeeded or failed.
    while (m_page->isGettingData() && clock.elapsed() < timeoutMs)
        QTest::qWait(10);
    return !m_page->isGettingData();
}

QString SimBench::text(const char *name) const
{
    if (auto *edit = m_page->findChild<QLineEdit *>(QLatin1String(name)))
        return edit->text();
    if (auto *label = m_page->findChild<QLabel *>(QLatin1String(name)))
        return label->text();
    // Line edits are tried before labels; a missing name gives text such as "<no label_readTime>"
    // rather than an empty string, so comparisons fail visibly.
    return QStringLiteral("<no %1>").arg(QLatin1String(name));
}

SimBench::Curves SimBench::curves() const
{
    return {m_page->GetPowerData(),  m_page->GetPowerAData(), m_page->GetPowerBData(),
            m_page->GetPowerCData(), m_page->GetPowerVData(), m_page->GetTempData()};
}
