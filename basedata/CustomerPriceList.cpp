/*
 * Reads, checks and replaces the goods prices kept for one customer. Typed rows go through
 * checked, which finds the codes with a single query and returns entries carrying item ids; save
 * then writes such entries in place of the customer's old rows. save checks nothing itself, so its
 * entries have to be valid already.
 */
#include "basedata/CustomerPriceList.h"

#include "basedata/BasicDataCalls.h"
#include "basedata/Refusal.h"
#include "common/SetWrites.h"
#include "platform/db/Connection.h"

#include <QHash>

namespace basedata::CustomerPriceList {

QList<Entry> read(db::Connection& c, qint64 customerId)
{
    const db::Recordset rs = c.query(
        QStringLiteral("SELECT p.fitemid, i.fnumber, i.fname, p.fprice FROM tblCustomerPrice AS p "
                       "INNER JOIN icitem AS i ON i.fitemid = p.fitemid WHERE p.fcustomerid = ? ORDER BY i.fnumber"),
        {customerId});
    QList<Entry> out;
    for (const QVariantList& row : rs.rows())
        out << Entry{row.at(0).toLongLong(), row.at(1).toString(), row.at(2).toString(), row.at(3).toDouble()};
    return out;
}

namespace {

// The goods of `numbers`, by code in lower case.
QHash<QString, Entry> goodsOf(db::Connection& c, const QStringList& numbers)
{
    QHash<QString, Entry> out;
    // With no codes there is nothing to find, and no statement with an empty IN list is sent.
    if (numbers.isEmpty())
        return out;
    QStringList marks;
    QVariantList values;
    for (const QString& n : numbers) {
        marks << QStringLiteral("?");
        values << n;
    }
    const db::Recordset rs = c.query(
        QStringLiteral("SELECT fitemid, fnumber, fname FROM icitem WHERE fnumber IN (%1)").arg(marks.join(u',')), values);
    // Keys are lower case, so callers must lower the code they look up. Of two rows whose codes
    // differ only in case, the later one stays.
    for (const QVariantList& row : rs.rows())
        out.insert(row.at(1).toString().toLower(), Entry{row.at(0).toLongLong(), row.at(1).toString(), row.at(2).toString(), 0});
    return out;
}

} // namespace

std::optional<Entry> goods(db::Connection& c, const QString& number)
{
    if (number.trimmed().isEmpty())
        return std::nullopt;
    // The entry carries the code as icitem stores it, not as it was typed.
    const QHash<QString, Entry> found = goodsOf(c, {number.trimmed()});
    const auto it = found.constFind(number.trimmed().toLower());
    return it == found.cend() ? std::nullopt : std::optional<Entry>(*it);
}

QList<Entry> checked(db::Connection& c, const QList<QPair<QString, QString>>& typed)
{
    QStringList numbers;
    for (const auto& [number, price] : typed)
        if (!number.trimmed().isEmpty())
            numbers << number.trimmed();
    const QHash<QString, Entry> goods = goodsOf(c, numbers);
    QList<Entry> out;
    QStringList seen;
    for (const auto& [typedNumber, priceText] : typed) {
        const QString number = typedNumber.trimmed();
        if (number.isEmpty())
            continue;
        const auto found = goods.constFind(number.toLower());
        if (found == goods.cend())
            throw Refusal(QStringLiteral("货品代码“%1”不存在，请改正后再保存。").arg(number));
        // The comparison is in lower case, so "a01" and "A01" count as the same code typed twice.
        if (seen.contains(number.toLower()))
            throw Refusal(QStringLiteral("货品“%1”在价格表中有两行，请删去一行后再保存。").arg(number));
        seen << number.toLower();
        bool ok = false;
        // Thousands separators are dropped, so "1,234.50" is read as 1234.5. An empty text fails
        // the conversion and is refused, while 0 is accepted.
        const double price = priceText.trimmed().remove(u',').toDouble(&ok);
        if (!ok || price < 0)
            throw Refusal(QStringLiteral("请输入货品“%1”的销售单价（不小于0）后再保存。").arg(number));
        Entry e = *found;
        e.price = price;
        out << e;
    }
    return out;
}

void save(db::Connection& c, qint64 customerId, const QList<Entry>& entries)
{
    QList<qint64> items;
    QList<double> prices;
    for (const Entry& e : entries) {
        items << e.itemId;
        prices << e.price;
    }
    // The replacement is described twice, here as SQL and below as a BasicDataCalls call, so a
    // change to one form must be made in the other. Deleting first means that goods left out of
    // `entries` lose their price, and an empty list clears the customer's prices.
    const auto programSql = [&] {
        c.execute(QStringLiteral("DELETE FROM tblCustomerPrice WHERE fcustomerid = ?"), {customerId});
        for (const Entry& e : entries)
            c.execute(QStringLiteral("INSERT INTO tblCustomerPrice (fcustomerid, fitemid, fprice) VALUES (?, ?, ?)"),
                      {customerId, e.itemId, e.price});
    };
    SetWrites::of(c).send(c, {programSql, {BasicDataCalls::replaceCustomerPrices(customerId, items, prices)}});
}

} // namespace basedata::CustomerPriceList
