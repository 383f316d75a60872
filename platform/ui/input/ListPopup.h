#pragma once

#include <QFrame>
#include <QHash>
#include <QList>
#include <QStringList>

class QTableWidget;

namespace ui {

// The item list shown under a grid cell or a lookup field: headings, rows of several columns
// and a selected row. It shows and hides without taking the focus; a single click or Enter
// chooses a row.
class ListPopup : public QFrame {
    Q_OBJECT
public:
    explicit ListPopup(QWidget* parent = nullptr);

    void setHeadings(const QStringList& headings);
    void setHeadingsVisible(bool visible);
    void setColumnHidden(int col, bool hidden);
    void setColumnWidthTwips(int col, int twips);
    void setRows(const QList<QStringList>& rows);
    void addRow(const QStringList& cells);
    void clear();
    int rowCount() const;
    QString cell(int row, int col) const;
    int selectedRow() const;                 // -1 when none
    void selectRow(int row);
    void setVisibleRows(int rows);           // the height shown before it scrolls
    // Places the list under a cell (rect in the coordinates of the list's parent), at least
    // `widthTwips` wide and as wide as its columns; above the cell when there is no room below.
    void showBelow(const QRect& cellRect, int widthTwips);
    // Moves the selection as the keys of a list would; true when the key was one of them.
    bool handleKey(int key);
    QTableWidget* table() const { return m_table; }

Q_SIGNALS:
    void chosen(int row);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void fitHeight();
    void fitRows(int rows);
    int fitColumns();
    int chromeHeight() const;
    int rowHeight() const;

    QTableWidget* m_table;
    QHash<int, int> m_minWidths;   // pixels, as the window set them
    int m_visibleRows = 30;
};

} // namespace ui
