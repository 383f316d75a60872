#pragma once

#include <QHash>

class BillLayout;
namespace ui { class SpreadGrid; }

// A 盘点单 typed as counted. Beside each line's signed difference (盈亏数量) stand its goods'
// book quantity at the bill's date and warehouse (账存数量, fBookQty) and the quantity counted
// (实盘数量, fCountQty); neither is kept by the line, which keeps the difference as always. A
// typed count sets the difference, a typed difference the count. Off (the set not keeping all
// its kinds), both columns are hidden and the editor is as it always was.
class CountLines {
public:
    CountLines(ui::SpreadGrid& grid, const BillLayout& layout, bool on);

    bool active() const { return m_on && m_bookCol != 0 && m_countCol != 0; }
    // The book quantity of the goods in `row`; the count follows the difference already typed.
    void booked(int row, double quantity);
    void edited(int row, int col);
    // Every line's book quantity from `book` (goods id → quantity; none is 0).
    void shown(const QHash<qint64, double>& book);
    // The book of another date or warehouse: a count typed stays as counted and the difference
    // follows it; a line not counted yet shows the new book as its count.
    void rebooked(const QHash<qint64, double>& book);
    // The goods of the lines.
    QList<qint64> goodsIds() const;

    int bookColumn() const { return m_bookCol; }
    int countColumn() const { return m_countCol; }

private:
    ui::SpreadGrid& m_grid;
    int m_goodsCol = 0;
    int m_qtyCol = 0;
    int m_bookCol = 0;
    int m_countCol = 0;
    bool m_on = false;
};
