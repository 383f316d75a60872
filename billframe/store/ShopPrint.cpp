/*
 * Fills a printed bill's parameters with the shop's details, the customer's address and phone, and
 * the selling total in figures and words. read loads the shop's details once, and the object can
 * then serve several reports. applyTo calls applyShop first and adds what depends on the bill,
 * taking the total from the rows it is given and the customer from the database.
 */
#include "billframe/store/ShopPrint.h"

#include "common/AmountInWords.h"
#include "platform/db/Connection.h"
#include "platform/db/SqlFunctions.h"
#include "platform/report/DefaultTemplates.h"
#include "platform/report/Report.h"


ShopPrint ShopPrint::read(db::Connection& c)
{
    ShopPrint shop;
    // The last row read is the one the parameter sheet shows.
    const db::Recordset org =
        c.query(QStringLiteral("SELECT ifnull(fOrgName, ''), ifnull(fAddress, ''), ifnull(fPhone, '') FROM tblStockInfo"));
    for (const QVariantList& row : org.rows()) {
        shop.name = row.at(0).toString().trimmed();
        shop.address = row.at(1).toString().trimmed();
        shop.phone = row.at(2).toString().trimmed();
    }
    // Reached both when there is no row and when the last row's name is blank.
    if (shop.name.isEmpty())
        shop.name = c.scalar(QStringLiteral("SELECT fvalue FROM tblSystemInfo WHERE ftypeid = 15")).toString().trimmed();
    return shop;
}

std::optional<qint64> ShopPrint::sellingCents(const db::Recordset& rows)
{
    // Rows without this column give a total of 0, not an empty result.
    const int column = rows.indexOf(QStringLiteral("famountTax"));
    qint64 cents = 0;
    if (column >= 0)
        for (const QVariantList& row : rows.rows()) {
            // Lines are added as whole cents, so binary fractions do not pile up: ten lines of
            // 0.10 make exactly 100.
            const std::optional<qint64> line = AmountInWords::centsOf(row.at(column).toDouble());
            if (!line)
                return std::nullopt;
            cents += *line;   // two lines within the words' reach cannot overflow
            // Tested after each line, which keeps the running sum small enough for the next
            // addition. A sum that passes the limit midway gives no total, even if later negative
            // lines would bring it back.
            if (cents > AmountInWords::kMostCents || cents < -AmountInWords::kMostCents)
                return std::nullopt;
        }
    return cents;
}

void ShopPrint::applyShop(rk::Report& report) const
{
    // In place: a template that did not load stays reported as such.
    report.tmpl() = rk::DefaultTemplates::withShopName(report.tmpl());
    report.setParameter(QStringLiteral("shopName"), name);
    report.setParameter(QStringLiteral("shopAddress"), address);
    report.setParameter(QStringLiteral("shopPhone"), phone);
}

void ShopPrint::applyTo(rk::Report& report, db::Connection& c, qint64 billId, const db::Recordset& rows) const
{
    applyShop(report);
    const db::Recordset customer = c.query(
        QStringLiteral("SELECT ifnull(o.fAddress, ''), ifnull(o.fPhone, '') FROM icstockbill AS b "
                       "INNER JOIN tblOrganization AS o ON o.fitemid = b.fcustomerid WHERE b.finterid = ?"),
        {billId});
    // A bill whose customer has no tblOrganization row leaves both parameters unset.
    if (customer.recordCount() > 0) {
        report.setParameter(QStringLiteral("customerAddress"), customer.row(0).at(0).toString());
        report.setParameter(QStringLiteral("customerPhone"), customer.row(0).at(1).toString());
    }
    // A total past what the words can write prints blank in both boxes rather than a wrong one.
    const std::optional<qint64> cents = sellingCents(rows);
    // Figures and words come from the same cents, so they cannot disagree.
    report.setParameter(QStringLiteral("totalAmount"), cents ? AmountInWords::inFigures(*cents) : QString());
    report.setParameter(QStringLiteral("amountInWords"), cents ? AmountInWords::ofCents(*cents) : QString());
}
