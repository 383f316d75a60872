#pragma once

#include "basedata/ClassField.h"
#include "basedata/FieldRules.h"
#include "basedata/ItemClass.h"
#include "basedata/ItemRecord.h"

#include <QList>
#include <optional>

namespace basedata {

// Reads and writes the items and categories of one accounting-item class: tblItem plus the
// class table, driven by the class's dictionary fields. Every write is one transaction;
// refused writes throw Refusal, database failures db::DbError.
class ItemStore {
public:
    struct Filter {
        qint64 categoryId = 0;                    // 0: the whole class
        QString seekField = QStringLiteral("fNumber");   // "fNumber" or "fName"
        QString text;                             // matched anywhere in the seek field
        bool withLocked = true;
    };

    ItemStore(db::Connection& connection, ItemClass itemClass);

    db::Connection& connection() const { return m_db; }
    const ItemClass& itemClass() const { return m_class; }
    const QList<ClassField>& fields() const { return m_fields; }
    // The caption of the code and of the name field.
    QString codeCaption() const;
    QString nameCaption() const;

    QList<ItemRecord> categories();
    QList<ItemRecord> items(const Filter& filter);
    // The ids of the items `filter` selects, in list order: what a long list is read by, a
    // page of items at a time.
    QList<qint64> itemIds(const Filter& filter);
    // The items of `ids` by id; an id that is no longer there has none.
    QHash<qint64, ItemRecord> itemsWithIds(const QList<qint64>& ids);
    std::optional<ItemRecord> load(qint64 id);

    // Adds (id 0) or changes the record; returns its id.
    qint64 save(const ItemRecord& record);
    void remove(qint64 id);
    void setLocked(const QList<qint64>& ids, bool locked);

private:
    QString selectSql() const;
    ItemRecord fromRow(const db::Recordset& rs) const;
    // Rows of the class that meet `where` (after the class's own condition).
    QList<ItemRecord> readAll(const QString& where, const QVariantList& params, const QString& order);
    QList<ItemRecord> readWhere(const QString& condition, const QVariantList& params, const QString& order);
    // The conditions of `filter` after the class's own, their values appended to `params`.
    QString filterWhere(const Filter& filter, QVariantList& params) const;
    ItemRecord checked(const ItemRecord& record) const;
    QList<FieldRules::ColumnValue> classValues(const ItemRecord& record);
    void checkNumberFree(const ItemRecord& record);
    void writeTreeRow(const ItemRecord& record, bool isNew);
    void writeClassRow(qint64 id, const QList<FieldRules::ColumnValue>& values);

    db::Connection& m_db;
    ItemClass m_class;
    QList<ClassField> m_fields;
    FieldRules m_rules;
    bool m_barcodes = false;   // goods that carry a barcode
};

} // namespace basedata
