#pragma once

#include "reporttexts.h"

#include <QByteArray>
#include <QHash>
#include <QString>

// A copy of what the measurement page holds about the last measurement, as the curve pages, the
// report and the export read it. Taken on the GUI thread with ProducePage::snapshot(); a plain
// value afterwards, safe to keep and to hand to any thread.
struct MeasurementSnapshot
{
    // Page profile of the attached instrument (0 to 6) and the page flags.
    int uiIndex = 0;
    bool temperatureShown = true;
    bool oneDecimal = false;
    bool chineseUi = false;
    // The checked id of the unit buttons: 0 μW/cm², 1 mW/cm², 2 W/m², -1 when none is checked.
    int unitId = -1;
    // A download is running: readers show their busy notice instead of acting.
    bool gettingData = false;

    // Sample arrays: stream payloads as received, little-endian. powerSamples unsigned 16-bit
    // (mW/cm², tenths when oneDecimal), band arrays unsigned 32-bit μW/cm², temperatureSamples
    // signed 16-bit tenths of °C.
    QByteArray powerSamples;
    QByteArray uvaSamples;
    QByteArray uvbSamples;
    QByteArray uvcSamples;
    QByteArray uvvSamples;
    QByteArray temperatureSamples;

    // Texts of the page's fields, keyed by object name: the result fields ("lineEdit_UVEnergy",
    // "lineEdit_UVAMaxPower", "lineEdit_data1Time", ...), the device fields ("lineEdit_serialNo",
    // "lineEdit_deviceName", ...) and the unit labels ("label_UVEnergyUnit", ...). A name the
    // page does not have reads as an empty text.
    QHash<QString, QString> fields;

    // The texts the report shows, as refreshed by the page's report button.
    ReportTexts reportTexts;

    QString field(const QString &objectName) const { return fields.value(objectName); }
    // Power samples of any curve: temperature samples alone make no curve to save or report.
    bool hasPowerData() const
    {
        return !powerSamples.isEmpty() || !uvaSamples.isEmpty() || !uvbSamples.isEmpty() ||
               !uvcSamples.isEmpty() || !uvvSamples.isEmpty();
    }
};
