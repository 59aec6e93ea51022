#pragma once

#include <QString>

class QDateTime;
struct ReportData;

// The test report as one HTML document, in the English or the Chinese layout (by the report's
// chineseUi flag). A function of the report data, the two image names and the time stamp alone,
// plus the translation catalogue installed at the moment; any thread that may translate.
class ReportHtml
{
public:
    static QString build(const ReportData &data, const QString &powerImage,
                         const QString &temperatureImage, const QDateTime &now);

    // A text typed by the user, read from the settings file or taken from a result field, as
    // cell content: HTML-escaped, except the header placeholder, which stays a blank.
    static QString cellText(const QString &text);
};
