/*
 * Holds the fixed table of instrument profiles and hands out one by index.
 */
#include "instrumentprofile.h"

namespace {

using Family = InstrumentProfile::Family;

// Each entry's first value matches its position in the table, so the profile forIndex returns
// carries the index it was asked for.
const InstrumentProfile table[InstrumentProfile::count] = {
    {0, 2100, QStringLiteral("UVM-S10"), Family::SingleChannel, true, 0x01, 35, false},
    {1, 2101, QStringLiteral("UVM-S11"), Family::SingleChannel, false, 0x01, 35, false},
    {2, 2102, QStringLiteral("UVM-S20"), Family::SingleChannel, true, 0x01, 36, false},
    {3, 2103, QStringLiteral("UVM-S21"), Family::SingleChannel, false, 0x01, 36, false},
    // The UVA-only four-band models (profiles 4 and 5) measure UVA alone by default.
    {4, 2104, QStringLiteral("UVM-A40"), Family::FourBand, false, 0x01, 352, true},
    {5, 2105, QStringLiteral("UVM-A41"), Family::FourBand, false, 0x01, 352, true},
    {6, 2106, QStringLiteral("UVM-Q60"), Family::FourBand, false, 0x0F, 352, true},
};

} // namespace

const InstrumentProfile &InstrumentProfile::forIndex(int index)
{
    // Out-of-range indices are clamped rather than refused, so -1 gives the first profile and a
    // too-large index gives the last.
    return table[qBound(0, index, count - 1)];
}
