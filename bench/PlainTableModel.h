#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QString>

// The least a Qt table view needs to show rows of text: every cell in one flat list, a
// background for the rows that have one. A reference fills it instead of a standard item model,
// whose item per cell costs far more than any grid of ours.
class PlainTableModel final : public QAbstractTableModel {
public:
    explicit PlainTableModel(int columns) : m_columns(columns) {}

    // Takes a row's cells; rows are appended before the model is shown, or between resets.
    void appendRow(QList<QString> cells, const QColor& background = QColor());
    void beginFill() { beginResetModel(); }
    void endFill() { endResetModel(); }
    QString text(int row, int column) const { return m_cells.at(qsizetype(row) * m_columns + column); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    int m_columns;
    QList<QString> m_cells;
    QList<QColor> m_backgrounds;   // one a row, invalid where it has none
};
