#pragma once

#include "reporttexts.h"

#include <QByteArray>
#include <QString>

#include <optional>

struct MeasurementSnapshot;

// Everything one test report shows: the measurement as the measurement page held it when the
// report was opened, the header the user fills in, and the extremes of the plotted curves. A
// plain value; any thread.
struct ReportData
{
    // What a header cell holds until the user confirmed the information dialog: a blank that
    // keeps the cell's height above its underline. Passed into the HTML as it is.
    static QString placeholder() { return QStringLiteral("&nbsp;"); }

    // Takes the sample arrays, the result texts and the page flags from the measurement;
    // uiIndex and unitId are the report's own, fixed when it was opened.
    void loadMeasurement(const MeasurementSnapshot &snapshot);
    // Puts the placeholder into the five header texts.
    void resetHeader();

    QString deviceText; // device name followed by " UV Energy Meter"
    QString company = placeholder();
    QString reportDate = placeholder();
    QString machineNo = placeholder();
    QString tester = placeholder();
    QString auditor = placeholder();

    // Sample arrays in the record's encodings: power unsigned 16-bit, bands unsigned 32-bit
    // μW/cm², temperature signed 16-bit tenths of °C, all little-endian.
    QByteArray powerSamples;
    QByteArray uvaSamples;
    QByteArray uvbSamples;
    QByteArray uvcSamples;
    QByteArray uvvSamples;
    QByteArray temperatureSamples;

    // Device and result texts as the measurement page displayed them.
    ReportTexts texts;

    // Extremes of the plotted curves, in the plotted unit; empty when a plot got no point.
    std::optional<double> powerMax;
    std::optional<double> powerMin;
    std::optional<double> temperatureMax;
    std::optional<double> temperatureMin;

    bool temperatureShown = true;
    bool oneDecimal = false;
    bool chineseUi = false;
    int uiIndex = 0; // page profile 0..6
    int unitId = -1; // 0 μW/cm², 1 mW/cm², 2 W/m², -1 none
};
