#pragma once

#include <QCoreApplication>

#include "configurationcommands.h"

#include <QString>

class ProducePage;
class ProducePageForm;
class QButtonGroup;
class QWidget;
struct PageProfile;

// The configuration panel of the measurement page: the eight button groups, reading the
// instrument's configuration into the widgets, validating and writing it back, and the reactions
// to trigger-mode, unit and measure-band clicks. The page keeps the slots and calls in here. The
// groups are children of the page; the panel itself is owned by the page. GUI thread only.
class ConfigurationPanel
{
    // Texts are translated in the page's context.
    Q_DECLARE_TR_FUNCTIONS(ProducePage)

public:
    ConfigurationPanel(ProducePage *page, ProducePageForm *form);

    // Creates the groups with their ids, the initial check states and the greyed fields; runs
    // once at construction, before the slots are connected.
    void setUp();

    // Shows or hides the rows of the four-band page as the profile says (the single-channel
    // profiles leave them alone) and lines the trigger-band buttons up with the measure bands.
    void applyProfile(const PageProfile &profile);

    // Single channel.
    void readSingleBand();
    void writeSingleBand();
    void singleTriggerManual();
    void singleTriggerAuto();

    // Four band.
    void readFourBand();
    void writeFourBand();
    void unitClicked(int unitId);
    void fourBandTriggerManual();
    void fourBandTriggerAuto();
    // band 0..3 is UVA..UVV; state is the box's new check state.
    void measureBandChanged(int band, int state);

    // Checked id of the unit group: 0 μW/cm², 1 mW/cm², 2 W/m², -1 when none is checked.
    int unitId() const;
    // Checked id of the trigger-band group (its position among the measured bands), or -1.
    int triggerBandId() const;

    // The panel's rules without its widgets (any thread; texts translated in the page's context,
    // so the GUI thread when a translation is installed), for the panel and for tools that
    // configure the instrument without it.

    // The measure bands a four-band read leaves checked when checkedMask was checked before:
    // the boxes take their bits of readMask in the order UVA, UVB, UVC, UVV, except that the
    // last checked box refuses to be unchecked.
    static int measureBandsAfterRead(int checkedMask, int readMask);

    // What a four-band write sends, or why it is refused.
    struct FourBandWrite
    {
        bool accepted = false;
        // The refusal's box.
        QString title;
        QString message;
        FourBandConfiguration configuration;
    };
    // Checks the panel's values as the write does: at least one measure band, the trigger
    // power in the checked unit (-1: none) within its range. triggerBandId is the trigger
    // band's position among the measured bands (-1: none chosen, sent as 0).
    static FourBandWrite checkFourBandWrite(int bandMask, int triggerMode, int triggerBandId,
                                            const QString &triggerPowerText, int smoothing,
                                            int standard, int unitId, int uiIndex);

    // Greyed: disabled with the grey background; whitened: enabled with the white one.
    static void grey(QWidget *widget);
    static void whiten(QWidget *widget);

private:
    // The guards every read and write runs first; false when a message was shown.
    bool readGuards();
    bool writeGuards();

    void info(const QString &title, const QString &text);
    void setEnergyUnitLabels(const QString &text);
    void setPowerUnitLabels(const QString &text);
    void showFourBandDefaults();
    void renumberTriggerBands();

    ProducePage *m_page;
    ProducePageForm *m_form;
    QButtonGroup *m_triggerMode1 = nullptr;
    QButtonGroup *m_smoothing1 = nullptr;
    QButtonGroup *m_language = nullptr;
    QButtonGroup *m_smoothing2 = nullptr;
    QButtonGroup *m_standard = nullptr;
    QButtonGroup *m_unit = nullptr;
    QButtonGroup *m_triggerMode2 = nullptr;
    QButtonGroup *m_triggerBand = nullptr;
    // Whether the page profile shows the trigger-band row; a band's button is shown only then.
    bool m_triggerBandRowShown = true;
};
