#pragma once

#include "common/owed/PaymentStore.h"

namespace db { class Connection; }

// The rules of a 收款单 / 付款单 as the program keeps them in a file set (a server set's
// functions keep the same in api.save_payment and its neighbours), each in the caller's
// transaction. Refusals throw db::DbError with the operator's message.
namespace owed::PaymentRules {

// Saves `payment` as made by `maker`, stamped with period `year`/`period` when new.
PaymentStore::Saved write(db::Connection& c, const PaymentStore::Payment& payment, qint64 maker, int year, int period);
void remove(db::Connection& c, qint64 id);
void check(db::Connection& c, qint64 id, bool checked, qint64 checker);
QList<PaymentStore::OpenBill> openBills(db::Connection& c, Side side, qint64 partnerId, qint64 exceptPayment);

} // namespace owed::PaymentRules
