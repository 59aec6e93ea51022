#include "reportdata.h"

#include "measurementsnapshot.h"

void ReportData::loadMeasurement(const MeasurementSnapshot &snapshot)
{
    powerSamples = snapshot.powerSamples;
    uvaSamples = snapshot.uvaSamples;
    uvbSamples = snapshot.uvbSamples;
    uvcSamples = snapshot.uvcSamples;
    uvvSamples = snapshot.uvvSamples;
    temperatureSamples = snapshot.temperatureSamples;

    // The four-band page keeps its temperature and time on the second data page.
    const bool fourBandPage = uiIndex == 6;
    deviceText =
        snapshot.field(QStringLiteral("lineEdit_deviceName")) + QStringLiteral(" UV Energy Meter");
    serialText = snapshot.field(QStringLiteral("lineEdit_serialNo"));
    if (snapshot.temperatureShown) {
        maxTemperatureText =
            snapshot.field(fourBandPage ? QStringLiteral("lineEdit_data2MaxTemperature")
                                        : QStringLiteral("lineEdit_data1MaxTemperature"));
    }
    timeText = snapshot.field(fourBandPage ? QStringLiteral("lineEdit_data2Time")
                                           : QStringLiteral("lineEdit_data1Time"));
    maxPowerText = snapshot.field(QStringLiteral("lineEdit_maxUVPower"));
    energyText = snapshot.field(QStringLiteral("lineEdit_UVEnergy"));
    if (uiIndex == 4 || uiIndex == 5) {
        // These instruments show their UVA band in the single-channel fields.
        uvaMaxPowerText = maxPowerText;
        uvaEnergyText = energyText;
    } else if (fourBandPage) {
        uvaMaxPowerText = snapshot.field(QStringLiteral("lineEdit_UVAMaxPower"));
        uvaEnergyText = snapshot.field(QStringLiteral("lineEdit_UVAEnergy"));
    } else {
        uvaMaxPowerText.clear();
        uvaEnergyText.clear();
    }
    uvbMaxPowerText = snapshot.field(QStringLiteral("lineEdit_UVBMaxPower"));
    uvbEnergyText = snapshot.field(QStringLiteral("lineEdit_UVBEnergy"));
    uvcMaxPowerText = snapshot.field(QStringLiteral("lineEdit_UVCMaxPower"));
    uvcEnergyText = snapshot.field(QStringLiteral("lineEdit_UVCEnergy"));
    uvvMaxPowerText = snapshot.field(QStringLiteral("lineEdit_UVVMaxPower"));
    uvvEnergyText = snapshot.field(QStringLiteral("lineEdit_UVVEnergy"));

    temperatureShown = snapshot.temperatureShown;
    oneDecimal = snapshot.oneDecimal;
    chineseUi = snapshot.chineseUi;
}

void ReportData::resetHeader()
{
    company = placeholder();
    reportDate = placeholder();
    machineNo = placeholder();
    tester = placeholder();
    auditor = placeholder();
}
