#pragma once

#include <QList>
#include <QString>

namespace db { class Connection; }

// 信用额度: how much a customer may owe. The sales editor asks before saving a 销售出库单;
// with the set's row 信用额度控制 at '1' a server set refuses the save itself.
namespace owed::CreditCheck {

struct Verdict {
    enum Kind { Within, Warn, Refuse };
    Kind kind = Within;
    double limit = 0;   // 0: none
    double owed = 0;    // before the sale
    double after = 0;   // with the sale
    QString message;    // "" when Within
};

struct Limit {
    qint64 customerId = 0;
    QString number;     // read only
    QString name;       // read only
    double limit = 0;
};

// Whether a sale of `saleAmount` to `customerId` stays within the customer's limit. What the
// customer owes counts the checked bills and payments and the unchecked 销售出库单 not
// cancelled, but for the bill `exceptBill` being changed.
Verdict check(db::Connection& c, qint64 customerId, double saleAmount, qint64 exceptBill = 0);
// Whether the set refuses (true) or only warns of a sale past a limit.
bool refuses(db::Connection& c);
// Every customer by code with its limit (0 for none).
QList<Limit> limits(db::Connection& c);
// Replaces the limits of the customers given (0 removes one), for an operator with the right
// Y20; on a server through api.save_credit_limits. Throws db::DbError.
void saveLimits(db::Connection& c, const QList<Limit>& limits);

} // namespace owed::CreditCheck
