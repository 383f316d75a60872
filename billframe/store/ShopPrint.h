#pragma once

#include <QString>

#include <optional>

namespace db { class Connection; class Recordset; }
namespace rk { class Report; }

// What a printed bill carries of the shop when the set keeps all its kinds: the shop's name
// above the head of every bill; on a delivery note also its address and telephone, the
// customer's address and telephone and the total in figures and in capitals. The template
// prints the values it has boxes for (parameters shopName, shopAddress, shopPhone,
// customerAddress, customerPhone, totalAmount, amountInWords).
struct ShopPrint {
    QString name;      // 单位名称, else the account set's name
    QString address;
    QString phone;

    static ShopPrint read(db::Connection& connection);
    // Puts the shop's name above the title of `report` (its template loaded) and gives it the
    // name, address and telephone.
    void applyShop(rk::Report& report) const;
    // Puts the shop on `report` (its template loaded) for bill `billId`, whose rows are `rows`.
    void applyTo(rk::Report& report, db::Connection& connection, qint64 billId, const db::Recordset& rows) const;
    // The sum of the rows' selling amounts (famountTax), to the cent; 0 without that column.
    // None where a line or the sum is past what the amount in words can write.
    static std::optional<qint64> sellingCents(const db::Recordset& rows);
};
