/*
 * Copies the measurement page's result texts into the report fields through a caller-supplied
 * lookup by object name, choosing which fields to read from the page profile index.
 */
#include "reporttexts.h"

void ReportTexts::refresh(const std::function<QString(const QString &)> &field, int uiIndex,
                          bool temperatureShown)
{
    // Profile 6 keeps temperature and time on its second data page, so they are read from the
    // data2 fields there and from the data1 fields on every other profile.
    const bool fourBandPage = uiIndex == 6;
    deviceNameText = field(QStringLiteral("lineEdit_deviceName"));
    serialText = field(QStringLiteral("lineEdit_serialNo"));
    if (temperatureShown)
        maxTemperatureText = field(fourBandPage ? QStringLiteral("lineEdit_data2MaxTemperature")
                                                : QStringLiteral("lineEdit_data1MaxTemperature"));
    timeText = field(fourBandPage ? QStringLiteral("lineEdit_data2Time")
                                  : QStringLiteral("lineEdit_data1Time"));
    maxPowerText = field(QStringLiteral("lineEdit_maxUVPower"));
    energyText = field(QStringLiteral("lineEdit_UVEnergy"));
    // Profiles 4 and 5 reuse the single-channel power and energy as their UVA values; profiles
    // other than 4, 5 and 6 leave the UVA texts empty.
    if (uiIndex == 4 || uiIndex == 5) {
        uvaMaxPowerText = maxPowerText;
        uvaEnergyText = energyText;
    } else if (fourBandPage) {
        uvaMaxPowerText = field(QStringLiteral("lineEdit_UVAMaxPower"));
        uvaEnergyText = field(QStringLiteral("lineEdit_UVAEnergy"));
    } else {
        uvaMaxPowerText.clear();
        uvaEnergyText.clear();
    }
    uvbMaxPowerText = field(QStringLiteral("lineEdit_UVBMaxPower"));
    uvbEnergyText = field(QStringLiteral("lineEdit_UVBEnergy"));
    uvcMaxPowerText = field(QStringLiteral("lineEdit_UVCMaxPower"));
    uvcEnergyText = field(QStringLiteral("lineEdit_UVCEnergy"));
    uvvMaxPowerText = field(QStringLiteral("lineEdit_UVVMaxPower"));
    uvvEnergyText = field(QStringLiteral("lineEdit_UVVEnergy"));
}
