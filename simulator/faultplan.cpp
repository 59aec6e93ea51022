/*
 * Parses fault specifications of the form TARGET=KIND[:ARGUMENT][*TIMES] into Fault values, keeps
 * them in a list, and hands out the matching ones per request target. parse checks the names
 * against fixed tables, then checks that the kind fits the target and that any argument fits the
 * kind. add stores the result and take consumes it, removing a counted fault once its count runs
 * out; a fault without a positive count stays until clear.
 */
#include "faultplan.h"

#include <cstddef>

namespace {

struct Name
{
    const char *text;
    int value;
};

// Lookup text for each target; list prints these in this order in help and error messages.
const Name targetNames[] = {
    {"keyinfo", int(FaultPlan::Target::KeyInformation)},
    {"devinfo", int(FaultPlan::Target::DeviceInformation)},
    {"version", int(FaultPlan::Target::SoftwareVersion)},
    {"config-read", int(FaultPlan::Target::ConfigurationRead)},
    {"config-write", int(FaultPlan::Target::ConfigurationWrite)},
    {"language-read", int(FaultPlan::Target::LanguageRead)},
    {"language-write", int(FaultPlan::Target::LanguageWrite)},
    {"summary", int(FaultPlan::Target::Summary)},
    {"power", int(FaultPlan::Target::PowerStream)},
    {"uva", int(FaultPlan::Target::UvaStream)},
    {"uvb", int(FaultPlan::Target::UvbStream)},
    {"uvc", int(FaultPlan::Target::UvcStream)},
    {"uvv", int(FaultPlan::Target::UvvStream)},
    {"temperature", int(FaultPlan::Target::TemperatureStream)},
};

const Name kindNames[] = {
    {"garbage", int(FaultPlan::Kind::Garbage)},
    {"framecrc", int(FaultPlan::Kind::FrameChecksum)},
    {"datacrc", int(FaultPlan::Kind::DataChecksum)},
    {"header", int(FaultPlan::Kind::Header)},
    {"error", int(FaultPlan::Kind::ErrorReply)},
    {"noreply", int(FaultPlan::Kind::NoReply)},
    {"fail", int(FaultPlan::Kind::StreamFailure)},
    {"stall", int(FaultPlan::Kind::Stall)},
    {"unplug", int(FaultPlan::Kind::Unplug)},
    {"invalid", int(FaultPlan::Kind::InvalidSummary)},
};

const Name fieldNames[] = {
    {"all", FaultPlan::InvalidAll},           {"temperature", FaultPlan::InvalidTemperature},
    {"duration", FaultPlan::InvalidDuration}, {"peak", FaultPlan::InvalidPeak},
    {"energy", FaultPlan::InvalidEnergy},
};

// Exact, case-sensitive comparison: the first match wins, and value is left untouched when nothing
// matches.
template <std::size_t N> bool lookUp(const Name (&names)[N], const QString &text, int &value)
{
    for (const Name &name : names) {
        if (text == QLatin1String(name.text)) {
            value = name.value;
            return true;
        }
    }
    return false;
}

template <std::size_t N> QString list(const Name (&names)[N])
{
    QStringList texts;
    for (const Name &name : names)
        texts.append(QLatin1String(name.text));
    return texts.join(QLatin1String(", "));
}

// Block reads are the only targets that datacrc applies to.
bool isBlockRead(FaultPlan::Target target)
{
    using T = FaultPlan::Target;
    return target == T::DeviceInformation || target == T::ConfigurationRead ||
           target == T::LanguageRead || target == T::Summary;
}

} // namespace

bool FaultPlan::isStream(Target target)
{
    // Relies on every stream target sitting at or after PowerStream in Target's order.
    return int(target) >= int(Target::PowerStream);
}

bool FaultPlan::parse(const QString &faultText, Fault &out, QString &error)
{
    const int eq = faultText.indexOf(QLatin1Char('='));
    // Rejects both a missing '=' (index -1) and an empty target ('=' at index 0).
    if (eq <= 0) {
        error = QStringLiteral("fault \"%1\": expected TARGET=KIND").arg(faultText);
        return false;
    }
    Fault fault;
    int value = 0;
    const QString targetText = faultText.left(eq).trimmed();
    if (!lookUp(targetNames, targetText, value)) {
        error = QStringLiteral("fault \"%1\": unknown target \"%2\" (one of %3)")
                    .arg(faultText, targetText, list(targetNames));
        return false;
    }
    fault.target = Target(value);

    QString rest = faultText.mid(eq + 1).trimmed();
    // TIMES is cut off before ':' is searched for, so "power=stall:500*3" gives the argument "500"
    // and a remaining count of 3.
    const int star = rest.indexOf(QLatin1Char('*'));
    if (star >= 0) {
        bool ok = false;
        fault.remaining = rest.mid(star + 1).toInt(&ok);
        // A count that fails to parse, or is zero or negative, is rejected.
        if (!ok || fault.remaining < 1) {
            error = QStringLiteral("fault \"%1\": TIMES must be a positive number").arg(faultText);
            return false;
        }
        rest = rest.left(star);
    }
    const int colon = rest.indexOf(QLatin1Char(':'));
    // Kind and argument are not trimmed again, so "stall : 5" fails on the kind "stall ".
    const QString kindText = colon >= 0 ? rest.left(colon) : rest;
    const QString argumentText = colon >= 0 ? rest.mid(colon + 1) : QString();
    if (!lookUp(kindNames, kindText, value)) {
        error = QStringLiteral("fault \"%1\": unknown kind \"%2\" (one of %3)")
                    .arg(faultText, kindText, list(kindNames));
        return false;
    }
    fault.kind = Kind(value);

    const bool stream = isStream(fault.target);
    bool applies = true;
    // Restricts each kind to its targets; kinds not listed here apply to every target.
    switch (fault.kind) {
    case Kind::DataChecksum:
        applies = isBlockRead(fault.target);
        break;
    case Kind::StreamFailure:
    case Kind::Stall:
    case Kind::Unplug:
        applies = stream;
        break;
    case Kind::InvalidSummary:
        applies = fault.target == Target::Summary;
        break;
    default:
        break;
    }
    if (!applies) {
        error = QStringLiteral("fault \"%1\": %2 does not apply to %3")
                    .arg(faultText, kindText, targetText);
        return false;
    }

    if (fault.kind == Kind::InvalidSummary) {
        // Without an argument, an invalid summary spoils every field.
        fault.argument = InvalidAll;
        if (!argumentText.isEmpty() && !lookUp(fieldNames, argumentText, fault.argument)) {
            error = QStringLiteral("fault \"%1\": unknown summary field \"%2\" (one of %3)")
                        .arg(faultText, argumentText, list(fieldNames));
            return false;
        }
    } else if (!argumentText.isEmpty()) {
        // Only garbage, stall and unplug take a number, and it must be zero or more; any argument
        // to another kind is rejected.
        const bool takesNumber =
            fault.kind == Kind::Garbage || fault.kind == Kind::Stall || fault.kind == Kind::Unplug;
        bool ok = false;
        fault.argument = argumentText.toInt(&ok);
        if (!takesNumber || !ok || fault.argument < 0) {
            error = QStringLiteral("fault \"%1\": %2 takes no argument \"%3\"")
                        .arg(faultText, kindText, argumentText);
            return false;
        }
    }
    // out is written only on success.
    out = fault;
    return true;
}

QStringList FaultPlan::helpLines()
{
    return {
        QStringLiteral("TARGET=KIND[:ARGUMENT][*TIMES]"),
        QStringLiteral("  targets: %1").arg(list(targetNames)),
        QStringLiteral("  kinds:   garbage[:N] framecrc datacrc header error noreply"),
        QStringLiteral("           fail stall[:MS] unplug[:MS] (streams)"),
        QStringLiteral("           invalid[:temperature|duration|peak|energy|all] (summary)"),
        QStringLiteral("  *TIMES:  only the next TIMES requests (default: every request)"),
    };
}

void FaultPlan::add(const Fault &fault)
{
    m_faults.append(fault);
}

void FaultPlan::clear()
{
    m_faults.clear();
}

QVector<FaultPlan::Fault> FaultPlan::take(Target target)
{
    QVector<Fault> hits;
    // Every fault for the target is returned, duplicates included, in the order they were added.
    for (auto it = m_faults.begin(); it != m_faults.end();) {
        if (it->target != target) {
            ++it;
            continue;
        }
        hits.append(*it);
        // A counted fault loses one use per take and is erased at zero: with a count of 2, the
        // second take still returns it and then removes it.
        if (it->remaining > 0 && --it->remaining == 0)
            it = m_faults.erase(it);
        else
            ++it;
    }
    return hits;
}
