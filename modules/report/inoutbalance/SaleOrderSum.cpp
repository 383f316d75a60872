/*
 * Reads the sales outbound lines grouped per customer, or per customer and item, and turns them
 * into one flat list of records. A single ordered pass does it: with items, a change of customer
 * code closes the open group and appends its subtotal. That relies on the ORDER BY keeping a
 * customer's rows together, and on one more closing call after the last row.
 */
#include "modules/report/inoutbalance/SaleOrderSum.h"

#include "platform/db/Connection.h"

namespace saleordersum {

namespace {

constexpr int SalesOutboundKind = 4;
const QString SubtotalMark = QStringLiteral("小计");

// The level keeps its default 1, above the items' 2; item and unit stay empty because the row
// covers several goods.
Record subtotalOf(const Record& first, double qty, double amountTax)
{
    Record total;
    total.subtotal = true;
    total.customerNumber = first.customerNumber + SubtotalMark;
    total.customerName = first.customerName;
    total.qty = qty;
    total.amountTax = amountTax;
    return total;
}

} // namespace

QList<Record> sp_GS_saleOrderSum(db::Connection& connection, const Filter& filter, bool byItem)
{
    QVariantList params{SalesOutboundKind};
    // A customer's row takes the unit of one of its goods, the same one on either engine.
    QString sql = QStringLiteral(
        "SELECT coalesce(c.fnumber, ''), coalesce(c.fname, ''), %1, total(e.fqty), max(coalesce(i.funit, '')), "
        "total(e.famountTax) FROM icstockbill AS h JOIN icstockbillentry AS e ON e.finterid = h.finterid "
        "LEFT JOIN icitem AS i ON i.fitemid = e.fitemid LEFT JOIN tblOrganization AS c ON c.fitemid = h.fcustomerid "
        "WHERE h.fcancellation = 0 AND h.ftrantype = ?")
        .arg(byItem ? QStringLiteral("coalesce(i.fnumber, ''), coalesce(i.fname, ''), coalesce(i.fmodel, '')")
                    : QStringLiteral("'', '', ''"));
    // Status 10 adds no condition; a value other than 1 and 10 is read as unchecked.
    if (filter.status != 10) {
        sql += QStringLiteral(" AND h.fstatus = ?");
        params << (filter.status == 1 ? 1 : 0);
    }
    sql += filter.goods.condition(QStringLiteral("i.fnumber"), params);
    // Bills without a customer lead, as a file sorts a missing code.
    sql += byItem ? QStringLiteral(" GROUP BY h.fcustomerid, c.fitemid, e.fitemid, i.fitemid ORDER BY c.fnumber NULLS FIRST, h.fcustomerid, i.fnumber, e.fitemid")
                  : QStringLiteral(" GROUP BY h.fcustomerid, c.fitemid ORDER BY c.fnumber NULLS FIRST, h.fcustomerid");
    QList<Record> records;
    int customerStart = 0;
    double qty = 0;
    double amountTax = 0;
    // customerStart is the index of the open customer's first record. With items at 0 and 1 the
    // subtotal goes to 2 and customerStart becomes 3, where the next customer begins. Equal to the
    // list's size it means no open group, so an empty result gets no subtotal.
    const auto closeCustomer = [&] {
        if (byItem && customerStart < records.size())
            records << subtotalOf(records.at(customerStart), qty, amountTax);
        customerStart = int(records.size());
        qty = amountTax = 0;
    };
    connection.forEachRow(sql, params, [&](const db::RowView& row) {
        Record r;
        r.level = byItem ? 2 : 1;
        r.customerNumber = row.text(0);
        r.customerName = row.text(1);
        r.itemNumber = row.text(2);
        r.itemName = row.text(3);
        r.model = row.text(4);
        r.qty = row.number(5);
        r.unitName = row.text(6);
        r.amountTax = row.number(7);
        // Checked before the row is added, so its values count for the new customer and not the
        // old one.
        if (customerStart < records.size() && records.at(customerStart).customerNumber != r.customerNumber)
            closeCustomer();
        qty += r.qty;
        amountTax += r.amountTax;
        records << r;
    });
    closeCustomer();
    return records;
}

} // namespace saleordersum
