/*
 * Builds the widgets of a curve page on a dialog and later fills in their texts. The unit label
 * spans the top row, the plot fills column 0 of rows 1 and 2, and the group box with its button
 * sits at row 1, column 1, above a vertical spacer. setTexts and setYAxisLabel dereference the
 * widget pointers, so setupUi must run first.
 */
#include "curveform.h"

#include <qcustomplot.h>

#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextDocumentFragment>

void CurveForm::setupUi(QDialog *dialog, const Layout &layout)
{
    dialog->setObjectName(layout.dialogName);
    dialog->resize(layout.width, layout.height);

    gridLayoutDialog = new QGridLayout(dialog);
    gridLayoutDialog->setObjectName(layout.gridLayoutName);

    label_yAxis = new QLabel(dialog);
    label_yAxis->setObjectName(QStringLiteral("label_yAxis"));
    label_yAxis->setTextFormat(Qt::RichText);
    // Spans both columns so the unit label sits over the plot and the group box alike.
    gridLayoutDialog->addWidget(label_yAxis, 0, 0, 1, 2);

    customPlot = new QCustomPlot(dialog);
    customPlot->setObjectName(QStringLiteral("customPlot"));
    gridLayoutDialog->addWidget(customPlot, 1, 0, 2, 1);

    groupBox = new QGroupBox(dialog);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    // The fixed policy is optional, but the 200-pixel maximum width below applies in every layout.
    if (layout.fixedGroupBox)
        groupBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    groupBox->setMaximumWidth(200);
    gridLayout = new QGridLayout(groupBox);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    // The expanding spacer to the left of the button pushes the button to the right edge of the
    // group.
    gridLayout->addItem(new QSpacerItem(23, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0,
                        0);
    autosetBtn = new QPushButton(groupBox);
    autosetBtn->setObjectName(QStringLiteral("autosetBtn"));
    gridLayout->addWidget(autosetBtn, 0, 1);
    gridLayoutDialog->addWidget(groupBox, 1, 1);

    // The spacer takes the spare height in column 1, which keeps the group box at the top beside
    // the plot.
    gridLayoutDialog->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding),
                              2, 1);
}

void CurveForm::setTexts(QDialog *dialog, const QString &title, const QString &groupTitle,
                         const QString &buttonText)
{
    dialog->setWindowTitle(title);
    groupBox->setTitle(groupTitle);
    autosetBtn->setText(buttonText);
    // The plot has no label of its own; it is what the page is named after.
    customPlot->setAccessibleName(title);
}

void CurveForm::setYAxisLabel(const QString &richText)
{
    label_yAxis->setText(richText);
    // "cm<sup>2</sup>" would be read out as "cm2".
    QString spoken = richText;
    // For example, "mW/cm<sup>2</sup>" becomes "mW/cm²" before the tags are stripped.
    spoken.replace(QLatin1String("<sup>2</sup>"), QString(QChar(0x00B2)));
    // fromHtml followed by toPlainText removes any remaining markup, so the description holds
    // plain text only.
    customPlot->setAccessibleDescription(QTextDocumentFragment::fromHtml(spoken).toPlainText());
}
