/*
 * The measurement page widget: it builds its form, hands configuration buttons to
 * ConfigurationPanel and downloads to DownloadController, and both work on the same form while the
 * controller fills the page's m_record. On connection, start-up identifies the instrument, looks
 * its meter number up in the device table to set the profile, applies the profile, shows the
 * firmware version and then reads the matching configuration. Every data button first checks for a
 * running download and, where needed, for data before it calls the callback in m_actions.
 * snapshot() copies the record and field texts into a plain value for the other layers.
 */
#include "producepage.h"

#include "configurationpanel.h"
#include "downloadcontroller.h"
#include "frameexchange.h"
#include "identificationcommands.h"
#include "measurementformat.h"
#include "messagehelper.h"
#include "pageprofile.h"
#include "producepageform.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>

namespace {

// Asks the process-wide exchange on each call, so a link that closed since the last check is seen.
bool linkOpen()
{
    FrameExchange *exchange = FrameExchange::current();
    return exchange && exchange->isLinkOpen();
}

} // namespace

// setupUi must run before m_config->setUp() and connectSlotsByName, because both work on widgets
// the form creates only in setupUi.
ProducePage::ProducePage(QWidget *parent)
    : QWidget(parent), ui(new ProducePageForm), m_config(new ConfigurationPanel(this, ui.get()))
{
    ui->setupUi(this);
    m_config->setUp();
    QMetaObject::connectSlotsByName(this);

    ui->label_deviceName->hide();
    ui->lineEdit_deviceName->hide();
    m_deviceTable = DeviceTable::load();
    // The controller gets the record by address, so the page and the controller share m_record for
    // the page's lifetime; it is built before the timer connections below, which need its timers.
    m_download.reset(new DownloadController(this, ui.get(), &m_record));
    connect(m_download->timer(MeasurementRecord::Power), &QTimer::timeout, this,
            &ProducePage::updatePowerProgress);
    connect(m_download->timer(MeasurementRecord::UVA), &QTimer::timeout, this,
            &ProducePage::updatePowerAProgress);
    connect(m_download->timer(MeasurementRecord::UVB), &QTimer::timeout, this,
            &ProducePage::updatePowerBProgress);
    connect(m_download->timer(MeasurementRecord::UVC), &QTimer::timeout, this,
            &ProducePage::updatePowerCProgress);
    connect(m_download->timer(MeasurementRecord::UVV), &QTimer::timeout, this,
            &ProducePage::updatePowerVProgress);
    connect(m_download->timer(MeasurementRecord::Temperature), &QTimer::timeout, this,
            &ProducePage::updateTempProgress);
    ui->label_readTime->hide();
    ui->progressBar->hide();
    ui->label_companyInfo->hide();
    ui->label_companyWet->hide();
}

ProducePage::~ProducePage()
{
    // The reader thread must not outlive the page it feeds.
    closeThreadSlot();
}

QString ProducePage::busyNotice()
{
    return QCoreApplication::translate("ProducePage", "Getting data,please wait …");
}

// Returns true when no download runs; otherwise it shows the notice and returns false, so each
// handler can stop with a single check.
bool ProducePage::notBusy(const QString &notice)
{
    if (!isGettingData())
        return true;
    MessageHelper::information(this, QCoreApplication::translate("ProducePage", "information"),
                               notice);
    return false;
}

bool ProducePage::linkReady()
{
    if (linkOpen())
        return true;
    MessageHelper::information(this, tr("warn"), tr("Please Connecting instrument!"));
    return false;
}

bool ProducePage::isGettingData() const
{
    // Reads as not busy while m_download is null.
    return m_download && m_download->gettingData;
}

int ProducePage::unitId() const
{
    return m_config->unitId();
}

void ProducePage::setStreamTimeoutMs(int ms)
{
    m_download->streamTimeoutMs = ms;
}

void ProducePage::setFinishPauseMs(int ms)
{
    m_download->finishPauseMs = ms;
}

// The provider keeps only a QPointer, so a provider called after the page is destroyed returns a
// default snapshot instead of touching the page.
std::function<MeasurementSnapshot()> ProducePage::snapshotProvider(ProducePage *page)
{
    QPointer<ProducePage> guarded(page);
    return [guarded] { return guarded ? guarded->snapshot() : MeasurementSnapshot(); };
}

MeasurementSnapshot ProducePage::snapshot() const
{
    MeasurementSnapshot snap;
    snap.uiIndex = uiIndex;
    snap.temperatureShown = temperatureShown;
    snap.oneDecimal = oneDecimal;
    snap.chineseUi = chineseUi;
    snap.unitId = unitId();
    snap.gettingData = isGettingData();
    snap.powerSamples = m_record.powerSamples;
    snap.uvaSamples = m_record.uvaSamples;
    snap.uvbSamples = m_record.uvbSamples;
    snap.uvcSamples = m_record.uvcSamples;
    snap.uvvSamples = m_record.uvvSamples;
    snap.temperatureSamples = m_record.temperatureSamples;
    // Line edits and labels share one hash, so a label inserted later replaces a line edit with
    // the same name; nameless widgets are skipped so they do not share the empty key.
    for (const QLineEdit *field : findChildren<QLineEdit *>())
        if (!field->objectName().isEmpty())
            snap.fields.insert(field->objectName(), field->text());
    for (const QLabel *label : findChildren<QLabel *>())
        if (!label->objectName().isEmpty())
            snap.fields.insert(label->objectName(), label->text());
    snap.reportTexts = reportTexts;
    return snap;
}

// --- connection start-up -----------------------------------------------------------------------

ProducePage::Identity ProducePage::readIdentity(FrameExchange *exchange)
{
    // Status 1 means success; status -5 from the key read falls back to the device information
    // block, and fromDeviceInformation records which read the final status came from, so
    // identify() can choose its message.
    Identity identity;
    KeyInformation key;
    identity.status = readKeyInformation(key, exchange);
    if (identity.status == 1) {
        identity.serialNumber = key.serialNumber;
        identity.meterNumber = key.meterNumber;
        identity.productionDate = key.productionDate;
    } else if (identity.status == -5) {
        // Instruments without the key block answer with an error; they keep the same record in
        // their production-information block.
        identity.fromDeviceInformation = true;
        DeviceInformation device;
        identity.status = readDeviceInformation(device, exchange);
        if (identity.status == 1) {
            identity.serialNumber = device.serialNumber;
            identity.meterNumber = device.meterNumber;
            identity.productionDate = device.productionDate;
        }
    }
    return identity;
}

// Only the serial number is shown; the meter number goes back to the caller for the device table
// lookup.
bool ProducePage::identify(quint32 &meterNumber)
{
    const Identity identity = readIdentity();
    if (identity.status != 1) {
        if (identity.fromDeviceInformation)
            MessageHelper::information(this, tr("Error"), tr("Failed to read device information!"));
        else
            MessageHelper::information(this, tr("Warn"), tr("Read key infomation fail!"));
        return false;
    }
    meterNumber = identity.meterNumber;
    ui->lineEdit_serialNo->setText(QString::number(identity.serialNumber));
    return true;
}

// Each step needs the one before: the meter number selects the table entry, the entry sets
// uiIndex, applyProfile switches the pages, and only then are the firmware text and configuration
// read chosen by profile. A failure stops the chain but keeps what earlier steps already set.
void ProducePage::connectionStartUp()
{
    if (!linkOpen())
        return;
    quint32 meterNumber = 0;
    if (!identify(meterNumber))
        return;

    // With an empty device table the lookup is skipped and the page keeps its current uiIndex and
    // brand labels.
    if (!m_deviceTable.isEmpty()) {
        const std::optional<DeviceTable::Entry> entry = m_deviceTable.find(meterNumber);
        if (!entry) {
            MessageHelper::information(this, tr("Error"), tr("Read MeterNo Fail!"));
            return;
        }
        ui->lineEdit_deviceName->setText(entry->model.toString());
        uiIndex = entry->uiIndex.toInt();
        brandFlag = entry->isBrightwell.toInt();
        // Brand 1 hides the company labels, 0 and 2 show them, and any other value leaves them as
        // they were.
        if (brandFlag == 1) {
            ui->label_companyInfo->hide();
            ui->label_companyWet->hide();
        } else if (brandFlag == 0 || brandFlag == 2) {
            ui->label_companyInfo->show();
            ui->label_companyWet->show();
        }
    }

    applyProfile();

    int version = 0;
    // A negative result from the version read ends start-up before any configuration is read.
    if (readSoftwareVersion(version) < 0)
        return;
    const std::optional<QString> firmware = MeasurementFormat::firmwareVersion(version, uiIndex);
    // A uiIndex outside 0..6 gives no firmware text, so the configuration is not read either.
    if (!firmware)
        return;
    ui->lineEdit_firmwareVersion->setText(*firmware);
    if (PageProfile::isFourBand(uiIndex))
        on_pushButton_read_clicked();
    else
        on_pushButton_readConfigure_clicked();
}

// For an unknown profile the flags and pages stay as they were, but the temperature widgets are
// still set from the current temperatureShown.
void ProducePage::applyProfile()
{
    if (const std::optional<PageProfile> profile = PageProfile::forIndex(uiIndex)) {
        temperatureShown = profile->temperatureShown;
        oneDecimal = profile->oneDecimal;
        ui->stackedWidget_setup->setCurrentWidget(profile->fourBandSetup ? ui->page_setup2
                                                                         : ui->page_setup1);
        ui->stackedWidget_data->setCurrentWidget(profile->fourBandData ? ui->page_data2
                                                                       : ui->page_data1);
        m_config->applyProfile(*profile);
    }
    for (QWidget *widget : ui->temperatureWidgets())
        widget->setVisible(temperatureShown);
}

// Going offline clears the identification and summary fields and empties the record, after which
// the curve, save and report buttons report that there is no data until the next download.
void ProducePage::setLinkSign(bool status)
{
    ui->label_linkStatus->setPixmap(QPixmap(status ? QStringLiteral(":/image/led_on.png")
                                                   : QStringLiteral(":/image/led_off.png")));
    ui->linkShown = status;
    ui->updateAccessibleTexts();
    if (status)
        return;
    for (QLineEdit *field :
         {ui->lineEdit_serialNo, ui->lineEdit_deviceName, ui->lineEdit_firmwareVersion,
          ui->lineEdit_UVEnergy, ui->lineEdit_maxUVPower, ui->lineEdit_data1MaxTemperature,
          ui->lineEdit_data1Time, ui->lineEdit_setup1TriggerPower, ui->lineEdit_UVAEnergy,
          ui->lineEdit_UVAMaxPower, ui->lineEdit_UVBEnergy, ui->lineEdit_UVBMaxPower,
          ui->lineEdit_UVCEnergy, ui->lineEdit_UVCMaxPower, ui->lineEdit_UVVEnergy,
          ui->lineEdit_UVVMaxPower, ui->lineEdit_data2MaxTemperature, ui->lineEdit_data2Time,
          ui->lineEdit_setup2TriggerPower})
        field->clear();
    m_record.clear();
}

// --- language ----------------------------------------------------------------------------------

void ProducePage::switchLanguage(bool chinese)
{
    // Refused during a download; chineseUi changes only when a switcher is set and it reports
    // success.
    if (!notBusy())
        return;
    if (m_languageSwitcher && m_languageSwitcher(chinese))
        chineseUi = chinese;
}

void ProducePage::on_pushButton_languageEn_clicked()
{
    switchLanguage(false);
}

void ProducePage::on_pushButton_languageZh_clicked()
{
    switchLanguage(true);
}

void ProducePage::changeEvent(QEvent *event)
{
    // languageChange runs before the base class handles the event, so the values saved there are
    // put back over the texts that retranslateUi resets.
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    QWidget::changeEvent(event);
}

void ProducePage::languageChange()
{
    // A LanguageChange delivered while ui is null is ignored.
    if (!ui)
        return;
    // The values on display and the units the configuration set survive the new texts.
    QWidget *const kept[] = {
        ui->lineEdit_deviceName,          ui->lineEdit_serialNo,
        ui->lineEdit_firmwareVersion,     ui->lineEdit_UVEnergy,
        ui->label_UVEnergyUnit,           ui->lineEdit_maxUVPower,
        ui->label_maxUVPowerUnit,         ui->lineEdit_data1MaxTemperature,
        ui->lineEdit_data1Time,           ui->lineEdit_setup1TriggerPower,
        ui->label_setup1TriggerPowerUnit, ui->label_energyUnit,
        ui->label_maxPowerUnit,           ui->lineEdit_UVAEnergy,
        ui->lineEdit_UVAMaxPower,         ui->lineEdit_UVBEnergy,
        ui->lineEdit_UVBMaxPower,         ui->lineEdit_UVCEnergy,
        ui->lineEdit_UVCMaxPower,         ui->lineEdit_UVVEnergy,
        ui->lineEdit_UVVMaxPower,         ui->lineEdit_data2MaxTemperature,
        ui->lineEdit_data2Time,           ui->lineEdit_setup2TriggerPower,
        ui->label_setup2TriggerPowerUnit,
    };
    // Texts are saved in the order of kept and restored by the same running index, so both loops
    // must walk the same array; any entry that is not a QLineEdit is treated as a QLabel.
    QStringList saved;
    for (QWidget *widget : kept) {
        if (auto *field = qobject_cast<QLineEdit *>(widget))
            saved.append(field->text());
        else
            saved.append(static_cast<QLabel *>(widget)->text());
    }
    ui->retranslateUi(this);
    int i = 0;
    for (QWidget *widget : kept) {
        if (auto *field = qobject_cast<QLineEdit *>(widget))
            field->setText(saved.at(i++));
        else
            static_cast<QLabel *>(widget)->setText(saved.at(i++));
    }
    ui->updateAccessibleTexts();
}

// --- configuration panel -----------------------------------------------------------------------

void ProducePage::on_radioButton_manual_clicked()
{
    m_config->singleTriggerManual();
}

void ProducePage::on_radioButton_auto_clicked()
{
    m_config->singleTriggerAuto();
}

void ProducePage::on_pushButton_readConfigure_clicked()
{
    m_config->readSingleBand();
}

void ProducePage::on_pushButton_writeConfigure_clicked()
{
    m_config->writeSingleBand();
}

void ProducePage::on_pushButton_read_clicked()
{
    m_config->readFourBand();
}

void ProducePage::on_pushButton_setup_clicked()
{
    m_config->writeFourBand();
}

void ProducePage::on_radioButton_uWcm_clicked()
{
    m_config->unitClicked(0);
}

void ProducePage::on_radioButton_mWcm_clicked()
{
    m_config->unitClicked(1);
}

void ProducePage::on_radioButton_Wm_clicked()
{
    m_config->unitClicked(2);
}

void ProducePage::on_radioButton_triggerModeManual_clicked()
{
    m_config->fourBandTriggerManual();
}

void ProducePage::on_radioButton_triggerModeAuto_clicked()
{
    m_config->fourBandTriggerAuto();
}

void ProducePage::on_checkBox_measureBandUVA_stateChanged(int state)
{
    m_config->measureBandChanged(0, state);
}

void ProducePage::on_checkBox_measureBandUVB_stateChanged(int state)
{
    m_config->measureBandChanged(1, state);
}

void ProducePage::on_checkBox_measureBandUVC_stateChanged(int state)
{
    m_config->measureBandChanged(2, state);
}

void ProducePage::on_checkBox_measureBandUVV_stateChanged(int state)
{
    m_config->measureBandChanged(3, state);
}

// --- measurement record ------------------------------------------------------------------------

void ProducePage::SaveData(const QByteArray &baData)
{
    // Each call appends the bytes to the receive buffer in arrival order.
    m_record.receiveBuffer.append(baData);
}

// These getters return the arrays by value, so a caller's copy keeps its bytes when the record is
// cleared later.
QByteArray ProducePage::GetPowerData()
{
    return m_record.powerSamples;
}

QByteArray ProducePage::GetPowerAData()
{
    return m_record.uvaSamples;
}

QByteArray ProducePage::GetPowerBData()
{
    return m_record.uvbSamples;
}

QByteArray ProducePage::GetPowerCData()
{
    return m_record.uvcSamples;
}

QByteArray ProducePage::GetPowerVData()
{
    return m_record.uvvSamples;
}

QByteArray ProducePage::GetTempData()
{
    return m_record.temperatureSamples;
}

// --- download ----------------------------------------------------------------------------------

void ProducePage::openThreadSlot()
{
    m_download->openThread();
}

// Guarded because the destructor calls this as well.
void ProducePage::closeThreadSlot()
{
    if (m_download)
        m_download->closeThread();
}

// Each of these slots requests one curve stream directly, without the guards that getData goes
// through.
void ProducePage::ReadPowerData()
{
    m_download->requestStream(MeasurementRecord::Power);
}

void ProducePage::readUVAPowerData()
{
    m_download->requestStream(MeasurementRecord::UVA);
}

void ProducePage::readUVBPowerData()
{
    m_download->requestStream(MeasurementRecord::UVB);
}

void ProducePage::readUVCPowerData()
{
    m_download->requestStream(MeasurementRecord::UVC);
}

void ProducePage::readUVVPowerData()
{
    m_download->requestStream(MeasurementRecord::UVV);
}

void ProducePage::ReadTempData()
{
    m_download->requestStream(MeasurementRecord::Temperature);
}

// Each timer drives the tick of its own curve; the constructor connects one timer to each of these
// slots.
void ProducePage::updatePowerProgress()
{
    m_download->tick(MeasurementRecord::Power);
}

void ProducePage::updatePowerAProgress()
{
    m_download->tick(MeasurementRecord::UVA);
}

void ProducePage::updatePowerBProgress()
{
    m_download->tick(MeasurementRecord::UVB);
}

void ProducePage::updatePowerCProgress()
{
    m_download->tick(MeasurementRecord::UVC);
}

void ProducePage::updatePowerVProgress()
{
    m_download->tick(MeasurementRecord::UVV);
}

void ProducePage::updateTempProgress()
{
    m_download->tick(MeasurementRecord::Temperature);
}

// The link check comes first, so with no link the user sees the connection warning even while a
// download runs.
void ProducePage::on_pushButton_getData_clicked()
{
    if (!linkReady())
        return;
    if (!notBusy())
        return;
    m_download->getData();
}

void ProducePage::on_pushButton_UVPowerCurve_clicked()
{
    // This button passes its own notice text.
    if (!notBusy(tr("Getting data,please wait   ")))
        return;
    // A record that holds only temperature samples counts as having no data here.
    if (!m_record.hasPowerData()) {
        MessageHelper::information(this, tr("information"), tr("please get data first!"));
        return;
    }
    if (m_actions.openPowerCurve)
        m_actions.openPowerCurve(this);
}

void ProducePage::on_pushButton_temperatureCurve_clicked()
{
    if (!notBusy())
        return;
    // The temperature buttons check only the temperature array, so they work without any power
    // data.
    if (m_record.temperatureSamples.isEmpty()) {
        MessageHelper::information(this, tr("information"), tr("please get data first!"));
        return;
    }
    if (m_actions.openTemperatureCurve)
        m_actions.openTemperatureCurve(this);
}

void ProducePage::on_pushButton_saveUVPower_clicked()
{
    if (!notBusy())
        return;
    if (!m_record.hasPowerData()) {
        MessageHelper::information(this, tr("information"), tr("please get data first!"));
        return;
    }
    if (m_actions.saveUVPower)
        m_actions.saveUVPower(this);
}

void ProducePage::on_pushButton_saveTemperature_clicked()
{
    if (!notBusy())
        return;
    if (m_record.temperatureSamples.isEmpty()) {
        MessageHelper::information(this, tr("information"), tr("please get data first!"));
        return;
    }
    if (m_actions.saveTemperature)
        m_actions.saveTemperature(this);
}

void ProducePage::on_pushButton_printReport_clicked()
{
    if (!notBusy())
        return;
    if (!m_record.hasPowerData()) {
        MessageHelper::information(this, tr("information"), tr("please get data first!"));
        return;
    }
    // The report texts are refreshed from the current fields just before the callback, so a
    // snapshot taken by the report carries them.
    refreshReportTexts();
    if (m_actions.printReport)
        m_actions.printReport(this);
}

// The lookup finds only line edits; a name with no matching QLineEdit gives an empty text.
void ProducePage::refreshReportTexts()
{
    reportTexts.refresh(
        [this](const QString &objectName) {
            const QLineEdit *field = findChild<QLineEdit *>(objectName);
            return field ? field->text() : QString();
        },
        uiIndex, temperatureShown);
}
