#pragma once

#include "basedata/FieldRules.h"
#include "platform/db/Connection.h"

#include <QList>

namespace basedata {

// The calls that write the basic data on a server set the program logged in to (SetWrites):
// each goes to the set's function for it, which checks the operator's right and what the
// program checks, and writes what the program writes in a file.
namespace BasicDataCalls {

using Call = db::Connection::Statement;

// Adds (id 0) or changes an item or category of class `classId`; answers its id (idOf).
Call saveItem(int classId, qint64 id, qint64 parentId, bool detail, const QString& number, const QString& name,
              const QList<FieldRules::ColumnValue>& values);
Call removeItem(int classId, qint64 id);
Call lockItems(int classId, const QList<qint64>& ids, bool locked);
// Answers the entry's id (idOf).
Call saveLookupEntry(int classId, qint64 id, const QString& number, const QString& name);
Call removeLookupEntry(int classId, qint64 id);
Call replaceCustomerPrices(qint64 customerId, const QList<qint64>& items, const QList<double>& prices);
// The id a call answered.
qint64 idOf(const QList<db::Recordset>& answers);

} // namespace BasicDataCalls

} // namespace basedata
