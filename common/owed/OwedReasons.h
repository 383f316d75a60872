#pragma once

#include <QString>
#include <QStringList>

namespace db { class DbError; }

// Why work on money owed is refused, worded once for both engines: a file set's rules and a
// server set's functions give a reason's code and its arguments, and the operator reads the
// words here. The first argument of most reasons is the side (1 customers, 2 suppliers), which
// names the payment (收款单 / 付款单), the party (客户 / 供应商), the money on account (预收款 /
// 预付款) and the bills (销售出库单 / 采购入库单); parties go by their codes.
namespace owed::OwedReasons {

// The operator's words for reason `code` with `args`; the code itself where it is none of ours.
QString words(const QString& code, const QStringList& args);
// Throws db::DbError with the words of `code`.
[[noreturn]] void refuse(const QString& code, const QStringList& args = {});
// A server function's refusal with a reason of money owed, worded; any other as it came.
db::DbError worded(const db::DbError& refusal);

} // namespace owed::OwedReasons
