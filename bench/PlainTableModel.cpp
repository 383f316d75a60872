/*
 * Cells lie row after row in one flat list, and the rows are counted by their backgrounds.
 */
#include "PlainTableModel.h"

void PlainTableModel::appendRow(QList<QString> cells, const QColor& background)
{
    // Pads or cuts the row to the column count; another length would shift the cells of later
    // rows.
    cells.resize(m_columns);
    m_cells.append(std::move(cells));
    m_backgrounds.append(background);
}

int PlainTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_backgrounds.size());
}

int PlainTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant PlainTableModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::DisplayRole)
        return text(index.row(), index.column());
    if (role == Qt::BackgroundRole && m_backgrounds.at(index.row()).isValid())
        return m_backgrounds.at(index.row());
    return {};
}
