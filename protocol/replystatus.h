#pragma once

// The result of every instrument command. Unscoped on purpose: callers and logs compare and
// print it as the plain integer the instrument tools have always used.
enum ReplyStatus : int
{
    ReplyOk = 1,
    // The request was not written (no open link, or the link failed to send it).
    ReplyWriteFailed = -1,
    // Nothing usable came back (nothing at all, a short reply, or a wrong frame checksum) and
    // no error reply was recognised.
    ReplyNoReply = -2,
    // A reply arrived but its header is not the one this command expects.
    ReplyBadHeader = -3,
    // The data checksum inside a block reply does not match its data.
    ReplyDataChecksum = -4,
    // The instrument answered with this command's error reply.
    ReplyInstrumentError = -5,
};
