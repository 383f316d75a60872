#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace db {

class Connection;

// Who holds a claim on an account set, as the programs it keeps out are told. A claim leaves
// a record "Pelvan:<operator id>@<computer>" ("Pelvan@<computer>" before anyone has logged in
// through that program): the operator's name is read from the set's users when it is needed.
namespace ClaimHolder {

QString record(int operatorId);
// The operator and computer of `record`, and the computer's `address` when known.
// `operatorName` finds an operator's name in the set, "" when it cannot.
QString described(const QString& record, const QString& address, const std::function<QString(int)>& operatorName);
// The name of the set's operator `operatorId`; "" in a set without its users yet.
QString operatorName(Connection& connection, int operatorId);
// The refusal of a second costing run; `holders` may be empty when the first cannot be named.
QString costingRefusal(const QStringList& holders);

} // namespace ClaimHolder

} // namespace db
