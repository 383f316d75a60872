#pragma once

#include "common/owed/PaymentStore.h"

#include <QList>
#include <QString>

// What a 收款单 or 付款单 sets against the party's open bills (核销), worked out before the
// window saves it: the amounts are whole cents, so that what is set against a bill never
// exceeds what is open on it by a rounding.
namespace settlementplan {

// Cents of an amount, rounded half away from zero.
qint64 cents(double amount);

// Each bill's share of `amount`, in the order given: as much as is open on it until the amount
// is used up. Bills with nothing open (or red ones) get 0.
QList<double> fillInOrder(const QList<owed::PaymentStore::OpenBill>& bills, double amount);

// Why the payment cannot be saved as typed, as the operator is told it, or "" when it can.
// `bills` are the party's open bills; `payment.rows` set against some of them.
QString refusal(owed::Side side, const owed::PaymentStore::Payment& payment,
                const QList<owed::PaymentStore::OpenBill>& bills);

// What of the payment is left on account (预收 / 预付): its amount less its rows, never below 0.
double onAccount(const owed::PaymentStore::Payment& payment);

} // namespace settlementplan
