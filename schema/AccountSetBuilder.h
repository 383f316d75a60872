#pragma once

#include <QString>

namespace db {
class Connection;
}

namespace schema {

// Builds a complete account set at `setName`: every table, index and view, the start rows, the
// demonstration company, the bill-kind views and the print templates. A file set goes into a
// new file; a server set into an existing database that holds no tables yet. Returns false
// with a message in `error`; on failure no file is left at `setName`, and a database is left
// as empty as it was.
bool buildAccountSet(const QString& setName, QString* error = nullptr);
// Makes the set's tables, views, start rows and templates on `c`, which holds none yet, in one
// transaction (a savepoint inside the caller's). Throws db::DbError.
void fillAccountSet(db::Connection& c);
// Adds the start rows of the kinds a set issues with 启用多仓库与全部单据 (rights, journals, print
// templates) and the tables of money owed that a set made before them lacks, in the caller's transaction. The 销售出库单
// templates earlier builds shipped (one printed the cost, one lacked the shop and the total in
// capitals) are renewed where they stand as shipped, and its view gains the selling price. Throws db::DbError.
void addAllKindsRows(db::Connection& c);
// Gives a set made before sales kept their selling prices the lines' fSalePrice column, empty
// (its lines read their price as their amount over their quantity), and the 销售出库单's
// 销售单价 kept by its lines, to the set's 单价小数位 and not turned on a red bill. Throws
// db::DbError.
void addSalePriceColumn(db::Connection& c);
// Adds the tables of money owed, and their start rows, that a set made before them lacks, in the
// caller's transaction. Throws db::DbError.
void addOwedTables(db::Connection& c);
// Drops everything a server set holds of its own, in the caller's transaction. Throws
// db::DbError.
void emptyServerSet(db::Connection& c);

} // namespace schema
