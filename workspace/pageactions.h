#pragma once

#include <functional>

class ProducePage;

// What the page's buttons open or save, provided by the layers above the workspace (the curve
// pages, the report, the spreadsheet export) and wired together by the application. The page
// runs its own guards (busy download, no data) before it calls one. GUI thread only; each
// callback gets the page, which is the parent of any dialog it creates.
struct PageActions
{
    std::function<void(ProducePage *page)> openPowerCurve;       // "UV Power Curve" button
    std::function<void(ProducePage *page)> openTemperatureCurve; // temperature curve button
    std::function<void(ProducePage *page)> saveUVPower;          // save the power curves
    std::function<void(ProducePage *page)> saveTemperature;      // save the temperature curve
    std::function<void(ProducePage *page)> printReport;          // the test report
};
