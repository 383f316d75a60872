#pragma once

#include <QElapsedTimer>
#include <QString>
#include <utility>

// Tells a code a scanner typed into a cell from figures typed by hand: a scanner types a long
// code in a few hundredths of a second, a hand takes far longer for so many digits.
class ScanPace {
public:
    // The cell's text changed as typed; its first change starts the clock, keeping what the
    // cell held before.
    void typed(int row, int col, const QString& heldBefore);
    // `text` was committed into (row, col): whether a scanner typed it. The clock stops.
    bool scanned(int row, int col, const QString& text);
    QString heldBefore() const { return m_before; }

private:
    QElapsedTimer m_clock;
    std::pair<int, int> m_cell{-1, -1};
    QString m_before;
};
