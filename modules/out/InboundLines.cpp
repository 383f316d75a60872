/*
 * Turns the id lists of chosen inbound bill lines into bill data laid out for another bill's
 * columns. pair() makes line ids from the two comma lists, and read() looks those lines up again,
 * drops the ones whose bill has since become unusable and converts the rest cell by cell. Whatever
 * is dropped is recorded in the same result, from which notice() makes the operator's message.
 */
#include "modules/out/InboundLines.h"

#include "billframe/store/BillLayout.h"
#include "billframe/store/RateCells.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/IdArray.h"
#include "platform/db/IdMatch.h"

#include <QSet>
#include <QStringList>
#include <cmath>
#include <utility>

namespace inboundlines {

namespace {

// A null string for a column the view lacks, so that a head field keeps its value.
QString columnText(const db::Recordset& rs, const QString& name)
{
    return rs.hasField(name) ? rs.text(name).trimmed() : QString();
}

// The lists run parallel to the target's fields, so a missing column still adds a null string;
// skipping it would shift the values after it. They are cleared first because read() calls this
// for each kept line: the head of the last kept line is the one that stays.
void readHead(const db::Recordset& rs, const BillLayout& target, BillData& data)
{
    data.lookupIds.clear();
    data.lookupNumbers.clear();
    data.lookupTexts.clear();
    data.fieldTexts.clear();
    for (const HeaderField& field : target.lookupFields) {
        const bool present = rs.hasField(field.fieldName);
        data.lookupIds << (present ? columnText(rs, field.fieldName) : QString());
        data.lookupNumbers << (present ? columnText(rs, field.fieldName + QStringLiteral("Number")) : QString());
        data.lookupTexts << (present ? columnText(rs, field.fieldName + QStringLiteral("Name")) : QString());
    }
    for (const HeaderField& field : target.textFields)
        data.fieldTexts << columnText(rs, field.fieldName);
}

LineCell plainCell(const db::Recordset& rs, const BillColumn& column)
{
    const QVariant value = rs.value(column.fieldName);
    double number = value.toDouble();
    // Numeric roles lose their sign: a stored quantity of -12.5 becomes the number 12.5 and the
    // text "12.5". Other roles keep their text as it is. Fifteen significant digits keep binary
    // rounding noise out of the text, so 0.1 shows as "0.1".
    if (column.role == ColumnRoles::Rate)
        number = std::abs(ratecells::shown(number));
    else if (ColumnRoles::isNumericRole(column.role))
        number = std::abs(number);
    else
        return LineCell{value.toString(), QString(), number, QString()};
    return LineCell{QString::number(number, 'g', 15), QString(), number, QString()};
}

BillLine readLine(const db::Recordset& rs, const BillLayout& target)
{
    const ColumnRoles& roles = target.roles;
    BillLine line;
    const QString number = rs.text(QStringLiteral("fitemIdNumber"));
    // A role column of 0 means the layout has no such column, so nothing is inserted for it.
    if (roles.itemCode != 0)
        line.cells.insert(roles.itemCode, LineCell{number, rs.text(QStringLiteral("fitemid")), 0, number});
    const std::pair<int, const char*> derived[] = {{roles.itemName, "fItemIdname"}, {roles.model, "fModel"}, {roles.unit, "fUnit"}};
    for (const auto& [col, field] : derived)
        if (col != 0)
            line.cells.insert(col, LineCell{rs.text(QLatin1String(field)), QString(), 0, QString()});
    for (const BillColumn& column : target.columns) {
        const int c = column.col;
        // Leaves out the grid's last columns, those already filled above and those the view cannot
        // supply. With a gridColumnCount() of 20, columns above 16 are skipped.
        if (c > target.gridColumnCount() - 4 || c == roles.itemCode || c == roles.itemName || c == roles.model
            || column.fieldName.isEmpty() || !rs.hasField(column.fieldName))
            continue;
        // A lookup column takes three view fields: the name to show, the id under the plain field
        // name, and the number.
        if (column.lookupClass != 0)
            line.cells.insert(c, LineCell{rs.text(column.fieldName + QStringLiteral("Name")), rs.text(column.fieldName), 0,
                                          rs.text(column.fieldName + QStringLiteral("Number"))});
        else
            line.cells.insert(c, plainCell(rs, column));
    }
    return line;
}

// Why a line of this bill may no longer be pushed down; empty when it may.
QString unusable(const db::Recordset& rs)
{
    // Cancellation is tested first, so a bill that is both cancelled and unchecked is reported as
    // 已作废.
    if (rs.integer(QStringLiteral("fcancellation")) != 0)
        return QStringLiteral("已作废");
    if (rs.integer(QStringLiteral("fstatus")) == 0)
        return QStringLiteral("未审核");
    return QString();
}

} // namespace

QString Pushed::notice() const
{
    QStringList parts;
    if (!leftOut.isEmpty())
        parts << QStringLiteral("下列采购入库单在选出后已被反审核或作废，其分录没有下推：") + leftOut.join(QStringLiteral("、"));
    if (vanishedLines > 0)
        parts << QStringLiteral("另有%1行分录所在的单据已被删除，没有下推。").arg(vanishedLines);
    return parts.join(QLatin1Char('\n'));
}

QList<LineId> pair(const QString& billIds, const QString& entryIds)
{
    // Empty parts are dropped, so a trailing comma does no harm: "12,15," with "1,3" gives (12,1)
    // and (15,3). Two empty lists give no lines.
    const QStringList bills = billIds.split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QStringList entries = entryIds.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (bills.size() != entries.size())
        throw db::DbError(QStringLiteral("下推的单据与分录数目不一致"));
    QList<LineId> lines;
    for (int i = 0; i < bills.size(); ++i) {
        bool billOk = false, entryOk = false;
        const LineId id{bills.at(i).trimmed().toLongLong(&billOk), entries.at(i).trimmed().toInt(&entryOk)};
        // One bad id rejects the whole push-down; an entry id too large for int counts as bad too.
        if (!billOk || !entryOk)
            throw db::DbError(QStringLiteral("下推的单据编号“%1,%2”无效").arg(bills.at(i), entries.at(i)));
        lines << id;
    }
    return lines;
}

Pushed read(db::Connection& connection, const BillLayout& target, const QList<LineId>& lines)
{
    Pushed pushed;
    if (lines.isEmpty())
        return pushed;
    // The pairs go in as two JSON arrays matched by position, bills and lines: any number of
    // them is two parameters and one lookup, where a chain of ORs would hit SQLite's limits.
    QSet<std::pair<qint64, qint64>> seen;
    QList<qint64> bills;
    QList<qint64> entries;
    for (const LineId& id : lines) {
        // Duplicates must go before the count below: a pair chosen twice matches one row, and the
        // second would be taken for a vanished line.
        if (seen.contains({id.billId, id.entryId}))
            continue;
        seen.insert({id.billId, id.entryId});
        bills << id.billId;
        entries << id.entryId;
    }
    // The bills alone narrow the view first, through their index: a server does not see the
    // pairs through the view's join, and would read every line of the set.
    const db::IdMatch chosenBills = db::matchAny(connection, bills);
    // json_each gives array positions as keys, so joining on them pairs the first bill with the
    // first entry and so on; both arrays must keep the same length and order. Lines are matched by
    // fentryid but sorted within a bill by forderid.
    db::Recordset rs = connection.query(
        QStringLiteral("SELECT * FROM vGIn WHERE finterid %1 AND (finterid, fentryid) IN "
                       "(SELECT b.value, e.value FROM json_each(?) AS b JOIN json_each(?) AS e ON e.key = b.key) "
                       "ORDER BY finterid, forderid").arg(chosenBills.condition),
        {chosenBills.value, db::idArray(bills), db::idArray(entries)});
    // Counted over all rows found, before the unusable ones are dropped, so a cancelled bill's
    // lines do not count as vanished. Four distinct pairs with three rows found give 1.
    pushed.vanishedLines = int(bills.size() - rs.recordCount());
    for (; !rs.eof(); rs.moveNext()) {
        if (const QString why = unusable(rs); !why.isEmpty()) {
            const QString bill = QStringLiteral("%1（%2）").arg(rs.text(QStringLiteral("fbillno")).trimmed(), why);
            // A bill with several chosen lines is named once.
            if (!pushed.leftOut.contains(bill))
                pushed.leftOut << bill;
            continue;
        }
        readHead(rs, target, pushed.data);
        pushed.data.lines << readLine(rs, target);
    }
    return pushed;
}

} // namespace inboundlines
