#include "billframe/editor/ScanPace.h"

#include <Qt>

namespace {

// No barcode is shorter, and no quantity a clerk types is this long.
constexpr int ScannedLength = 8;
// A scanner sends a character every few milliseconds; the quickest hand on a keypad takes
// about a tenth of a second.
constexpr qint64 ScannerMsPerCharacter = 30;

} // namespace

void ScanPace::typed(int row, int col, const QString& heldBefore, const QString& typedSoFar)
{
    m_typed = typedSoFar;
    if (m_clock.isValid() && m_cell == std::pair{row, col})
        return;
    m_cell = {row, col};
    m_before = heldBefore;
    m_clock.start();
}

void ScanPace::keyPressed(int key)
{
    m_byEnter = key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool ScanPace::scanned(int row, int col)
{
    const bool timed = m_clock.isValid() && m_cell == std::pair{row, col};
    const qint64 elapsed = timed ? m_clock.elapsed() : 0;
    m_clock.invalidate();
    const qsizetype length = m_typed.trimmed().size();
    return timed && m_byEnter && length >= ScannedLength && elapsed < ScannerMsPerCharacter * length;
}
