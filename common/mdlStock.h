#pragma once

#include "common/FoundItem.h"

#include "platform/db/Connection.h"

#include <QString>

// Code lookups of the bill editors: one entry of a basic-data class by its exact code.
namespace mdlStock {

enum LookupKind { AccountingItem = 1, LookupList = 2 };
constexpr int GoodsClass = 3;

// True when an entry with this code exists (goods and other accounting items: detail rows that
// are not locked) and `found` holds it. Throws db::DbError for an unknown kind or an entry
// without id, code or name.
bool checkItemNumber(db::Connection& connection, int kind, int classId, const QString& number, FoundItem& found);

// The statement that looks an entry up by the code `numberSql` gives (an SQL expression with
// its own parameters), and what its rows say; for looking a code up in the same exchange as
// other statements.
db::Connection::Statement checkStatement(int kind, int classId, const QString& numberSql, const QVariantList& numberParams);
bool takeFound(const db::Recordset& rs, int kind, int classId, FoundItem& found);

// The same on the session's account set: false without a message when it cannot be opened,
// false with the error's description when the lookup fails.
bool checkItemNumber(int kind, int classId, const QString& number, FoundItem& found);

} // namespace mdlStock
