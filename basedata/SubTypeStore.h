#pragma once

#include "basedata/ItemClass.h"
#include "basedata/ItemRecord.h"

#include <QList>

namespace basedata {

// The entries (tblSubType) of one lookup class. Every write is one transaction; refused
// writes throw Refusal, database failures db::DbError.
class SubTypeStore {
public:
    SubTypeStore(db::Connection& connection, ItemClass lookupClass);

    const ItemClass& itemClass() const { return m_class; }
    // Entries whose code or name holds `text` ("" lists all), in code order.
    QList<ItemRecord> entries(const QString& text = {});
    qint64 save(const ItemRecord& entry);   // adds (id 0) or changes; returns the id
    void remove(qint64 id);

private:
    db::Connection& m_db;
    ItemClass m_class;
};

} // namespace basedata
