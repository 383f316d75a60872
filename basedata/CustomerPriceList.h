#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

namespace db { class Connection; }

// A customer's own selling prices of goods (tblCustomerPrice); a 销售出库单 to the customer
// takes them before any other price.
namespace basedata::CustomerPriceList {

struct Entry {
    qint64 itemId = 0;
    QString number;
    QString name;
    double price = 0;
    bool operator==(const Entry&) const = default;
};

// The customer's list, by goods code.
QList<Entry> read(db::Connection& connection, qint64 customerId);
// The goods item of the code typed in a row (without regard to case), its price 0; none when
// no goods item has it.
std::optional<Entry> goods(db::Connection& connection, const QString& number);
// A list as typed: (goods code, price) rows, empty codes passed over. Throws Refusal naming a
// code of no goods item, a code typed twice, or a price left empty or below 0.
QList<Entry> checked(db::Connection& connection, const QList<QPair<QString, QString>>& typed);
// Replaces the customer's list with `entries` in one transaction; throws db::DbError.
void save(db::Connection& connection, qint64 customerId, const QList<Entry>& entries);

} // namespace basedata::CustomerPriceList
