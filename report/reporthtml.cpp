/*
 * Builds the report HTML as one string from small cell and paragraph helpers: a header table of
 * underlined fields, a bordered six-column data table with one row per present sample array plus a
 * time row, a curve row with images and extremes, and a signature table. The header and signature
 * column widths follow the Chinese or English layout, while the data table always uses 26, 12 and
 * 12 percent per half. Texts taken from the data pass through cellText; numbers formatted here and
 * fixed unit texts do not.
 */
#include "reporthtml.h"

#include "reportdata.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QObject>

namespace {

// The unit texts carry superscript markup, so they go into cells unescaped.
const QString microWatt = QString::fromUtf8("\u03bcW/cm<sup>2</sup>");
const QString microJoule = QString::fromUtf8("\u03bcJ/cm<sup>2</sup>");
const QString milliWatt = QStringLiteral("mW/cm<sup>2</sup>");
const QString milliJoule = QStringLiteral("mJ/cm<sup>2</sup>");

// Column widths (percent) of the two layouts: header rows 1 and 2 (label, line, gap, label,
// line; row 3 uses the first two) and the signature row (label, line, gap, label, line).
struct Widths
{
    // Rows 1 and 2 use all five header widths; row 3 uses only the first two.
    int header[5];
    int signature[5];
};
const Widths english{{18, 40, 3, 7, 33}, {9, 26, 12, 10, 26}};
const Widths chinese{{13, 33, 3, 13, 33}, {18, 26, 3, 21, 25}};

// Content is inserted as given; callers escape user texts with cellText first.
QString labelCell(int width, const QString &content)
{
    return QStringLiteral("<td width=\"") + QString::number(width) +
           QStringLiteral("%\" style=\"padding-left: 5px;\">") + content + QStringLiteral("</td>");
}

// The rule after the content draws the underline a header field is written on; an empty content
// still leaves the line in place.
QString lineCell(int width, const QString &content)
{
    return QStringLiteral("<td width=\"") + QString::number(width) + QStringLiteral("%\">") +
           content + QStringLiteral("<hr/>") + QStringLiteral("</td>");
}

QString centredLineCell(int width, const QString &content)
{
    return QStringLiteral("<td width=\"") + QString::number(width) +
           QStringLiteral("%\" align=\"center\">") + content + QStringLiteral("<hr/>") +
           QStringLiteral("</td>");
}

// colspan lets one curve cell cover three of the data table's six columns, or all six.
QString curveCell(int width, int columns, const QString &content)
{
    return QStringLiteral("<td width=\"") + QString::number(width) +
           QStringLiteral("%\" colspan=\"") + QString::number(columns) + QStringLiteral("\">") +
           content + QStringLiteral("</td>");
}

// Called with "0" for the header and signature tables and "1" for the data table.
QString tableStart(const char *border)
{
    return QStringLiteral("<table width=\"100%\" border=\"") + QLatin1String(border) +
           QStringLiteral("\" cellspacing=0>");
}

// size is a CSS font size such as "20.0pt"; text is inserted unescaped.
QString titleParagraph(const char *size, const QString &text)
{
    return QStringLiteral("<p class=\"MsoNormal\" align=\"center\" style=\"text-align: center\">") +
           QStringLiteral("<span lang=\"EN-US\" style=\"font-size: ") + QLatin1String(size) +
           QStringLiteral("\">") + text + QStringLiteral("</span></p>");
}

// Six cells of 26, 12 and 12 percent twice fill 100%, in line with the column header row; only the
// two values are escaped.
QString valueRow(const QString &powerItem, const QString &powerValue, const QString &powerUnit,
                 const QString &energyItem, const QString &energyValue, const QString &energyUnit)
{
    return QStringLiteral("<tr>") + labelCell(26, powerItem) +
           labelCell(12, ReportHtml::cellText(powerValue)) + labelCell(12, powerUnit) +
           labelCell(26, energyItem) + labelCell(12, ReportHtml::cellText(energyValue)) +
           labelCell(12, energyUnit) + QStringLiteral("</tr>");
}

// Units of the band rows by the unit selection.
void bandUnits(int unitId, QString *power, QString *energy)
{
    switch (unitId) {
    case 0:
        *power = microWatt;
        *energy = microJoule;
        break;
    case 1:
        *power = milliWatt;
        *energy = milliJoule;
        break;
    case 2:
        *power = QStringLiteral("W/m<sup>2</sup>");
        *energy = QStringLiteral("J/m<sup>2</sup>");
        break;
    // Any other id, such as -1 for none, leaves both unit cells empty.
    default:
        power->clear();
        energy->clear();
    }
}

// The unit line above the power image and the decimals of its extremes; no line (and no
// extremes) when the unit is unknown.
bool powerUnitLine(const ReportData &data, QString *line, int *decimals)
{
    // Profiles 0 to 5 always label the image mW/cm²; extremes get one decimal when the page shows
    // one, none otherwise, so 12.46 prints as 12.5 or 12.
    if (data.uiIndex >= 0 && data.uiIndex <= 5) {
        // Profiles 4 and 5 plot their UVA band in mW/cm² too.
        *line = QStringLiteral("<p>") + milliWatt + QStringLiteral("</p>");
        *decimals = data.oneDecimal ? 1 : 0;
        return true;
    }
    // Profile 6 follows the unit: μW/cm² with no decimals, mW/cm² with two, W/m² with one; a
    // maximum of 3.467 mW/cm² prints as 3.47.
    if (data.uiIndex == 6) {
        switch (data.unitId) {
        case 0:
            *line = QStringLiteral("<p>") + microWatt + QStringLiteral("</p>");
            *decimals = 0;
            return true;
        case 1:
            *line = QStringLiteral("<p>") + milliWatt + QStringLiteral("</p>");
            *decimals = 2;
            return true;
        case 2:
            *line = QStringLiteral("<p>W/m<sup>2</sup></p>");
            *decimals = 1;
            return true;
        }
    }
    // Profile 6 without a unit, or an unknown profile, leaves the unit line and both extremes
    // empty.
    return false;
}

// The Max: and Min: lines are written even when their values are empty.
QString extremes(const QString &max, const QString &min)
{
    return QStringLiteral("<p>Max:") + max + QStringLiteral("</p>") + QStringLiteral("<p>Min:") +
           min + QStringLiteral("</p>");
}

// Half size is 277 by 250 pixels and full width 554 by 250, the sizes at which the report page
// renders its images.
QString image(const QString &name, bool half)
{
    return QStringLiteral("<p><img border=\"0\" src=\"") + name.toHtmlEscaped() +
           (half ? QStringLiteral("\" width=\"277\" height=\"250\"></p>")
                 : QStringLiteral("\" width=\"554\" height=\"250\"></p>"));
}

// The power image is half width only when the temperature curve sits beside it.
QString powerCurve(const ReportData &data, const QString &powerImage)
{
    QString line;
    int decimals = 0;
    QString max;
    QString min;
    if (powerUnitLine(data, &line, &decimals)) {
        if (data.powerMax)
            max = QString::number(*data.powerMax, 'f', decimals);
        if (data.powerMin)
            min = QString::number(*data.powerMin, 'f', decimals);
    }
    return QStringLiteral("<p>") + QObject::tr("UV Power Curve") + QStringLiteral("</p>") + line +
           image(powerImage, data.temperatureShown) + extremes(max, min);
}

// Temperatures print with up to six significant digits, e.g. 23.5 stays 23.5; the decimals setting
// does not apply here.
QString temperatureCurve(const ReportData &data, const QString &temperatureImage)
{
    const QString max =
        data.temperatureMax ? QString::number(*data.temperatureMax, 'g', 6) : QString();
    const QString min =
        data.temperatureMin ? QString::number(*data.temperatureMin, 'g', 6) : QString();
    return QStringLiteral("<p>") + QObject::tr("Temperature Curve") + QStringLiteral("</p>") +
           QStringLiteral("<p><sup>o</sup>C</p>") + image(temperatureImage, true) +
           extremes(max, min);
}

} // namespace

QString ReportHtml::cellText(const QString &text)
{
    // The comparison is exact, so any text equal to the placeholder passes unescaped; anything
    // else is escaped, e.g. "A&B" becomes "A&amp;B".
    return text == ReportData::placeholder() ? text : text.toHtmlEscaped();
}

QString ReportHtml::build(const ReportData &data, const QString &powerImage,
                          const QString &temperatureImage, const QDateTime &now)
{
    const Widths &w = data.chineseUi ? chinese : english;
    QString html;

    html += QStringLiteral("<html><head><meta http-equiv=Content-Type "
                           "content=\"text/html;charset=gb2312\"><title>");
    // The title stamp has the form Report_yyyyMMddhhmmss, taken from now, down to the second.
    html += QStringLiteral("Report_") + now.toString(QStringLiteral("yyyyMMddhhmmss"));
    html += QStringLiteral("</title></head><body>");

    // The Chinese layout prints two titles, the English one just one.
    if (data.chineseUi) {
        //: The title of the Chinese report, in Chinese.
        html += titleParagraph("20.0pt", QObject::tr("Test Report1"));
        //: The English title; the Chinese report keeps it, in English, as the subtitle.
        html += titleParagraph("14.0pt", QObject::tr("Test Report"));
    } else {
        html += titleParagraph("20.0pt", QObject::tr("Test Report"));
    }
    html += QStringLiteral("<br />");

    html += tableStart("0");
    // Rows 1 and 2 have five cells: label, underlined value, empty gap, label, underlined value.
    html += QStringLiteral("<tr>") + labelCell(w.header[0], QObject::tr("Device: ")) +
            lineCell(w.header[1], cellText(data.deviceText)) + labelCell(w.header[2], QString()) +
            labelCell(w.header[3], QObject::tr("SN:")) +
            lineCell(w.header[4], cellText(data.texts.serialText)) + QStringLiteral("</tr>");
    html += QStringLiteral("<tr>") + labelCell(w.header[0], QObject::tr("Machine No:")) +
            lineCell(w.header[1], cellText(data.machineNo)) + labelCell(w.header[2], QString()) +
            labelCell(w.header[3], QObject::tr("Date:")) +
            lineCell(w.header[4], cellText(data.reportDate)) + QStringLiteral("</tr>");
    // Row 3 fills only the first two columns.
    html += QStringLiteral("<tr>") + labelCell(w.header[0], QObject::tr("Company:")) +
            lineCell(w.header[1], cellText(data.company)) + QStringLiteral("</tr>");
    html += QStringLiteral("</table>") + QStringLiteral("<br />");

    html += QStringLiteral("<p>") + QObject::tr("Test Data") + QStringLiteral("</p>");

    html += tableStart("1");
    // Item, Value and Unit are repeated for the left and the right half.
    html += QStringLiteral("<tr>") + labelCell(26, QObject::tr("Item")) +
            labelCell(12, QObject::tr("Value")) + labelCell(12, QObject::tr("Unit")) +
            labelCell(26, QObject::tr("Item")) + labelCell(12, QObject::tr("Value")) +
            labelCell(12, QObject::tr("Unit")) + QStringLiteral("</tr>");

    // The single-channel row is always in mW/cm² and mJ/cm², whatever the unit selection.
    if (!data.powerSamples.isEmpty()) {
        html += valueRow(QObject::tr("Power(Max)"), data.texts.maxPowerText, milliWatt,
                         QObject::tr("Energy"), data.texts.energyText, milliJoule);
    }
    QString powerUnit;
    QString energyUnit;
    // The band rows share the selected unit; the UVA row may override it below.
    bandUnits(data.unitId, &powerUnit, &energyUnit);
    if (!data.uvaSamples.isEmpty()) {
        QString powerItem;
        QString energyItem;
        QString uvaPowerUnit = powerUnit;
        QString uvaEnergyUnit = energyUnit;
        // Only profiles 4, 5 and 6 name the UVA row's items.
        if (data.uiIndex == 4 || data.uiIndex == 5) {
            // Their values come from the single-channel fields, which are in mW/cm² and
            // mJ/cm² whatever the unit selection says.
            powerItem = QObject::tr("Power(Max)");
            energyItem = QObject::tr("Energy");
            uvaPowerUnit = milliWatt;
            uvaEnergyUnit = milliJoule;
        } else if (data.uiIndex == 6) {
            powerItem = QObject::tr("UVAPower(Max)");
            energyItem = QObject::tr("UVAEnergy");
        }
        html += valueRow(powerItem, data.texts.uvaMaxPowerText, uvaPowerUnit, energyItem,
                         data.texts.uvaEnergyText, uvaEnergyUnit);
    }
    if (!data.uvbSamples.isEmpty()) {
        html += valueRow(QObject::tr("UVBPower(Max)"), data.texts.uvbMaxPowerText, powerUnit,
                         QObject::tr("UVBEnergy"), data.texts.uvbEnergyText, energyUnit);
    }
    if (!data.uvcSamples.isEmpty()) {
        html += valueRow(QObject::tr("UVCPower(Max)"), data.texts.uvcMaxPowerText, powerUnit,
                         QObject::tr("UVCEnergy"), data.texts.uvcEnergyText, energyUnit);
    }
    if (!data.uvvSamples.isEmpty()) {
        html += valueRow(QObject::tr("UVVPower(Max)"), data.texts.uvvMaxPowerText, powerUnit,
                         QObject::tr("UVVEnergy"), data.texts.uvvEnergyText, energyUnit);
    }

    // Without temperature the time row has three cells and its right half stays empty.
    html += QStringLiteral("<tr>") + labelCell(26, QObject::tr("Time")) +
            labelCell(12, cellText(data.texts.timeText)) + labelCell(12, QStringLiteral("S"));
    if (data.temperatureShown) {
        html += labelCell(26, QObject::tr("Temperature(Max)")) +
                labelCell(12, cellText(data.texts.maxTemperatureText)) +
                labelCell(12, QStringLiteral("<sup>o</sup>C"));
    }
    html += QStringLiteral("</tr>");

    html += QStringLiteral("<tr>");
    // Two curve cells of three columns each when temperature is shown, otherwise one cell across
    // all six.
    if (data.temperatureShown) {
        html += curveCell(45, 3, powerCurve(data, powerImage));
        html += curveCell(45, 3, temperatureCurve(data, temperatureImage));
    } else {
        html += curveCell(100, 6, powerCurve(data, powerImage));
    }
    html += QStringLiteral("</tr>") + QStringLiteral("</table>");
    html += QStringLiteral("<br />") + QStringLiteral("<br />") + QStringLiteral("<br />");

    html += tableStart("0");
    // The names sit centred above their underlines.
    html += QStringLiteral("<tr>") + labelCell(w.signature[0], QObject::tr(" Tester:")) +
            centredLineCell(w.signature[1], cellText(data.tester)) +
            labelCell(w.signature[2], QString()) +
            labelCell(w.signature[3], QObject::tr(" Auditor:")) +
            centredLineCell(w.signature[4], cellText(data.auditor)) + QStringLiteral("</tr>");
    html += QStringLiteral("</table>");

    html += QStringLiteral("</body></html>");
    return html;
}
