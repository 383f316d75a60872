#pragma once

#include "basedata/ItemClass.h"

#include <QString>

namespace basedata {

// Finds what still refers to an item (tblItem) or a lookup entry (tblSubType), so that
// deleting it cannot leave bills, balances or other basic data pointing at nothing.
class ItemUsage {
public:
    explicit ItemUsage(db::Connection& connection) : m_db(connection) {}

    // What uses the entry, as the operator should read it ("单据", "库存", ...); "" when unused.
    QString usedBy(const ItemClass& itemClass, qint64 id);

private:
    bool anyRow(const QString& table, const QString& column, qint64 id);
    bool usedByBills(const ItemClass& itemClass, qint64 id);
    bool usedByBalances(const ItemClass& itemClass, qint64 id);
    bool usedByStock(const ItemClass& itemClass, qint64 id);
    bool usedByBasicData(const ItemClass& itemClass, qint64 id);

    db::Connection& m_db;
};

} // namespace basedata
