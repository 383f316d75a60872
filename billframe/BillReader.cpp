/*
 * Reads one stored bill back into the editor's form from its view, which repeats the head on every
 * line's row. The head is taken from the first row, then each row gives one line. The layout
 * decides which columns are read, and the head's red flag decides whether a line's signs are
 * turned.
 */
#include "billframe/BillReader.h"

#include "billframe/BillLayout.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

namespace {

// A column the view lacks gives empty text, so the lists filled from the layout keep one entry per
// field and their positions still match it.
QString valueText(const db::Recordset& rs, const QString& field)
{
    return rs.hasField(field) ? rs.text(field) : QString();
}

void readHead(const db::Recordset& rs, const BillLayout& layout, StoredBill& bill)
{
    BillData& data = bill.data;
    // Only the date part is parsed: "2024-03-05 00:00:00" is cut to "2024-03-05".
    data.date = QDate::fromString(rs.text(QStringLiteral("fdate")).left(10), Qt::ISODate);
    data.numberText = rs.text(QStringLiteral("fbillno"));
    data.red = rs.integer(QStringLiteral("frob")) == 1;
    bill.serial = rs.text(QStringLiteral("fBillNumber"));
    bill.checked = rs.integer(QStringLiteral("fstatus")) == 1;
    bill.cancelled = rs.integer(QStringLiteral("fcancellation")) != 0;
    bill.operatorName = valueText(rs, QStringLiteral("fOperatorName"));
    bill.checkerName = valueText(rs, QStringLiteral("fCheckerName"));
    for (const HeaderField& field : layout.lookupFields) {
        data.lookupIds << valueText(rs, field.fieldName);
        data.lookupTexts << valueText(rs, field.fieldName + QStringLiteral("Name"));
    }
    for (const HeaderField& field : layout.textFields)
        data.fieldTexts << valueText(rs, field.fieldName);
}

BillLine readLine(const db::Recordset& rs, const BillLayout& layout, bool red)
{
    BillLine line;
    line.entryId = int(rs.integer(QStringLiteral("fentryid")));
    for (const BillColumn& column : layout.storedColumns()) {
        LineCell cell;
        // A lookup cell keeps the id and shows the code from the column with the suffix Number.
        if (column.lookupClass != 0) {
            cell.id = valueText(rs, column.fieldName);
            cell.text = valueText(rs, column.fieldName + QStringLiteral("Number"));
        } else {
            const QVariant value = rs.hasField(column.fieldName) ? rs.value(column.fieldName) : QVariant();
            // Only these two types count as numbers; other values keep their text as stored and
            // are never turned.
            const bool numeric = value.typeId() == QMetaType::Double || value.typeId() == QMetaType::LongLong;
            // On a red bill a column marked isRed changes sign, so a stored -5 becomes 5; on a
            // blue bill it stays -5.
            cell.value = value.toDouble() * (red && column.isRed && numeric ? -1 : 1);
            // Fifteen significant digits hide binary rounding: 0.30000000000000004 shows as 0.3,
            // while the value keeps its full precision.
            cell.text = numeric ? QString::number(cell.value, 'g', 15) : value.toString();
        }
        line.cells.insert(column.col, cell);
    }
    const ColumnRoles& roles = layout.roles;
    // Name, model and unit belong to the goods item and are filled in from the view. Column 0
    // means the layout has no such column, and a cell already read as a stored column is not
    // replaced.
    const std::pair<int, const char*> derived[] = {
        {roles.itemName, "fItemIdName"}, {roles.model, "fModel"}, {roles.unit, "funit"}};
    for (const auto& [col, field] : derived)
        if (col != 0 && !line.cells.contains(col))
            line.cells.insert(col, LineCell{valueText(rs, QLatin1String(field)), QString(), 0});
    return line;
}

} // namespace

std::optional<StoredBill> BillReader::read(db::Connection& connection, const BillLayout& layout,
                                           const QString& viewName, qint64 billId)
{
    if (!connection.tableExists(viewName))
        throw db::DbError(QStringLiteral("视图 %1 不存在").arg(viewName));
    db::Recordset rs = connection.query(
        QStringLiteral("SELECT * FROM %1 WHERE finterid = ? ORDER BY forderid").arg(db::Connection::quoteName(viewName)),
        {billId});
    // No rows means no such bill in the view, which is told apart from an error by the empty
    // result.
    if (rs.recordCount() == 0)
        return std::nullopt;
    StoredBill bill;
    rs.moveFirst();
    // Must come before the loop, since readLine needs the red flag it sets.
    readHead(rs, layout, bill);
    for (; !rs.eof(); rs.moveNext()) {
        BillLine line = readLine(rs, layout, bill.data.red);
        line.gridRow = rs.position() + 1;
        bill.data.lines << line;
    }
    return bill;
}
