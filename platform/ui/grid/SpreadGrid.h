#pragma once

#include "platform/ui/grid/CellFormat.h"
#include "platform/ui/grid/TableText.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QSet>
#include <QWidget>

namespace ui {

class ColumnFitter;
class SpreadModel;
class SpreadView;

enum class Notify { Yes, No };

struct TipStyle {
    int delayMs = 250;
    QFont font;
    QColor text;
    QColor background;
};

// The editable sheet grid of bill lines, totals, condition grids and property sheets.
// Numbering as the windows count: row 0 is the header row, column 0 the row-header column;
// rowCount() and columnCount() include them. Every move of the active cell, by key, mouse or
// program, commits the open edit first and then raises leavingCell, which may refuse it.
// Operator signals (editing, edited, listClosed, listIndexChanged) are never raised by
// program writes. Connect the bool* signals directly (the default within one thread).
class SpreadGrid : public QWidget, public TableText {
    Q_OBJECT
public:
    explicit SpreadGrid(QWidget* parent = nullptr);
    ~SpreadGrid() override;

    int rowCount() const override;
    void setRowCount(int rows);
    int columnCount() const override;
    void setColumnCount(int cols);
    void insertRow(int row);
    void removeRow(int row);
    void swapRows(int a, int b);
    void swapColumns(int a, int b);
    int lastDataRow() const;
    void clear(int row1, int col1, int row2, int col2);   // text, code and id; formats stay

    QString text(int row, int col) const override;
    void setText(int row, int col, const QString& text);
    double number(int row, int col) const;                // 0 when empty
    void setNumber(int row, int col, double value);
    QString code(int row, int col) const;
    void setCode(int row, int col, const QString& code);
    QString id(int row, int col) const;
    void setId(int row, int col, const QString& id);
    CellData cell(int row, int col) const;
    void setCell(int row, int col, const CellData& data);

    void setColumnFormat(int col, const CellFormat& format);
    void setCellFormat(int row, int col, const CellFormat& format);
    CellFormat cellFormat(int row, int col) const;
    void setListItems(int row, int col, const QStringList& items);
    void setListItemsText(int row, int col, const QString& tabSeparated);
    int comboIndex(int row, int col) const;
    void setComboIndex(int row, int col, int index);
    void setColumnFormula(int col, const QString& formula);   // "" removes

    void setColumnLocked(int col, bool locked);
    void setCellLocked(int row, int col, bool locked);
    bool isLocked(int row, int col) const;
    void setLockColor(const QColor& color);
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;
    // Enter (Shift+Enter) goes to the same column of the next (previous) row, as a column of
    // figures is typed, Tab still across the row; by default Enter goes on as Tab does.
    void setEnterGoesDown(bool down);
    // The arrows pass over the cells that cannot be typed into (captions in a sheet of
    // settings) to the next one that can; with none that way they stay. By default they reach
    // every cell.
    void setArrowsSkipLocked(bool skip);
    // Tab and Enter go through `columns` first, in that order, then the other columns as they
    // stand; empty: as they stand.
    void setEntryOrder(const QList<int>& columns);

    void setColumnHidden(int col, bool hidden);
    bool isColumnHidden(int col) const override;
    void setRowHidden(int row, bool hidden);
    bool isRowHidden(int row) const override;
    void setColumnWidth(int col, double chars);
    double columnWidth(int col) const;
    // Fits the shown columns to their texts now and after every later fill or resize, until the
    // operator drags a column (ColumnFitter); a width set meanwhile is the column's new base.
    // `keptColumns` stay at their widths.
    void fitColumnsToContents(const QSet<int>& keptColumns = {});
    void setRowHeight(int row, double points);
    double rowHeight(int row) const;
    void setRowBackground(int row, const QColor& color);
    void setCellBackground(int row, int col, const QColor& color);
    void setTextColor(const QColor& color);
    // A cell's own text colour; an invalid colour gives it back the grid's.
    void setCellTextColor(int row, int col, const QColor& color);
    QColor cellTextColor(int row, int col) const;
    void setRowHeaderVisible(bool visible);
    bool isRowHeaderVisible() const;
    void setHeaderVisible(bool visible);
    void setVerticalBarVisible(bool visible);
    void setColumnBarVisible(bool visible);

    void setFrozenColumns(int count);
    int frozenColumns() const;
    int leftColumn() const;
    void setLeftColumn(int col);
    int topRow() const;
    void setTopRow(int row);
    int activeRow() const;
    int activeCol() const;
    // Runs the leave check (unless Notify::No); false when it refused the move.
    bool setActiveCell(int row, int col, Notify notify = Notify::Yes);
    // Called from the leave check: the move goes on to (row, col) instead.
    void redirectMove(int row, int col);
    bool isEditing() const;
    bool editCell();                  // opens the editor on the active cell
    bool commitEdit();                // closes an open editor; raises edited when the text changed
    QRect cellRect(int row, int col, const QWidget* relativeTo) const;

    void setTipStyle(const TipStyle& style);
    void setTipsEnabled(bool enabled);

    SpreadModel* model() const { return m_model; }
    SpreadView* view() const { return m_view; }

Q_SIGNALS:
    void leavingCell(int row, int col, int newRow, int newCol, bool* cancel);
    void editing(int row, int col);
    void edited(int row, int col);
    void dropDownPressed(int row, int col);
    void listClosed(int row, int col, int index);
    void listIndexChanged(int row, int col, int index);
    void tipRequested(int row, int col, QString* text, bool* show);
    void keyPressed(int key, Qt::KeyboardModifiers modifiers, bool* handled);
    void focusEntered();
    void focusLeft(QWidget* newFocus);
    void doubleClicked(int row, int col);
    void columnResized(int col);
    void columnLayoutChanged();     // columns added, removed, hidden, shown or frozen
    void leftColumnChanged(int oldLeft, int newLeft);

protected:
    void changeEvent(QEvent* event) override;

private:
    double zeroAdvance() const;
    void focusMoved(QWidget* old, QWidget* now);
    void operatorResized(int col, int px);
    void shiftHeights(int row, int by);
    void takeNeighbourHeight(int row);

    SpreadModel* m_model;
    SpreadView* m_view;
    ColumnFitter* m_fitter;
    QHash<int, double> m_widths;    // characters, as set or as last dragged
    QHash<int, double> m_heights;   // points
    int m_frozen = 0;
    bool m_hasFocus = false;
    QMetaObject::Connection m_focusWatch;
};

} // namespace ui
