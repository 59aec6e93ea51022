/*
 * Holds one instrument's configuration in the text names that `config get` prints and `config set`
 * takes, and turns it back into a record to write. fromSingleBand, fromFourBand and defaults fill
 * it from a read configuration or from stock values. entries lists every key with its value and
 * whether the page profile offers it. apply checks every key of an assignment list before changing
 * anything, then hands the values to applyOne in a fixed dependency order, and applyOne follows
 * the panel's button rules. checkWrite then checks the trigger power text and builds the
 * single-band or four-band record.
 */
#include "configurationsettings.h"

#include "configurationpanel.h"
#include "pageprofile.h"
#include "triggerpower.h"

#include <QRegularExpression>
#include <QSet>

namespace {

const QString kTriggerMode = QStringLiteral("trigger-mode");
const QString kTriggerPower = QStringLiteral("trigger-power");
const QString kSmoothing = QStringLiteral("smoothing");
const QString kLanguage = QStringLiteral("language");
const QString kBands = QStringLiteral("bands");
const QString kTriggerBand = QStringLiteral("trigger-band");
const QString kStandard = QStringLiteral("standard");
const QString kUnit = QStringLiteral("unit");

// A band's index here is its bit in a band mask: bit 0 is UVA through bit 3 is UVV, so mask 0x05
// means UVA and UVC.
const QStringList bandNames = {QStringLiteral("UVA"), QStringLiteral("UVB"), QStringLiteral("UVC"),
                               QStringLiteral("UVV")};

// One choice of a setting: the name `config get` prints, and further spellings `config set`
// takes (case does not matter).
struct Choice
{
    int id;
    QStringList names;
};

const QList<Choice> triggerModes = {{0, {QStringLiteral("manual")}}, {1, {QStringLiteral("auto")}}};
const QList<Choice> smoothings = {{0, {QStringLiteral("off")}},
                                  {1, {QStringLiteral("50Hz"), QStringLiteral("50")}},
                                  {2, {QStringLiteral("60Hz"), QStringLiteral("60")}}};
const QList<Choice> languages = {{0, {QStringLiteral("chinese"), QStringLiteral("zh")}},
                                 {1, {QStringLiteral("english"), QStringLiteral("en")}}};
const QList<Choice> standards = {{0, {QStringLiteral("enterprise")}},
                                 {1, {QStringLiteral("national")}}};
// The micro sign, the Greek mu and a superscript two are all accepted, so a value copied from the
// panel's unit text works as typed.
const QList<Choice> units = {{0,
                              {QStringLiteral("uW/cm2"), QStringLiteral("\u00B5W/cm\u00B2"),
                               QStringLiteral("\u03BCW/cm\u00B2"), QStringLiteral("uW/cm\u00B2")}},
                             {1, {QStringLiteral("mW/cm2"), QStringLiteral("mW/cm\u00B2")}},
                             {2, {QStringLiteral("W/m2"), QStringLiteral("W/m\u00B2")}}};
// The unit texts the panel's unit buttons show.
const QStringList unitTexts = {QStringLiteral("\u00B5W/cm\u00B2"), QStringLiteral("mW/cm\u00B2"),
                               QStringLiteral("W/m\u00B2")};

// An id without a choice prints as its bare number; for example, smoothing 5 prints "5" instead of
// a name.
QString nameOf(const QList<Choice> &choices, int id)
{
    for (const Choice &choice : choices)
        if (choice.id == id)
            return choice.names.first();
    return QString::number(id);
}

// The value is trimmed and compared without case against every spelling, so " 50 " gives smoothing
// 1 and "MW/CM2" gives unit 1.
std::optional<int> idOf(const QList<Choice> &choices, const QString &value)
{
    for (const Choice &choice : choices)
        for (const QString &name : choice.names)
            if (name.compare(value.trimmed(), Qt::CaseInsensitive) == 0)
                return choice.id;
    return std::nullopt;
}

QString noChoice(const QString &key, const QString &value, const QList<Choice> &choices)
{
    // Only the first spelling of each choice is listed in the message, as config get would print
    // it.
    QStringList names;
    for (const Choice &choice : choices)
        names.append(choice.names.first());
    return QStringLiteral("\"%1\" is no choice for %2 (%3)")
        .arg(value, key, names.join(QStringLiteral(", ")));
}

QString bandList(int mask)
{
    // Example: mask 0x0A gives "UVB,UVV"; mask 0 gives an empty string.
    QStringList names;
    for (int band = 0; band < 4; ++band)
        if (mask & (1 << band))
            names.append(bandNames.at(band));
    return names.join(QLatin1Char(','));
}

std::optional<int> bandOf(const QString &name)
{
    for (int band = 0; band < 4; ++band)
        if (bandNames.at(band).compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return band;
    return std::nullopt;
}

int firstBand(int mask)
{
    // Gives -1 when the mask has no band set.
    for (int band = 0; band < 4; ++band)
        if (mask & (1 << band))
            return band;
    return -1;
}

// The trigger band's position among the measured bands, as the renumbered buttons carry it;
// -1 when it is not measured.
int positionOf(int band, int mask)
{
    // Example: band 2 (UVC) with mask 0x0D (UVA, UVC, UVV) has only UVA below it, so its position
    // is 1.
    if (band < 0 || band > 3 || !(mask & (1 << band)))
        return -1;
    int position = 0;
    for (int lower = 0; lower < band; ++lower)
        if (mask & (1 << lower))
            ++position;
    return position;
}

bool inRange(int value, int low, int high)
{
    return value >= low && value <= high;
}

} // namespace

ConfigurationSettings ConfigurationSettings::fromSingleBand(const SingleBandConfiguration &config,
                                                            int uiIndex)
{
    ConfigurationSettings settings;
    settings.m_uiIndex = uiIndex;
    // An unknown page profile leaves m_oneDecimal at its default; the value decides how the
    // trigger power text is formatted and later checked.
    if (const std::optional<PageProfile> profile = PageProfile::forIndex(uiIndex))
        settings.m_oneDecimal = profile->oneDecimal;
    // Values the panel has no button for leave the button checked before.
    if (inRange(config.triggerMode, 0, 1))
        settings.m_triggerMode = config.triggerMode;
    // The trigger power is formatted without any range test, unlike the mode and smoothing.
    settings.m_triggerPowerText =
        TriggerPower::singleBandText(config.triggerPower, settings.m_oneDecimal);
    if (inRange(config.smoothing, 0, 2))
        settings.m_smoothing = config.smoothing;
    return settings;
}

ConfigurationSettings ConfigurationSettings::fromFourBand(const FourBandConfiguration &config,
                                                          int language, int uiIndex)
{
    ConfigurationSettings settings;
    settings.m_fourBand = true;
    settings.m_uiIndex = uiIndex;
    // A freshly built four-band page: automatic trigger, 0.5 mW/cm².
    settings.m_triggerMode = 1;
    settings.m_triggerPowerText = QStringLiteral("0.5");

    // The band mask shown is whatever ConfigurationPanel's read rule gives for 0x0F and the read
    // mask.
    settings.m_bandMask = ConfigurationPanel::measureBandsAfterRead(0x0F, config.bandMask);
    // A trigger band that stops being measured hands over to the first measured band; the read
    // then picks the band at the read position among the bands of its own mask.
    if (!(settings.m_bandMask & (1 << settings.m_triggerBand)))
        settings.m_triggerBand = firstBand(settings.m_bandMask);
    // Positions are counted in the mask that was read, not in the mask shown. Example: read mask
    // 0x06 (UVB, UVC) with trigger band 1 selects UVC; a trigger band of 2 has no band there and
    // keeps the earlier choice.
    QList<int> measured;
    for (int band = 0; band < 4; ++band)
        if (config.bandMask & (1 << band))
            measured.append(band);
    if (inRange(config.triggerBand, 0, 3) && measured.size() > config.triggerBand)
        settings.m_triggerBand = measured.at(config.triggerBand);

    if (inRange(config.triggerMode, 0, 1))
        settings.m_triggerMode = config.triggerMode;
    if (inRange(config.smoothing, 0, 2))
        settings.m_smoothing = config.smoothing;
    if (inRange(config.standard, 0, 1))
        settings.m_standard = config.standard;
    if (inRange(config.powerUnit, 0, 2))
        settings.m_unit = config.powerUnit;
    // The unit is settled above first because the text depends on it; if no text is returned, the
    // built-in "0.5" stays.
    if (const std::optional<QString> text =
            TriggerPower::fourBandText(config.triggerPower, settings.m_unit, uiIndex))
        settings.m_triggerPowerText = *text;
    // The language does not come from the four-band record; it is passed separately.
    if (inRange(language, 0, 1))
        settings.m_language = language;
    return settings;
}

ConfigurationSettings ConfigurationSettings::defaults(bool fourBand, int uiIndex)
{
    ConfigurationSettings settings;
    settings.m_fourBand = fourBand;
    settings.m_uiIndex = uiIndex;
    if (const std::optional<PageProfile> profile = PageProfile::forIndex(uiIndex))
        settings.m_oneDecimal = profile->oneDecimal;
    // Stock values: manual trigger and smoothing 1 (50Hz); four-band instruments also get mW/cm².
    settings.m_triggerMode = 0;
    settings.m_smoothing = 1;
    if (!fourBand) {
        settings.m_triggerPowerText = TriggerPower::singleBandManualText(settings.m_oneDecimal);
        return settings;
    }
    settings.m_unit = TriggerPower::MilliWattPerCm2;
    settings.m_triggerPowerText =
        TriggerPower::fourBandManualText(settings.m_unit, uiIndex).value_or(QString());
    return settings;
}

std::optional<ConfigurationSettings::Assignment>
ConfigurationSettings::parseAssignment(const QString &text)
{
    // An index of -1 (no '=') or 0 (a leading '=') is refused. Example: "Unit = mW/cm2" gives key
    // "unit" and value "mW/cm2". The value is everything after the first '=' and may itself be
    // empty.
    const int equals = int(text.indexOf(QLatin1Char('=')));
    if (equals <= 0)
        return std::nullopt;
    return Assignment{text.left(equals).trimmed().toLower(), text.mid(equals + 1).trimmed()};
}

QStringList ConfigurationSettings::keys() const
{
    if (!m_fourBand)
        return {kTriggerMode, kTriggerPower, kSmoothing};
    return {kLanguage,     kBands,     kTriggerMode, kTriggerBand,
            kTriggerPower, kSmoothing, kStandard,    kUnit};
}

bool ConfigurationSettings::offered(const QString &key) const
{
    // A single-band instrument, or a page profile that is not known, offers every key.
    const std::optional<PageProfile> profile = PageProfile::forIndex(m_uiIndex);
    if (!m_fourBand || !profile)
        return true;
    if (key == kBands)
        return profile->measureBandRowShown;
    if (key == kTriggerBand)
        return profile->triggerBandRowShown;
    if (key == kStandard)
        return profile->standardSelectionRowShown;
    if (key == kUnit)
        return profile->unitRowShown;
    return true;
}

QString ConfigurationSettings::triggerPowerUnit() const
{
    // A single-band instrument always reports mW/cm²; an out-of-range four-band unit gives an
    // empty text through value().
    return m_fourBand ? unitTexts.value(m_unit) : unitTexts.at(1);
}

QList<ConfigurationSettings::Entry> ConfigurationSettings::entries() const
{
    QList<Entry> list;
    // Entries follow the order of keys(). An out-of-range trigger band gives an empty value
    // through value(), not an index failure.
    for (const QString &key : keys()) {
        QString value;
        if (key == kTriggerMode)
            value = nameOf(triggerModes, m_triggerMode);
        else if (key == kTriggerPower)
            value = m_triggerPowerText;
        else if (key == kSmoothing)
            value = nameOf(smoothings, m_smoothing);
        else if (key == kLanguage)
            value = nameOf(languages, m_language);
        else if (key == kBands)
            value = bandList(m_bandMask);
        else if (key == kTriggerBand)
            value = bandNames.value(m_triggerBand);
        else if (key == kStandard)
            value = nameOf(standards, m_standard);
        else if (key == kUnit)
            value = nameOf(units, m_unit);
        list.append(Entry{key, value, offered(key)});
    }
    return list;
}

std::optional<QString> ConfigurationSettings::apply(const QList<Assignment> &assignments)
{
    // This first pass refuses unknown, repeated or unoffered keys before any value changes. The
    // pass below can still stop partway, leaving the earlier keys applied.
    const QStringList known = keys();
    QSet<QString> seen;
    for (const Assignment &assignment : assignments) {
        if (!known.contains(assignment.key))
            return QStringLiteral("unknown setting \"%1\" (settings of this instrument: %2)")
                .arg(assignment.key, known.join(QStringLiteral(", ")));
        if (seen.contains(assignment.key))
            return QStringLiteral("setting \"%1\" given twice").arg(assignment.key);
        seen.insert(assignment.key);
        if (!offered(assignment.key))
            return QStringLiteral("setting \"%1\" is not offered for this instrument (page profile "
                                  "%2)")
                .arg(assignment.key)
                .arg(m_uiIndex);
    }
    // What a later setting means may depend on an earlier one: the trigger band is one of the
    // measured bands, the trigger power is typed in the unit chosen, both in auto mode.
    const QStringList order = {kLanguage,    kBands,        kUnit,      kTriggerMode,
                               kTriggerBand, kTriggerPower, kSmoothing, kStandard};
    // Example: "trigger-band=UVC bands=UVA,UVC" works whatever the typed order, because bands is
    // always applied first. Each key matches at most one assignment, since repeats were refused
    // above.
    for (const QString &key : order) {
        for (const Assignment &assignment : assignments) {
            if (assignment.key != key)
                continue;
            if (const std::optional<QString> refusal = applyOne(key, assignment.value))
                return refusal;
        }
    }
    return std::nullopt;
}

std::optional<QString> ConfigurationSettings::applyOne(const QString &key, const QString &value)
{
    // Auto leaves the trigger power text alone; manual replaces it. Because trigger-mode comes
    // before trigger-power in the order, "trigger-mode=manual trigger-power=1" is refused.
    if (key == kTriggerMode) {
        const std::optional<int> mode = idOf(triggerModes, value);
        if (!mode)
            return noChoice(key, value, triggerModes);
        m_triggerMode = *mode;
        // A click on manual puts the panel's manual trigger power into the field.
        if (m_triggerMode == 0) {
            if (!m_fourBand)
                m_triggerPowerText = TriggerPower::singleBandManualText(m_oneDecimal);
            else if (const std::optional<QString> text =
                         TriggerPower::fourBandManualText(m_unit, m_uiIndex))
                m_triggerPowerText = *text;
        }
        return std::nullopt;
    }
    if (key == kTriggerPower || key == kTriggerBand) {
        // The panel greys both in manual mode: nothing to type there.
        if (m_triggerMode != 1)
            return QStringLiteral("%1 can only be set in auto trigger mode (trigger-mode=auto)")
                .arg(key);
        if (key == kTriggerPower) {
            // The text is stored without a check here; checkWrite decides whether it is a valid
            // power.
            m_triggerPowerText = value;
            return std::nullopt;
        }
        const std::optional<int> band = bandOf(value);
        if (!band)
            return QStringLiteral("\"%1\" is no choice for %2 (%3)")
                .arg(value, key, bandNames.join(QStringLiteral(", ")));
        // The mask includes a bands setting from the same call, because bands is applied earlier.
        if (!(m_bandMask & (1 << *band)))
            return QStringLiteral("%1 is not a measured band (bands=%2)")
                .arg(bandNames.at(*band), bandList(m_bandMask));
        m_triggerBand = *band;
        return std::nullopt;
    }
    if (key == kSmoothing || key == kLanguage || key == kStandard || key == kUnit) {
        const QList<Choice> &choices = key == kSmoothing  ? smoothings
                                       : key == kLanguage ? languages
                                       : key == kStandard ? standards
                                                          : units;
        const std::optional<int> id = idOf(choices, value);
        if (!id)
            return noChoice(key, value, choices);
        if (key == kSmoothing) {
            m_smoothing = *id;
        } else if (key == kLanguage) {
            m_language = *id;
        } else if (key == kStandard) {
            m_standard = *id;
        } else {
            // The unit buttons carry the typed trigger power over into the new unit.
            m_triggerPowerText = TriggerPower::convert(m_triggerPowerText, m_unit, *id);
            m_unit = *id;
        }
        return std::nullopt;
    }
    if (key == kBands) {
        int mask = 0;
        // Commas, plus signs and spaces all separate bands: "uva+uvc" and "UVA, UVC" both give
        // 0x05. A band named twice is harmless, and an empty value gives mask 0.
        const QStringList names =
            value.split(QRegularExpression(QStringLiteral("[,+ ]")), Qt::SkipEmptyParts);
        for (const QString &name : names) {
            const std::optional<int> band = bandOf(name);
            if (!band)
                return QStringLiteral("\"%1\" is no band (%2)")
                    .arg(name, bandNames.join(QStringLiteral(", ")));
            mask |= 1 << *band;
        }
        m_bandMask = mask;
        // The trigger-band buttons follow the measured bands; a trigger band no longer measured
        // hands over to the first one.
        if (!(m_bandMask & (1 << m_triggerBand)))
            m_triggerBand = firstBand(m_bandMask);
        return std::nullopt;
    }
    // Not reached through apply, which only passes keys from keys(), and every one of them is
    // handled above.
    return QStringLiteral("unknown setting \"%1\"").arg(key);
}

ConfigurationSettings::Write ConfigurationSettings::checkWrite() const
{
    Write write;
    write.language = m_language;
    if (!m_fourBand) {
        // On a refusal only the language and the message are filled in, and accepted stays false.
        const TriggerPower::Check power =
            TriggerPower::singleBand(m_triggerPowerText, m_oneDecimal);
        if (!power.accepted) {
            write.message = power.message;
            return write;
        }
        write.accepted = true;
        write.singleBand.triggerMode = m_triggerMode;
        write.singleBand.triggerPower = power.power;
        write.singleBand.smoothing = m_smoothing;
        write.singleBand.spareByte = 1;
        return write;
    }
    // The trigger band is passed as its position among the measured bands, as the buttons carry
    // it: UVC with bands 0x0D is passed as 1.
    const ConfigurationPanel::FourBandWrite check = ConfigurationPanel::checkFourBandWrite(
        m_bandMask, m_triggerMode, positionOf(m_triggerBand, m_bandMask), m_triggerPowerText,
        m_smoothing, m_standard, m_unit, m_uiIndex);
    write.accepted = check.accepted;
    write.message = check.message;
    write.fourBand = check.configuration;
    return write;
}
