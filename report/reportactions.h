#pragma once

#include "reportpage.h"

class ProducePage;

// What the measurement page's report button opens; the application installs printReport in the
// page's actions. While a download runs it shows the busy notice, without power samples the
// no-data notice, and opens no report. A report is a child of its parent and is hidden, not
// destroyed, when closed; the next request takes a hidden report back (reloaded) instead of
// building another, while reports still on screen stay as they are. GUI thread only.
namespace ReportActions {

void printReport(ProducePage *page);

// The same for any parent, reading the measurement through provider; returns the report shown
// (owned by parent), or null when a notice was shown instead.
ReportPage *showReport(QWidget *parent, const ReportPage::SnapshotProvider &provider);

} // namespace ReportActions
