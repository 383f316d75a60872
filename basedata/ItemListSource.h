#pragma once

#include "basedata/ItemStore.h"
#include "platform/ui/grid/RowSource.h"

namespace basedata {

// The rows of an item list: the ids of the items in list order, read at once, and the items of
// a page read when the list first shows or asks for them. A row is the id, then each field as
// the list shows it, then with `lockColumn` "锁定" for a locked item.
class ItemListSource : public ui::RowSource {
public:
    ItemListSource(ItemStore store, QList<qint64> ids, bool lockColumn);

    int count() const override { return int(m_ids.size()); }
    QStringList rows(int first, int count) override;

    static QString itemText(const QList<ClassField>& fields, const ItemRecord& record, bool lockColumn);

private:
    ItemStore m_store;
    QList<qint64> m_ids;
    bool m_lockColumn;
};

} // namespace basedata
