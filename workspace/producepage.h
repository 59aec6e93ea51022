#pragma once

#include "devicetable.h"
#include "measurementrecord.h"
#include "measurementsnapshot.h"
#include "pageactions.h"
#include "reporttexts.h"

#include <QByteArray>
#include <QDate>
#include <QWidget>

#include <functional>
#include <memory>

class ConfigurationPanel;
class DownloadController;
class FrameExchange;
class ProducePageForm;

// The measurement page: identifies the connected instrument and picks its page profile, reads
// and writes its configuration, downloads the last measurement and keeps it for the curve pages,
// the report and the export. Its work is split by concern: the form (ProducePageForm), the
// configuration panel (ConfigurationPanel) and the download (DownloadController); the page keeps
// the slots, the flags and the record. A child of the main window; GUI thread only.
class ProducePage : public QWidget
{
    Q_OBJECT
public:
    explicit ProducePage(QWidget *parent = nullptr);
    ~ProducePage() override;

    // Asks the main window to switch the interface language; returns whether it switched.
    using LanguageSwitcher = std::function<bool(bool chinese)>;
    void setLanguageSwitcher(LanguageSwitcher switcher)
    {
        m_languageSwitcher = std::move(switcher);
    }

    // The dialogs and files behind the page's buttons; installed by the application.
    void setPageActions(PageActions actions) { m_actions = std::move(actions); }
    const PageActions &pageActions() const { return m_actions; }

    // Page profile of the attached instrument and its flags (see PageProfile); kept across
    // connections until another instrument is identified.
    int uiIndex = 0;
    int brandFlag = 1;
    bool temperatureShown = true;
    bool oneDecimal = false;
    // Set by the language buttons and the main window: the Chinese interface is active.
    bool chineseUi = false;
    // What the report shows; refreshed when the report button is pressed.
    ReportTexts reportTexts;

    // A download is running: every page button only shows the busy notice.
    bool isGettingData() const;
    // Checked id of the unit buttons: 0 μW/cm², 1 mW/cm², 2 W/m², -1 when none is checked.
    int unitId() const;
    // The busy notice of every page button but the power curve's.
    static QString busyNotice();

    // A copy of the last measurement and the page state its readers need.
    MeasurementSnapshot snapshot() const;
    // A source of snapshots of page for windows that may outlive it: once the page is gone it
    // gives an empty measurement instead of reading a page being torn down.
    static std::function<MeasurementSnapshot()> snapshotProvider(ProducePage *page);

    // The guards of the page's commands; each shows its notice and returns false when the
    // command must not go on: a download runs, or no instrument is connected.
    bool notBusy(const QString &notice = busyNotice());
    bool linkReady();

    // Runs right after the link opened, between setLinkSign(true) and openThreadSlot():
    // identifies the instrument, applies its page profile and reads its configuration.
    void connectionStartUp();

    // Who the instrument says it is, from the key information or, when the instrument answers
    // that read with its error reply, from its production-information block.
    struct Identity
    {
        // 1 when one of the two records was read; otherwise the failed read's status.
        int status = 0;
        // The production-information block was asked (the key information got the error reply).
        bool fromDeviceInformation = false;
        quint32 serialNumber = 0;
        quint32 meterNumber = 0;
        QDate productionDate;
    };
    // Runs the identification reads over exchange (the registered one when null) without
    // touching a widget; GUI thread, like the commands. The production-information read raises
    // its own notices.
    static Identity readIdentity(FrameExchange *exchange = nullptr);

    // How long a curve stream may take (180000 ms) and the pause before a finished or failed
    // download puts its progress widgets away (1000 ms); tests shorten them.
    void setStreamTimeoutMs(int ms);
    void setFinishPauseMs(int ms);

    // The download's state, for the widgets' owners and tests.
    DownloadController *download() const { return m_download.get(); }

public slots:
    void openThreadSlot();
    void closeThreadSlot();
    void SaveData(const QByteArray &baData);
    void updatePowerProgress();
    void updatePowerAProgress();
    void updatePowerBProgress();
    void updatePowerCProgress();
    void updatePowerVProgress();
    void updateTempProgress();
    QByteArray GetPowerData();
    QByteArray GetPowerAData();
    QByteArray GetPowerBData();
    QByteArray GetPowerCData();
    QByteArray GetPowerVData();
    QByteArray GetTempData();
    void ReadPowerData();
    void readUVAPowerData();
    void readUVBPowerData();
    void readUVCPowerData();
    void readUVVPowerData();
    void ReadTempData();
    void setLinkSign(bool status);

private slots:
    void on_radioButton_manual_clicked();
    void on_radioButton_auto_clicked();
    void on_pushButton_readConfigure_clicked();
    void on_pushButton_writeConfigure_clicked();
    void on_pushButton_getData_clicked();
    void on_pushButton_UVPowerCurve_clicked();
    void on_pushButton_temperatureCurve_clicked();
    void on_pushButton_saveUVPower_clicked();
    void on_pushButton_saveTemperature_clicked();
    void on_pushButton_printReport_clicked();
    void on_pushButton_languageEn_clicked();
    void on_pushButton_languageZh_clicked();
    void on_checkBox_measureBandUVA_stateChanged(int state);
    void on_checkBox_measureBandUVB_stateChanged(int state);
    void on_checkBox_measureBandUVC_stateChanged(int state);
    void on_checkBox_measureBandUVV_stateChanged(int state);
    void on_radioButton_uWcm_clicked();
    void on_radioButton_mWcm_clicked();
    void on_radioButton_Wm_clicked();
    void on_radioButton_triggerModeManual_clicked();
    void on_radioButton_triggerModeAuto_clicked();
    void on_pushButton_read_clicked();
    void on_pushButton_setup_clicked();

protected:
    void changeEvent(QEvent *event) override;
    // Re-applies the translated texts of the form, keeping the values on display.
    virtual void languageChange();

private:
    bool identify(quint32 &meterNumber);
    void applyProfile();
    void refreshReportTexts();
    void switchLanguage(bool chinese);
    std::unique_ptr<ProducePageForm> ui;
    std::unique_ptr<ConfigurationPanel> m_config;
    std::unique_ptr<DownloadController> m_download;
    MeasurementRecord m_record;
    DeviceTable m_deviceTable;
    LanguageSwitcher m_languageSwitcher;
    PageActions m_actions;
};
