#pragma once

#include <QElapsedTimer>
#include <QString>
#include <utility>

// Tells a code a scanner typed into a cell from figures typed by hand. A scanner types a long
// code in a few hundredths of a second and ends it with Enter; a hand takes far longer for so
// many characters. Only what was typed counts, not the cell's text once formatted.
class ScanPace {
public:
    // The cell's editor holds `typedSoFar`; the first change in a cell starts the clock,
    // keeping what the cell held before.
    void typed(int row, int col, const QString& heldBefore, const QString& typedSoFar);
    // A key reached the cell's editor: the edit is committed by Enter or by another key.
    void keyPressed(int key);
    // The edit of (row, col) was committed: whether a scanner typed it. The clock stops.
    bool scanned(int row, int col);
    QString heldBefore() const { return m_before; }
    QString typedText() const { return m_typed; }

private:
    QElapsedTimer m_clock;
    std::pair<int, int> m_cell{-1, -1};
    QString m_before;
    QString m_typed;
    bool m_byEnter = false;
};
