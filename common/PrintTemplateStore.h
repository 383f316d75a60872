#pragma once

#include <QByteArray>
#include <optional>

namespace db { class Connection; }

// The print templates stored whole in the account set: one row per bill kind in tblBillPrint,
// one per report id in tblReportPrint.
namespace PrintTemplateStore {

enum class Table { Bill, Report };

// The stored template of `id`; nullopt when the id has no row or the row holds no bytes.
std::optional<QByteArray> storedContent(db::Connection& connection, Table table, int id);

// Replaces the template of `id` in one transaction. The row's other columns (fFileName and
// fViewName or fReportName) stay as they were; an id without a row gets one with them empty.
// Throws db::DbError and leaves the row unchanged on failure.
void saveContent(db::Connection& connection, Table table, int id, const QByteArray& content);

} // namespace PrintTemplateStore
