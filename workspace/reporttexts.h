#pragma once

#include <QString>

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
};
