#include "billframe/editor/ScanPace.h"

namespace {

// No barcode is shorter, and no quantity a clerk types is this long.
constexpr int ScannedLength = 8;
// A scanner sends a character every few milliseconds; the quickest hand on a keypad takes
// about a tenth of a second.
constexpr qint64 ScannerMsPerCharacter = 30;

} // namespace

void ScanPace::typed(int row, int col, const QString& heldBefore)
{
    if (m_clock.isValid() && m_cell == std::pair{row, col})
        return;
    m_cell = {row, col};
    m_before = heldBefore;
    m_clock.start();
}

bool ScanPace::scanned(int row, int col, const QString& text)
{
    const bool timed = m_clock.isValid() && m_cell == std::pair{row, col};
    const qint64 elapsed = timed ? m_clock.elapsed() : 0;
    m_clock.invalidate();
    const qsizetype length = text.trimmed().size();
    return timed && length >= ScannedLength && elapsed < ScannerMsPerCharacter * length;
}
