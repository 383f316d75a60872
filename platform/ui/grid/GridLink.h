#pragma once

#include <QObject>

namespace ui {

class SpreadGrid;

// Keeps a one-row totals grid under a lines grid: column widths (row header included), hidden
// columns, frozen count and the leftmost scrolling column, scrolling either way. The totals
// grid shows neither its header row nor scroll bars.
class GridLink : public QObject {
    Q_OBJECT
public:
    GridLink(SpreadGrid* lines, SpreadGrid* totals, QObject* parent = nullptr);
    // Copies widths, hidden columns, frozen count and left column from the lines grid.
    void sync();

private:
    void copyWidths();
    void follow(SpreadGrid* from, SpreadGrid* to);

    SpreadGrid* m_lines;
    SpreadGrid* m_totals;
    bool m_following = false;
};

} // namespace ui
