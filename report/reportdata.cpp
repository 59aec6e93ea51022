/*
 * Fills a report's data from a measurement snapshot and puts the placeholder back into the five
 * header fields.
 */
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

    // The page's own texts, taken afresh from its fields in this report's profile.
    texts.refresh([&snapshot](const QString &objectName) { return snapshot.field(objectName); },
                  uiIndex, snapshot.temperatureShown);
    deviceText = texts.deviceNameText + QStringLiteral(" UV Energy Meter");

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
