#pragma once

#include <QString>

class QCustomPlot;
class QDialog;
class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;

// The form both curve pages share: the unit label above the plot, the plot, and the "Coordinate
// Axis Set" group with its "Auto Set" button beside it. The widgets are children of the dialog
// the form is built on, which owns them. GUI thread only.
class CurveForm
{
public:
    struct Layout
    {
        QString dialogName;     // object name of the dialog
        QString gridLayoutName; // object name of the dialog's grid layout
        int width = 0;          // initial size
        int height = 0;
        bool fixedGroupBox = false; // the group box keeps its size policy fixed
    };

    // Builds the widgets on the dialog; the texts are set by the page with setTexts().
    void setupUi(QDialog *dialog, const Layout &layout);
    // The page's own translations, taken in the language active when it is built.
    void setTexts(QDialog *dialog, const QString &title, const QString &groupTitle,
                  const QString &buttonText);
    // Shows the unit of the value axis above the plot (rich text) and lets assistive technology
    // announce it with the plot.
    void setYAxisLabel(const QString &richText);

    QGridLayout *gridLayoutDialog = nullptr;
    QLabel *label_yAxis = nullptr;
    QCustomPlot *customPlot = nullptr;
    QGroupBox *groupBox = nullptr;
    QGridLayout *gridLayout = nullptr;
    QPushButton *autosetBtn = nullptr;
};
