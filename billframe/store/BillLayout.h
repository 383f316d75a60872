#pragma once

#include "billframe/store/BillColumn.h"
#include "billframe/store/ColumnRoles.h"
#include "billframe/store/HeaderField.h"
#include "platform/db/Connection.h"

#include <QList>
#include <QMap>


// The head fields and grid columns of one bill kind, read from its layout rows.
class BillLayout {
public:
    static constexpr int HiddenColumns = 5;

    // Throws db::DbError when the rows cannot be read or a column number lies outside the grid.
    static BillLayout read(db::Connection& connection, int kind);
    // The reads of `read`, to send among others, and the layout made from their answers.
    static QList<db::Connection::Statement> statements(int kind);
    static BillLayout fromRows(db::Recordset& head, db::Recordset& grid, const db::Recordset& startingWidths);
    // Keeps the kind's column widths as they are before the layout designer first saves the
    // kind, so that widths set there can be told from those the layout came with. Once kept,
    // they stay.
    static void keepStartingWidths(db::Connection& connection, int kind);

    QList<HeaderField> lookupFields;   // index 1.. in layout order
    QList<HeaderField> textFields;
    int warehouseField = 0;            // index of the lookup field fStockid1; 0 when none
    int layoutColumns = 0;             // number of grid layout rows
    QMap<int, BillColumn> columns;     // by column number
    ColumnRoles roles;
    QString sumColumns = QStringLiteral(",");

    int gridColumnCount() const { return layoutColumns + HiddenColumns; }
    // Quantity letter "#*" price letter "#"; empty without both columns.
    QString amountFormula() const;
    // The column of `fieldName` (without regard to case); 0 when none.
    int columnOf(const QString& fieldName) const;
    // Columns the save writes, in column order: 1 .. count - 4 with the insert flag.
    QList<BillColumn> storedColumns() const;

private:
    void addHeadRow(const db::Recordset& rs);
    void addGridRow(const db::Recordset& rs);
    void markChosenWidths(const db::Recordset& startingWidths);
};
