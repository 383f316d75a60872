/*
 * Keeps each row's full list of cells in a custom item role beside the cell 0 text the combo
 * shows, so that the other cells can be read and searched.
 */
#include "platform/ui/input/CodeCombo.h"

namespace ui {

namespace {

constexpr int kCellsRole = Qt::UserRole + 1;

} // namespace

CodeCombo::CodeCombo(QWidget* parent) : QComboBox(parent)
{
}

void CodeCombo::addRow(const QStringList& cells)
{
    addItem(cells.value(0));
    setItemData(count() - 1, cells, kCellsRole);
}

void CodeCombo::clearRows()
{
    clear();
}

QString CodeCombo::cell(int row, int col) const
{
    return itemData(row, kCellsRole).toStringList().value(col);
}

QString CodeCombo::currentCell(int col) const
{
    return cell(currentIndex(), col);
}

bool CodeCombo::selectByCell(int col, const QString& value)
{
    for (int row = 0; row < count(); ++row) {
        // A cell the row lacks reads as empty, so an empty value matches such a row.
        if (cell(row, col) == value) {
            setCurrentIndex(row);
            return true;
        }
    }
    return false;
}

} // namespace ui
