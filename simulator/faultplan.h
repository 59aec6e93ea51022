#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// Faults the simulated instrument commits on request, per command or curve stream, as
// uvmeter-sim takes them on its command line and its standard input:
//
//     TARGET=KIND[:ARGUMENT][*TIMES]
//
// TARGET is a command (keyinfo, devinfo, version, config-read, config-write, language-read,
// language-write, summary) or a curve stream (power, uva, uvb, uvc, uvv, temperature). KIND:
//   garbage[:N]     N stray bytes (default 3, never 0xAB) before the reply or the stream
//   framecrc        a wrong frame checksum (in a stream: on every frame)
//   datacrc         a wrong data checksum in a block reply (frame checksum made to fit)
//   header          a wrong echoed header (in a stream: a wrong function byte in every frame);
//                   the key-information reply also loses its marker byte
//   error           the command's error reply (in a stream: the failure bytes AB C2 at once)
//   noreply         no answer at all (a write is not carried out)
//   fail            streams: the failure bytes AB C2 after half of the frames
//   stall[:MS]      streams: the stream stops halfway for MS ms (default 0: for good)
//   unplug[:MS]     streams: the instrument is pulled out halfway, and plugged back in after
//                   MS ms (default: it stays out)
//   invalid[:FIELD] summary: the no-value marker in FIELD (temperature, duration, peak,
//                   energy or all, the default)
// TIMES limits the fault to the next TIMES requests of that target (default: every request).
// Several faults may be set on one target; each request commits all of them.
//
// Not thread-safe; the instrument model's owner serialises access.
class FaultPlan
{
public:
    enum class Target
    {
        KeyInformation,
        DeviceInformation,
        SoftwareVersion,
        ConfigurationRead,
        ConfigurationWrite,
        LanguageRead,
        LanguageWrite,
        Summary,
        PowerStream,
        UvaStream,
        UvbStream,
        UvcStream,
        UvvStream,
        TemperatureStream,
    };

    enum class Kind
    {
        Garbage,
        FrameChecksum,
        DataChecksum,
        Header,
        ErrorReply,
        NoReply,
        StreamFailure,
        Stall,
        Unplug,
        InvalidSummary,
    };

    enum InvalidField
    {
        InvalidAll,
        InvalidTemperature,
        InvalidDuration,
        InvalidPeak,
        InvalidEnergy,
    };

    struct Fault
    {
        Target target = Target::KeyInformation;
        Kind kind = Kind::NoReply;
        // Kind-specific: garbage byte count, stall or re-plug delay in ms (-1: none given),
        // or the InvalidField.
        int argument = -1;
        // Requests still to hit; 0 means every request.
        int remaining = 0;
    };

    // Reads one TARGET=KIND[:ARGUMENT][*TIMES] text; on failure error says why.
    static bool parse(const QString &faultText, Fault &out, QString &error);
    static bool isStream(Target target);
    // Lines describing every target and kind, for --help.
    static QStringList helpLines();

    void add(const Fault &fault);
    void clear();
    bool isEmpty() const { return m_faults.isEmpty(); }

    // The faults one request to target commits; counted faults are used up by it.
    QVector<Fault> take(Target target);

private:
    QVector<Fault> m_faults;
};
