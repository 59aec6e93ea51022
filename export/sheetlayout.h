#pragma once

#include "exportgrid.h"

#include <QString>

struct MeasurementSnapshot;

// What the two spreadsheets hold for one measurement: column names and the cell texts in the
// units the page shows. Pure functions of the snapshot, callable from any thread; numbers are
// formatted without regard to the system locale.
namespace SheetLayout {

// "NUM" (row number from 1), then "VAL" when the single-channel array has any bytes, then
// "VALA", "VALB", "VALC", "VALV" for each band array that has any bytes. As many rows as the
// longest of those arrays has whole samples; a shorter array leaves its later cells absent.
ExportGrid uvPowerGrid(const MeasurementSnapshot &snapshot);

// "NUM", "VAL" with one row per whole temperature sample.
ExportGrid temperatureGrid(const MeasurementSnapshot &snapshot);

// Cell texts. v is the raw sample; unitId is the checked unit button (-1: none).
QString singleChannelText(quint16 v, bool oneDecimal);
QString uvaText(quint32 v, int uiIndex, bool oneDecimal, int unitId);
QString bandText(quint32 v, int unitId);
QString temperatureText(qint16 v);

// v / 10^shift rounded half away from zero to the given number of decimals, exactly in decimal
// (no binary floating-point ties), e.g. (123456, 3, 2) -> "123.46".
QString fixedPoint(quint64 v, int shift, int decimals);

} // namespace SheetLayout
