/*
 * Turns a command's reply status into an exit status and a one-line message, and supplies the help
 * text's table of exit statuses. Each message is the page's text followed by a detail in
 * parentheses.
 */
#include "failure.h"

#include "replystatus.h"

#include <QStringList>

Failure Failure::fromReply(int status, const QString &what, int readTimeoutMs, bool replyDamaged,
                           bool instrumentGone)
{
    // Every message has the form "what (detail)", for example "Read instrument Error! (no reply
    // from the instrument)".
    const auto failure = [&what](ExitStatus exit, const QString &detail) {
        return Failure{exit, QStringLiteral("%1 (%2)").arg(what, detail)};
    };
    // A pulled-out instrument fails whatever was asked of it; that is the news, not the status.
    if (instrumentGone)
        return failure(ExitStatus::NoInstrument, QStringLiteral("the instrument was unplugged"));
    switch (status) {
    case ReplyWriteFailed:
        return failure(ExitStatus::Communication,
                       QStringLiteral("the request could not be sent to the instrument"));
    case ReplyNoReply:
        // A no-reply status splits three ways. A full-length reply with a bad checksum is a
        // checksum failure. A positive wait gives a time-out that names the wait. Otherwise it is
        // a bare time-out.
        if (replyDamaged)
            return failure(ExitStatus::Checksum, QStringLiteral("the reply's checksum is wrong"));
        if (readTimeoutMs > 0)
            return failure(ExitStatus::TimedOut,
                           QStringLiteral("no complete reply from the instrument within %1 s")
                               .arg(readTimeoutMs / 1000.0, 0, 'g', 3));
        return failure(ExitStatus::TimedOut, QStringLiteral("no reply from the instrument"));
    case ReplyBadHeader:
        return failure(ExitStatus::Communication,
                       QStringLiteral("the reply's header is not the expected one"));
    case ReplyDataChecksum:
        return failure(ExitStatus::Checksum,
                       QStringLiteral("the checksum of the reply's data is wrong"));
    case ReplyInstrumentError:
        return failure(ExitStatus::InstrumentError,
                       QStringLiteral("the instrument answered with its error reply"));
    default:
        // Any status not listed above lands here as an internal failure, with its number in the
        // message.
        return failure(ExitStatus::Internal, QStringLiteral("status %1").arg(status));
    }
}

// The lines follow ExitStatus values 0 to 10 in order, and must be kept in step with the enum when
// a status is added.
QString Failure::statusTable()
{
    const QStringList lines = {
        QStringLiteral("  0  success"),
        QStringLiteral("  1  internal error"),
        QStringLiteral("  2  bad arguments, or a configuration value the panel refuses"),
        QStringLiteral("  3  no instrument (none attached, none matches, or it was unplugged)"),
        QStringLiteral("  4  the instrument is busy (another program holds it)"),
        QStringLiteral("  5  time-out (no reply, a stream took too long or stalled)"),
        QStringLiteral("  6  checksum error in a reply"),
        QStringLiteral("  7  the instrument's error reply (or it could not send a curve)"),
        QStringLiteral("  8  unexpected reply, or a request that could not be sent"),
        QStringLiteral("  9  unknown instrument (meter number not in the device table)"),
        QStringLiteral(" 10  the output file could not be written"),
    };
    // Joined without a trailing newline.
    return lines.join(QLatin1Char('\n'));
}
