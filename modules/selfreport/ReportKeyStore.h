#pragma once

#include "modules/selfreport/ReportKey.h"
#include "platform/db/Connection.h"

#include <QList>
#include <QStringList>

// Reading and writing the report-key catalogue. Every failing statement throws db::DbError.
namespace reportkeys {

// Every key with the name of its class, in noid order.
QList<ReportKey> readAll(db::Connection& c);
std::optional<ReportKey> read(db::Connection& c, qint64 noid);

enum class SaveResult { Saved, Duplicate };

// Adds the key with the next noid (trimmed texts), unless another key has its text (compared
// as the table compares it). On success `key.noid` holds the new id.
SaveResult insert(db::Connection& c, ReportKey& key);
// Rewrites key.noid in place, unless another key has its text; a key deleted meanwhile is
// written again under its id.
SaveResult update(db::Connection& c, const ReportKey& key);
void remove(db::Connection& c, qint64 noid);

// The classes a picked key can name: names and ids of one fitemtype, in fitemclassid order.
struct ClassList {
    QStringList names;
    QStringList ids;
};
ClassList readClasses(db::Connection& c, const QString& itemType);

} // namespace reportkeys
