/*
 * Turns a grid into a sheet of labelled values, one property per row, addressed by row number from
 * 1. The add methods give a row its label and cell format; a list row then needs setList() before
 * code() and chooseCode() can translate between the entry chosen and its code. Values, visibility
 * and locks live in the grid itself, and only the codes are kept here.
 */
#include "modules/setup/PropertySheet.h"

#include "platform/ui/grid/SpreadGrid.h"

namespace {
constexpr int kLabel = 1;
constexpr int kValue = 2;
}

// The grid is the parent, so the sheet is deleted with it.
PropertySheet::PropertySheet(ui::SpreadGrid* grid, int rows) : QObject(grid), m_grid(grid)
{
    // One row more for the headings in row 0; the three columns are the hidden header, the label
    // and the value.
    m_grid->setRowCount(rows + 1);
    m_grid->setColumnCount(3);
    m_grid->setRowHeaderVisible(false);
    m_grid->setText(0, kLabel, QStringLiteral("项目"));
    m_grid->setText(0, kValue, QStringLiteral("值"));
    m_grid->setColumnWidth(kLabel, 18);
    m_grid->setColumnWidth(kValue, 26);
    m_grid->setColumnLocked(kLabel, true);
    connect(m_grid, &ui::SpreadGrid::listClosed, this, [this](int row, int col, int index) {
        // An index below 0 means no entry, so chosen() is not emitted for it.
        if (col == kValue && index >= 0)
            Q_EMIT chosen(row, index);
    });
}

void PropertySheet::addRow(int row, const QString& label)
{
    m_grid->setText(row, kLabel, label);
}

void PropertySheet::addText(int row, const QString& label)
{
    addRow(row, label);
    m_grid->setCellFormat(row, kValue, ui::CellFormat::text());
}

void PropertySheet::addCheck(int row, const QString& label, const QString& caption)
{
    addRow(row, label);
    m_grid->setCellFormat(row, kValue, ui::CellFormat::check(caption));
}

void PropertySheet::addNumber(int row, const QString& label, int min, int max)
{
    addRow(row, label);
    m_grid->setCellFormat(row, kValue, ui::CellFormat::number(0, double(min), double(max)));
}

void PropertySheet::addList(int row, const QString& label)
{
    addRow(row, label);
    m_grid->setCellFormat(row, kValue, ui::CellFormat::list({}));
}

// The two lists run in parallel: the code at index i belongs to the text at index i, so they need
// the same order and length.
void PropertySheet::setList(int row, const QStringList& texts, const QStringList& codes)
{
    m_grid->setListItems(row, kValue, texts);
    m_codes.insert(row, codes);
}

QString PropertySheet::value(int row) const
{
    return m_grid->text(row, kValue);
}

void PropertySheet::setValue(int row, const QString& value)
{
    m_grid->setText(row, kValue, value);
}

QString PropertySheet::code(int row) const
{
    // A row without codes or an index outside the list gives an empty string.
    return m_codes.value(row).value(m_grid->comboIndex(row, kValue));
}

void PropertySheet::chooseCode(int row, const QString& code)
{
    // With codes 0, 1, 2 the code " 2 " selects index 2; an unknown code passes -1 to the grid.
    m_grid->setComboIndex(row, kValue, m_codes.value(row).indexOf(code.trimmed()));
}

void PropertySheet::chooseFirst(int row)
{
    m_grid->setComboIndex(row, kValue, 0);
}

void PropertySheet::setShown(int row, bool shown)
{
    m_grid->setRowHidden(row, !shown);
}

bool PropertySheet::isShown(int row) const
{
    return !m_grid->isRowHidden(row);
}

void PropertySheet::setLocked(int row, bool locked)
{
    m_grid->setCellLocked(row, kValue, locked);
}

bool PropertySheet::isLocked(int row) const
{
    return m_grid->isLocked(row, kValue);
}
