/*
 * Turns the stored layout rows of one bill kind into a BillLayout. Head rows become lookup or text
 * fields, grid rows become columns keyed by column number, and a last pass adds what needs every
 * row: the amount formula and the marks on chosen widths. That order matters, because the range
 * check on a column number uses the row count and the formula uses the roles the rows recorded.
 * The starting widths kept before a designer save are what later reads compare against.
 */
#include "billframe/store/BillLayout.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/ui/grid/ColumnFormula.h"

namespace {

QString textOf(const db::Recordset& rs, const char* field)
{
    return rs.text(QLatin1String(field));
}

int intOf(const db::Recordset& rs, const char* field)
{
    return int(rs.integer(QLatin1String(field)));
}

bool isNull(const db::Recordset& rs, const char* field)
{
    return rs.isNull(QLatin1String(field));
}

// Where the starting widths are kept: with the preset widths of the list windows.
QString startingWidthsKey(int kind)
{
    return QStringLiteral("tblBillInfoEntry%1").arg(kind);
}

} // namespace

BillLayout BillLayout::read(db::Connection& connection, int kind)
{
    QList<db::Recordset> answers = connection.queryAll(statements(kind));
    return fromRows(answers[0], answers[1], answers[2]);
}

// The head rows, the grid rows and the starting widths.
QList<db::Connection::Statement> BillLayout::statements(int kind)
{
    // fromRows receives these answers by position, so the order of the three statements is fixed.
    return {{QStringLiteral("SELECT * FROM tblBillInfo WHERE ftypeid = ? ORDER BY findex"), {kind}},
            {QStringLiteral("SELECT * FROM tblBillInfoEntry WHERE ftypeid = ? ORDER BY fcol"), {kind}},
            {QStringLiteral("SELECT fsequence, fwidth FROM t_GS_tableInfo WHERE ftablename = ? AND ftype = 0"),
             {startingWidthsKey(kind)}}};
}

BillLayout BillLayout::fromRows(db::Recordset& head, db::Recordset& grid, const db::Recordset& startingWidths)
{
    BillLayout layout;
    for (head.moveFirst(); !head.eof(); head.moveNext())
        layout.addHeadRow(head);
    // Set before the first addGridRow, which checks column numbers against it. Ten rows accept
    // columns 1 to 15; rows sharing a column number each count.
    layout.layoutColumns = grid.recordCount();
    for (grid.moveFirst(); !grid.eof(); grid.moveNext())
        layout.addGridRow(grid);

    // Quantity and price may stand in any column, so this waits until all roles are known. The
    // result replaces a formula from the row, even with an empty one when either column is
    // missing.
    const QString amount = layout.amountFormula();
    if (layout.roles.amount != 0 && layout.columns.contains(layout.roles.amount))
        layout.columns[layout.roles.amount].formula = amount;
    layout.markChosenWidths(startingWidths);
    return layout;
}

// Rows sharing a column number: the last one's width is the column's, as in read.
void BillLayout::keepStartingWidths(db::Connection& connection, int kind)
{
    // Rows go in from the highest rowid down and a conflict keeps what is there, so the last row
    // of a shared column wins. Once the kind has widths, NOT EXISTS makes further calls add
    // nothing.
    connection.execute(QStringLiteral(
        "INSERT INTO t_GS_tableInfo (ftablename, fwidth, fsequence, ftype)"
        " SELECT ?, fWidth, fCol, 0 FROM tblBillInfoEntry WHERE ftypeid = ?"
        " AND NOT EXISTS (SELECT 1 FROM t_GS_tableInfo WHERE ftablename = ? AND ftype = 0)"
        " ORDER BY rowid DESC ON CONFLICT (ftablename, ftype, fsequence) DO NOTHING"),
        {startingWidthsKey(kind), kind, startingWidthsKey(kind)});
}

// Without starting widths kept, every width counts as one the layout came with. With them, a
// width that differs from its column's starting width (for a column added since, from the
// width the designer gives it) was set in the designer.
void BillLayout::markChosenWidths(const db::Recordset& rs)
{
    if (rs.recordCount() == 0)
        return;
    QHash<int, int> starting;
    for (const QVariantList& row : rs.rows())
        starting.insert(row.at(0).toInt(), row.at(1).toInt());
    // With a starting width of 1200, a column now at 1500 is marked and one still at 1200 is not;
    // zero or less never is.
    for (BillColumn& column : columns)
        column.widthChosen = column.widthTwips > 0
                             && column.widthTwips != starting.value(column.col, BillColumn::DefaultWidthTwips);
}

int BillLayout::columnOf(const QString& fieldName) const
{
    // The whole stored name is compared, so a column joined from two rows as "a,b" is not found
    // under "a".
    for (const BillColumn& c : columns)
        if (c.fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return c.col;
    return 0;
}

void BillLayout::addHeadRow(const db::Recordset& rs)
{
    HeaderField field;
    field.classId = intOf(rs, "fitemclassid");
    field.caption = textOf(rs, "fcaption");
    field.left = intOf(rs, "fleft");
    field.top = intOf(rs, "ftop");
    field.width = intOf(rs, "fwidth");
    field.visible = !isNull(rs, "fisvisible") && intOf(rs, "fisvisible") == 1;
    field.tabIndex = intOf(rs, "ftabindex");
    field.fieldName = textOf(rs, "ffieldname");
    field.classText = textOf(rs, "fitemclassid");
    field.linkKindText = textOf(rs, "fFieldType");
    field.canNullText = textOf(rs, "fCanNull");
    if (field.isLookup()) {
        // Counted from 1 before the append, which leaves 0 free to mean no warehouse field.
        field.index = int(lookupFields.size()) + 1;
        if (field.fieldName.compare(QLatin1String("fStockid1"), Qt::CaseInsensitive) == 0)
            warehouseField = field.index;
        lookupFields << field;
    } else {
        field.index = int(textFields.size()) + 1;
        textFields << field;
    }
}

void BillLayout::addGridRow(const db::Recordset& rs)
{
    const int c = intOf(rs, "fcol");
    if (c < 1 || c > gridColumnCount())
        throw db::DbError(QStringLiteral("单据格式的列号 %1 超出表格范围").arg(c));
    // Asked before columns[c] creates the entry. A second row for the column overwrites caption,
    // width and type but appends its field name; a zero lookup class, empty formula or null role
    // leaves the earlier value.
    const bool existed = columns.contains(c);
    BillColumn& column = columns[c];
    column.col = c;
    column.caption = textOf(rs, "fcaption");
    column.widthTwips = intOf(rs, "fwidth");
    // Null counts as shown here, whereas a head field needs an explicit 1 to be visible.
    column.hidden = !isNull(rs, "fisvisible") && intOf(rs, "fisvisible") == 0;

    const QString name = textOf(rs, "fFieldName");
    column.fieldName = existed ? column.fieldName + QLatin1Char(',') + name : name;
    column.linkKind = isNull(rs, "fFieldType") ? QStringLiteral("0") : textOf(rs, "fFieldType");
    column.isRed = intOf(rs, "fIsRed") != 0;
    if (intOf(rs, "fIsSum") == 1) {
        column.isSum = true;
        // Columns 3 and 13 give ",3,13,", so each number stands whole between commas.
        sumColumns += QString::number(c) + QLatin1Char(',');
    }

    const int type = intOf(rs, "fType");
    column.type = type;
    column.decimals = intOf(rs, "fNumberDec");
    column.multiLine = intOf(rs, "fismultirows") == 1;
    if (const int lookupClass = intOf(rs, "fcolid"); lookupClass != 0)
        column.lookupClass = lookupClass;
    column.locked = intOf(rs, "fislock") == 1;
    if (const QString formula = textOf(rs, "FFormula"); !formula.isEmpty())
        column.formula = formula;
    if (intOf(rs, "fIsInsert") != 0)
        column.isInsert = true;
    if (!isNull(rs, "fsystemTypeid")) {
        const int role = intOf(rs, "fsystemTypeid");
        roles.record(role, c);
        column.role = role;
        if (ColumnRoles::isNumericRole(role))
            column.nonNegative = true;
    }
}

QString BillLayout::amountFormula() const
{
    if (roles.qty == 0 || roles.price == 0)
        return QString();
    const QString qty = ui::ColumnFormula::columnLetter(roles.qty);
    const QString price = ui::ColumnFormula::columnLetter(roles.price);
    if (qty.isEmpty() || price.isEmpty())
        return QString();
    return qty + QStringLiteral("#*") + price + QLatin1Char('#');
}

QList<BillColumn> BillLayout::storedColumns() const
{
    QList<BillColumn> stored;
    // Ten layout rows make 15 grid columns and a limit of 11: the last four are left out whatever
    // their insert flag.
    for (const BillColumn& column : columns)
        if (column.isInsert && column.col <= gridColumnCount() - 4)
            stored << column;
    return stored;
}
