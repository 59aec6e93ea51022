#pragma once

#include <QString>

#include <functional>

// The fourteen texts the measurement page hands to the test report, refreshed from its result
// fields each time the report button is pressed. deviceNameText is the device name as shown on
// the page (the report composes its own title from it). Plain value; any thread.
struct ReportTexts
{
    QString deviceNameText;
    QString serialText;
    QString maxTemperatureText;
    QString timeText;
    QString maxPowerText;
    QString energyText;
    QString uvaMaxPowerText;
    QString uvaEnergyText;
    QString uvbMaxPowerText;
    QString uvbEnergyText;
    QString uvcMaxPowerText;
    QString uvcEnergyText;
    QString uvvMaxPowerText;
    QString uvvEnergyText;

    // Takes the texts from the measurement page's fields, looked up by object name, for page
    // profile uiIndex. The four-band page (6) keeps its temperature and time on its second data
    // page; profiles 4 and 5 show their UVA band in the single-channel fields. The temperature
    // text is taken only while the temperature is shown (otherwise the last one stays).
    void refresh(const std::function<QString(const QString &objectName)> &field, int uiIndex,
                 bool temperatureShown);
};
