#pragma once

#include "curvepage.h"

class ProducePage;
class TempCurvePage;
class UVPowerCurvePage;

// What the measurement page's curve buttons open; the application installs openPowerCurve and
// openTemperatureCurve in the page's actions. The page has run its busy and no-data guards
// before. A page is a child of its parent and is hidden, not destroyed, when closed; the next
// request takes a hidden page of the same kind back (reloaded) instead of building another, so
// hidden pages do not pile up, while pages still on screen stay as they are and a new one opens
// beside them. GUI thread only.
namespace CurveActions {

void openPowerCurve(ProducePage *page);
void openTemperatureCurve(ProducePage *page);

// The same for any parent, reading the measurement through provider; returns the page shown,
// owned by parent.
UVPowerCurvePage *showPowerCurve(QWidget *parent, const CurvePage::SnapshotProvider &provider);
TempCurvePage *showTemperatureCurve(QWidget *parent, const CurvePage::SnapshotProvider &provider);

} // namespace CurveActions
