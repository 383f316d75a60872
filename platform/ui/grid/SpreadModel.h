#pragma once

#include "platform/ui/grid/CellFormat.h"
#include "platform/ui/grid/ColumnFormula.h"

#include <QAbstractTableModel>
#include <QColor>
#include <memory>
#include <vector>

namespace ui {

// Everything a sheet grid holds, in grid numbering: row 0 is the header row, column 0 the
// row-header column, data cell (r, c) is the model index (r - 1, c - 1). Program writes go
// through the named setters; the view's editors commit through setData. Either way the column
// formulas of the row that name the written column are recomputed.
class SpreadModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int CheckRole = Qt::UserRole + 1;    // bool: a check cell is ticked
    static constexpr int KindRole = Qt::UserRole + 2;     // int: CellKind
    static constexpr int LockedRole = Qt::UserRole + 3;   // bool

    explicit SpreadModel(QObject* parent = nullptr);
    ~SpreadModel() override;

    int gridRows() const { return m_rowCount; }        // header row included
    void setGridRows(int rows);
    int gridColumns() const { return m_colCount; }     // row-header column included
    void setGridColumns(int cols);
    void insertGridRow(int row);
    void removeGridRow(int row);
    void swapGridRows(int a, int b);
    void swapGridColumns(int a, int b);
    int lastDataRow() const;
    void clear(int row1, int col1, int row2, int col2);

    const CellData& cell(int row, int col) const;
    void setCell(int row, int col, const CellData& data);
    void setText(int row, int col, const QString& text);
    void setCode(int row, int col, const QString& code);
    void setId(int row, int col, const QString& id);
    std::optional<double> value(int row, int col) const;   // nullopt for an empty cell
    void setNumber(int row, int col, double value);
    QString displayText(int row, int col) const;

    CellFormat format(int row, int col) const;              // the cell's own or its column's
    const CellFormat& columnFormat(int col) const;
    void setColumnFormat(int col, const CellFormat& format);
    void setCellFormat(int row, int col, const CellFormat& format);
    void setListItems(int row, int col, const QStringList& items);
    int comboIndex(int row, int col) const;
    void setComboIndex(int row, int col, int index);

    void setColumnFormula(int col, const QString& formula);
    QString columnFormula(int col) const;

    bool isLocked(int row, int col) const;
    void setColumnLocked(int col, bool locked);
    void setCellLocked(int row, int col, bool locked);
    QColor lockColor() const { return m_lockColor; }
    void setLockColor(const QColor& color);
    QColor background(int row, int col) const;              // invalid: none
    void setRowBackground(int row, const QColor& color);
    void setCellBackground(int row, int col, const QColor& color);
    QColor textColor() const { return m_textColor; }
    QColor textColor(int row, int col) const;                // the cell's own, else the grid's
    void setCellTextColor(int row, int col, const QColor& color);   // invalid: the grid's
    void setTextColor(const QColor& color);

    QModelIndex indexAt(int row, int col) const { return index(row - 1, col - 1); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    bool isCell(const QModelIndex& index) const;
    struct Cell;
    struct Column;
    struct Row;

    Cell& at(int row, int col);
    const Cell* find(int row, int col) const;
    bool valid(int row, int col) const;
    void store(int row, int col, const QString& text, std::optional<double> value);
    void writeText(int row, int col, const QString& text);
    void changed(int row, int col);
    void recompute(int row, int writtenCol);
    void recomputeColumn(int col);

    int m_rowCount = 1;
    int m_colCount = 1;
    std::vector<Row> m_rows;          // index = grid row, header row included
    std::vector<Column> m_columns;    // index = grid column
    QColor m_lockColor{244, 244, 217};
    QColor m_textColor;
};

} // namespace ui
