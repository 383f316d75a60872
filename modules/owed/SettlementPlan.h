#pragma once

#include "common/owed/PaymentStore.h"

#include <QList>
#include <QString>
#include <optional>

// What a 收款单 or 付款单 sets against the party's open items (核销), worked out before the
// window saves it: the amounts are whole cents, so that what is set against an item never
// exceeds what is open on it by a rounding. A credit (a red bill, an opening paid ahead, money
// on account) is open by a negative figure and takes negative rows.
namespace settlementplan {

// Cents of an amount, rounded half away from zero.
qint64 cents(double amount);

// Each item's share of `amount`, in the order given: first every credit, as far as the bills
// take it, then as much as is open on each bill until the amount and the credits are used up.
// Items with nothing open get 0.
QList<double> fillInOrder(const QList<owed::PaymentStore::OpenBill>& bills, double amount);

// What the operator typed as money: its figure (0 when empty), or why it is none.
struct Share {
    std::optional<double> amount;
    QString problem;
};
// Money typed in a payment's boxes and cells: no number, or one finer than a cent, is none; a
// figure as the reports print it, with thousands separators (1,000.50), reads as one.
Share readMoney(const QString& typed);
// What the operator typed in an item's 本次核销: readMoney, and none where its sign is not what is
// open on the item.
Share readShare(const QString& typed, const owed::PaymentStore::OpenBill& item);

// Why the payment cannot be saved as typed, as the operator is told it, or "" when it can.
// `bills` are the party's open items; `payment.rows` set against some of them.
QString refusal(owed::Side side, const owed::PaymentStore::Payment& payment,
                const QList<owed::PaymentStore::OpenBill>& bills);

// What of the payment is left on account (预收 / 预付): its amount less its rows, never below 0.
double onAccount(const owed::PaymentStore::Payment& payment);

} // namespace settlementplan
