#pragma once

#include "common/owed/OwedKinds.h"
#include "platform/db/Connection.h"

#include <QString>
#include <QStringList>

// The rules of money owed that a file set's SQL and a server set's functions both keep, written
// once in the SQL both engines read: the server's functions take the same text as their body
// (ApiSchema puts it in), so the two cannot drift apart. Each text names its values `:name`.
namespace owed::OwedRules {

// What is open of a party: its opening balance (item 0), its checked bills not cancelled, and
// what its payments left on account (item -1, a credit), with what the party's payments other
// than one have settled of each. Only a checked payment's money counts, in the reports as here:
// money on account is what checked payments left, less what every payment, checked or not,
// takes of it. Values :side, :party, :except; columns item, billno, fdate,
// kind, amount, settled, place (0, 1, 2), in the order the payment window lists them.
QString openItemsSql();
// What counts against a customer's credit limit: its balance from the checked books and its
// unchecked sales not cancelled, but for the sale being changed. Values :customer, :except; one
// column.
QString creditOwedSql();

// `sql` with each value `:name` bound from `values` in the order of `names`.
db::Connection::Statement bound(const QString& sql, const QStringList& names, const QVariantList& values);
// `sql` as the body of a server function whose arguments are `names` in order: `:name` as `$n`.
QString asFunctionBody(QString sql, const QStringList& names);
// The bodies ApiSchema puts in place of the markers /*name*/ of the server's functions.
QList<QPair<QString, QString>> functionBodies();

} // namespace owed::OwedRules
