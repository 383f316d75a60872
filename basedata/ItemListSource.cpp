/*
 * Supplies an item list with its rows page by page. The ids are fixed when the source is made, and
 * rows reads the items of the requested stretch through the store and has itemText join their
 * cells.
 */
#include "basedata/ItemListSource.h"

#include "basedata/BaseDataPrompts.h"
#include "platform/db/DbError.h"

#include <utility>

namespace basedata {

ItemListSource::ItemListSource(ItemStore store, QList<qint64> ids, bool lockColumn)
    : m_store(std::move(store)), m_ids(std::move(ids)), m_lockColumn(lockColumn)
{
}

QString ItemListSource::itemText(const QList<ClassField>& fields, const ItemRecord& record, bool lockColumn)
{
    QStringList cells{QString::number(record.id)};
    for (const ClassField& field : fields) {
        // Code and name are members of the record and not among its values, so shown would not
        // find them.
        if (field.fieldName.compare(QLatin1String("fnumber"), Qt::CaseInsensitive) == 0)
            cells << record.number;
        else if (field.fieldName.compare(QLatin1String("fname"), Qt::CaseInsensitive) == 0)
            cells << record.name;
        else
            cells << record.shown(field.fieldName);
    }
    if (lockColumn)
        cells << (record.locked ? QStringLiteral("锁定") : QString());
    return RowSource::rowText(cells);
}

QStringList ItemListSource::rows(int first, int count)
{
    const QList<qint64> ids = m_ids.mid(first, count);
    QHash<qint64, ItemRecord> found;
    try {
        found = m_store.itemsWithIds(ids);
    } catch (const db::DbError& failed) {
        // The message is copied into the lambda, since the exception is gone by the time it runs.
        // The page's rows then come out blank.
        reportLater([message = failed.message()] { BaseDataPrompts::error(message); });
    }
    QStringList texts;
    texts.reserve(ids.size());
    // The hash has no order, so the ids set it. An id that was not found gives an empty text,
    // which keeps later rows in their places.
    for (qint64 id : ids)
        texts << (found.contains(id) ? itemText(m_store.fields(), found.value(id), m_lockColumn) : QString());
    return texts;
}

} // namespace basedata
