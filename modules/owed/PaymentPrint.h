#pragma once

#include <memory>

namespace db { class Connection; }
namespace rk { class Report; }

// The print of one 收款单 / 付款单: its template (the set's design of report 148 / 149, else the
// default one) with the shop's name, address and telephone, the head, the amount in capitals,
// the bills it is set against and what is left on account.
namespace paymentprint {

// The report of payment `paymentId`, ready to preview, print or export. Throws db::DbError
// with the operator's message when the operator may not print its kind (J03 / K03) or it is
// gone.
std::unique_ptr<rk::Report> report(db::Connection& c, qint64 paymentId);

} // namespace paymentprint
