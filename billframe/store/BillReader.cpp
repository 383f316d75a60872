/*
 * Rebuilds a stored bill from the rows of its view. The head's values are read from the first row,
 * while every row gives one line, so a single query is enough. The layout says which head fields
 * and line columns to read, and each number is turned from its stored form into the one shown in
 * the grid. The head has to be read before the lines, because its red flag decides the signs of
 * the line cells.
 */
#include "billframe/store/BillReader.h"

#include "billframe/store/BillLayout.h"
#include "billframe/store/RateCells.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <cmath>

namespace {

// A column that the view lacks reads as empty text, so a view may leave out the columns read this
// way.
QString valueText(const db::Recordset& rs, const QString& field)
{
    return rs.hasField(field) ? rs.text(field) : QString();
}

void readHead(const db::Recordset& rs, const BillLayout& layout, StoredBill& bill)
{
    BillData& data = bill.data;
    // Only the first ten characters are parsed, so a time stored after the date does no harm:
    // 2024-03-05 00:00:00 gives 2024-03-05.
    data.date = QDate::fromString(rs.text(QStringLiteral("fdate")).left(10), Qt::ISODate);
    data.numberText = rs.text(QStringLiteral("fbillno"));
    data.red = rs.integer(QStringLiteral("frob")) != 0;
    bill.serial = rs.text(QStringLiteral("fBillNumber"));
    bill.status = int(rs.integer(QStringLiteral("fstatus")));
    bill.checked = bill.status != 0;
    bill.cancelled = rs.integer(QStringLiteral("fcancellation")) != 0;
    bill.operatorName = valueText(rs, QStringLiteral("fOperatorName"));
    bill.checkerName = valueText(rs, QStringLiteral("fCheckerName"));
    // The three lists grow together, blank values included, so that one position in each belongs
    // to the same lookup field. For fstockid1 they come from fstockid1, fstockid1Number and
    // fstockid1Name.
    for (const HeaderField& field : layout.lookupFields) {
        data.lookupIds << valueText(rs, field.fieldName).trimmed();
        data.lookupNumbers << valueText(rs, field.fieldName + QStringLiteral("Number")).trimmed();
        data.lookupTexts << valueText(rs, field.fieldName + QStringLiteral("Name")).trimmed();
    }
    for (const HeaderField& field : layout.textFields)
        data.fieldTexts << valueText(rs, field.fieldName).trimmed();
}

// Quantities and amounts of a red bill are stored negative; the grid shows them positive
// unless the kind's lines keep their own sign. A red bill shows its other red columns (a
// sale's 销售金额), and those of lines that keep their sign, turned back, as they were typed,
// so that saving the bill again stores the same values.
LineCell plainCell(const db::Recordset& rs, const BillColumn& column, bool keepSigns, bool red)
{
    // A missing column gives an invalid value, which is not numeric and so ends as an empty text
    // cell with the number 0.
    const QVariant value = rs.hasField(column.fieldName) ? rs.value(column.fieldName) : QVariant();
    const bool numeric = value.typeId() == QMetaType::Double || value.typeId() == QMetaType::LongLong;
    if (!numeric)
        return LineCell{value.toString(), QString(), 0, QString()};
    double shown = value.toDouble();
    // Without keepSigns a stored quantity of -5 shows as 5. With it, a red column of a red bill is
    // turned round instead: -5 shows as 5, and 5 as -5. A rate loses its sign in both cases.
    if (column.role == ColumnRoles::Rate || (!keepSigns && ColumnRoles::isNumericRole(column.role)))
        shown = std::abs(shown);
    else if (red && column.isRed)
        shown = -shown;
    if (column.role == ColumnRoles::Rate)
        shown = ratecells::shown(shown);
    // Fifteen significant digits keep binary rounding out of the text: 0.1 + 0.2 shows as 0.3.
    return LineCell{QString::number(shown, 'g', 15), QString(), shown, QString()};
}

BillLine readLine(const db::Recordset& rs, const BillLayout& layout, bool keepSigns, bool red)
{
    BillLine line;
    line.entryId = int(rs.integer(QStringLiteral("fentryid")));
    const ColumnRoles& roles = layout.roles;
    for (const BillColumn& column : layout.storedColumns()) {
        // The item code cell is put together after the loop, from the item's number and id.
        if (column.col == roles.itemCode)
            continue;
        // A lookup cell shows the name but keeps the id, which is what a later save stores.
        if (column.lookupClass != 0)
            line.cells.insert(column.col, LineCell{valueText(rs, column.fieldName + QStringLiteral("Name")),
                                                   valueText(rs, column.fieldName), 0,
                                                   valueText(rs, column.fieldName + QStringLiteral("Number"))});
        else
            line.cells.insert(column.col, plainCell(rs, column, keepSigns, red));
    }
    const QString number = valueText(rs, QStringLiteral("fitemIdNumber"));
    if (roles.itemCode != 0)
        line.cells.insert(roles.itemCode, LineCell{number, valueText(rs, QStringLiteral("fitemid")), 0, number});
    // These cells describe the item and are filled from the view by role; a role of 0 means that
    // the layout has no such column.
    const std::pair<int, const char*> derived[] = {
        {roles.itemName, "fItemIdName"}, {roles.model, "fModel"}, {roles.unit, "funit"}};
    for (const auto& [col, field] : derived)
        if (col != 0)
            line.cells.insert(col, LineCell{valueText(rs, QLatin1String(field)), QString(), 0, QString()});
    return line;
}

} // namespace

std::optional<StoredBill> BillReader::read(db::Connection& connection, const BillLayout& layout,
                                           const QString& viewName, qint64 billId, bool keepSigns)
{
    if (!connection.tableExists(viewName))
        throw db::DbError(QStringLiteral("视图 %1 不存在").arg(viewName));
    db::Recordset rs = connection.query(
        QStringLiteral("SELECT * FROM %1 WHERE finterid = ? ORDER BY forderid").arg(db::Connection::quoteName(viewName)),
        {billId});
    // The head too comes from the view's rows, so a bill without a row there counts as not
    // existing.
    if (rs.recordCount() == 0)
        return std::nullopt;
    StoredBill bill;
    rs.moveFirst();
    readHead(rs, layout, bill);
    for (; !rs.eof(); rs.moveNext()) {
        BillLine line = readLine(rs, layout, keepSigns, bill.data.red);
        line.gridRow = rs.position() + 1;
        bill.data.lines << line;
    }
    return bill;
}
