/*
 * Searches the database for rows that refer to an entry, by asking one table and column after
 * another whether the id occurs there. The columns come partly from fixed lists keyed by class
 * number and partly from the layout and dictionary tables, so a user-defined link is found too.
 * The four checks run in a fixed order and stop at the first hit, and each probe goes through
 * anyRow. Nothing is locked or written, so an answer describes the data only as it was when
 * queried.
 */
#include "basedata/ItemUsage.h"

#include <QSet>

namespace basedata {

namespace {

// Bill columns that hold a class's items whatever the layouts say.
QStringList fixedHeadColumns(int classId)
{
    // Class 4 has two columns, and the id in either one counts as use. A class without a case
    // relies on the layout rows alone.
    switch (classId) {
    case 1: return {QStringLiteral("fcustomerid")};
    case 2: return {QStringLiteral("fsupplyid")};
    case 4: return {QStringLiteral("fstockid1"), QStringLiteral("fstockid2")};
    case 5: return {QStringLiteral("fdeptid")};
    case 9: return {QStringLiteral("femperid")};
    default: return {};
    }
}

QStringList fixedLineColumns(int classId)
{
    if (classId == ItemClass::Goods)
        return {QStringLiteral("fitemid")};
    if (classId == ItemClass::Units)
        return {QStringLiteral("funitid")};
    return {};
}

// Customers and suppliers: money owed names them by id, which no two items share.
bool holdsMoneyOwed(const ItemClass& itemClass)
{
    return !itemClass.isLookup() && (itemClass.id == 1 || itemClass.id == 2);
}

// First column of each row, trimmed; NULL and blank values are dropped so that no probe is built
// with an empty column name.
QStringList names(db::Connection& connection, const QString& sql, const QVariantList& params)
{
    QStringList result;
    const db::Recordset rs = connection.query(sql, params);
    for (const QVariantList& row : rs.rows())
        if (!row.at(0).toString().trimmed().isEmpty())
            result << row.at(0).toString().trimmed();
    return result;
}

} // namespace

// An entry used in several places is reported under the first match only. SubTypeStore::remove
// puts the returned words into its refusal message and takes an empty string as leave to delete.
QString ItemUsage::usedBy(const ItemClass& itemClass, qint64 id)
{
    if (usedByBills(itemClass, id))
        return QStringLiteral("单据");
    if (usedByBalances(itemClass, id))
        return QStringLiteral("期初或结存数据");
    if (usedByStock(itemClass, id))
        return QStringLiteral("库存");
    if (usedByBasicData(itemClass, id))
        return QStringLiteral("其它基础资料");
    return {};
}

bool ItemUsage::anyRow(const QString& table, const QString& column, qint64 id)
{
    // Column names read from the layout tables may name something this database lacks; without
    // this test the query below would fail instead of finding no reference.
    if (!m_db.tableExists(table) || !m_db.columnExists(table, column))
        return false;
    // Identifiers cannot be bound as parameters, so they are quoted into the text while the id is
    // bound. Selecting the constant 1 makes a valid result mean that a row exists.
    return m_db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1")
                           .arg(db::Connection::quoteName(table), db::Connection::quoteName(column)),
                       {id}).isValid();
}

bool ItemUsage::usedByBills(const ItemClass& itemClass, qint64 id)
{
    // The field type keeps the two kinds of link apart: a lookup class and an item class may have
    // the same number.
    const int linkKind = itemClass.isLookup() ? 2 : 1;
    QStringList head = names(m_db,
        QStringLiteral("SELECT DISTINCT ffieldname FROM tblBillInfo WHERE fFieldType = ? AND fitemclassid = ?"),
        {linkKind, itemClass.id});
    QStringList lines = names(m_db,
        QStringLiteral("SELECT DISTINCT fFieldName FROM tblBillInfoEntry WHERE fFieldType = ? AND fColId = ?"),
        {linkKind, itemClass.id});
    // The fixed lists know only the class number: without this test lookup class 5 would be
    // searched for in fdeptid, which holds items of item class 5.
    if (!itemClass.isLookup()) {
        head << fixedHeadColumns(itemClass.id);
        lines << fixedLineColumns(itemClass.id);
    }
    // The set drops a column that both the layouts and the fixed list name, so it is probed once.
    for (const QString& column : QSet<QString>(head.begin(), head.end()))
        if (anyRow(QStringLiteral("icstockbill"), column, id))
            return true;
    for (const QString& column : QSet<QString>(lines.begin(), lines.end()))
        if (anyRow(QStringLiteral("icstockbillentry"), column, id))
            return true;
    // A customer's 收款单, a supplier's 付款单.
    return holdsMoneyOwed(itemClass) && anyRow(QStringLiteral("tblPayment"), QStringLiteral("fpartnerid"), id);
}

bool ItemUsage::usedByBalances(const ItemClass& itemClass, qint64 id)
{
    switch (itemClass.id) {
    case ItemClass::Goods: return anyRow(QStringLiteral("tblStockBal"), QStringLiteral("fitemid"), id);
    case ItemClass::Units: return anyRow(QStringLiteral("tblStockBal"), QStringLiteral("funitid"), id);
    case 4: return anyRow(QStringLiteral("tblStockBal"), QStringLiteral("fstockid"), id);
    // Classes 1 and 2 get their check here; for the remaining classes the result is false without
    // a query.
    default: return holdsMoneyOwed(itemClass) && anyRow(QStringLiteral("tblOwedBal"), QStringLiteral("fpartnerid"), id);
    }
}

bool ItemUsage::usedByStock(const ItemClass& itemClass, qint64 id)
{
    return itemClass.id == ItemClass::Goods && anyRow(QStringLiteral("tblTimeStock"), QStringLiteral("fitemid"), id);
}

bool ItemUsage::usedByBasicData(const ItemClass& itemClass, qint64 id)
{
    if (itemClass.id == ItemClass::Units && anyRow(QStringLiteral("icitem"), QStringLiteral("funitid"), id))
        return true;
    // Finds each class whose dictionary has a field drawing its values from this class, and probes
    // that field in the owning class's table. Here "1" marks a lookup link and "0" an item link,
    // unlike the 2 and 1 of the bill layouts.
    const db::Recordset links = m_db.query(
        QStringLiteral("SELECT c.fitemtable, t.fFieldName FROM tblTableInfo AS t "
                       "JOIN tblItemClass AS c ON c.fitemclassid = t.fitemclassid "
                       "WHERE trim(t.fItemType) = ? AND t.fValueItemId = ? AND c.fitemtable IS NOT NULL"),
        {itemClass.isLookup() ? QStringLiteral("1") : QStringLiteral("0"), itemClass.id});
    for (const QVariantList& row : links.rows())
        if (anyRow(row.at(0).toString(), row.at(1).toString().trimmed(), id))
            return true;
    return false;
}

} // namespace basedata
