#pragma once

#include "configurationcommands.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The instrument's configuration as the configuration panel shows it, written as key=value
// settings: built from what the instrument holds as the panel's read fills its widgets, changed
// by assignments as the panel's clicks change them, and checked and turned into the blocks to
// write as the panel's write does. The panel's rules come from the workspace (TriggerPower,
// ConfigurationPanel's checks, PageProfile); this class only maps them to keys.
//
// Keys, single-channel profiles 0 to 3: trigger-mode, trigger-power, smoothing.
// Four-band profiles 4 to 6: language, bands, trigger-mode, trigger-band, trigger-power,
// smoothing, standard, unit; a key whose row the profile hides on the panel is shown but cannot
// be set.
//
// Plain value; any thread (messages are translated in the page's context).
class ConfigurationSettings
{
public:
    struct Assignment
    {
        QString key;
        QString value;
    };

    struct Entry
    {
        QString key;
        QString value;
        // The panel offers it for this profile (else it is shown only).
        bool offered = true;
    };

    // What the write sends, or the panel's refusal.
    struct Write
    {
        bool accepted = false;
        QString message;
        SingleBandConfiguration singleBand;
        FourBandConfiguration fourBand;
        int language = 0;
    };

    // What the panel shows after reading these blocks on a page of profile uiIndex, starting
    // from a freshly built panel.
    static ConfigurationSettings fromSingleBand(const SingleBandConfiguration &config, int uiIndex);
    static ConfigurationSettings fromFourBand(const FourBandConfiguration &config, int language,
                                              int uiIndex);

    // What the panel shows when the block's own checksum is wrong: its defaults (the four-band
    // panel keeps its measure bands, standard and language).
    static ConfigurationSettings defaults(bool fourBand, int uiIndex);

    // "key=value" split at the first '='; nothing when there is none or the key is empty.
    static std::optional<Assignment> parseAssignment(const QString &text);

    bool isFourBand() const { return m_fourBand; }
    int uiIndex() const { return m_uiIndex; }
    // Checked measure bands (bit 0 UVA .. bit 3 UVV) and unit id (0 μW/cm², 1 mW/cm², 2 W/m²)
    // of the four-band page.
    int bandMask() const { return m_bandMask; }
    int unitId() const { return m_unit; }

    // The settings in the panel's order, values as `uvmeter config set` takes them.
    QList<Entry> entries() const;
    // The unit of the trigger power as shown ("mW/cm²", ...).
    QString triggerPowerUnit() const;

    // Applies the assignments in the panel's order (language, bands, unit, trigger mode, trigger
    // band, trigger power, smoothing, standard), whatever their order on the command line.
    // Returns why an assignment is refused: an unknown, repeated or hidden key, a value that is
    // no choice, or a trigger setting the panel greys in manual mode.
    std::optional<QString> apply(const QList<Assignment> &assignments);

    // The panel's write check and the blocks it sends.
    Write checkWrite() const;

private:
    bool offered(const QString &key) const;
    QStringList keys() const;
    std::optional<QString> applyOne(const QString &key, const QString &value);

    bool m_fourBand = false;
    int m_uiIndex = 0;
    bool m_oneDecimal = false;
    // What a freshly built panel shows until a read changes it.
    int m_triggerMode = 0;
    QString m_triggerPowerText = QStringLiteral("1.0");
    int m_smoothing = 1;
    int m_language = 0;
    int m_bandMask = 0x0F;
    // The trigger band itself (0 UVA .. 3 UVV), not its position among the measured bands.
    int m_triggerBand = 0;
    int m_standard = 0;
    int m_unit = 1;
};
