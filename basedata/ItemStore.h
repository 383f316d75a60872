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
    std::optional<ItemRecord> load(qint64 id);

    // Adds (id 0) or changes the record; returns its id.
    qint64 save(const ItemRecord& record);
    void remove(qint64 id);
    void setLocked(const QList<qint64>& ids, bool locked);

private:
    QString selectSql() const;
    ItemRecord fromRow(const db::Recordset& rs) const;
    QList<ItemRecord> readAll(const QString& where, const QVariantList& params, const QString& order);
    ItemRecord checked(const ItemRecord& record) const;
    QList<FieldRules::ColumnValue> classValues(const ItemRecord& record);
    void checkNumberFree(const ItemRecord& record);
    void writeTreeRow(const ItemRecord& record, bool isNew);
    void writeClassRow(qint64 id, const QList<FieldRules::ColumnValue>& values);

    db::Connection& m_db;
    ItemClass m_class;
    QList<ClassField> m_fields;
    FieldRules m_rules;
};

} // namespace basedata
