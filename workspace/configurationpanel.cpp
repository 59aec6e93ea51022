/*
 * Drives the configuration part of the production page: it groups the form's radio buttons, reads
 * the single-channel and four-band settings from the instrument into the widgets, and checks and
 * writes the widgets' values back. setUp must run first, because it creates the button groups that
 * the read, write and click handlers use and sets the panel's starting choices. Each read or write
 * first passes the page's link and busy guards, then calls a configuration command whose integer
 * status picks the outcome: -1 to -3 show an error box, -4 on a read shows defaults, and 1 after a
 * write shows success and reads the instrument back. The four measure-band boxes and four
 * trigger-band buttons are kept in step: measureBandChanged refuses to drop the last measured
 * band, and renumberTriggerBands gives trigger-band ids only to measured bands.
 */
#include "configurationpanel.h"

#include "configurationcommands.h"
#include "messagehelper.h"
#include "pageprofile.h"
#include "producepage.h"
#include "producepageform.h"
#include "triggerpower.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// Indexed by the power-unit id in readFourBand: 0 micro, 1 milli, 2 per square metre, the same
// order as the unit group's buttons.
const QString energyMicro = QStringLiteral("\u00B5J/cm<sup>2</sup>");
const QString energyMilli = QStringLiteral("mJ/cm<sup>2</sup>");
const QString energyPerSquareMetre = QStringLiteral("J/m<sup>2</sup>");
// The single-channel trigger power is always labelled in this unit; only the four-band side
// follows the chosen unit.
const QString powerMilli = QStringLiteral("mW/cm<sup>2</sup>");

// Ids are given in list order from 0, so the order of buttons at each call site is the value sent
// to and read from the instrument. The owner is the Qt parent and deletes the group.
QButtonGroup *makeGroup(QObject *owner, std::initializer_list<QAbstractButton *> buttons)
{
    auto *group = new QButtonGroup(owner);
    int id = 0;
    for (QAbstractButton *button : buttons)
        group->addButton(button, id++);
    return group;
}

// An id with no button in the group, such as an out-of-range value read from the instrument,
// leaves the current choice unchanged.
void checkId(QButtonGroup *group, int id)
{
    if (QAbstractButton *button = group->button(id))
        button->setChecked(true);
}

// A radio button outside any group is exclusive with its ungrouped siblings and refuses to be
// unchecked while it is the checked one; lifting that for a moment lets it drop its check.
void uncheck(QAbstractButton *button)
{
    const bool autoExclusive = button->autoExclusive();
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(autoExclusive);
}

} // namespace

ConfigurationPanel::ConfigurationPanel(ProducePage *page, ProducePageForm *form)
    : m_page(page), m_form(form)
{
}

// Groups are made before any defaults are checked, so the initial checks are exclusive within
// their group. Both trigger-power fields and the trigger-band buttons start disabled because both
// trigger modes start as manual here.
void ConfigurationPanel::setUp()
{
    ProducePageForm *f = m_form;
    m_triggerMode1 = makeGroup(m_page, {f->radioButton_manual, f->radioButton_auto});
    m_smoothing1 =
        makeGroup(m_page, {f->radioButton_off, f->radioButton_50ZH, f->radioButton_60ZH});
    m_language = makeGroup(m_page, {f->radioButton_chinese, f->radioButton_english});
    m_smoothing2 = makeGroup(
        m_page, {f->radioButton_smoothOff, f->radioButton_smooth50, f->radioButton_smooth60});
    m_standard = makeGroup(m_page, {f->radioButton_enterprise, f->radioButton_national});
    m_unit = makeGroup(m_page, {f->radioButton_uWcm, f->radioButton_mWcm, f->radioButton_Wm});
    m_triggerMode2 =
        makeGroup(m_page, {f->radioButton_triggerModeManual, f->radioButton_triggerModeAuto});
    m_triggerBand = makeGroup(
        m_page, {f->radioButton_UVA, f->radioButton_UVB, f->radioButton_UVC, f->radioButton_UVV});

    f->radioButton_manual->setChecked(true);
    f->radioButton_50ZH->setChecked(true);
    f->radioButton_chinese->setChecked(true);
    for (QCheckBox *box : f->measureBandBoxes())
        box->setChecked(true);
    f->radioButton_smooth50->setChecked(true);
    f->radioButton_enterprise->setChecked(true);
    f->radioButton_mWcm->setChecked(true);
    f->radioButton_triggerModeAuto->setChecked(true);
    f->radioButton_UVA->setChecked(true);

    grey(f->lineEdit_setup1TriggerPower);
    grey(f->lineEdit_setup2TriggerPower);
    for (QRadioButton *button : f->triggerBandButtons())
        grey(button);
}

void ConfigurationPanel::applyProfile(const PageProfile &profile)
{
    // A profile that does not touch these rows also leaves m_triggerBandRowShown as it was.
    if (!profile.touchesSetup2Rows)
        return;
    const auto setRow = [](const QList<QWidget *> &row, bool shown) {
        for (QWidget *widget : row)
            widget->setVisible(shown);
    };
    setRow(m_form->measureBandRow(), profile.measureBandRowShown);
    setRow(m_form->standardSelectionRow(), profile.standardSelectionRowShown);
    setRow(m_form->unitRow(), profile.unitRowShown);
    m_form->label_triggerBand->setVisible(profile.triggerBandRowShown);
    // Kept so that measureBandChanged can tell whether a newly measured band's trigger button may
    // be shown.
    m_triggerBandRowShown = profile.triggerBandRowShown;
    // Only the bands being measured offer themselves as trigger band.
    const QList<QCheckBox *> boxes = m_form->measureBandBoxes();
    const QList<QRadioButton *> buttons = m_form->triggerBandButtons();
    for (int band = 0; band < 4; ++band)
        buttons[band]->setVisible(m_triggerBandRowShown && boxes[band]->isChecked());
    // Renumbering after the visibility pass makes the group ids match the boxes that are checked
    // now.
    renumberTriggerBands();
}

// Returns -1 before setUp has created the group, or when no unit is checked
// (QButtonGroup::checkedId).
int ConfigurationPanel::unitId() const
{
    return m_unit ? m_unit->checkedId() : -1;
}

int ConfigurationPanel::triggerBandId() const
{
    return m_triggerBand ? m_triggerBand->checkedId() : -1;
}

void ConfigurationPanel::grey(QWidget *widget)
{
    widget->setEnabled(false);
    widget->setStyleSheet(QStringLiteral("background-color: rgb(200,200,200);"));
}

void ConfigurationPanel::whiten(QWidget *widget)
{
    widget->setEnabled(true);
    widget->setStyleSheet(QStringLiteral("background-color: rgb(255,255,255);"));
}

// The && stops at the first failing guard, so notBusy is not asked while the link is not ready;
// writeGuards asks in the other order.
bool ConfigurationPanel::readGuards()
{
    return m_page->linkReady() && m_page->notBusy();
}

bool ConfigurationPanel::writeGuards()
{
    return m_page->notBusy() && m_page->linkReady();
}

void ConfigurationPanel::info(const QString &title, const QString &text)
{
    MessageHelper::information(m_page, title, text);
}

// Both energy labels change together, and the accessible texts are rebuilt so they name the new
// unit.
void ConfigurationPanel::setEnergyUnitLabels(const QString &text)
{
    m_form->label_UVEnergyUnit->setText(text);
    m_form->label_energyUnit->setText(text);
    m_form->updateAccessibleTexts();
}

void ConfigurationPanel::setPowerUnitLabels(const QString &text)
{
    m_form->label_maxUVPowerUnit->setText(text);
    m_form->label_maxPowerUnit->setText(text);
    m_form->label_setup2TriggerPowerUnit->setText(text);
    m_form->updateAccessibleTexts();
}

// --- single channel -----------------------------------------------------------------------------

void ConfigurationPanel::readSingleBand()
{
    // Status handling: -1 to -3 are read errors with a box, -4 shows fresh-instrument values, any
    // other negative returns silently, and zero or above fills the widgets.
    if (!readGuards())
        return;
    SingleBandConfiguration config;
    const int status = readSingleBandConfiguration(config);
    if (status == -1 || status == -2 || status == -3) {
        info(tr("Warn"), tr("Read instrument Error!"));
        return;
    }
    ProducePageForm *f = m_form;
    if (status == -4) {
        // The block's own checksum is wrong: show what a fresh instrument holds.
        f->radioButton_manual->setChecked(true);
        grey(f->lineEdit_setup1TriggerPower);
        f->label_UVEnergyUnit->setText(energyMilli);
        f->label_maxUVPowerUnit->setText(f->radioButton_mWcm->text());
        f->label_setup1TriggerPowerUnit->setText(powerMilli);
        f->lineEdit_setup1TriggerPower->setText(
            TriggerPower::singleBandManualText(m_page->oneDecimal));
        f->radioButton_50ZH->setChecked(true);
        f->updateAccessibleTexts();
        return;
    }
    if (status < 0)
        return;

    // A trigger mode other than 0 or 1 leaves the mode buttons and the field's enabled state
    // untouched, though the power text is still replaced.
    if (config.triggerMode == 0) {
        f->radioButton_manual->setChecked(true);
        grey(f->lineEdit_setup1TriggerPower);
    } else if (config.triggerMode == 1) {
        f->radioButton_auto->setChecked(true);
        whiten(f->lineEdit_setup1TriggerPower);
    }
    f->lineEdit_setup1TriggerPower->setText(
        TriggerPower::singleBandText(config.triggerPower, m_page->oneDecimal));
    checkId(m_smoothing1, config.smoothing);
}

void ConfigurationPanel::writeSingleBand()
{
    // The guard comes first, so no validation message appears while the link is down or the page
    // is busy.
    if (!writeGuards())
        return;
    const int mode = m_triggerMode1->checkedId();
    const TriggerPower::Check power =
        TriggerPower::singleBand(m_form->lineEdit_setup1TriggerPower->text(), m_page->oneDecimal);
    const int smoothing = m_smoothing1->checkedId();
    // A rejected trigger power shows the checker's own message and nothing is sent.
    if (!power.accepted) {
        MessageHelper::information(m_page, tr("information"), power.message);
        return;
    }
    // On success the panel is read back, so it shows what the instrument now holds rather than
    // what was typed. Negative statuses outside -1 to -3 end silently.
    const int status = writeSingleBandConfiguration(mode, power.power, smoothing, 1);
    if (status == 1) {
        info(tr("information"), tr("parameter configuration success!"));
        readSingleBand();
    } else if (status == -1 || status == -2 || status == -3) {
        info(tr("Warn"), tr("Write instrument Error!"));
    }
}

// Manual mode resets the field to the fixed manual text and disables it; auto mode only enables
// the field and keeps whatever text is there.
void ConfigurationPanel::singleTriggerManual()
{
    m_form->lineEdit_setup1TriggerPower->setText(
        TriggerPower::singleBandManualText(m_page->oneDecimal));
    grey(m_form->lineEdit_setup1TriggerPower);
}

void ConfigurationPanel::singleTriggerAuto()
{
    whiten(m_form->lineEdit_setup1TriggerPower);
}

// --- four band ----------------------------------------------------------------------------------

void ConfigurationPanel::showFourBandDefaults()
{
    // Only the trigger, unit, power and smoothing widgets are reset; the measure-band boxes, the
    // trigger-band choice and the language are left as they were.
    ProducePageForm *f = m_form;
    for (QRadioButton *button : f->triggerBandButtons())
        grey(button);
    f->radioButton_triggerModeManual->setChecked(true);
    grey(f->lineEdit_setup2TriggerPower);
    f->radioButton_mWcm->setChecked(true);
    setEnergyUnitLabels(energyMilli);
    f->label_setup1TriggerPowerUnit->setText(powerMilli);
    setPowerUnitLabels(f->radioButton_mWcm->text());
    f->lineEdit_setup2TriggerPower->setText(
        *TriggerPower::fourBandManualText(TriggerPower::MilliWattPerCm2, m_page->uiIndex));
    f->radioButton_smooth50->setChecked(true);
}

void ConfigurationPanel::readFourBand()
{
    if (!readGuards())
        return;
    FourBandConfiguration config;
    const int status = readFourBandConfiguration(config);
    // Same status rules as readSingleBand, with -4 handing over to showFourBandDefaults.
    if (status == -1 || status == -2 || status == -3) {
        info(tr("Warn"), tr("Read instrument Error!"));
        return;
    }
    if (status == -4) {
        showFourBandDefaults();
        return;
    }
    if (status < 0)
        return;

    ProducePageForm *f = m_form;
    const QList<QCheckBox *> boxes = f->measureBandBoxes();
    const QList<QRadioButton *> bandButtons = f->triggerBandButtons();
    // Each box goes through its own state-change reaction, in band order, and ends as the
    // panel's refusal to uncheck the last checked box leaves it.
    const int kept = measureBandsAfterRead(f->measureBandMask(), config.bandMask);
    // Built from the mask the instrument sent, not the kept mask, because the trigger band is
    // stored as a position among the instrument's measured bands.
    QList<int> measured;
    for (int band = 0; band < 4; ++band) {
        boxes[band]->setChecked(kept & (1 << band));
        if (config.bandMask & (1 << band))
            measured.append(band);
    }
    // Example: bandMask 0b1010 gives measured = [1, 3]; triggerBand 1 then checks the UVV button.
    // A position beyond the measured count checks nothing.
    if (config.triggerBand >= 0 && config.triggerBand <= 3 && measured.size() > config.triggerBand)
        bandButtons[measured.at(config.triggerBand)]->setChecked(true);

    const QList<QWidget *> rows[4] = {
        {f->label_UVA, f->lineEdit_UVAEnergy, f->lineEdit_UVAMaxPower},
        {f->label_UVB, f->lineEdit_UVBEnergy, f->lineEdit_UVBMaxPower},
        {f->label_UVC, f->lineEdit_UVCEnergy, f->lineEdit_UVCMaxPower},
        {f->label_UVV, f->lineEdit_UVVEnergy, f->lineEdit_UVVMaxPower},
    };
    // Each band's result row follows its box after the refusal rule, so a band the panel kept
    // checked still shows its row.
    for (int band = 0; band < 4; ++band)
        for (QWidget *widget : rows[band])
            widget->setVisible(boxes[band]->isChecked());

    if (config.triggerMode == 0) {
        f->radioButton_triggerModeManual->setChecked(true);
        for (QRadioButton *button : bandButtons)
            grey(button);
        grey(f->lineEdit_setup2TriggerPower);
    } else if (config.triggerMode == 1) {
        f->radioButton_triggerModeAuto->setChecked(true);
        for (QRadioButton *button : bandButtons)
            whiten(button);
        whiten(f->lineEdit_setup2TriggerPower);
    }
    checkId(m_smoothing2, config.smoothing);
    checkId(m_standard, config.standard);

    static const QString *const energyLabels[3] = {&energyMicro, &energyMilli,
                                                   &energyPerSquareMetre};
    // An out-of-range unit leaves the unit buttons and labels as they were; the trigger power
    // below is then formatted in that previous unit.
    if (config.powerUnit >= 0 && config.powerUnit <= 2) {
        checkId(m_unit, config.powerUnit);
        setEnergyUnitLabels(*energyLabels[config.powerUnit]);
        setPowerUnitLabels(m_unit->button(config.powerUnit)->text());
    }
    const int unit = unitId();
    if (const std::optional<QString> text =
            TriggerPower::fourBandText(config.triggerPower, unit, m_page->uiIndex)) {
        f->lineEdit_setup2TriggerPower->setText(*text);
        // The trigger-power unit label takes the checked button's text exactly, which unitClicked
        // later relies on to find the unit being converted from.
        f->label_setup2TriggerPowerUnit->setText(m_unit->button(unit)->text());
        f->updateAccessibleTexts();
    }

    // The results on display were formatted in the unit that may just have changed.
    for (QLineEdit *field :
         {f->lineEdit_UVEnergy, f->lineEdit_maxUVPower, f->lineEdit_UVAEnergy,
          f->lineEdit_UVAMaxPower, f->lineEdit_UVBEnergy, f->lineEdit_UVBMaxPower,
          f->lineEdit_UVCEnergy, f->lineEdit_UVCMaxPower, f->lineEdit_UVVEnergy,
          f->lineEdit_UVVMaxPower})
        field->clear();

    int language = 0;
    const int languageStatus = readLanguage(language);
    // A language failure is reported after the configuration has already been shown; it does not
    // undo the widgets filled above.
    if (languageStatus >= -4 && languageStatus <= -1) {
        info(tr("Warn"), tr("Read language Error!"));
        return;
    }
    if (languageStatus == 1)
        checkId(m_language, language);
}

// Example: checked 0b0001 and read 0b0100 give 0b0101, because UVA is the only checked band when
// band 0 is handled and so is not cleared. Checked 0b1111 and read 0b0010 give 0b0010.
int ConfigurationPanel::measureBandsAfterRead(int checkedMask, int readMask)
{
    // Only the four band bits take part; higher bits of checkedMask are dropped.
    int mask = checkedMask & 0x0F;
    for (int band = 0; band < 4; ++band) {
        const int bit = 1 << band;
        if (readMask & bit)
            mask |= bit;
        else if (mask & ~bit)
            mask &= ~bit;
    }
    return mask;
}

ConfigurationPanel::FourBandWrite
ConfigurationPanel::checkFourBandWrite(int bandMask, int triggerMode, int triggerBandId,
                                       const QString &triggerPowerText, int smoothing, int standard,
                                       int unitId, int uiIndex)
{
    // A default-made result stays not accepted, so a caller must check accepted before using
    // configuration.
    FourBandWrite write;
    if (bandMask == 0) {
        write.title = tr("warn");
        write.message = tr("Please select at least one measure band！");
        return write;
    }
    const TriggerPower::Check power = TriggerPower::fourBand(triggerPowerText, unitId, uiIndex);
    if (!power.accepted) {
        write.title = tr("information");
        write.message = power.message;
        return write;
    }
    write.accepted = true;
    write.configuration.bandMask = bandMask;
    write.configuration.triggerMode = triggerMode;
    // No checked trigger band gives -1, which is sent as position 0, the first measured band.
    write.configuration.triggerBand = qMax(0, triggerBandId);
    write.configuration.triggerPower = power.power;
    write.configuration.smoothing = smoothing;
    write.configuration.standard = standard;
    write.configuration.powerUnit = unitId;
    return write;
}

void ConfigurationPanel::writeFourBand()
{
    if (!writeGuards())
        return;
    const FourBandWrite write =
        checkFourBandWrite(m_form->measureBandMask(), m_triggerMode2->checkedId(), triggerBandId(),
                           m_form->lineEdit_setup2TriggerPower->text(), m_smoothing2->checkedId(),
                           m_standard->checkedId(), unitId(), m_page->uiIndex);
    if (!write.accepted) {
        MessageHelper::information(m_page, write.title, write.message);
        return;
    }
    // The language is written before the configuration; if the language write fails, the
    // configuration is not sent.
    const int language = m_language->checkedId();

    const int languageStatus = writeLanguage(language);
    if (languageStatus == -1 || languageStatus == -2 || languageStatus == -3) {
        info(tr("Warn"), tr("Write language Error!"));
        return;
    }
    if (languageStatus < 0)
        return;
    // After success the panel is read back, which also re-reads the language.
    const int status = writeFourBandConfiguration(write.configuration);
    if (status == 1) {
        info(tr("information"), tr("parameter configuration success!"));
        readFourBand();
    } else if (status == -1 || status == -2 || status == -3) {
        info(tr("Warn"), tr("Write instrument Error!"));
    }
}

// The unit converted from is found by matching the label's text against the unit buttons' texts.
// Example: label showing the mWcm text gives from = 1; clicking id 0 converts the field from 1 to
// 0. No match, or the same unit, only relabels.
void ConfigurationPanel::unitClicked(int newUnit)
{
    const QString current = m_form->label_setup2TriggerPowerUnit->text();
    int from = -1;
    for (QAbstractButton *button : m_unit->buttons())
        if (button->text() == current)
            from = m_unit->id(button);
    if (from >= 0 && from != newUnit)
        m_form->lineEdit_setup2TriggerPower->setText(
            TriggerPower::convert(m_form->lineEdit_setup2TriggerPower->text(), from, newUnit));
    m_form->label_setup2TriggerPowerUnit->setText(m_unit->button(newUnit)->text());
    m_form->updateAccessibleTexts();
}

void ConfigurationPanel::fourBandTriggerManual()
{
    for (QRadioButton *button : m_form->triggerBandButtons())
        grey(button);
    // When no manual text exists for the current unit (for example unitId() is -1), the field
    // keeps its text but is still disabled.
    if (const std::optional<QString> text =
            TriggerPower::fourBandManualText(unitId(), m_page->uiIndex))
        m_form->lineEdit_setup2TriggerPower->setText(*text);
    grey(m_form->lineEdit_setup2TriggerPower);
}

void ConfigurationPanel::fourBandTriggerAuto()
{
    for (QRadioButton *button : m_form->triggerBandButtons())
        whiten(button);
    whiten(m_form->lineEdit_setup2TriggerPower);
}

void ConfigurationPanel::measureBandChanged(int band, int state)
{
    const QList<QCheckBox *> boxes = m_form->measureBandBoxes();
    bool otherChecked = false;
    for (int other = 0; other < 4; ++other)
        if (other != band && boxes[other]->isChecked())
            otherChecked = true;
    // Unchecking the only checked box is undone by checking it again, and the trigger-band buttons
    // are left as they were.
    if (!otherChecked) {
        // At least one band stays measured.
        boxes[band]->setChecked(true);
        return;
    }
    QRadioButton *button = m_form->triggerBandButtons().at(band);
    // A newly measured band shows its trigger button only when the profile shows the trigger-band
    // row.
    if (state == Qt::Unchecked)
        button->hide();
    else if (state == Qt::Checked)
        button->setVisible(m_triggerBandRowShown);
    renumberTriggerBands();
}

void ConfigurationPanel::renumberTriggerBands()
{
    // The trigger band travels as the position among the measured bands, so the ids follow the
    // measured bands in the order UVA, UVB, UVC, UVV.
    const QList<QCheckBox *> boxes = m_form->measureBandBoxes();
    const QList<QRadioButton *> buttons = m_form->triggerBandButtons();
    // Removing every button first lets the ids be handed out again from 0 without clashing with
    // old ids.
    for (QRadioButton *button : buttons)
        m_triggerBand->removeButton(button);
    int id = 0;
    for (int band = 0; band < 4; ++band) {
        if (boxes[band]->isChecked())
            m_triggerBand->addButton(buttons[band], id++);
        else
            uncheck(buttons[band]);
    }
    // A trigger band that is no longer measured hands the choice to the first measured band,
    // which is also what the instrument is told when nothing is chosen.
    if (!m_triggerBand->checkedButton() && !m_triggerBand->buttons().isEmpty())
        m_triggerBand->button(0)->setChecked(true);
}
