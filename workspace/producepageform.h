#pragma once

#include <QCoreApplication>

#include <QList>

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

// The widget tree of the measurement page, built in code with the object names every part of the
// workspace refers to. setupUi() creates the widgets as children of the page (the page owns them
// through the parent chain; this class only keeps the pointers); retranslateUi() sets the source
// texts through the translation context "ProducePage". GUI thread only.
class ProducePageForm
{
    // Texts are translated in the page's context.
    Q_DECLARE_TR_FUNCTIONS(ProducePage)

public:
    void setupUi(QWidget *page);
    // Sets exactly the translatable texts of the form, in the order they were laid out; the
    // values on display are the caller's to keep.
    void retranslateUi(QWidget *page);
    // What assistive technology announces beyond the visible texts: the names of the fields
    // without a label of their own, the unit of every value field and the row a choice belongs
    // to. Taken from the labels on display, so it is rerun whenever a label changes (language
    // switch, unit switch).
    void updateAccessibleTexts();
    // Keyboard order of the page's controls, in reading order: device information, the
    // configuration, the results, then the command buttons.
    QList<QWidget *> tabOrder() const;
    // What the link indicator shows, for its accessible name; set with the indicator's image.
    bool linkShown = false;

    // The eight widgets that follow the temperature flag of the page profile.
    QList<QWidget *> temperatureWidgets() const;
    // Rows of the four-band configuration page that a page profile may hide.
    QList<QWidget *> measureBandRow() const;
    QList<QWidget *> standardSelectionRow() const;
    QList<QWidget *> unitRow() const;
    // Per band UVA, UVB, UVC, UVV.
    QList<QCheckBox *> measureBandBoxes() const;
    // The checked measure bands as a mask, bit 0 UVA to bit 3 UVV.
    int measureBandMask() const;
    QList<QRadioButton *> triggerBandButtons() const;

    QVBoxLayout *verticalLayout_producePage = nullptr;
    QWidget *widget_produce = nullptr;
    QGridLayout *gridLayout_produce = nullptr;
    QLabel *label_linkStatus = nullptr;
    QWidget *widget_language = nullptr;
    QGridLayout *gridLayout_language = nullptr;
    QPushButton *pushButton_languageEn = nullptr;
    QPushButton *pushButton_languageZh = nullptr;

    QGroupBox *groupBox_deviceInformation = nullptr;
    QGridLayout *gridLayout_deviceInformation = nullptr;
    QLabel *label_serialNo = nullptr;
    QLineEdit *lineEdit_serialNo = nullptr;
    QLabel *label_deviceName = nullptr;
    QLineEdit *lineEdit_deviceName = nullptr;
    QLabel *label_firmwareVersion = nullptr;
    QLineEdit *lineEdit_firmwareVersion = nullptr;

    QStackedWidget *stackedWidget_setup = nullptr;
    QWidget *page_setup1 = nullptr;
    QGroupBox *groupBox_setup1 = nullptr;
    QGridLayout *gridLayout_setup1 = nullptr;
    QGroupBox *groupBox_triggerMode = nullptr;
    QRadioButton *radioButton_manual = nullptr;
    QRadioButton *radioButton_auto = nullptr;
    QGroupBox *groupBox_triggerPower = nullptr;
    QLineEdit *lineEdit_setup1TriggerPower = nullptr;
    QLabel *label_setup1TriggerPowerUnit = nullptr;
    QGroupBox *groupBox_smooth = nullptr;
    QRadioButton *radioButton_off = nullptr;
    QRadioButton *radioButton_50ZH = nullptr;
    QRadioButton *radioButton_60ZH = nullptr;
    QPushButton *pushButton_writeConfigure = nullptr;
    QPushButton *pushButton_readConfigure = nullptr;

    QWidget *page_setup2 = nullptr;
    QGroupBox *groupBox_setup2 = nullptr;
    QGridLayout *gridLayout_setup2 = nullptr;
    QGroupBox *groupBox_generalSetup = nullptr;
    QLabel *label_language = nullptr;
    QRadioButton *radioButton_chinese = nullptr;
    QRadioButton *radioButton_english = nullptr;
    QLabel *label_measureBand = nullptr;
    QCheckBox *checkBox_measureBandUVA = nullptr;
    QCheckBox *checkBox_measureBandUVB = nullptr;
    QCheckBox *checkBox_measureBandUVC = nullptr;
    QCheckBox *checkBox_measureBandUVV = nullptr;
    QLabel *label_smooth = nullptr;
    QRadioButton *radioButton_smoothOff = nullptr;
    QRadioButton *radioButton_smooth50 = nullptr;
    QRadioButton *radioButton_smooth60 = nullptr;
    QLabel *label_standardSelection = nullptr;
    QRadioButton *radioButton_enterprise = nullptr;
    QRadioButton *radioButton_national = nullptr;
    QLabel *label_unit = nullptr;
    QRadioButton *radioButton_uWcm = nullptr;
    QRadioButton *radioButton_mWcm = nullptr;
    QRadioButton *radioButton_Wm = nullptr;
    QGroupBox *groupBox_triggerSetup = nullptr;
    QLabel *label_triggerMode = nullptr;
    QRadioButton *radioButton_triggerModeManual = nullptr;
    QRadioButton *radioButton_triggerModeAuto = nullptr;
    QLabel *label_triggerBand = nullptr;
    QRadioButton *radioButton_UVA = nullptr;
    QRadioButton *radioButton_UVB = nullptr;
    QRadioButton *radioButton_UVC = nullptr;
    QRadioButton *radioButton_UVV = nullptr;
    QLabel *label_setup2TriggerPower = nullptr;
    QLineEdit *lineEdit_setup2TriggerPower = nullptr;
    QLabel *label_setup2TriggerPowerUnit = nullptr;
    QPushButton *pushButton_read = nullptr;
    QPushButton *pushButton_setup = nullptr;

    QStackedWidget *stackedWidget_data = nullptr;
    QWidget *page_data1 = nullptr;
    QGroupBox *groupBox_data1 = nullptr;
    QGridLayout *gridLayout_data1 = nullptr;
    QLabel *label_UVEnergy = nullptr;
    QLineEdit *lineEdit_UVEnergy = nullptr;
    QLabel *label_UVEnergyUnit = nullptr;
    QLabel *label_maxUVPower = nullptr;
    QLineEdit *lineEdit_maxUVPower = nullptr;
    QLabel *label_maxUVPowerUnit = nullptr;
    QLabel *label_data1MaxTemperature = nullptr;
    QLineEdit *lineEdit_data1MaxTemperature = nullptr;
    QLabel *label_data1MaxTemperatureUnit = nullptr;
    QLabel *label_data1Time = nullptr;
    QLineEdit *lineEdit_data1Time = nullptr;
    QLabel *label_data1TimeUnit = nullptr;

    QWidget *page_data2 = nullptr;
    QGroupBox *groupBox_data2 = nullptr;
    QGridLayout *gridLayout_data2 = nullptr;
    QLabel *label_energy = nullptr;
    QLabel *label_energyUnit = nullptr;
    QLabel *label_maxPower = nullptr;
    QLabel *label_maxPowerUnit = nullptr;
    QLabel *label_UVA = nullptr;
    QLineEdit *lineEdit_UVAEnergy = nullptr;
    QLineEdit *lineEdit_UVAMaxPower = nullptr;
    QLabel *label_UVB = nullptr;
    QLineEdit *lineEdit_UVBEnergy = nullptr;
    QLineEdit *lineEdit_UVBMaxPower = nullptr;
    QLabel *label_UVC = nullptr;
    QLineEdit *lineEdit_UVCEnergy = nullptr;
    QLineEdit *lineEdit_UVCMaxPower = nullptr;
    QLabel *label_UVV = nullptr;
    QLineEdit *lineEdit_UVVEnergy = nullptr;
    QLineEdit *lineEdit_UVVMaxPower = nullptr;
    QLabel *label_data2MaxTemperature = nullptr;
    QLineEdit *lineEdit_data2MaxTemperature = nullptr;
    QLabel *label_data2MaxTemperatureUnit = nullptr;
    QLabel *label_data2Time = nullptr;
    QLineEdit *lineEdit_data2Time = nullptr;
    QLabel *label_data2TimeUnit = nullptr;

    QGroupBox *groupBox_showCurve = nullptr;
    QGridLayout *gridLayout_showCurve = nullptr;
    QPushButton *pushButton_getData = nullptr;
    QPushButton *pushButton_UVPowerCurve = nullptr;
    QPushButton *pushButton_temperatureCurve = nullptr;
    QPushButton *pushButton_printReport = nullptr;
    QPushButton *pushButton_saveUVPower = nullptr;
    QPushButton *pushButton_saveTemperature = nullptr;
    QWidget *widget_progress = nullptr;
    QHBoxLayout *horizontalLayout_progress = nullptr;
    QLabel *label_readTime = nullptr;
    QProgressBar *progressBar = nullptr;

    QLabel *label_companyInfo = nullptr;
    QLabel *label_companyWet = nullptr;

private:
    void setupDeviceInformation(QWidget *parent);
    void setupSetup1();
    void setupSetup2();
    void setupData1();
    void setupData2();
    void setupShowCurve(QWidget *parent);
    void setupKeyboardAccess();
};
