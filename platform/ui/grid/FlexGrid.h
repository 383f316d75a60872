#pragma once

#include "platform/ui/grid/Align.h"
#include "platform/ui/grid/ColumnWidths.h"
#include "platform/ui/grid/RowBorder.h"
#include "platform/ui/grid/TableText.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QWidget>

namespace ui {

class ColumnFitter;
class FlexModel;
class FlexView;
class MultiRowHeader;

// The list and report grid: rows 0 .. fixedRows-1 are header rows and rowCount() includes
// them; column 0 is an ordinary (usually hidden) column that never scrolls. Texts are stored
// as given; column formats only change what is shown. Widths and heights are in twips.
class FlexGrid : public QWidget, public TableText, public ColumnWidths {
    Q_OBJECT
public:
    explicit FlexGrid(QWidget* parent = nullptr);
    ~FlexGrid() override;

    int rowCount() const override;
    void setRowCount(int rows);               // setRowCount(fixedRows()) empties the grid
    int columnCount() const override;
    void setColumnCount(int cols);
    int fixedRows() const;
    void setFixedRows(int rows);              // 1 or 2

    QString text(int row, int col) const override;
    void setText(int row, int col, const QString& text);
    QString displayText(int row, int col) const;   // with the column's format
    int appendRow(const QString& tabSeparated);   // returns the new row
    int appendRow(QStringList cells);             // likewise, one text per column
    void removeRow(int row);
    // A fill between these two ends in one model reset, however many rows it adds.
    void beginBulk();
    void endBulk();

    void setColumnHidden(int col, bool hidden);
    bool isColumnHidden(int col) const override;
    void setRowHidden(int row, bool hidden);
    bool isRowHidden(int row) const override;
    bool isRowRead(int row) const;
    void setColumnAlign(int col, Align align);
    void setHeaderAlign(int col, Align align);
    Qt::Alignment alignment(int row, int col) const;
    void setColumnFormat(int col, const QString& pattern);
    QString columnFormat(int col) const override;
    int headingRowCount() const override { return fixedRows(); }
    bool isNumberColumn(int col) const override;

    int columnWidthTwips(int col) const override;
    void setColumnWidthTwips(int col, int twips) override;
    // Fits the shown columns to their texts now and after every later fill or resize, until the
    // operator drags a column (ColumnFitter); a width set meanwhile is the column's new base.
    void fitColumnsToContents() override;
    // Every shown column as wide as its widest text, headings included, wider or narrower
    // than before; a grid too narrow for them all scrolls.
    void sizeColumnsToTexts();
    int rowHeightTwips(int row) const;
    void setRowHeightTwips(int row, int twips);
    void setMinRowHeightTwips(int twips);

    void setFixedBackground(const QColor& color);
    QColor fixedBackground() const;
    QColor cellBackground(int row, int col) const;   // fixed colour in header rows; invalid: none
    void setRowBackground(int row, const QColor& color);
    QColor rowBackground(int row) const;
    void setRowBorder(int row, const RowBorder& border);
    RowBorder rowBorder(int row) const;
    void setMergeAcross(int fixedRow, bool merge);
    void setMergeDown(int col, bool merge);
    // The merged header range (row, col, rows, cols) holding a header cell; 1x1 elsewhere.
    QRect headerSpan(int row, int col) const;

    void setFrozenColumns(int count);         // counted after column 0
    int frozenColumns() const;
    int leftColumn() const;
    void setLeftColumn(int col);
    int currentRow() const;                   // -1 without data rows
    void setCurrentRow(int row, bool select = true);
    int topRow() const;
    void setTopRow(int row);
    void setMultiSelect(bool multi);
    bool isRowSelected(int row) const;
    QList<int> selectedRows() const;
    void selectRow(int row, bool on);

    FlexModel* model() const { return m_model; }
    FlexView* view() const { return m_view; }

Q_SIGNALS:
    void doubleClicked(int row, int col);
    void keyPressed(int key, Qt::KeyboardModifiers modifiers, bool* handled);
    void contextMenuRequested(QPoint globalPos);
    void currentRowChanged(int row);
    void columnResized(int col);

private:
    int modelRow(int row) const;
    int cursorColumn() const;
    void applyHiddenRows();
    void operatorResized(int col, int oldPx, int px);

    FlexModel* m_model;
    FlexView* m_view;
    MultiRowHeader* m_header;
    ColumnFitter* m_fitter = nullptr;
    QHash<int, int> m_widthsTwips;    // as set or as last dragged
    QHash<int, int> m_headerTwips;
    int m_frozen = 0;
};

} // namespace ui
