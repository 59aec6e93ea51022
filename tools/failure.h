#pragma once

#include <QString>

#include <optional>

// How uvmeter ends: one exit status per class of failure, so that scripts can tell an absent
// instrument from a damaged reply without reading the message.
enum class ExitStatus : int
{
    Ok = 0,
    // Anything that fits no class below (cannot happen in normal operation).
    Internal = 1,
    // The command line is wrong, or a configuration value is refused as the panel refuses it.
    BadArguments = 2,
    // No instrument is attached, none matches the selection, or it was pulled out.
    NoInstrument = 3,
    // Another program holds the instrument.
    Busy = 4,
    // No (complete) reply in time, a curve stream took too long or stopped sending.
    TimedOut = 5,
    // A reply's frame checksum or the checksum of its data block is wrong.
    Checksum = 6,
    // The instrument answered with its error reply, or said it could not send a curve.
    InstrumentError = 7,
    // A reply with an unexpected header, or a request that could not be sent.
    Communication = 8,
    // The instrument's meter number is not in the device table, or its page profile is unknown.
    UnknownInstrument = 9,
    // The output file could not be written.
    OutputFile = 10,
};

// One failure: its exit status and the single line shown on standard error. A plain value.
struct Failure
{
    ExitStatus status = ExitStatus::Internal;
    QString message;

    // What a command's failure means. status is the command's ReplyStatus; what is the text the
    // measurement page shows for it ("Read instrument Error!"); readTimeoutMs is how long the
    // reply was waited for; replyDamaged says that a reply of full length arrived with a wrong
    // frame checksum; instrumentGone that the instrument is no longer attached.
    static Failure fromReply(int status, const QString &what, int readTimeoutMs, bool replyDamaged,
                             bool instrumentGone);

    // The exit statuses with a short description each, in order (for the help text).
    static QString statusTable();
};

// A step that either succeeds or says why not.
using MaybeFailure = std::optional<Failure>;
