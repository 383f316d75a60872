#pragma once

#include "basedata/FieldRules.h"
#include "platform/db/Connection.h"

#include <QList>

namespace basedata {

// The writes of the basic data on a server set the program logged in to: each goes through the
// set's function for it, which checks the operator's right and what the program checks, and
// writes what the program writes in a file. Refusals throw db::DbError (Denied).
namespace BasicDataCalls {

// Adds (id 0) or changes an item or category of class `classId`; returns its id.
qint64 saveItem(db::Connection& c, int classId, qint64 id, qint64 parentId, bool detail, const QString& number,
                const QString& name, const QList<FieldRules::ColumnValue>& values);
void removeItem(db::Connection& c, int classId, qint64 id);
void lockItems(db::Connection& c, int classId, const QList<qint64>& ids, bool locked);
qint64 saveLookupEntry(db::Connection& c, int classId, qint64 id, const QString& number, const QString& name);
void removeLookupEntry(db::Connection& c, int classId, qint64 id);
void replaceCustomerPrices(db::Connection& c, qint64 customerId, const QList<qint64>& items, const QList<double>& prices);

} // namespace BasicDataCalls

} // namespace basedata
